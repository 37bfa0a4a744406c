#include "AboutForm.h"

#include "ui_AboutForm.h"

#include "DesignFont.h"
#include "SystemColors.h"

TAboutForm::TAboutForm(QWidget* parent) : TDialogForm(parent), ui(std::make_unique<Ui::TAboutForm>()) {
    ui->setupUi(this);
    ProgramName = ui->ProgramName;
    FullVersion = ui->FullVersion;
    Copyright = ui->Copyright;
    Panel1 = ui->Panel1;
    btnOK = ui->btnOK;
    CustomLines = ui->CustomLines;
    Panel2 = ui->Panel2;
    Image1 = ui->Image1;
    Panel3 = ui->Panel3;
    Label4 = ui->Label4;

    // A tool window: narrow title bar, no taskbar button, no system menu and no caption buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    setBackgroundRole(clBtnFace);
    setAutoFillBackground(true);
    setForegroundRole(clWindowText);

    // Setting a font makes each label measure its design caption again.
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), -11));
    ProgramName->setFont(DesignFont(QStringLiteral("Arial"), -15, true));
    FullVersion->setFont(DesignFont(QStringLiteral("Arial"), -15));
    Copyright->setFont(DesignFont(QStringLiteral("Arial"), -13));
    CustomLines->setFont(DesignFont(QStringLiteral("Arial"), -13));
    Label4->setFont(DesignFont(QStringLiteral("MS Sans Serif"), -13));
}

TAboutForm::~TAboutForm() = default;
