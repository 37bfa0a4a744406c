/*
 * Measures how fast a loopback server delivers a stream. One reader connects, drains the socket
 * and notes steady-clock times at the connect, the first and last received chunks and the end; a
 * crowd runs that same reader once per thread. The aggregate then merges their readings into one
 * rate over the span they cover together. Failures surface as low or zero byte counts, not as
 * errors.
 */
#include "ReadingClient.h"

#include "FileDescriptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

/// The loopback address clients connect from: BENCH_CLIENT_ADDRESS when set (one that /etc/hosts
/// does not name sends the server's lookups to the name servers), else the kernel's choice.
bool BindClient(int socket) {
    const char* address = std::getenv("BENCH_CLIENT_ADDRESS");
    if (!address || !*address) return true;
    sockaddr_in client{};
    client.sin_family = AF_INET;
    return ::inet_pton(AF_INET, address, &client.sin_addr) == 1 &&
           ::bind(socket, reinterpret_cast<sockaddr*>(&client), sizeof client) == 0;
}

TFileDescriptor Connect(int port, int stallSeconds) {
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Each attempt takes a new socket, since one whose connect failed cannot portably be
        // connected again.
        TFileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const timeval stall{stallSeconds,
                            0}; // a server that stops sending ends the reading, not the benchmark
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &stall, sizeof stall);
        // An address that cannot be parsed or bound ends the attempts at once; only a refused or
        // failed connect is retried.
        if (!BindClient(socket.Get())) return {};
        if (::connect(socket.Get(), reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) return socket;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

} // namespace

TReading ReadEverything(int port, int stallSeconds) {
    using Clock = TReading::Clock;
    const TFileDescriptor socket = Connect(port, stallSeconds);
    const Clock::time_point connected = Clock::now();
    std::vector<char> buffer(1 << 20);
    TReading reading;
    // Both start at the connect, so a stream without any bytes yields a first-byte time of zero.
    Clock::time_point first = connected, last = connected;
    for (;;) {
        const ssize_t got = ::recv(socket.Get(), buffer.data(), buffer.size(), 0);
        // Zero is the server's close; negative is a stall past the receive timeout or an error.
        // After a stall, the end time includes that wait.
        if (got <= 0) break;
        last = Clock::now();
        if (reading.bytes == 0) first = last;
        reading.bytes += got;
    }
    reading.connectedAt = connected;
    reading.firstByteAt = first;
    reading.lastByteAt = last;
    reading.endAt = Clock::now();
    reading.seconds = std::chrono::duration<double>(reading.endAt - first).count();
    reading.firstByteSeconds = std::chrono::duration<double>(first - connected).count();
    return reading;
}

std::vector<TReading> ReadTogether(int port, int clients, int stallSeconds) {
    // Sized before any thread starts: the threads hold references to the elements, which growth
    // would invalidate.
    std::vector<TReading> readings(static_cast<size_t>(clients));
    std::vector<std::thread> readers;
    for (TReading& reading : readings)
        readers.emplace_back(
            [&reading, port, stallSeconds] { reading = ReadEverything(port, stallSeconds); });
    for (std::thread& reader : readers)
        reader.join();
    return readings;
}

double AggregateGBps(const std::vector<TReading>& readings) {
    if (readings.empty()) return 0;
    int64_t bytes = 0;
    // Overlap counts once: 1 GB over 0-2 s and 1 GB over 1-3 s give 2 GB / 3 s, about 0.67 GB/s.
    TReading::Clock::time_point first = readings.front().firstByteAt, last = readings.front().endAt;
    for (const TReading& reading : readings) {
        bytes += reading.bytes;
        first = std::min(first, reading.firstByteAt);
        last = std::max(last, reading.endAt);
    }
    return static_cast<double>(bytes) / std::chrono::duration<double>(last - first).count() / 1e9;
}
