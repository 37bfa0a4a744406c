#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

struct TReading {
    using Clock = std::chrono::steady_clock;
    int64_t bytes = 0;
    double seconds = 0;          // from the first byte to the end
    double firstByteSeconds = 0; // from the connect to the first byte
    Clock::time_point connectedAt{}, firstByteAt{}, lastByteAt{}, endAt{};
    /// From the last byte to the end of the stream: how long the server took to close after sending.
    double EndGapSeconds() const { return std::chrono::duration<double>(endAt - lastByteAt).count(); }
    /// From the first byte to the last, without the close.
    double DataSeconds() const { return std::chrono::duration<double>(lastByteAt - firstByteAt).count(); }
};

/// Connects to the loopback listener at `port` (retrying for two seconds while nothing listens yet),
/// from BENCH_CLIENT_ADDRESS if that names a loopback address,
/// and reads until the server closes or stalls for `stallSeconds`, into a large buffer, touching
/// nothing else.
TReading ReadEverything(int port, int stallSeconds = 30);

/// `clients` readers of `port` started together, each on a thread of its own; a server that serves
/// them one pause after another needs a `stallSeconds` that covers every pause before the first byte.
std::vector<TReading> ReadTogether(int port, int clients, int stallSeconds);

/// All bytes of `readings` over the time from the first first byte to the last end, in GB/s.
double AggregateGBps(const std::vector<TReading>& readings);
