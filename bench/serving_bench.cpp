// The whole program serving one test file to one loopback client, against the bare 4096-byte epoll
// loop and socat serving the same file, interleaved round by round, as medians and ratios against
// the goals. Then rounds of 1, 8 and 32 clients arriving together against the bare loop serving as
// many (CrowdRounds.h), the program listening with nobody connecting, and the cost of adding a line
// to a log of 100,000 lines against an empty one.
//
//   serving_bench PID PORT FILE [ROUNDS] [IDLE-SECONDS] [CROWD-ROUNDS]
//
// PID is the running program, listening on PORT with FILE as its test file (bench/serving-throughput
// starts it under an X server and presses Start). The log is measured on a main window of this
// process on the same display.
#include "Application.h"
#include "CrowdRounds.h"
#include "LogAppend.h"
#include "MemoryStream.h"
#include "ProcessStats.h"
#include "ReadingClient.h"
#include "ReferenceServers.h"
#include "Verdict.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kPauseSeconds = 1.0;

/// One client of the program. Its CPU is read once PeakRssDuring has waited for the copy to be freed,
/// so that freeing it counts.
TRun RunProgram(pid_t pid, int port) {
    const double cpuBefore = ProcessCpuSeconds(pid);
    TReading reading;
    TRun run;
    run.peakRssBytes = PeakRssDuring(pid, [&] { reading = ReadEverything(port); });
    run.bytes = reading.bytes;
    run.seconds = reading.seconds;
    run.firstByteSeconds = reading.firstByteSeconds;
    run.cpuSeconds = ProcessCpuSeconds(pid) - cpuBefore;
    return run;
}

