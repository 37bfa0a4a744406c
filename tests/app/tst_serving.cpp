// Serving the test file from the real main window to real clients on loopback: what each client
// receives and when, and what the window shows meanwhile, on every path a connection can take.
#include "Application.h"
#include "Label.h"
#include "LoopbackPeer.h"
#include "Memo.h"
#include "ModalAnswerer.h"
#include "OpenDialog.h"
#include "PauseWatch.h"
#include "ServerSocket.h"
#include "SocketProbes.h"
#include "TestClient.h"
#include "TestMain.h"
#include "fVantrelSrv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>

namespace {

using Clock = ClientResult::Clock;
using namespace std::chrono_literals;
using Mode = ClientPlan::Mode;

constexpr auto kPause = 1000ms;
// What a handler does next is recorded beside the log lines, in angle brackets.
const QString kHandled = QStringLiteral("<connect handled>");

/// One thing the window showed: a log line as it was added, or a mark of the test's, with the
/// status label at that moment.
struct Shown {
    QString text;
    QString label;
    Clock::time_point at;
};

/// Watches the real window serve: records every log line as it is added, where each connect
/// handling returns and how many pauses began, and can act inside a connection's pause, while the
/// GUI thread handles nothing, as the user or another program would.
class TServingWatch {
public:
    explicit TServingWatch(TForm1& form) : form_(form) {
        QObject::connect(form.mmStatus->document(), &QTextDocument::contentsChanged, &context_,
                         [this] { TakeNewLines(); });
        const TSocketNotifyEvent handler = form.ServerSocket1->OnClientConnect;
        form.ServerSocket1->OnClientConnect = [this, handler](QObject* sender, TCustomWinSocket* socket) {
            const auto handled = qScopeGuard([this] { Mark(kHandled); });
            handler(sender, socket);
        };
    }
    TServingWatch(const TServingWatch&) = delete;
    TServingWatch& operator=(const TServingWatch&) = delete;

    void DuringNextPause(std::function<void()> action) { pauses_.AtNextPause(std::move(action)); }
    int Pauses() const { return pauses_.Pauses(); }

    /// Has `action` run on the GUI thread once it handles its queued events again, the way input
    /// that arrived while it slept is handled; `mark` is recorded first.
    void Queue(QObject* context, const QString& mark, std::function<void()> action) {
        QMetaObject::invokeMethod(
            context,
            [this, mark, action = std::move(action)] {
                Mark(mark);
                action();
            },
            Qt::QueuedConnection);
    }

    void Mark(const QString& text) { shown_.push_back({text, form_.Label1->Caption(), Clock::now()}); }

    const QList<Shown>& All() const { return shown_; }
    QStringList Texts() const {
        QStringList texts;
        for (const Shown& shown : shown_)
            texts << shown.text;
        return texts;
    }
    QStringList LogLines() const {
        QStringList lines;
        for (const QString& text : Texts())
            if (!text.startsWith(u'<')) lines << text;
        return lines;
    }
    QStringList LabelsAtLogLines() const {
        QStringList labels;
        for (const Shown& shown : shown_)
            if (!shown.text.startsWith(u'<')) labels << shown.label;
        return labels;
    }
    Clock::time_point At(const QString& text) const {
        for (const Shown& shown : shown_)
            if (shown.text == text) return shown.at;
        return Clock::time_point::max();
    }

private:
    void TakeNewLines() {
        const QTextDocument* log = form_.mmStatus->document();
        if (log->isEmpty()) return;
        for (; lines_ < log->blockCount(); ++lines_)
            Mark(log->findBlockByNumber(lines_).text());
    }

