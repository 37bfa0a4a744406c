// One loopback client of the running program, its window probed meanwhile (WindowProbe.h), for
// bench/load-after-start: what the client got, its connect to first byte less the one-second pause
// (the load), and the window's longest wait for an answer to its probes at some moment between the
// connect and the first byte (the load and the pause, both on the GUI thread), as one line
// "BYTES LOAD-MS SLOWEST-MS PROBES".
//
//   probed_client PORT WINDOW
#include "ReadingClient.h"
#include "WindowProbe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PORT WINDOW\n", argv[0]);
        return 2;
    }
    TWindowProbe probe(static_cast<uint32_t>(std::stoul(argv[2], nullptr, 0)));
    if (!probe.Valid()) {
        std::fprintf(stderr, "the window cannot be probed (no display or no damage)\n");
        return 1;
    }
    probe.Start(std::chrono::milliseconds(5));
    const TReading reading = ReadEverything(std::stoi(argv[1]));
    // Probes go one at a time: the one in flight at the connect is the one that meets the whole wait.
    // A wait runs from a probe's sending to the next answer, so one past the probe's give-up counts
    // in full.
    double slowest = 0;
    int probes = 0;
    std::optional<TWindowProbe::Clock::time_point> waitingSince;
    for (const TWindowProbe::TAnswer& answer : probe.Stop()) {
        const TWindowProbe::Clock::time_point since = waitingSince.value_or(answer.sentAt);
        const auto answeredAt = answer.sentAt + std::chrono::duration_cast<TWindowProbe::Clock::duration>(
                                                    std::chrono::duration<double>(answer.seconds));
        waitingSince = answer.answered ? std::nullopt : std::optional(since);
        if (since > reading.firstByteAt || answeredAt < reading.connectedAt) continue;
        slowest = std::max(slowest, std::chrono::duration<double>(answeredAt - since).count());
        ++probes;
    }
    std::printf("%lld %.0f %.0f %d\n", static_cast<long long>(reading.bytes),
                (reading.firstByteSeconds - 1.0) * 1e3, slowest * 1e3, probes);
    return 0;
}
