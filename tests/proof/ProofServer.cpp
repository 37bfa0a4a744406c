#include "ProofServer.h"

#include "Application.h"
#include "BitBtn.h"
#include "Crowd.h"
#include "Memo.h"
#include "ServerSocket.h"
#include "SocketProbes.h"
#include "SpinEdit.h"
#include "fPort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>

TProofServer::TProofServer()
    : form_(std::make_unique<TForm1>()), user_([this](QWidget* modal) { Answer(modal); }) {
    // Each line is added by one edit of the document.
    QObject::connect(form_->mmStatus->document(), &QTextDocument::contentsChange,
                     [this](int, int, int added) {
                         // The signal also reports changes that add no characters, such as
                         // removals; these are not log lines.
                         if (added == 0) return;
                         logTimes_.push_back(std::chrono::steady_clock::now());
                         // Both lists grow together, so the same index gives a line's time and the
                         // pauses counted by then.
                         logPauses_.push_back(pauses_.Pauses());
                     });
    Application->ForgetClosedBoxes(); // each case's failures are its own
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // Runs inside the innermost box's loop, where the held boxes wait.
    closeHeld_.setInterval(0);
    QObject::connect(&closeHeld_, &QTimer::timeout, [this] {
        // Closes one box per tick, the active one, because nested boxes end from the innermost
        // outwards. The timer stops once none is left open.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->objectName() == QStringLiteral("DefaultErrorBox"))
            box->button(QMessageBox::Ok)->click();
        else if (OpenErrorBoxes() == 0)
            closeHeld_.stop();
    });
}

void TProofServer::HoldErrorBoxes(bool hold) {
    holdBoxes_ = hold;
    // Only letting go needs work: boxes already held get no second call to Answer, so the timer
    // has to close them.
    if (!hold) closeHeld_.start();
}

int TProofServer::OpenErrorBoxes() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return static_cast<int>(std::ranges::count_if(windows, [](const QWidget* window) {
        return window->isVisible() && window->objectName() == QStringLiteral("DefaultErrorBox");
    }));
}

TProofServer::~TProofServer() = default;

void TProofServer::Answer(QWidget* modal) {
    if (auto* portDialog = qobject_cast<TfPortSelect*>(modal)) {
        QVERIFY(QTest::qWaitForWindowActive(portDialog));
        // The digits go in as key presses, so they pass through the field's own typing rules.
        QTest::keyClicks(portDialog->sePort, QString::number(port_));
        QTest::mouseClick(portDialog->bbtnOk, Qt::LeftButton);
    } else if (auto* fileDialog = qobject_cast<QFileDialog*>(modal)) {
        QVERIFY(QTest::qWaitForWindowActive(fileDialog));
        auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(file_);
        QTest::keyClick(name, Qt::Key_Return);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // A held error box stays open here; other message boxes are still confirmed.
        if (!holdBoxes_ || box->objectName() != QStringLiteral("DefaultErrorBox"))
            box->button(QMessageBox::Ok)->click();
    }
}

bool TProofServer::Start(const QString& file) {
    // Port and file are set before the click, because Answer reads them while the click is still
    // being handled.
    port_ = FreePort();
    file_ = file;
    QTest::mouseClick(form_->btnOperate, Qt::LeftButton);
    return form_->ServerSocket1->Active();
}

bool TProofServer::Stop() {
    // The same button starts and stops the server, so this must be called only while it is
    // running.
    QTest::mouseClick(form_->btnOperate, Qt::LeftButton);
    return !form_->ServerSocket1->Active();
}

ClientPlan TProofServer::Client(ClientPlan::Mode mode, std::chrono::milliseconds timeout) const {
    ClientPlan plan;
    plan.mode = mode;
    // Takes the port of the latest Start, so a plan made before it would point elsewhere.
    plan.port = static_cast<quint16>(port_);
    plan.timeout = timeout;
    return plan;
}

int TProofServer::LogLines() const {
    return form_->mmStatus->Lines().Count();
}

QString TProofServer::LogLine(int index) const {
    return form_->mmStatus->Lines()[index];
}

QStringList TProofServer::ErrorBoxes() const {
    QStringList texts;
    for (const ModalAnswerer::Seen& seen : user_.SeenModals())
        if (seen.objectName == QStringLiteral("DefaultErrorBox")) texts << seen.text;
    return texts;
}

QStringList TProofServer::OtherModals() const {
    QStringList names;
    for (const ModalAnswerer::Seen& seen : user_.SeenModals())
        if (seen.objectName != QStringLiteral("DefaultErrorBox")) names << seen.objectName;
    return names;
}

ClientResult ServeOneReader(TProofServer& server, int64_t size, const QByteArray& digest) {
    return ServeOneReader(server, server.Client(), size, digest);
}

ClientResult ServeOneReader(TProofServer& server, const ClientPlan& plan, int64_t size,
                            const QByteArray& digest) {
    // At the log's bound its count stays: there the client's end, then its disconnect line, says it.
    const int lines = std::min(server.LogLines() + 3, TMemo::kMaxLines);
    TCrowd crowd({plan});
    const auto served = [&] {
        return server.LogLines() == lines && crowd.Finished() &&
               server.LogLine(lines - 1).startsWith(QStringLiteral("Disconnected from "));
    };
    [&] { QTRY_VERIFY_WITH_TIMEOUT(served(), 30000); }();
    const ClientResult result = crowd.Results()[0];
    CheckExact(result, size, digest);
    return result;
}

// Goes through one whole start, serve and stop, then waits until no connection is left, so that
// first-use setup is behind the caller.
void WarmUp(TProofServer& server, const QString& file, int64_t size, const QByteArray& digest) {
    QVERIFY(server.Start(file));
    ServeOneReader(server, size, digest);
    QVERIFY(server.Stop());
    QTRY_COMPARE(server.Form().ServerSocket1->ActiveConnections(), 0);
    QTest::qWait(100);
}

// Counts the connections announced since line first and checks the total. Each leaves three lines,
// and each reset one a line fewer while still counting as active. With 10 announced and 2 resets,
// that is 28 lines and 2 active connections.
bool CrowdLogComplete(TProofServer& server, int first, int resets, int& announced) {
    announced = 0;
    for (int line = first; line < server.LogLines(); ++line)
        announced += server.LogLine(line).startsWith(QStringLiteral("Connection from "));
    return server.LogLines() - first == 3 * announced - resets &&
           server.Form().ServerSocket1->ActiveConnections() == resets;
}

// Allows each of k connections 1000 ms, one load and 50 ms, plus 500 ms once. For k = 3 and a 20
// ms load, that is 3 * 1070 + 500 = 3710 ms.
double ServingBoundMs(int k, double loadMs) {
    return k * (1000 + loadMs + 50) + 500;
}

// A peer's reset can surface as either error, depending on which socket call meets it first, so
// both texts count.
bool IsResetBox(const QString& text) {
    return text == QStringLiteral("Asynchronous socket error %1.").arg(ECONNRESET) ||
           text == QStringLiteral("Asynchronous socket error %1.").arg(EPIPE);
}
