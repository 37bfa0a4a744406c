#include "fVantrelSrv.h"

#include "ui_fVantrelSrv.h"

#include "AboutInfo.h"
#include "fPort.h"

#include "Application.h"
#include "DesignFont.h"
#include "FilePath.h"
#include "Guard.h"
#include "Label.h"
#include "Memo.h"
#include "MemoryStream.h"
#include "MessageDlg.h"
#include "OpenDialog.h"
#include "ServerSocket.h"
#include "Sleep.h"
#include "SpinEdit.h"

#include <QLayout>
#include <QPointer>

#include <functional>

TForm1* Form1 = nullptr;

namespace {

/// The peer as the log names it: host name, " - ", address, both read afresh from the connection,
/// the host name first.
QString PeerText(TCustomWinSocket* Socket) {
    const QString host = Socket->RemoteHost();
    return host + QStringLiteral(" - ") + Socket->RemoteAddress();
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    Label1 = ui->Label1;
    LblPort = ui->LblPort;
    btnOperate = ui->btnOperate;
    mmStatus = ui->mmStatus;
    CreateComponents();

    setFont(DesignFont(QStringLiteral("MS Sans Serif"), -11));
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
    ServerSocket1->OnClientConnect = std::bind_front(&TForm1::ServerSocket1ClientConnect, this);
    ServerSocket1->OnClientDisconnect = std::bind_front(&TForm1::ServerSocket1ClientDisconnect, this);
    ServerSocket1->OnClientWrite = std::bind_front(&TForm1::ServerSocket1ClientWrite, this);
    OpenTestFile = new TOpenDialog(this);
    OpenTestFile->SetOptions(ofHideReadOnly | ofFileMustExist | ofEnableSizing);
    AboutInfo1 = new TAboutInfo(this); // reads the version record before FormCreate runs
}

void TForm1::BindEvents() {
    Bind(btnOperate, &QPushButton::clicked, [this] { btnOperateClick(btnOperate); });
    Bind(ui->VantrelHelp1, &QAction::triggered, [this] { VantrelHelp1Click(ui->VantrelHelp1); });
    Bind(ui->About1, &QAction::triggered, [this] { About1Click(ui->About1); });
}

void TForm1::FormCreate(QObject*) {
    // ExtractFilePath keeps the folder's last "/", so the path holds two in a row before Help. That is
    // meant: the help file's name is stored as written, and the kernel reads "//" as one separator.
    Application->SetHelpFile(ExtractFilePath(Application->ExeName()) + QStringLiteral("/Help/Vantrel.hlp"));
    setWindowTitle(windowTitle() + QStringLiteral(" V.") + AboutInfo1->FileVersion());
    UpdatePortLabel();
}

void TForm1::btnOperateClick(QObject*) {
    if (ServerSocket1->Active()) {
        ServerSocket1->SetActive(false);
        TFileCopy::ServingEnded();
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
    TFileCopy::ServingStarted(OpenTestFile->FileName());
    btnOperate->setText(QStringLiteral("&Stop"));
}

void TForm1::ServerSocket1ClientConnect(QObject*, TCustomWinSocket* Socket) {
    auto copy = std::make_unique<TMemoryStream>();
    copy->LoadFromFile(OpenTestFile->FileName());
    Sleep(1000);
    Label1->SetCaption(QStringLiteral("Connected..."));
    mmStatus->Lines().Add(QStringLiteral("Connection from ") + PeerText(Socket));
    // The pumps below may close and release the connection (the client leaves, Stop is pressed).
    const QPointer<TCustomWinSocket> connection(Socket);
    Application->ProcessMessages();
    copy->SetPosition(0);
    Application->ProcessMessages();
    if (connection && connection->Connected()) connection->SendStreamThenDrop(std::move(copy));
}

void TForm1::ServerSocket1ClientWrite(QObject*, TCustomWinSocket* Socket) {
    mmStatus->Lines().Add(QStringLiteral("Sending data to ") + PeerText(Socket));
}

void TForm1::ServerSocket1ClientDisconnect(QObject*, TCustomWinSocket* Socket) {
    Label1->SetCaption(QStringLiteral("Disconnected."));
    mmStatus->Lines().Add(QStringLiteral("Disconnected from ") + PeerText(Socket));
}

void TForm1::UpdatePortLabel() {
    LblPort->SetCaption(QStringLiteral("Using local port ") + QString::number(ServerSocket1->Port()));
}

void TForm1::About1Click(QObject*) {
    AboutInfo1->Execute();
}

void TForm1::VantrelHelp1Click(QObject*) {
    Application->HelpCommand(HELP_CONTENTS, 0);
}
