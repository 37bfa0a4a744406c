// One client, one file handed over from memory, loopback: the socket layer against a bare epoll
// send loop and against socat serving the same file, interleaved round by round, as medians and
// ratios. Then the cost of a listener that nobody connects to.
//
//   socket_throughput FILE [ROUNDS] [IDLE-SECONDS]
#include "Application.h"
#include "BorrowedStream.h"
#include "MemoryStream.h"
#include "ReferenceServers.h"
#include "ServerSocket.h"
#include "Verdict.h"

#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

TRun RunLayer(const TMemoryStream& file) {
    TServerSocket server;
    server.SetPort(FreePort());
    server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
        socket->SendStreamThenDrop(std::make_unique<TBorrowedStream>(file.Memory(), file.Size()));
    };
    server.SetActive(true);
    QEventLoop loop;
    server.OnClientDisconnect = [&](QObject*, TCustomWinSocket*) { loop.quit(); };
    return ServeWhileReading(server.Port(), [&] { loop.exec(); });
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
            runs[1] = RunBare(file.Memory(), file.Size());
        } else {
            runs[1] = RunBare(file.Memory(), file.Size());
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
    const double versusBare = MedianRatio(throughput["layer"], throughput["bare"]);
    const double versusSocat = MedianRatio(throughput["layer"], throughput["socat"]);
    const double cpuVersusBare = MedianRatio(cpu["layer"], cpu["bare"]);
    std::printf("ratios (median of the rounds' ratios):\n");
    VerdictAtLeast("throughput layer/bare", versusBare, "", 0.95);
    VerdictAtLeast("throughput layer/socat", versusSocat, "", 2.5);
    VerdictAtMost("CPU per GiB layer/bare", cpuVersusBare, "", 1.05);
    std::printf("  %-34s %9.2f   (the reference servers against each other)\n", "throughput bare/socat",
                MedianRatio(throughput["bare"], throughput["socat"]));
    IdleListener(idleSeconds);
    return 0;
}
