// One client, one file handed over from memory, loopback: the socket layer against itself with
// sending runs that never hand the loop back, a bare epoll send loop and socat serving the same
// file, interleaved round by round, as medians and ratios. Then the cost of a listener that nobody
// connects to.
//
//   socket_throughput FILE [ROUNDS] [IDLE-SECONDS]
#include "Application.h"
#include "BorrowedStream.h"
#include "DescriptorLimit.h"
#include "LingeringTalkers.h"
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

/// Longer than any transfer here: the run goes on until would-block or the end.
constexpr std::chrono::microseconds kUnsliced = std::chrono::hours(1);

TTransfer RunLayer(const TMemoryStream& file, std::chrono::microseconds slice) {
    TCustomWinSocket::SetSendSlice(slice);
    TServerSocket server;
    server.SetPort(FreePort());
    server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
        socket->SendStreamThenDrop(std::make_unique<TBorrowedStream>(file.Memory(), file.Size()));
    };
    server.SetActive(true);
    QEventLoop loop;
    server.OnClientDisconnect = [&](QObject*, TCustomWinSocket*) { loop.quit(); };
    const TTransfer run = ServeWhileReading(server.Port(), [&] { loop.exec(); });
    TCustomWinSocket::SetSendSlice(TCustomWinSocket::kSendSlice);
    return run;
}

TTransfer RunServer(int which, const TMemoryStream& file, const std::string& path) {
    switch (which) {
    case 0:
        return RunLayer(file, TCustomWinSocket::kSendSlice);
    case 1:
        return RunLayer(file, kUnsliced);
    case 2:
        return RunBare(file.Memory(), file.Size());
    default:
        return RunSocat(path);
    }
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

/// The lingering close's work per talk among many lingering talkers against a few, in alternating
/// rounds at the same rate of talks: constant work per event keeps the ratio near 1.
void LingeringTalkers(int rounds) {
    constexpr int kFew = 20, kMany = 2000, kTalksPerSecond = 20000;
    constexpr double kSeconds = 3;
    std::vector<double> few, many;
    for (int round = 0; round < rounds; ++round) {
        const bool manyFirst = round % 2 == 1;
        const TTalkCost first = MeasureLingeringTalkers(manyFirst ? kMany : kFew, kTalksPerSecond, kSeconds);
        const TTalkCost second = MeasureLingeringTalkers(manyFirst ? kFew : kMany, kTalksPerSecond, kSeconds);
        few.push_back((manyFirst ? second : first).cpuMicrosecondsPerTalk);
        many.push_back((manyFirst ? first : second).cpuMicrosecondsPerTalk);
        std::printf("lingering talkers, round %d: %.2f CPU us a talk among %d, %.2f among %d\n", round + 1,
                    few.back(), kFew, many.back(), kMany);
    }
    VerdictAtMost("CPU a talk, 2000 lingering / 20", MedianRatio(many, few), "", 1.5);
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
    RaiseDescriptorLimit(); // the talkers' ends and the server's, in one process

    TMemoryStream file;
    file.LoadFromFile(QString::fromStdString(path));
    const double gibibytes = static_cast<double>(file.Size()) / (1 << 30);
    std::printf("%.2f GiB from memory to one loopback client, %d rounds\n", gibibytes, rounds);

    const char* names[] = {"layer", "unsliced", "bare", "socat"};
    constexpr int kServers = std::size(names);
    std::map<std::string, std::vector<double>> throughput, cpu, endGap;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts with the next server, so that a drifting load favours none.
        TTransfer runs[kServers];
        for (int step = 0; step < kServers; ++step) {
            const int which = (round + step) % kServers;
            runs[which] = RunServer(which, file, path);
        }
        std::printf("round %d:", round + 1);
        for (int i = 0; i < kServers; ++i) {
            if (runs[i].bytes != file.Size()) {
                std::printf("\n%s delivered %lld of %lld bytes\n", names[i],
                            static_cast<long long>(runs[i].bytes), static_cast<long long>(file.Size()));
                return 1;
            }
            throughput[names[i]].push_back(static_cast<double>(runs[i].bytes) / runs[i].seconds / 1e9);
            cpu[names[i]].push_back(runs[i].cpuSeconds / gibibytes);
            endGap[names[i]].push_back(runs[i].endGapSeconds);
            std::printf("  %s %.3f GB/s %.3f CPU s/GiB %.2f ms", names[i], throughput[names[i]].back(),
                        cpu[names[i]].back(), endGap[names[i]].back() * 1e3);
        }
        std::printf("\n");
    }

    std::printf("medians (throughput from the first byte to the end of the stream; last byte to end):\n");
    for (const char* name : names)
        std::printf("  %-8s %.3f GB/s  %.3f CPU s/GiB  %.3f ms [%.3f-%.3f]\n", name, Median(throughput[name]),
                    Median(cpu[name]), Median(endGap[name]) * 1e3, Lowest(endGap[name]) * 1e3,
                    Highest(endGap[name]) * 1e3);
    const double versusBare = MedianRatio(throughput["layer"], throughput["bare"]);
    const double versusSocat = MedianRatio(throughput["layer"], throughput["socat"]);
    const double cpuVersusBare = MedianRatio(cpu["layer"], cpu["bare"]);
    std::printf("ratios (median of the rounds' ratios):\n");
    VerdictAtLeast("throughput layer/bare", versusBare, "", 0.95);
    VerdictAtLeast("throughput layer/socat", versusSocat, "", 2.5);
    VerdictAtMost("CPU per GiB layer/bare", cpuVersusBare, "", 1.05);
    VerdictAtLeast("throughput layer/unsliced", MedianRatio(throughput["layer"], throughput["unsliced"]), "",
                   0.97);
    VerdictAtMost("last byte to end, layer", Median(endGap["layer"]) * 1e3, "ms", 1);
    std::printf("  %-34s %9.2f   (the reference servers against each other)\n", "throughput bare/socat",
                MedianRatio(throughput["bare"], throughput["socat"]));
    LingeringTalkers(rounds);
    IdleListener(idleSeconds);
    return 0;
}
