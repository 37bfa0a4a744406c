#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

/// A real TCP client on loopback, run on a thread of its own with blocking calls so that the
/// program's GUI thread under test is never held up by it. Every run is bounded by `timeout`.
struct ClientPlan {
    enum class Mode {
        ReadAll,          // read until the server closes
        ResetAfter,       // read `bytes` bytes, then reset the connection (SO_LINGER 0)
        CloseAtOnce,      // close right after connecting, before anything arrives
        SlowRead,         // read at `bytesPerSecond`
        SendFirst,        // send `bytes` bytes of request, then read everything
        SendWhileReading, // keep sending while reading everything
        Talker,           // send `bytes` every `talkEvery`, read nothing for `silence`, then read
                          // everything (at `bytesPerSecond` when that is set)
    };
    Mode mode = Mode::ReadAll;
    QString bindAddress = QStringLiteral("127.0.0.1"); // the client's own address (127.x only)
    quint16 port = 0;
    int64_t bytes = 0;
    double bytesPerSecond = 0;
    std::chrono::milliseconds talkEvery{0};
    std::chrono::milliseconds silence{0};
    std::chrono::milliseconds timeout{30000};
};

struct ClientResult {
    using Clock = std::chrono::steady_clock;
    bool connected = false;
    int64_t received = 0;
    QByteArray sha256;       // of everything received
    bool orderlyEnd = false; // the server's FIN arrived after the data
    bool reset = false;      // the connection was reset under the client
    bool timedOut = false;
    QString error;
    Clock::time_point connectedAt{};
    Clock::time_point firstByteAt{}; // equals connectedAt when nothing arrived
    Clock::time_point endAt{};

    std::chrono::milliseconds FirstByteDelay() const;
};

class TestClient {
public:
    explicit TestClient(ClientPlan plan);
    ~TestClient(); // waits for the run to end
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    /// Waits for the run to end (it ends by itself within the plan's timeout).
    const ClientResult& Wait();
    /// Whether the run has ended, so that Wait() returns at once: a test that must keep the GUI
    /// thread serving waits for this first.
    bool Finished() const { return finished_; }

private:
    void Run();

    ClientPlan plan_;
    ClientResult result_;
    std::atomic<bool> finished_ = false;
    std::thread thread_;
};

/// The SHA-256 digest of a file's bytes.
QByteArray FileDigest(const QString& path);
