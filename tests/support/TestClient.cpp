/*
 * Plays one client connection on a worker thread and records what came of it. The constructor
 * starts Run, which connects from the planned address, acts out the plan's mode in one poll loop
 * and fills result_. That thread writes result_ without a lock, so other threads read it only
 * through Wait, whose join orders those writes before the read. FileDigest gives the same kind of
 * digest for a file, to compare with what was received.
 */
#include "TestClient.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = ClientResult::Clock;

// Binding before connecting makes the server see bindAddress as the peer. The local port stays 0,
// so the kernel picks one.
int ConnectFrom(const QString& bindAddress, quint16 port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, bindAddress.toLatin1().constData(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::chrono::milliseconds ClientResult::FirstByteDelay() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(firstByteAt - connectedAt);
}

// The thread starts inside the initializer list, so thread_ must stay the last member declared:
// Run uses plan_, result_ and finished_ at once.
TestClient::TestClient(ClientPlan plan)
    : plan_(std::move(plan)), thread_([this] {
          Run();
          finished_ = true;
      }) {}

TestClient::~TestClient() {
    if (thread_.joinable()) thread_.join();
}

const ClientResult& TestClient::Wait() {
    if (thread_.joinable()) thread_.join();
    return result_;
}

void TestClient::Run() {
    using Mode = ClientPlan::Mode;
    const int fd = ConnectFrom(plan_.bindAddress, plan_.port);
    // Both times start equal, so FirstByteDelay gives 0 when no byte arrives or the connection
    // fails.
    result_.connectedAt = result_.firstByteAt = Clock::now();
    if (fd < 0) {
        result_.error = QString::fromLocal8Bit(strerror(errno));
        result_.endAt = Clock::now();
        return;
    }
    result_.connected = true;
    const auto deadline = result_.connectedAt + plan_.timeout;

    if (plan_.mode == Mode::CloseAtOnce) {
        close(fd);
        result_.endAt = Clock::now();
        return;
    }
    if (plan_.mode == Mode::SendFirst) {
        const QByteArray request(static_cast<int>(plan_.bytes), 'r');
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would end the whole test process.
        if (send(fd, request.constData(), request.size(), MSG_NOSIGNAL) != request.size())
            result_.error = QStringLiteral("request not sent");
    }

    QCryptographicHash digest(QCryptographicHash::Sha256);
    static thread_local char buffer[65536];
    const char chatter[512] = {};
    const bool talker = plan_.mode == Mode::Talker;
    // SlowRead divides by bytesPerSecond below, so its plan must set a rate above zero; a Talker
    // with 0 reads at full speed.
    const bool throttled = plan_.mode == Mode::SlowRead || (talker && plan_.bytesPerSecond > 0);
    const QByteArray talk(static_cast<int>(talker ? plan_.bytes : 0), 't');
    const auto readFrom = result_.connectedAt + plan_.silence;
    auto nextTalk = result_.connectedAt;
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline) {
            result_.timedOut = true;
            break;
        }
        auto wake = deadline;
        if (talker) {
            if (now >= nextTalk) {
                send(fd, talk.constData(), talk.size(), MSG_NOSIGNAL | MSG_DONTWAIT); // what fits
                // With rounds every 100 ms, one due at 300 but sent at 650 sets the next to 650,
                // not 400, so missed rounds do not pile up.
                nextTalk = std::max(nextTalk + plan_.talkEvery, now); // a late round is not made up for
            }
            // Once the silence is over, readFrom lies in the past and would make every wait zero,
            // so the deadline takes its place.
            wake = std::min({wake, nextTalk, now < readFrom ? readFrom : deadline});
        }
        // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the time came.
        const int waitMs = static_cast<int>(
            std::max<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count(), 0));
        // With no events asked for, poll still reports POLLHUP and POLLERR, so a reset ends the
        // silence early while plain data stays unread in the socket.
        pollfd ready{fd, static_cast<short>(talker && now < readFrom ? 0 : POLLIN), 0};
        if (plan_.mode == Mode::SendWhileReading) ready.events |= POLLOUT;
        if (poll(&ready, 1, waitMs) <= 0) continue;
        if (ready.revents & POLLOUT) send(fd, chatter, sizeof chatter, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (!(ready.revents & (POLLIN | POLLHUP | POLLERR))) continue;

        int64_t want = sizeof buffer;
        // Stops at exactly `bytes`: for 100000, after a full read of 65536 at most 34464 are asked
        // for. `bytes` must be positive, as a recv of length 0 returns 0 and would count as an
        // orderly end.
        if (plan_.mode == Mode::ResetAfter) want = std::min<int64_t>(want, plan_.bytes - result_.received);
        if (throttled) want = std::min<int64_t>(want, 4096);
        const ssize_t got = recv(fd, buffer, static_cast<size_t>(want), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got < 0) {
            result_.reset = errno == ECONNRESET;
            result_.error = QString::fromLocal8Bit(strerror(errno));
            break;
        }
        if (got == 0) {
            result_.orderlyEnd = true;
            break;
        }
        if (result_.received == 0) result_.firstByteAt = Clock::now();
        result_.received += got;
        digest.addData(QByteArrayView(buffer, got));
        if (plan_.mode == Mode::ResetAfter && result_.received >= plan_.bytes) {
            // Lingering for zero seconds makes the close after the loop send a reset instead of a
            // FIN.
            const linger abortive{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            break;
        }
        if (throttled) {
            // The due time comes from the total, so late wakeups do not add up: 8192 bytes at 4096
            // a second are due 2 s after the first byte.
            const auto due = result_.firstByteAt +
                             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                 static_cast<double>(result_.received) / plan_.bytesPerSecond));
            std::this_thread::sleep_until(std::min(due, deadline));
        }
    }
    result_.sha256 = digest.result();
    result_.endAt = Clock::now();
    close(fd);
}

QByteArray FileDigest(const QString& path) {
    QFile file(path);
    // An empty result means the file could not be opened; an empty file still has a 32-byte
    // digest.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(&file);
    return digest.result();
}
