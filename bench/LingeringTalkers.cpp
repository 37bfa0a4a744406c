/*
 * Measures the CPU time a serving thread spends on clients that have received everything and keep
 * sending. The server and its event loop run on the calling thread, while a second thread connects
 * the clients, sends the talks and closes the sockets. That thread posts the readings of the CPU
 * clock to the loop, so they are taken on the thread being measured, and its last post ends the
 * loop.
 */
#include "LingeringTalkers.h"

#include "BorrowedStream.h"
#include "ReferenceServers.h"
#include "ServerSocket.h"

#include <QEventLoop>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr char kFile[1024] = {};

/// A blocking loopback client that has read the whole file and its end; -1 on failure.
int ClientThatTookEverything(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    char buffer[sizeof kFile];
    // Reads up to the server's end of stream and discards the bytes. The socket stays open, which
    // leaves the server lingering on it.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    return fd;
}

/// Rounds of one talk a client, paced to `talksPerSecond`, until `end`; the talks sent.
long Talk(const std::vector<int>& clients, int talksPerSecond, TClock::time_point end) {
    // The rate is shared by all clients: 100 clients at 2000 talks a second make a round of 50 ms.
    const char talk[32] = {};
    const auto perRound = std::chrono::duration_cast<TClock::duration>(
        std::chrono::duration<double>(static_cast<double>(clients.size()) / talksPerSecond));
    long talks = 0;
    // Rounds follow the schedule, not the time the last one finished, so one late round does not
    // lower the overall rate.
    for (auto round = TClock::now(); round < end; round += perRound) {
        for (const int fd : clients)
            talks += ::send(fd, talk, sizeof talk, MSG_DONTWAIT | MSG_NOSIGNAL) > 0;
        std::this_thread::sleep_until(round + perRound);
    }
    return talks;
}

} // namespace

TTalkCost MeasureLingeringTalkers(int talkers, int talksPerSecond, double seconds) {
    TServerSocket server;
    server.SetPort(FreePort());
    server.OnClientConnect = [](QObject*, TCustomWinSocket* socket) {
        socket->SendStreamThenDrop(std::make_unique<TBorrowedStream>(kFile, sizeof kFile));
    };
    server.SetActive(true);
    QEventLoop loop;
    double cpuAtStart = 0, cpuAtEnd = 0;
    TTalkCost cost;
    std::thread crowd([&] {
        std::vector<int> clients;
        for (int client = 0; client < talkers; ++client)
            if (const int fd = ClientThatTookEverything(server.Port()); fd >= 0) clients.push_back(fd);
        // Blocks until the loop has read the clock, so connecting and sending the file are left
        // out and no talk precedes the start.
        QMetaObject::invokeMethod(
            &loop, [&] { cpuAtStart = ThreadCpuSeconds(); }, Qt::BlockingQueuedConnection);
        const auto end = TClock::now() + std::chrono::duration<double>(seconds);
        cost.talks = Talk(clients, talksPerSecond, std::chrono::time_point_cast<TClock::duration>(end));
        QMetaObject::invokeMethod(&loop, [&] {
            cpuAtEnd = ThreadCpuSeconds();
            loop.quit();
        });
        for (const int fd : clients)
            ::close(fd);
    });
    loop.exec();
    // The join makes `cost.talks` and the captured locals ready to use: the crowd thread is
    // finished with them.
    crowd.join();
    // At least one talk is assumed, which avoids a division by zero when none was sent.
    cost.cpuMicrosecondsPerTalk =
        (cpuAtEnd - cpuAtStart) * 1e6 / static_cast<double>(std::max(cost.talks, 1L));
    return cost;
}
