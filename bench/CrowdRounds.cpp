/*
 * Compares the running program with the bare send loop for crowds of several sizes and judges the
 * medians against fixed goals. Each round first times the file loads, then lets both servers serve
 * every crowd size, swapping which goes first. Summary reduces each crowd's readings to one
 * TCrowdRun, whose figures are appended to the series of that crowd size. The table and the
 * verdicts are printed from those series once all rounds are done.
 */
#include "CrowdRounds.h"

#include "MemoryStream.h"
#include "ProcessStats.h"
#include "ReadingClient.h"
#include "ReferenceServers.h"
#include "Verdict.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCrowds[] = {1, 8, 32, 128};
// This crowd runs only in the first `roundsOf128` rounds, so its series may be shorter than the
// others or empty.
constexpr int kLargeCrowd = 128;
constexpr double kMiB = 1024.0 * 1024.0;

/// What one round of N clients showed of a server.
struct TCrowdRun {
    double aggregate = 0; // GB/s, all bytes from the first first byte to the last end
    double peakRss = 0;   // bytes, the program's only
    double lastEnd = 0;   // seconds from the first connect to the last end of stream
    bool complete = false;
};

/// What the program may hold beyond its one copy of the file while `clients` are served.
int PeakAllowanceMiB(int clients) {
    // A fixed 64 MiB plus 1 MiB a client: 72 MiB for 8 clients, 192 MiB for 128.
    return 64 + clients;
}

/// No client of the program sees a byte before N pauses and N loads have passed.
int StallSeconds(int clients) {
    // Three seconds a client for its pause and load, plus 30 spare: 33 s for one client, 414 s for
    // 128.
    return 3 * clients + 30;
}

// A run is complete only when there is one reading per client and each holds exactly `size` bytes.
// The last end counts from the earliest connect, unlike the aggregate, which starts at the first
// byte.
TCrowdRun Summary(const std::vector<TReading>& readings, int clients, int64_t size) {
    TCrowdRun run;
    run.aggregate = AggregateGBps(readings);
    run.complete = static_cast<int>(readings.size()) == clients;
    // Without readings there is no front element to start the minimum and maximum from.
    if (readings.empty()) return run;
    TReading::Clock::time_point first = readings.front().connectedAt, last = readings.front().endAt;
    for (const TReading& reading : readings) {
        run.complete = run.complete && reading.bytes == size;
        first = std::min(first, reading.connectedAt);
        last = std::max(last, reading.endAt);
    }
    run.lastEnd = std::chrono::duration<double>(last - first).count();
    return run;
}

TCrowdRun RunProgramCrowd(pid_t pid, int port, int clients, int64_t size) {
    std::vector<TReading> readings;
    // The clients run inside the callback, so the peak covers just this crowd. `readings` is
    // filled by the time the call returns.
    const int64_t peakRss =
        PeakRssDuring(pid, [&] { readings = ReadTogether(port, clients, StallSeconds(clients)); });
    TCrowdRun run = Summary(readings, clients, size);
    run.peakRss = static_cast<double>(peakRss);
    return run;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Seconds that loads of the file take here: the reference load, the stream's with no copy held
/// (a first connection's) and the stream's while that copy is held (each further connection's).
struct TLoads {
    double reference = 0, first = 0, held = 0;
    /// A connection's load on average when `clients` arrive together, against the reference.
    double PerConnectionRatio(int clients) const {
        // One connection pays the first load and the others the load beside a held copy. With
        // first 0.4 s, held 0.6 s, reference 0.5 s and 8 clients: (0.4 + 7 x 0.6) / 8 / 0.5 =
        // 1.15.
        return (first + (clients - 1) * held) / clients / reference;
    }
};

// Times the three loads in this process. The reference goes before or after the stream loads, so
// that callers who alternate `referenceFirst` spread any advantage of the order over both.
TLoads MeasureLoads(const std::string& path, bool referenceFirst) {
    TLoads loads;
    const auto reference = [&] {
        const Clock::time_point start = Clock::now();
        const TWholeFile whole = LoadWholeFile(path);
        loads.reference = SecondsSince(start);
    };
    if (referenceFirst) reference();
    {
        Clock::time_point start = Clock::now();
        // `first` stays alive until the block ends, so the second load below is made while its
        // copy is held. Both are released before a reference load that comes last.
        TMemoryStream first;
        first.LoadFromFile(QString::fromStdString(path));
        loads.first = SecondsSince(start);
        start = Clock::now();
        TMemoryStream held;
        held.LoadFromFile(QString::fromStdString(path));
        loads.held = SecondsSince(start);
    }
    if (!referenceFirst) reference();
    return loads;
}

// The figures of one crowd size, one entry per round in every vector. Entries at the same index
// come from the same round, which lets program and bare be compared as pairs.
struct TCrowdSeries {
    std::vector<double> program, bare, peakRss, loadRatio, programLastEnd, bareLastEnd;
};

/// What a verdict on a round of `clients` is about, the round's size first.
std::string OfCrowd(int clients, const char* what) {
    char size[16];
    // The width of two lines up the sizes below 100; 128 takes one column more and still fits the
    // buffer.
    std::snprintf(size, sizeof size, "N=%-2d ", clients);
    return size + std::string(what);
}

} // namespace

