#pragma once

#include "FileDescriptor.h"
#include "FreePort.h"
#include "ReadingClient.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// One transfer to one loopback client, as the client and the server's clock saw it.
struct TTransfer {
    int64_t bytes = 0;
    double seconds = 0;          // first byte to end, as the client saw it
    double dataSeconds = 0;      // first byte to last byte
    double endGapSeconds = 0;    // last byte to end
    double firstByteSeconds = 0; // connect to first byte
    double cpuSeconds = 0;       // of the serving thread or process
    int64_t peakRssBytes = 0;    // of the program's process (a spawned socat's would count this one's)
};

/// What the client saw of a transfer, without the server's figures.
TTransfer RunOf(const TReading& reading);

/// A loopback listener on a port of the kernel's choosing, returned in `port`.
TFileDescriptor Listener(int& port, int backlog = 5);

/// Runs `serve` on this thread, timing its CPU, while a client on another thread reads everything
/// from the loopback listener at `port`.
TTransfer ServeWhileReading(int port, const std::function<void()>& serve);

/// The bare reference: this thread accepts one client and sends it `size` bytes from `data` in
/// 4096-byte pieces over epoll.
TTransfer RunBare(const char* data, int64_t size);
/// The same loop in a child process of its own, as the program and socat are: a client in another
/// process costs more per wake-up than one in another thread. CPU is the child's.
TTransfer RunBareProcess(const char* data, int64_t size);
/// The bare loop in a child process of its own serving `clients` readers that start together, from
/// one buffer; what each reader saw.
std::vector<TReading> RunBareCrowdProcess(const char* data, int64_t size, int clients, int stallSeconds);
/// socat serving the file at `path` once (`socat -u FILE:... TCP-LISTEN:...`), read by this thread.
TTransfer RunSocat(const std::string& path);

double ThreadCpuSeconds();
double Median(std::vector<double> values);
/// The spread of a series: its smallest and largest values (0 for none).
double Lowest(const std::vector<double>& values);
double Highest(const std::vector<double>& values);
/// The median of the pairwise ratios a[i] / b[i]: runs of one round follow one another closely, so
/// the machine's load drifts less within a round than across the whole run.
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b);
