/*
 * Runs reference servers over loopback and measures them from clients reading in this process. The
 * bare runs open their listener before any client or child starts, so an early connection waits in
 * the kernel's queue. The server then works on the calling thread, in a forked child or as a
 * spawned socat; its CPU time, where reported, comes from the thread's clock or from reaping the
 * child. The functions at the end condense series of such figures.
 */
#include "ReferenceServers.h"

#include "BareSendLoop.h"
#include "ReadingClient.h"

#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <thread>

extern char** environ;

namespace {

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

/// Waits for `child` to end; its user and system CPU seconds.
double ChildCpuSeconds(pid_t child) {
    // wait4 reports this one child's usage, where getrusage(RUSAGE_CHILDREN) would add up all
    // children reaped so far. It also reaps the child, so call this once per child.
    rusage usage{};
    int status = 0;
    ::wait4(child, &status, 0, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

} // namespace

TTransfer RunOf(const TReading& reading) {
    // cpuSeconds and peakRssBytes stay 0 here, for callers that measure them to fill in.
    TTransfer run;
    run.bytes = reading.bytes;
    run.seconds = reading.seconds;
    run.dataSeconds = reading.DataSeconds();
    run.endGapSeconds = reading.EndGapSeconds();
    run.firstByteSeconds = reading.firstByteSeconds;
    return run;
}

TFileDescriptor Listener(int& port, int backlog) {
    TFileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    ::setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The zeroed sin_port lets bind pick a free port, which is read back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener.Get(), backlog);
    port = PortOf(listener.Get(), ::getsockname);
    return listener;
}

TTransfer ServeWhileReading(int port, const std::function<void()>& serve) {
    TReading reading;
    // This clock counts the calling thread alone, so the client's reading stays out of the figure.
    const double cpuBefore = ThreadCpuSeconds();
    std::thread client([&] { reading = ReadEverything(port); });
    serve();
    // The client writes `reading`, so it may be used only after this join.
    client.join();
    TTransfer run = RunOf(reading);
    run.cpuSeconds = ThreadCpuSeconds() - cpuBefore;
    return run;
}

TTransfer RunBare(const char* data, int64_t size) {
    int port = 0;
    const TFileDescriptor listener = Listener(port);
    return ServeWhileReading(port, [&] { ServeOnceBare(listener.Get(), data, size); });
}

TTransfer RunBareProcess(const char* data, int64_t size) {
    int port = 0;
    const TFileDescriptor listener = Listener(port);
    // The child inherits the listening socket and sees `data` through shared copy-on-write pages,
    // so nothing is copied up front.
    const pid_t child = ::fork();
    if (child == 0) {
        ServeOnceBare(listener.Get(), data, size); // raw system calls only: safe in a forked child
        ::_exit(0);
    }
    if (child < 0) return {};
    TTransfer run = RunOf(ReadEverything(port));
    run.cpuSeconds = ChildCpuSeconds(child);
    return run;
}

std::vector<TReading> RunBareCrowdProcess(const char* data, int64_t size, int clients, int stallSeconds) {
    int port = 0;
    const TFileDescriptor listener =
        Listener(port, SOMAXCONN); // as the program's, so that none waits for a retry
    const pid_t child = ::fork();
    if (child == 0) {
        ServeManyBare(listener.Get(), clients, data,
                      size); // its map allocates: glibc keeps malloc usable after fork
        ::_exit(0);
    }
    if (child < 0) return {};
    std::vector<TReading> readings = ReadTogether(port, clients, stallSeconds);
    ::waitpid(child, nullptr, 0);
    return readings;
}

TTransfer RunSocat(const std::string& path) {
    const int port = FreePort();
    const std::string source = "FILE:" + path;
    const std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",reuseaddr,bind=127.0.0.1";
    // The pointers borrow from `source` and `listen`, which must outlive the spawn. With -u, bytes
    // go only from the first address to the second, file to socket.
    std::vector<char*> arguments{const_cast<char*>("socat"), const_cast<char*>("-u"),
                                 const_cast<char*>(source.c_str()), const_cast<char*>(listen.c_str()),
                                 nullptr};
    pid_t socat = 0;
    if (::posix_spawnp(&socat, "socat", nullptr, nullptr, arguments.data(), environ) != 0) return {};
    TTransfer run = RunOf(ReadEverything(port));
    run.cpuSeconds = ChildCpuSeconds(socat);
    return run;
}

double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Taken by value, so sorting leaves the caller's series in round order, which MedianRatio's
// pairing needs. Four values average those at indexes 1 and 2.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Lowest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Highest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    // For a = {2, 9} and b = {1, 3} the ratios 2 and 3 give 2.5, while the ratio of the medians
    // would be 2.75. Surplus values of the longer series are ignored.
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        ratios.push_back(a[i] / b[i]);
    return Median(ratios);
}