    TForm1& form_;
    QObject context_;
    QList<Shown> shown_;
    int lines_ = 0;
    TPauseWatch pauses_;
};

/// What the log writes for a client at `from`: 127.0.0.1 has the name "localhost", the other 127.x
/// addresses none.
QString Peer(const QString& from) {
    return (from == QStringLiteral("127.0.0.1") ? QStringLiteral("localhost") : QString()) +
           QStringLiteral(" - ") + from;
}
QStringList ServedLines(const QString& from) {
    return {"Connection from " + Peer(from), "Sending data to " + Peer(from),
            "Disconnected from " + Peer(from)};
}

QByteArray Digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

/// When the client saw the first byte, or the end if nothing came.
Clock::time_point FirstSign(const ClientResult& result) {
    return result.received > 0 ? result.firstByteAt : result.endAt;
}

/// Whether the client's first sign of the server came at least one pause after its connect, which
/// precedes the accept.
bool AfterThePause(const ClientResult& result) {
    return FirstSign(result) - result.connectedAt >= kPause;
}

/// Where the connect handling returned relative to the transfer's end.
enum class HandOver { Finishes, Outlives, Either };

/// Whether a client may connect from `from` here: the reverse lookup of any address but 127.0.0.1
/// would ask the machine's name service unless the test runs in a network namespace with only loopback.
bool LookupStaysHere(const QString& from) {
    return from == QStringLiteral("127.0.0.1") || OnlyLoopback();
}
constexpr const char* kNeedsNamespace = "run in a network namespace with only loopback";

/// The file as it is when fileChangedWhileTheFirstCopyIsHeld's first client is accepted.
QByteArray HeldWhileChanged() {
    return PatternBytes(4 << 20);
}

} // namespace

class TestServing : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> scratch_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TServingWatch> watch_;
    std::unique_ptr<ModalAnswerer> user_; // presses OK in every box, so that none blocks the test

    QString WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(scratch_->filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }

    /// Listening on a free port with `file` as the test file. Start's dialogs are not the point here
    /// (tst_serverstart drives them): the port, the file and the listener are set directly.
    quint16 Listen(const QString& file) {
        form_->ServerSocket1->SetPort(FreePort());
        form_->OpenTestFile->SetFileName(file);
        form_->ServerSocket1->SetActive(true);
        return static_cast<quint16>(form_->ServerSocket1->Port());
    }

    static ClientPlan Plan(quint16 port, Mode mode = Mode::ReadAll, const QString& from = "127.0.0.1") {
        ClientPlan plan;
        plan.port = port;
        plan.mode = mode;
        plan.bindAddress = from;
        return plan;
    }

    /// Serves on the GUI thread until the client's run has ended (bounded by the client's timeout).
    static const ClientResult& Served(TestClient& client) {
        (void)QTest::qWaitFor([&] { return client.Finished(); }, 60000);
        return client.Wait();
    }

    QStringList Boxes() const {
        QStringList boxes;
        for (const ModalAnswerer::Seen& seen : user_->SeenModals())
            boxes << seen.objectName + ": " + seen.title + ": " + seen.text;
        return boxes;
    }

