// The whole program serving one test file to one loopback client, against the bare 4096-byte epoll
// loop and socat serving the same file, interleaved round by round, as medians and ratios against
// the goals, with the time from the last byte to the end of the stream, how fast the program's
// window answers pings and exposes during its transfers, and loads of the file against `cat`. Then
// rounds of clients arriving together against the bare loop serving as many (CrowdRounds.h), the
// program listening with nobody connecting, and the cost of adding a line to a log of 100,000 lines
// against an empty one.
//
//   serving_bench PID PORT FILE WINDOW [ROUNDS] [IDLE-SECONDS] [CROWD-ROUNDS] [ROUNDS-OF-128]
//
// PID is the running program, listening on PORT with FILE as its test file, WINDOW its main window's
// X id (bench/serving-throughput starts it under an X server and presses Start). The log is measured
// on a main window of this process on the same display.
#include "Application.h"
#include "BufferRecycler.h"
#include "CrowdRounds.h"
#include "LoadCost.h"
#include "LogAppend.h"
#include "ProcessStats.h"
#include "ReadingClient.h"
#include "ReferenceServers.h"
#include "Verdict.h"
#include "WindowProbe.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kPauseSeconds = 1.0;

/// The window's answers to probes sent while a transfer's data flowed, outside the pause and the
/// lookups, in seconds: pings and exposes apart.
struct TAnswerTimes {
    std::vector<TWindowProbe::TAnswer> during;
    double slowestAfterPause = 0; // from the first byte to the end of stream: every line's lookup
    void Add(const std::vector<TWindowProbe::TAnswer>& answers, const TReading& reading) {
        for (const TWindowProbe::TAnswer& answer : answers) {
            if (answer.sentAt >= reading.firstByteAt && answer.sentAt <= reading.lastByteAt)
                during.push_back(answer);
            if (answer.sentAt >= reading.firstByteAt && answer.sentAt <= reading.endAt)
                slowestAfterPause = std::max(slowestAfterPause, answer.seconds);
        }
    }
};

/// One client of the program, its window probed meanwhile. Its CPU is read once PeakRssDuring has
/// waited for the copy to be freed, so that freeing it counts.
TTransfer RunProgram(pid_t pid, int port, TWindowProbe& probe, TAnswerTimes& answers) {
    const double cpuBefore = ProcessCpuSeconds(pid);
    TReading reading;
    if (probe.Valid()) probe.Start(std::chrono::milliseconds(5));
    const int64_t peakRss = PeakRssDuring(pid, [&] { reading = ReadEverything(port); });
    answers.Add(probe.Stop(), reading);
    TTransfer run = RunOf(reading);
    run.peakRssBytes = peakRss;
    run.cpuSeconds = ProcessCpuSeconds(pid) - cpuBefore;
    return run;
}

struct TSeries {
    std::vector<double> throughput, toLastByte, endGap, cpuPerGiB, firstByte, peakRss;
    void Add(const TTransfer& run, double gibibytes) {
        throughput.push_back(static_cast<double>(run.bytes) / run.seconds / 1e9);
        toLastByte.push_back(static_cast<double>(run.bytes) / run.dataSeconds / 1e9);
        endGap.push_back(run.endGapSeconds);
        cpuPerGiB.push_back(run.cpuSeconds / gibibytes);
        firstByte.push_back(run.firstByteSeconds);
        peakRss.push_back(static_cast<double>(run.peakRssBytes));
    }
};