bool CrowdRounds(pid_t pid, int port, const std::string& path, const TWholeFile& file, int rounds,
                 int roundsOf128) {
    std::printf("\nclients arriving together, %d rounds, the program and the bare loop in turn:\n", rounds);
    std::vector<TCrowdSeries> series(std::size(kCrowds));
    std::vector<TLoads> loads;
    for (int round = 0; round < rounds; ++round) {
        // Even rounds load the reference first, odd rounds last.
        loads.push_back(MeasureLoads(path, round % 2 == 0));
        std::printf("round %d (loads: reference %.0f ms, first %.0f ms, with a copy held %.0f ms)\n",
                    round + 1, loads.back().reference * 1e3, loads.back().first * 1e3,
                    loads.back().held * 1e3);
        for (size_t i = 0; i < std::size(kCrowds); ++i) {
            const int clients = kCrowds[i];
            if (clients == kLargeCrowd && round >= roundsOf128) continue;
            TCrowdRun program, bare;
            for (int step = 0; step < 2; ++step) {
                // In round 0 the program goes first and the bare loop second; in round 1 the sum
                // is odd at step 0, so the bare loop goes first.
                if ((round + step) % 2 == 0)
                    program = RunProgramCrowd(pid, port, clients, file.size);
                else
                    bare = Summary(
                        RunBareCrowdProcess(file.bytes.get(), file.size, clients, StallSeconds(clients)),
                        clients, file.size);
            }
            // A short transfer would distort throughput and peak, so the whole benchmark ends here
            // without medians or verdicts.
            if (!program.complete || !bare.complete) {
                std::printf("  N=%d: the %s left a client short of the whole file\n", clients,
                            program.complete ? "bare loop" : "program");
                return false;
            }
            series[i].program.push_back(program.aggregate);
            series[i].bare.push_back(bare.aggregate);
            series[i].peakRss.push_back(program.peakRss);
            // The loads are measured once a round, and each crowd size weights the same three
            // figures by its own number of clients.
            series[i].loadRatio.push_back(loads.back().PerConnectionRatio(clients));
            series[i].programLastEnd.push_back(program.lastEnd);
            series[i].bareLastEnd.push_back(bare.lastEnd);
            std::printf(
                "  N=%-3d program %.3f GB/s, peak RSS %.0f MiB, last end %.1f s; bare %.3f GB/s, last end "
                "%.1f s\n",
                clients, program.aggregate, program.peakRss / kMiB, program.lastEnd, bare.aggregate,
                bare.lastEnd);
        }
    }

    std::printf("medians (aggregate throughput: all bytes from the first first byte to the last end):\n");
    std::printf("  %-5s %12s %12s %8s %14s %12s %14s %22s\n", "N", "program", "bare", "ratio", "peak RSS",
                "bound", "load/reference", "last end program/bare");
    for (size_t i = 0; i < std::size(kCrowds); ++i) {
        const TCrowdSeries& s = series[i];
        // Empty when no round ran this crowd size, as for 128 when `roundsOf128` is 0; there is no
        // median to take then.
        if (s.program.empty()) continue;
        // One copy of the file plus the allowance: a 1024 MiB file and 32 clients give 1024 + 64 +
        // 32 = 1120 MiB.
        const double bound = static_cast<double>(file.size) / kMiB + PeakAllowanceMiB(kCrowds[i]);
        std::printf("  %-5d %7.3f GB/s %7.3f GB/s %8.2f %10.0f MiB %8.0f MiB %14.2f %8.1f s / %5.1f s\n",
                    kCrowds[i], Median(s.program), Median(s.bare), MedianRatio(s.program, s.bare),
                    Median(s.peakRss) / kMiB, bound, Median(s.loadRatio), Median(s.programLastEnd),
                    Median(s.bareLastEnd));
    }
    std::printf(
        "  last end: from the first connect to the last end of stream; the program's includes a pause of "
        "1 s for each client\n");
    std::printf("  a connection's load: median of the rounds' (first + (N - 1) x with a copy held) / N / "
                "reference\n");
    std::printf("against the goals:\n");
    for (size_t i = 0; i < std::size(kCrowds); ++i) {
        const int clients = kCrowds[i];
        const TCrowdSeries& s = series[i];
        if (s.program.empty()) continue;
        const double versusBare = MedianRatio(s.program, s.bare);
        // Subtracting one copy of the file leaves the part that the allowance limits, so the
        // verdict does not depend on the file's size.
        const double overCopy = (Median(s.peakRss) - static_cast<double>(file.size)) / kMiB;
        const double loadRatio = Median(s.loadRatio);
        VerdictAtLeast(OfCrowd(clients, "throughput program/bare"), versusBare, "", 0.95);
        VerdictAtMost(OfCrowd(clients, "peak RSS beyond one copy"), overCopy, "MiB",
                      PeakAllowanceMiB(clients));
        VerdictAtMost(OfCrowd(clients, "load per connection/reference"), loadRatio, "", 1.05);
    }
    // True says that every client got the whole file; the verdicts do not change the result.
    return true;
}