private slots:
    void init() {
        scratch_ = std::make_unique<QTemporaryDir>();
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        watch_ = std::make_unique<TServingWatch>(*form_);
        user_ = std::make_unique<ModalAnswerer>();
        Application->ForgetClosedBoxes(); // each case's failures are its own
    }
    void cleanup() {
        watch_.reset();
        form_.reset();
        user_.reset();
    }

    // The main path in its shapes: whatever the file's size, the peer's name and what the client
    // sends, it gets every byte after the pause and then an orderly end, with three lines logged.
    void servesTheWholeFile_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("from");
        QTest::addColumn<HandOver>("handOver");
        QTest::newRow("larger than the transport takes at once")
            << qsizetype(16 << 20) << Mode::SlowRead << "127.0.0.1" << HandOver::Outlives;
        QTest::newRow("taken at once")
            << qsizetype(1000) << Mode::ReadAll << "127.0.0.1" << HandOver::Finishes;
        QTest::newRow("empty file") << qsizetype(0) << Mode::ReadAll << "127.0.0.1" << HandOver::Finishes;
        QTest::newRow("peer without a reverse name")
            << qsizetype(1000) << Mode::ReadAll << "127.0.0.2" << HandOver::Finishes;
        QTest::newRow("request sent first")
            << qsizetype(8 << 20) << Mode::SendFirst << "127.0.0.1" << HandOver::Either;
        QTest::newRow("talking while reading")
            << qsizetype(8 << 20) << Mode::SendWhileReading << "127.0.0.1" << HandOver::Either;
    }
    void servesTheWholeFile() {
        QFETCH(qsizetype, size);
        QFETCH(Mode, mode);
        QFETCH(QString, from);
        QFETCH(HandOver, handOver);
        if (!LookupStaysHere(from)) QSKIP(kNeedsNamespace);
        const QByteArray content = PatternBytes(size);
        ClientPlan plan = Plan(Listen(WriteFile("test.bin", content)), mode, from);
        plan.bytes = 16 * 1024;         // the request of a client that sends
        plan.bytesPerSecond = 32 << 20; // half a second for the slow reader
        TestClient client(plan);
        const ClientResult& result = Served(client);

        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.received, size);
        QVERIFY(result.sha256 == Digest(content));
        QVERIFY(result.orderlyEnd);
        QVERIFY(!result.reset);
        QVERIFY(AfterThePause(result));

        QTRY_COMPARE(watch_->LogLines(), ServedLines(from));
        QVERIFY(watch_->At(ServedLines(from)[0]) - result.connectedAt >= kPause);
        QCOMPARE(watch_->LabelsAtLogLines(), (QStringList{"Connected...", "Connected...", "Disconnected."}));
        QCOMPARE(form_->Label1->Caption(), QStringLiteral("Disconnected."));
        QVERIFY(watch_->At(ServedLines(from)[1]) < FirstSign(result));
        const QStringList texts = watch_->Texts();
        if (handOver == HandOver::Finishes) QCOMPARE(texts.last(), kHandled);
        if (handOver == HandOver::Outlives) QCOMPARE(texts.indexOf(kHandled), 2);
        QCOMPARE(texts.count(kHandled), 1);
        QTRY_COMPARE(form_->ServerSocket1->ActiveConnections(), 0);
        QCOMPARE(Boxes(), QStringList());
    }

    void clientClosesDuringThePause() {
        TLoopbackPeer peer(Listen(WriteFile("test.bin", PatternBytes(1 << 20))));
        QVERIFY(peer.Connected());
        watch_->DuringNextPause([&peer] { peer.Close(); });
        QTRY_COMPARE(watch_->Texts().count(kHandled), 1);
        // All three lines during the first pump, before the connect handling ends; nothing is sent.
        QCOMPARE(watch_->Texts(), ServedLines("127.0.0.1") << kHandled);
        QCOMPARE(watch_->LabelsAtLogLines(), (QStringList{"Connected...", "Connected...", "Disconnected."}));
        QTRY_COMPARE(form_->ServerSocket1->ActiveConnections(), 0);
        QVERIFY(form_->ServerSocket1->Active());
        QCOMPARE(Boxes(), QStringList());
    }

    // Clients that closed or reset before their turn came cost nothing: no connect handling, no
    // line, no box, no pause; the client queued behind them is the second one paused for, not the fifth.
    void clientsGoneBeforeTheirTurn_data() {
        QTest::addColumn<bool>("reset");
        QTest::newRow("closed") << false;
        QTest::newRow("reset") << true;
    }
    void clientsGoneBeforeTheirTurn() {
        QFETCH(bool, reset);
        const QByteArray content = PatternBytes(1000);
        const quint16 port = Listen(WriteFile("test.bin", content));
        TestClient first(Plan(port));
        std::unique_ptr<TestClient> behind;
        watch_->DuringNextPause([&] {
            for (int gone = 0; gone < 3; ++gone) {
                TLoopbackPeer peer(port); // waits in the backlog, and leaves it before the accept
                if (reset) peer.Reset();
            }
            const int waiting = BacklogLength(port);
            behind = std::make_unique<TestClient>(Plan(port));
            QVERIFY(BacklogReaches(port, waiting + 1)); // behind the gone ones before the first pump
        });
        QTRY_COMPARE_WITH_TIMEOUT(watch_->Texts().count(kHandled), 2, 10000);
        for (TestClient* client : {&first, behind.get()}) {
            const ClientResult& result = Served(*client);
            QCOMPARE(result.received, content.size());
            QVERIFY(result.orderlyEnd);
        }
        const QStringList lines = ServedLines("127.0.0.1");
        QCOMPARE(watch_->Texts(), (QStringList{lines[0], lines[1], lines[0], lines[1], lines[2], kHandled,
                                               lines[2], kHandled}));
        QCOMPARE(watch_->Pauses(), 2);
        QTRY_COMPARE(form_->ServerSocket1->ActiveConnections(), 0);
        QCOMPARE(Boxes(), QStringList());
    }

    // Every way of pressing the button acts at once, as the click does: an access key that Qt
    // delivered as a delayed click would come after the hand-over.
    void stopDuringThePause_data() {
        using Press = std::function<void(TForm1&)>;
        QTest::addColumn<Press>("press");
        QTest::newRow("click") << Press([](TForm1& f) { QTest::mouseClick(f.btnOperate, Qt::LeftButton); });
        QTest::newRow("Space on the focused button")
            << Press([](TForm1& f) { QTest::keyClick(f.btnOperate, Qt::Key_Space); });
        QTest::newRow("Enter on the focused button")
            << Press([](TForm1& f) { QTest::keyClick(f.btnOperate, Qt::Key_Return); });
        QTest::newRow("access key Alt+S")
            << Press([](TForm1& f) { QTest::keyClick(f.windowHandle(), Qt::Key_S, Qt::AltModifier); });
    }
    void stopDuringThePause() {
        QFETCH(std::function<void(TForm1&)>, press);
        TestClient client(Plan(Listen(WriteFile("test.bin", PatternBytes(1 << 20)))));
        QPushButton* button = form_->btnOperate;
        button->setFocus();
        watch_->DuringNextPause([this, button, press] {
            watch_->Queue(button, "<Stop clicked>", [this, press] { press(*form_); });
        });
        const ClientResult& result = Served(client);

        QCOMPARE(result.received, 0);
        QVERIFY(result.orderlyEnd);
        const QStringList lines = ServedLines("127.0.0.1");
        // The click waits for the first pump, after this connection's own write line.
        QCOMPARE(watch_->Texts(), (QStringList{lines[0], lines[1], "<Stop clicked>", kHandled}));
        QCOMPARE(form_->Label1->Caption(), QStringLiteral("Connected..."));
        QVERIFY(!form_->ServerSocket1->Active());
        QCOMPARE(form_->btnOperate->text(), QStringLiteral("&Start"));
        QCOMPARE(form_->ServerSocket1->ActiveConnections(), 0);
        QCOMPARE(Boxes(), QStringList());
    }

    // The second client's whole connect handling, pause included, runs inside the first one's
    // first pump; announcements are a pause apart and both get the file.
    void twoClientsTogether() {
        if (!LookupStaysHere("127.0.0.2")) QSKIP(kNeedsNamespace);
        const QByteArray content = PatternBytes(1000);
        const quint16 port = Listen(WriteFile("test.bin", content));
        TestClient first(Plan(port));
        // Without serving meanwhile, so that both wait in the backlog before the first accept.
        QVERIFY(BacklogReaches(port, 1));
        TestClient second(Plan(port, Mode::ReadAll, "127.0.0.2"));
        for (TestClient* client : {&first, &second}) {
            const ClientResult& result = Served(*client);
            QCOMPARE(result.received, content.size());
            QVERIFY(result.sha256 == Digest(content));
            QVERIFY(result.orderlyEnd);
        }
        const QStringList a = ServedLines("127.0.0.1");
        const QStringList b = ServedLines("127.0.0.2");
        QTRY_COMPARE(watch_->Texts().count(kHandled), 2);
        QCOMPARE(watch_->Texts(), (QStringList{a[0], a[1], b[0], b[1], b[2], kHandled, a[2], kHandled}));
        QVERIFY(watch_->At(b[0]) - watch_->At(a[0]) >= kPause);
        QCOMPARE(Boxes(), QStringList());
    }

    // A test file that cannot be loaded any more: every client is let go at once with a reset, nothing
    // logged; the first one's box is the only one, the second failing within its quiet time. Once the
    // file is back the listener serves again.
    void unloadableFile_data() {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("message"); // %1: the path
        QTest::newRow("deleted") << "delete"
                                 << "Cannot open file %1.";
        QTest::newRow("replaced by a fifo, which would block") << "fifo"
                                                               << "Cannot open file %1.";
        QTest::newRow("open for writing in another program") << "writer"
                                                             << "Cannot open file %1.";
        QTest::newRow("larger than the memory available") << "huge"
                                                          << "Out of memory while expanding memory stream.";
        QTest::newRow("shorter than its size") << "short"
                                               << "Stream read error.";
    }
    void unloadableFile() {
        QFETCH(QString, spoil);
        QFETCH(QString, message);
        const QByteArray content = PatternBytes(1000);
        const QString path = WriteFile("test.bin", content);
        const quint16 port = Listen(path);
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(QFile::remove(path));
        QFile writer(path);
        if (spoil == "writer")
            QVERIFY(writer.open(QIODevice::WriteOnly) && writer.write(content) == content.size());
        if (spoil == "fifo") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        if (spoil == "huge") QVERIFY(QFile::resize(WriteFile("test.bin", {}), qint64(1) << 40)); // sparse
        if (spoil == "short") {
            // sysfs gives an attribute a page as its size and yields only its text.
            const QString attribute = QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled");
            QFile probe(attribute);
            if (!probe.open(QIODevice::ReadOnly) || probe.readAll().size() >= QFileInfo(attribute).size())
                QSKIP("no attribute file here that is shorter than its size");
            QVERIFY(QFile::link(attribute, path));
        }
        const QString before = form_->Label1->Caption();

        for (int attempt = 0; attempt < 2; ++attempt) {
            TestClient client(Plan(port));
            const ClientResult& result = Served(client);
            QCOMPARE(result.received, 0);
            QVERIFY(result.reset && !result.orderlyEnd); // a failure, not an empty file
        }
        QCOMPARE(watch_->Pauses(), 0); // each was let go at once
        const QString box = "DefaultErrorBox: Vantrel Server: " + QString(message).replace("%1", path);
        QTRY_COMPARE(Boxes(), QStringList{box});
        QCOMPARE(watch_->LogLines(), QStringList());
        QCOMPARE(form_->Label1->Caption(), before);
        QCOMPARE(form_->ServerSocket1->ActiveConnections(), 0);

        writer.close();
        QFile::remove(path);
        WriteFile("test.bin", content);
        TestClient client(Plan(port));
        const ClientResult& result = Served(client);
        QCOMPARE(result.received, content.size());
        QVERIFY(result.sha256 == Digest(content));
    }

    // The copy is taken before the pause: a change made then reaches only the next client.
    void fileChangedBetweenConnections() {
        const QByteArray before = PatternBytes(1 << 20);
        const QByteArray after = PatternBytes(300000).toBase64();
        const QString path = WriteFile("test.bin", before);
        const quint16 port = Listen(path);
        watch_->DuringNextPause([path, after] {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(after); // in place
        });
        TestClient first(Plan(port));
        const ClientResult& early = Served(first);
        TestClient second(Plan(port));
        const ClientResult& late = Served(second);
        QCOMPARE(early.received, before.size());
        QVERIFY(early.sha256 == Digest(before));
        QCOMPARE(late.received, after.size());
        QVERIFY(late.sha256 == Digest(after));
        QCOMPARE(Boxes(), QStringList());
    }

    // Two clients together, the file changed during the first one's pause: the second loads while
    // the first still holds its copy, and each receives the file as it was at its own accept.
    void fileChangedWhileTheFirstCopyIsHeld_data() {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("byRename");
        const QByteArray before = HeldWhileChanged();
        QByteArray middle = before;
        middle[2 << 20] = static_cast<char>(~middle[2 << 20]);
        QTest::newRow("unchanged") << before << false;
        QTest::newRow("a byte in the middle changed") << middle << false;
        QTest::newRow("truncated") << before.left(3 << 20) << false;
        QTest::newRow("grown") << before + PatternBytes(1000) << false;
        QTest::newRow("replaced by another file") << middle << true;
    }
    void fileChangedWhileTheFirstCopyIsHeld() {
        if (!LookupStaysHere("127.0.0.2")) QSKIP(kNeedsNamespace);
        QFETCH(QByteArray, after);
        QFETCH(bool, byRename);
        const QByteArray before = HeldWhileChanged();
        const QString path = WriteFile("test.bin", before);
        const quint16 port = Listen(path);
        watch_->DuringNextPause([this, path, after, byRename] {
            if (!byRename)
                WriteFile("test.bin", after);
            else if (::rename(QFile::encodeName(WriteFile("new.bin", after)).constData(),
                              QFile::encodeName(path).constData()) != 0)
                qWarning("cannot replace the test file");
        });
        TestClient first(Plan(port));
        QVERIFY(BacklogReaches(port, 1)); // both wait in the backlog before the first accept
        TestClient second(Plan(port, Mode::ReadAll, "127.0.0.2"));
        const ClientResult& early = Served(first);
        const ClientResult& late = Served(second);
        QCOMPARE(early.received, before.size());
        QVERIFY(early.sha256 == Digest(before));
        QCOMPARE(late.received, after.size());
        QVERIFY(late.sha256 == Digest(after));
        // The second connection's whole handling ran inside the first one's pump, copy held.
        const QStringList a = ServedLines("127.0.0.1");
        const QStringList b = ServedLines("127.0.0.2");
        QTRY_COMPARE(watch_->Texts().count(kHandled), 2);
        QCOMPARE(watch_->Texts().mid(0, 3), (QStringList{a[0], a[1], b[0]}));
        QCOMPARE(Boxes(), QStringList());
    }

    // A reset is an error, not a disconnect: a box, no line, and the connection with its copy kept
    // until Stop.
    void resetInMidTransfer() {
        ClientPlan plan = Plan(Listen(WriteFile("test.bin", PatternBytes(32 << 20))), Mode::ResetAfter);
        plan.bytes = 64 * 1024;
        TestClient client(plan);
        const ClientResult& result = Served(client);
        QCOMPARE(result.received, plan.bytes);
        const QString box =
            QStringLiteral("DefaultErrorBox: Vantrel Server: Asynchronous socket error %1.").arg(ECONNRESET);
        QTRY_COMPARE(Boxes(), QStringList{box});
        const QStringList lines = ServedLines("127.0.0.1");
        QCOMPARE(watch_->Texts(), (QStringList{lines[0], lines[1], kHandled}));
        QCOMPARE(form_->Label1->Caption(), QStringLiteral("Connected..."));
        QCOMPARE(form_->ServerSocket1->ActiveConnections(), 1);

        QTest::mouseClick(form_->btnOperate, Qt::LeftButton);
        QCOMPARE(form_->ServerSocket1->ActiveConnections(), 0);
        QVERIFY(!form_->ServerSocket1->Active());
        QCOMPARE(watch_->LogLines(), lines.mid(0, 2));
        QCOMPARE(Boxes(), QStringList{box});
    }

    // A peer that resets during the pause can no longer be named: the first line fails, and the
    // connection is let go at once, with the label already set and nothing logged.
    void peerGoneBeforeTheFirstLine() {
        const quint16 port = Listen(WriteFile("test.bin", PatternBytes(1000)));
        TLoopbackPeer peer(port);
        QVERIFY(peer.Connected());
        watch_->DuringNextPause([&peer] { peer.Reset(); });
        const QString box = QStringLiteral("DefaultErrorBox: Vantrel Server: Windows socket error: Transport "
                                           "endpoint is not connected (%1), on API 'getpeername'")
                                .arg(ENOTCONN);
        QTRY_COMPARE(Boxes(), QStringList{box});
        QCOMPARE(watch_->Texts(), QStringList{kHandled});
        QCOMPARE(form_->Label1->Caption(), QStringLiteral("Connected..."));
        QCOMPARE(form_->ServerSocket1->ActiveConnections(), 0);
        QTest::qWait(100); // the reset's own notification went with the connection
        QCOMPARE(Boxes(), QStringList{box});
    }

    // The window closed during the pause: the hand-over still happens; the end of the program,
    // which destroys the window, then closes the connection after what the transport had taken.
    void mainWindowClosedDuringThePause() {
        const QByteArray content = PatternBytes(32 << 20);
        ClientPlan plan = Plan(Listen(WriteFile("test.bin", content)), Mode::SlowRead);
        plan.bytesPerSecond = 8 << 20;
        TestClient client(plan);
        TForm1* form = form_.get();
        watch_->DuringNextPause(
            [this, form] { watch_->Queue(form, "<window closed>", [form] { form->close(); }); });
        QTRY_COMPARE_WITH_TIMEOUT(watch_->Texts().count(kHandled), 1, 10000);
        const QStringList lines = ServedLines("127.0.0.1");
        QCOMPARE(watch_->Texts(), (QStringList{lines[0], lines[1], "<window closed>", kHandled}));
        QVERIFY(!form_->isVisible());
        cleanup();

        const ClientResult& result = Served(client);
        QVERIFY(result.received > 0);
        QVERIFY(result.received < content.size());
        QVERIFY(result.sha256 == Digest(content.left(result.received)));
        QVERIFY(result.orderlyEnd);
    }
};

VANTREL_TEST_MAIN(TestServing)
#include "tst_serving.moc"
