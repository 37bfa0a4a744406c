#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

struct TReading {
    using Clock = std::chrono::steady_clock;
    int64_t bytes = 0;
    double seconds = 0;          // from the first byte to the end
    double firstByteSeconds = 0; // from the connect to the first byte
    Clock::time_point firstByteAt{}, endAt{};
};

/// Connects to the loopback listener at `port` (retrying for two seconds while nothing listens yet)
/// and reads until the server closes or stalls for `stallSeconds`, into a large buffer, touching
/// nothing else.
TReading ReadEverything(int port, int stallSeconds = 30);

/// `clients` readers of `port` started together, each on a thread of its own; a server that serves
/// them one pause after another needs a `stallSeconds` that covers every pause before the first byte.
std::vector<TReading> ReadTogether(int port, int clients, int stallSeconds);

/// All bytes of `readings` over the time from the first first byte to the last end, in GB/s.
double AggregateGBps(const std::vector<TReading>& readings);
