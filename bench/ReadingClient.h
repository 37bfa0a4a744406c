#pragma once

#include <cstdint>

struct TReading {
    int64_t bytes = 0;
    double seconds = 0;          // from the first byte to the end
    double firstByteSeconds = 0; // from the connect to the first byte
};

/// Connects to the loopback listener at `port` (retrying for two seconds while nothing listens yet)
/// and reads until the server closes or stalls for 30 s, into a large buffer, touching nothing else.
TReading ReadEverything(int port);
