#include "app/fVantrelSrv.h"

#include "ui_fVantrelSrv.h"

#include "about/AboutInfo.h"

#include "platform/Application.h"
#include "platform/DesignFont.h"
#include "platform/FilePath.h"
#include "platform/Guard.h"

#include <QLayout>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    Label1 = ui->Label1;
    LblPort = ui->LblPort;
    btnOperate = ui->btnOperate;
    mmStatus = ui->mmStatus;
    AboutInfo1 = new TAboutInfo(this);

    setFont(DesignFont(QStringLiteral("MS Sans Serif"), -11));
    setWindowIcon(QIcon(QStringLiteral(":/app/VantrelSrv.xpm")));
    // A single, fixed frame with a minimize and a close button and no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    btnOperate->setFocus();

    BindEvents();
    Guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::BindEvents() {
    Bind(btnOperate, &QPushButton::clicked, [this] { btnOperateClick(btnOperate); });
    Bind(ui->VantrelHelp1, &QAction::triggered, [this] { VantrelHelp1Click(ui->VantrelHelp1); });
    Bind(ui->About1, &QAction::triggered, [this] { About1Click(ui->About1); });
}

void TForm1::FormCreate(QObject*) {
    Application->SetHelpFile(ExtractFilePath(Application->ExeName()) + QStringLiteral("/Help/Vantrel.hlp"));
    setWindowTitle(windowTitle() + QStringLiteral(" V.") + AboutInfo1->FileVersion());
}

void TForm1::btnOperateClick(QObject*) {}

void TForm1::About1Click(QObject*) {
    AboutInfo1->Execute();
}

void TForm1::VantrelHelp1Click(QObject*) {
    Application->HelpCommand(HELP_CONTENTS, 0);
}