/// What the program does before its pause for a client that arrives alone: load the whole file into
/// a fresh copy (nothing in this process holds a copy loaded by a stream).
double LoadSeconds(const std::string& path) {
    const Clock::time_point start = Clock::now();
    TMemoryStream copy;
    copy.LoadFromFile(QString::fromStdString(path));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct TSeries {
    std::vector<double> throughput, cpuPerGiB, firstByte, peakRss;
    void Add(const TRun& run, double gibibytes) {
        throughput.push_back(static_cast<double>(run.bytes) / run.seconds / 1e9);
        cpuPerGiB.push_back(run.cpuSeconds / gibibytes);
        firstByte.push_back(run.firstByteSeconds);
        peakRss.push_back(static_cast<double>(run.peakRssBytes));
    }
};

void IdleProgram(pid_t pid, int seconds) {
    const double cpuBefore = ProcessCpuSeconds(pid);
    const int64_t switchesBefore = MainThreadContextSwitches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = ProcessCpuSeconds(pid) - cpuBefore;
    std::printf("listening, no clients, %d s:\n", seconds);
    Verdict("program CPU", cpu, "s", "0 (tick 0.01)", cpu < 0.01);
    std::printf("  %-34s %9lld\n", "GUI thread wake-ups",
                static_cast<long long>(MainThreadContextSwitches(pid) - switchesBefore));
}

void LogAppend() {
    constexpr int kLines = 100000;
    const TAppendCost cost = MeasureLogAppend(kLines, 300);
    std::printf("adding a line to the log (painted), median of 300 taken in turn:\n");
    std::printf("  %-34s %9.3f ms\n", "empty log", cost.emptySeconds * 1e3);
    std::printf("  %-34s %9.3f ms   (filling it took %.1f s)\n", "log of 100,000 lines",
                cost.fullSeconds * 1e3, cost.fillSeconds);
    VerdictAtMost("100,000 lines / empty", cost.ratio, "", 1.25);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PID PORT FILE [ROUNDS] [IDLE-SECONDS] [CROWD-ROUNDS]\n", argv[0]);
        return 2;
    }
    const pid_t pid = std::stoi(argv[1]);
    const int port = std::stoi(argv[2]);
    const std::string path = argv[3];
    const int rounds = argc > 4 ? std::stoi(argv[4]) : 5;
    const int idleSeconds = argc > 5 ? std::stoi(argv[5]) : 30;
    const int crowdRounds = argc > 6 ? std::stoi(argv[6]) : 3;
    int qtArgc = 1;
    TApplication application(qtArgc, argv);

    const TWholeFile file = LoadWholeFile(path); // the bare loops' bytes
    if (!file.bytes) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return 1;
    }
    const double gibibytes = static_cast<double>(file.size) / (1 << 30);
    std::printf("%.2f GiB test file to one loopback client, %d rounds; the program is pid %d%s\n", gibibytes,
                rounds, pid, ResetPeakRss(pid) ? "" : " (its peak RSS cannot be reset: peaks are lifelong)");

    const char* names[] = {"program", "bare", "socat"};
    std::map<std::string, TSeries> series;
    std::vector<double> loads; // the program's load is not seen from outside: this process's, twice a round
    for (int round = 0; round < rounds; ++round) {
        loads.push_back(LoadSeconds(path));
        TRun runs[3];
        // Each round starts with the next of the three, so that a drifting load favours none.
        for (int step = 0; step < 3; ++step) {
            const int which = (round + step) % 3;
            runs[which] = which == 0   ? RunProgram(pid, port)
                          : which == 1 ? RunBareProcess(file.bytes.get(), file.size)
                                       : RunSocat(path);
        }
        loads.push_back(LoadSeconds(path));
        std::printf("round %d (loads %.0f, %.0f ms):", round + 1, loads.end()[-2] * 1e3, loads.back() * 1e3);
        for (int i = 0; i < 3; ++i) {
            if (runs[i].bytes != file.size) {
                std::printf("\n%s delivered %lld of %lld bytes\n", names[i],
                            static_cast<long long>(runs[i].bytes), static_cast<long long>(file.size));
                return 1;
            }
            series[names[i]].Add(runs[i], gibibytes);
            std::printf("  %s %.3f GB/s %.2f CPU s/GiB %.0f ms", names[i], series[names[i]].throughput.back(),
                        series[names[i]].cpuPerGiB.back(), runs[i].firstByteSeconds * 1e3);
        }
        std::printf("\n");
    }

    std::printf("medians (throughput first byte to end; CPU of the serving process or thread; connect to "
                "first byte; peak RSS):\n");
    for (const char* name : names) {
        const TSeries& s = series[name];
        std::printf("  %-8s %.3f GB/s  %.2f CPU s/GiB  %7.1f ms", name, Median(s.throughput),
                    Median(s.cpuPerGiB), Median(s.firstByte) * 1e3);
        if (Median(s.peakRss) > 0) std::printf("  %.0f MiB", Median(s.peakRss) / kMiB);
        std::printf("\n");
    }
    std::printf("  the program's CPU includes loading its copy of the file; the copy loads in %.0f ms here\n",
                Median(loads) * 1e3);

    const TSeries& program = series["program"];
    const double overFile = (Median(program.peakRss) - static_cast<double>(file.size)) / kMiB;
    // Loads vary by a tenth from one to the next: the medians of both are compared, not single rounds.
    const double lateness = (Median(program.firstByte) - kPauseSeconds - Median(loads)) * 1e3;
    std::printf("against the goals (ratios: median of the rounds' ratios):\n");
    const double versusBare = MedianRatio(program.throughput, series["bare"].throughput);
    const double versusSocat = MedianRatio(program.throughput, series["socat"].throughput);
    VerdictAtLeast("throughput program/bare", versusBare, "", 0.95);
    VerdictAtLeast("throughput program/socat", versusSocat, "", 2.5);
    VerdictAtMost("peak RSS beyond the one copy", overFile, "MiB", 64);
    VerdictAtMost("first byte beyond pause + load", lateness, "ms", 50);
    std::printf("  %-34s %9.2f\n", "CPU per GiB program/bare",
                MedianRatio(program.cpuPerGiB, series["bare"].cpuPerGiB));
    std::printf("  %-34s %9.2f\n", "throughput bare/socat",
                MedianRatio(series["bare"].throughput, series["socat"].throughput));

    if (crowdRounds > 0 && !CrowdRounds(pid, port, path, file, crowdRounds)) return 1;
    IdleProgram(pid, idleSeconds);
    LogAppend();
    return 0;
}
