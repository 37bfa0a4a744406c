#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class TForm1;
}
class QPushButton;
class TAboutInfo;
class TCustomWinSocket;
class TLabel;
class TMemo;
class TOpenDialog;
class TServerSocket;

/// The main window: the Start/Stop button, the status label, the port label, the log and the menu.
/// Its behaviour is all in event handlers; the other windows' code acts on its components directly.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void btnOperateClick(QObject* Sender);
    void ServerSocket1ClientConnect(QObject* Sender, TCustomWinSocket* Socket);
    void ServerSocket1ClientDisconnect(QObject* Sender, TCustomWinSocket* Socket);
    void ServerSocket1ClientWrite(QObject* Sender, TCustomWinSocket* Socket);
    void About1Click(QObject* Sender);
    void FormCreate(QObject* Sender);
    void VantrelHelp1Click(QObject* Sender);

private:
    void BindEvents();
    void CreateComponents();
    void UpdatePortLabel();

    std::unique_ptr<Ui::TForm1> ui;

public:
    // The design's components, owned by the window through `ui` and Qt's parent links.
    TServerSocket* ServerSocket1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* LblPort = nullptr;
    QPushButton* btnOperate = nullptr;
    TMemo* mmStatus = nullptr;
    TOpenDialog* OpenTestFile = nullptr;
    TAboutInfo* AboutInfo1 = nullptr;
};

extern TForm1* Form1;
