#include "app/fVantrelSrv.h"

#include "ui_fVantrelSrv.h"

#include "app/fPort.h"

#include "platform/Application.h"
#include "platform/DesignFont.h"
#include "platform/FilePath.h"
#include "platform/Guard.h"
#include "platform/Label.h"
#include "platform/MessageDlg.h"
#include "platform/OpenDialog.h"
#include "platform/SpinEdit.h"
#include "platform/sockets/ServerSocket.h"

#include <QLayout>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    Label1 = ui->Label1;
    LblPort = ui->LblPort;
    btnOperate = ui->btnOperate;
    mmStatus = ui->mmStatus;
    CreateComponents();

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

// The non-visual components with their design settings; the window owns them through Qt's parent links.
void TForm1::CreateComponents() {
    ServerSocket1 = new TServerSocket(this);
    ServerSocket1->SetPort(80);
    ServerSocket1->SetServerType(stNonBlocking);
    OpenTestFile = new TOpenDialog(this);
    OpenTestFile->SetOptions(ofHideReadOnly | ofFileMustExist | ofEnableSizing);
}

void TForm1::BindEvents() {
    Bind(btnOperate, &QPushButton::clicked, [this] { btnOperateClick(btnOperate); });
    Bind(ui->VantrelHelp1, &QAction::triggered, [this] { VantrelHelp1Click(ui->VantrelHelp1); });
    Bind(ui->About1, &QAction::triggered, [this] { About1Click(ui->About1); });
}

void TForm1::FormCreate(QObject*) {
    Application->SetHelpFile(ExtractFilePath(Application->ExeName()) + QStringLiteral("/Help/Vantrel.hlp"));
    UpdatePortLabel();
}

void TForm1::btnOperateClick(QObject*) {
    if (ServerSocket1->Active()) {
        ServerSocket1->SetActive(false);
        btnOperate->setText(QStringLiteral("&Start"));
        return;
    }
    // Released, not deleted, on every path out, also when listening fails below.
    const TReleasedForm<TfPortSelect> fPortSelect(new TfPortSelect);
    if (fPortSelect->ShowModal() != mrOk) {
        MessageDlg(QStringLiteral("Server did not start!"), mtError, {mbOK}, 0);
        return;
    }
    if (!OpenTestFile->Execute()) {
        MessageDlg(QStringLiteral("Could not start server.\r\nNo file was selected"), mtError, {mbOK}, 0);
        return;
    }
    ServerSocket1->SetPort(fPortSelect->sePort->Value());
    UpdatePortLabel();
    ServerSocket1->SetActive(true);
    btnOperate->setText(QStringLiteral("&Stop"));
}

void TForm1::UpdatePortLabel() {
    LblPort->SetCaption(QStringLiteral("Using local port ") + QString::number(ServerSocket1->Port()));
}

void TForm1::About1Click(QObject*) {}

void TForm1::VantrelHelp1Click(QObject*) {
    Application->HelpCommand(HELP_CONTENTS, 0);
}