/// The program listening with nobody connecting. It gives the last copy's buffer back within seconds
/// of the last transfer, a cost of that transfer: that is waited for first.
void IdleProgram(pid_t pid, int seconds, int64_t fileSize) {
    std::this_thread::sleep_for(TBufferRecycler::kKeepFor + std::chrono::seconds(2));
    const double cpuBefore = ProcessCpuSeconds(pid);
    const int64_t switchesBefore = MainThreadContextSwitches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = ProcessCpuSeconds(pid) - cpuBefore;
    std::printf("listening, no clients, %d s:\n", seconds);
    Verdict("program CPU", cpu, "s", "0 (tick 0.01)", cpu < 0.01);
    // Listening, the program keeps one buffer of the file's size for the next client.
    VerdictAtMost("program RSS beyond the one buffer", static_cast<double>(RssBytes(pid) - fileSize) / kMiB,
                  "MiB", 64);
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

/// The quantiles of the window's answers of `kind`, against the goal for the 99th percentile.
void AnswerVerdict(const std::vector<TWindowProbe::TAnswer>& answers, TWindowProbe::TKind kind,
                   const char* what) {
    std::vector<double> seconds;
    for (const TWindowProbe::TAnswer& answer : answers)
        if (answer.kind == kind) seconds.push_back(answer.seconds * 1e3);
    std::sort(seconds.begin(), seconds.end());
    if (seconds.empty()) return (void)std::printf("  %s: no probe fell within a transfer\n", what);
    const auto quantile = [&](double fraction) {
        const auto index = static_cast<size_t>(std::ceil(fraction * static_cast<double>(seconds.size())));
        return seconds[std::clamp<size_t>(index, 1, seconds.size()) - 1];
    };
    std::printf("  %-34s %zu probes: median %.2f ms, 99th percentile %.2f ms, most %.2f ms\n", what,
                seconds.size(), quantile(0.5), quantile(0.99), seconds.back());
    VerdictAtMost(std::string(what) + ", 99th percentile", quantile(0.99), "ms", 50);
}

/// What the rounds of one client showed, server by server.
struct TOneClient {
    std::map<std::string, TSeries> series;
    std::vector<TLoadCost> loads;
    TAnswerTimes answers;
};

const char* const kNames[] = {"program", "bare", "socat"};

bool OneClientRounds(pid_t pid, int port, const std::string& path, const TWholeFile& file, int rounds,
                     TWindowProbe& probe, TOneClient& result) {
    const double gibibytes = static_cast<double>(file.size) / (1 << 30);
    for (int round = 0; round < rounds; ++round) {
        result.loads.push_back(MeasureLoadCost(path, round % 2 == 0));
        TTransfer runs[3];
        // Each round starts with the next of the three, so that a drifting load favours none.
        for (int step = 0; step < 3; ++step) {
            const int which = (round + step) % 3;
            runs[which] = which == 0   ? RunProgram(pid, port, probe, result.answers)
                          : which == 1 ? RunBareProcess(file.bytes.get(), file.size)
                                       : RunSocat(path);
        }
        const TLoadCost& load = result.loads.back();
        std::printf("round %d (loads: fresh %.0f, reused %.0f, cat %.0f ms):", round + 1, load.fresh * 1e3,
                    load.reused * 1e3, load.cat * 1e3);
        for (int i = 0; i < 3; ++i) {
            if (runs[i].bytes != file.size) {
                std::printf("\n%s delivered %lld of %lld bytes\n", kNames[i],
                            static_cast<long long>(runs[i].bytes), static_cast<long long>(file.size));
                return false;
            }
            TSeries& s = result.series[kNames[i]];
            s.Add(runs[i], gibibytes);
            std::printf("  %s %.3f GB/s %.2f CPU s/GiB %.0f ms, end +%.2f ms", kNames[i], s.throughput.back(),
                        s.cpuPerGiB.back(), runs[i].firstByteSeconds * 1e3, s.endGap.back() * 1e3);
        }
        std::printf("\n");
    }
    return true;
}

std::vector<double> Loads(const std::vector<TLoadCost>& loads, double TLoadCost::*which) {
    std::vector<double> seconds;
    for (const TLoadCost& load : loads)
        seconds.push_back(load.*which);
    return seconds;
}

void PrintMedians(const TOneClient& result) {
    std::printf(
        "medians [lowest-highest] (throughput first byte to end of stream; CPU of the serving process; "
        "connect to first byte; last byte to end; peak RSS):\n");
    for (const char* name : kNames) {
        const TSeries& s = result.series.at(name);
        std::printf("  %-8s %.3f GB/s [%.3f-%.3f]  %.2f CPU s/GiB  %7.1f ms  %.3f ms [%.3f-%.3f]", name,
                    Median(s.throughput), Lowest(s.throughput), Highest(s.throughput), Median(s.cpuPerGiB),
                    Median(s.firstByte) * 1e3, Median(s.endGap) * 1e3, Lowest(s.endGap) * 1e3,
                    Highest(s.endGap) * 1e3);
        if (Median(s.peakRss) > 0) std::printf("  %.0f MiB", Median(s.peakRss) / kMiB);
        std::printf("\n");
    }
    const std::vector<double> fresh = Loads(result.loads, &TLoadCost::fresh),
                              reused = Loads(result.loads, &TLoadCost::reused),
                              cat = Loads(result.loads, &TLoadCost::cat);
    std::printf(
        "  loads of the file here: fresh %.0f ms [%.0f-%.0f], reused %.0f ms [%.0f-%.0f], cat %.0f ms "
        "[%.0f-%.0f]\n",
        Median(fresh) * 1e3, Lowest(fresh) * 1e3, Highest(fresh) * 1e3, Median(reused) * 1e3,
        Lowest(reused) * 1e3, Highest(reused) * 1e3, Median(cat) * 1e3, Lowest(cat) * 1e3,
        Highest(cat) * 1e3);
}

void OneClientVerdicts(const TOneClient& result, int64_t fileSize) {
    const TSeries& program = result.series.at("program");
    const TSeries& bare = result.series.at("bare");
    const double overFile = (Median(program.peakRss) - static_cast<double>(fileSize)) / kMiB;
    const std::vector<double> reused = Loads(result.loads, &TLoadCost::reused);
    // Loads vary by a tenth from one to the next: the medians of both are compared, not single rounds.
    // A client alone after another within seconds loads into the buffer the last copy left.
    const double lateness = (Median(program.firstByte) - kPauseSeconds - Median(reused)) * 1e3;
    std::printf("against the goals (ratios: median of the rounds' ratios):\n");
    VerdictAtLeast("throughput to end program/bare", MedianRatio(program.throughput, bare.throughput), "",
                   0.95);
    VerdictAtLeast("throughput program/socat",
                   MedianRatio(program.throughput, result.series.at("socat").throughput), "", 2.5);
    VerdictAtMost("last byte to end, program", Median(program.endGap) * 1e3, "ms", 1);
    VerdictAtMost("CPU per GiB program/bare", MedianRatio(program.cpuPerGiB, bare.cpuPerGiB), "", 1.6);
    const std::vector<double> cat = Loads(result.loads, &TLoadCost::cat);
    // No connection of the listening program meets memory new to it (bench/load-after-start): the
    // fresh load is the reference of what that costs here.
    std::printf("  %-34s %9.2f\n", "load fresh/cat",
                MedianRatio(Loads(result.loads, &TLoadCost::fresh), cat));
    VerdictAtMost("load reused/cat", MedianRatio(reused, cat), "", 1.5);
    VerdictAtMost("peak RSS beyond the one copy", overFile, "MiB", 64);
    VerdictAtMost("first byte beyond pause + load", lateness, "ms", 50);
    std::printf("  %-34s %9.2f\n", "throughput to last byte program/bare",
                MedianRatio(program.toLastByte, bare.toLastByte));
    std::printf("  %-34s %9.2f\n", "throughput bare/socat",
                MedianRatio(bare.throughput, result.series.at("socat").throughput));
    std::printf("the window's answers while the data flows (probes 5 ms apart, one at a time):\n");
    AnswerVerdict(result.answers.during, TWindowProbe::TKind::Ping, "_NET_WM_PING answered");
    AnswerVerdict(result.answers.during, TWindowProbe::TKind::Expose, "expose repainted");
    if (const char* from = std::getenv("BENCH_CLIENT_ADDRESS"); from && *from) {
        std::printf("clients from %s, whose lookups go to the name servers:\n", from);
        VerdictAtMost("slowest answer, first byte to end", result.answers.slowestAfterPause * 1e3, "ms", 50);
        VerdictAtMost("first byte beyond pause + load, here", lateness, "ms", 10);
    }
}

/// The window's answers with nothing to do, as the reference for those during transfers.
void IdleAnswers(TWindowProbe& probe) {
    if (!probe.Valid()) return (void)std::printf("the window cannot be probed (no display or no damage)\n");
    probe.Start(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<double> ping, expose;
    for (const TWindowProbe::TAnswer& answer : probe.Stop())
        (answer.kind == TWindowProbe::TKind::Ping ? ping : expose).push_back(answer.seconds * 1e3);
    std::printf("the window idle: ping %.2f ms, expose %.2f ms (medians of %zu, %zu)\n", Median(ping),
                Median(expose), ping.size(), expose.size());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(
            stderr, "usage: %s PID PORT FILE WINDOW [ROUNDS] [IDLE-SECONDS] [CROWD-ROUNDS] [ROUNDS-OF-128]\n",
            argv[0]);
        return 2;
    }
    const pid_t pid = std::stoi(argv[1]);
    const int port = std::stoi(argv[2]);
    const std::string path = argv[3];
    const auto window = static_cast<uint32_t>(std::stoul(argv[4], nullptr, 0));
    const int rounds = argc > 5 ? std::stoi(argv[5]) : 5;
    const int idleSeconds = argc > 6 ? std::stoi(argv[6]) : 30;
    const int crowdRounds = argc > 7 ? std::stoi(argv[7]) : 3;
    const int roundsOf128 = argc > 8 ? std::stoi(argv[8]) : 1;
    int qtArgc = 1;
    TApplication application(qtArgc, argv);

    const TWholeFile file = LoadWholeFile(path); // the bare loops' bytes
    if (!file.bytes) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return 1;
    }
    std::printf("%.2f GiB test file to one loopback client, %d rounds; the program is pid %d%s\n",
                static_cast<double>(file.size) / (1 << 30), rounds, pid,
                ResetPeakRss(pid) ? "" : " (its peak RSS cannot be reset: peaks are lifelong)");
    TWindowProbe probe(window);
    IdleAnswers(probe);
    TOneClient oneClient;
    if (!OneClientRounds(pid, port, path, file, rounds, probe, oneClient)) return 1;
    PrintMedians(oneClient);
    OneClientVerdicts(oneClient, file.size);

    if (!CrowdRounds(pid, port, path, file, crowdRounds, roundsOf128)) return 1;
    IdleProgram(pid, idleSeconds, file.size);
    LogAppend();
    return 0;
}
