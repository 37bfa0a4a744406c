#include "fPort.h"

#include "ui_fPort.h"

#include "DesignFont.h"

TfPortSelect::TfPortSelect(QWidget* parent) : TDialogForm(parent), ui(std::make_unique<Ui::TfPortSelect>()) {
    ui->setupUi(this);
    pnlPortSelect = ui->pnlPortSelect;
    sePort = ui->sePort;
    bbtnOk = ui->bbtnOk;
    bbtnCancel = ui->bbtnCancel;
    lblExpln = ui->lblExpln;

    const QString designFamily = QStringLiteral("MS Sans Serif");
    setFont(DesignFont(designFamily, -11));
    sePort->setFont(DesignFont(designFamily, -11, true));
    // A fixed dialog frame with a caption and nothing else on it: no system menu, icon or buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(251, 91);
    move(270, 141);
    sePort->setFocus();
}

TfPortSelect::~TfPortSelect() = default;
