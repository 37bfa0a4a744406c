// One client, one file handed over from memory, loopback: the socket layer against a bare epoll
// send loop and against socat serving the same file, interleaved round by round, as medians and
// ratios. Then the cost of a listener that nobody connects to.
//
//   socket_throughput FILE [ROUNDS] [IDLE-SECONDS]
#include "bench/BareSendLoop.h"
#include "bench/BorrowedStream.h"
#include "bench/ReadingClient.h"
#include "platform/Application.h"
#include "platform/FileDescriptor.h"
#include "platform/MemoryStream.h"
#include "platform/sockets/ServerSocket.h"

#include <QEventLoop>
#include <QTimer>

#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct TRun {
    int64_t bytes = 0;
    double seconds = 0;    // first byte to end, as the client saw it
    double cpuSeconds = 0; // of the serving thread or process
};

double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TFileDescriptor Listener(int& port) {
    TFileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    ::setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener.Get(), 5);
    ::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

int FreePort() {
    int port = 0;
    Listener(port);
    return port;
}

/// Runs `serve` on this thread while a client on another one reads everything from `port`.
template <class Serve> TRun TimeOnThisThread(int port, Serve serve) {
    TReading reading;
    const double cpuBefore = ThreadCpuSeconds();
    std::thread client([&] { reading = ReadEverything(port); });
    serve();
    client.join();
    return {reading.bytes, reading.seconds, ThreadCpuSeconds() - cpuBefore};
}

TRun RunLayer(const TMemoryStream& file) {
    TServerSocket server;
    server.SetPort(FreePort());
    server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
        socket->SendStreamThenDrop(std::make_unique<TBorrowedStream>(file.Memory(), file.Size()));
    };
    server.SetActive(true);
    QEventLoop loop;
    server.OnClientDisconnect = [&](QObject*, TCustomWinSocket*) { loop.quit(); };
    return TimeOnThisThread(server.Port(), [&] { loop.exec(); });
}

TRun RunBare(const TMemoryStream& file) {
    int port = 0;
    const TFileDescriptor listener = Listener(port);
    return TimeOnThisThread(port, [&] { ServeOnceBare(listener.Get(), file.Memory(), file.Size()); });
}

TRun RunSocat(const std::string& path) {
    const int port = FreePort();
    const std::string source = "FILE:" + path;
    const std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",reuseaddr,bind=127.0.0.1";
    std::vector<char*> arguments{const_cast<char*>("socat"), const_cast<char*>("-u"),
                                 const_cast<char*>(source.c_str()), const_cast<char*>(listen.c_str()),
                                 nullptr};
    pid_t socat = 0;
    if (::posix_spawnp(&socat, "socat", nullptr, nullptr, arguments.data(), environ) != 0) return {};
    const TReading reading = ReadEverything(port);
    rusage usage{};
    int status = 0;
    ::wait4(socat, &status, 0, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {reading.bytes, reading.seconds, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void IdleListener(int seconds) {
    TServerSocket server;
    server.SetPort(FreePort());
    server.SetActive(true);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    rusage before{}, after{};
    ::getrusage(RUSAGE_THREAD, &before);
    const double cpuBefore = ThreadCpuSeconds();
    loop.exec();
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    ::getrusage(RUSAGE_THREAD, &after);
    // One wake-up is the timer that ends the measurement.
    std::printf("idle listener, %d s: %.4f CPU s, %ld wake-ups\n", seconds, cpu,
                after.ru_nvcsw - before.ru_nvcsw);
}

void Verdict(const char* what, double ratio, const char* goal, bool met) {
    std::printf("  %-26s %6.2f   goal %-7s %s\n", what, ratio, goal, met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [ROUNDS] [IDLE-SECONDS]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 10;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    TApplication application(qtArgc, argv);

    TMemoryStream file;
    file.LoadFromFile(QString::fromStdString(path));
    const double gibibytes = static_cast<double>(file.Size()) / (1 << 30);
    std::printf("%.2f GiB from memory to one loopback client, %d rounds\n", gibibytes, rounds);

    const char* names[] = {"layer", "bare", "socat"};
    std::map<std::string, std::vector<double>> throughput, cpu;
    for (int round = 1; round <= rounds; ++round) {
        // Every other round the bare loop goes first, so that a drifting load favours neither.
        TRun runs[3];
        if (round % 2) {
            runs[0] = RunLayer(file);
            runs[1] = RunBare(file);
        } else {
            runs[1] = RunBare(file);
            runs[0] = RunLayer(file);
        }
        runs[2] = RunSocat(path);
        std::printf("round %d:", round);
        for (int i = 0; i < 3; ++i) {
            if (runs[i].bytes != file.Size()) {
                std::printf("\n%s delivered %lld of %lld bytes\n", names[i],
                            static_cast<long long>(runs[i].bytes), static_cast<long long>(file.Size()));
                return 1;
            }
            throughput[names[i]].push_back(static_cast<double>(runs[i].bytes) / runs[i].seconds / 1e9);
            cpu[names[i]].push_back(runs[i].cpuSeconds / gibibytes);
            std::printf("  %s %.3f GB/s %.3f CPU s/GiB", names[i], throughput[names[i]].back(),
                        cpu[names[i]].back());
        }
        std::printf("\n");
    }

    std::printf("medians:\n");
    for (const char* name : names)
        std::printf("  %-6s %.3f GB/s  %.3f CPU s/GiB\n", name, Median(throughput[name]), Median(cpu[name]));
    // Ratios within each round, whose runs follow one another closely, then their median: the load of
    // the machine drifts less within a round than across the whole run.
    const auto ratio = [rounds](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> ratios;
        for (int i = 0; i < rounds; ++i)
            ratios.push_back(a[i] / b[i]);
        return Median(ratios);
    };
    const double versusBare = ratio(throughput["layer"], throughput["bare"]);
    const double versusSocat = ratio(throughput["layer"], throughput["socat"]);
    const double cpuVersusBare = ratio(cpu["layer"], cpu["bare"]);
    std::printf("ratios (median of the rounds' ratios):\n");
    Verdict("throughput layer/bare", versusBare, ">= 0.95", versusBare >= 0.95);
    Verdict("throughput layer/socat", versusSocat, ">= 2.5", versusSocat >= 2.5);
    Verdict("CPU per GiB layer/bare", cpuVersusBare, "<= 1.05", cpuVersusBare <= 1.05);
    std::printf("  %-26s %6.2f   (the reference servers against each other)\n", "throughput bare/socat",
                ratio(throughput["bare"], throughput["socat"]));
    IdleListener(idleSeconds);
    return 0;
}
