/*
 * Finds a port by trying: FreePort draws random candidates below the kernel's ephemeral range and
 * returns the first that Bindable can bind. PortOf reads the port of an existing socket instead.
 */
#include "FreePort.h"

#include "FileDescriptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <fstream>
#include <random>

namespace {

constexpr int kLowestCandidate = 10000;
constexpr int kCandidates = 20;

/// The first port of the range that the kernel gives connections and sockets bound to port 0.
int FirstEphemeralPort() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    // Stays in force when the file cannot be opened.
    int first = 32768;
    range >> first;
    return first;
}

bool Bindable(int port) {
    // The probe closes on return, which frees the port again for the caller.
    const TFileDescriptor probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY); // as the program listens: on every local address
    return ::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

} // namespace

int FreePort() {
    const int first = FirstEphemeralPort();
    // Leaves no candidates, and the distribution below needs its lower bound not above its upper.
    if (first <= kLowestCandidate) return -1;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> candidate(kLowestCandidate, first - 1);
    for (int tries = 0; tries < kCandidates; ++tries)
        if (const int port = candidate(random); Bindable(port)) return port;
    return -1;
}

int PortOf(int fd, int (*name)(int, sockaddr*, socklen_t*)) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (name(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET)
        return -1;
    // The kernel gives the port in network byte order.
    return ntohs(address.sin_port);
}
