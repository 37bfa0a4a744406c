#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

/// What the kernel tells of another process, read from /proc.

/// User and system CPU seconds of every thread of `pid` so far, at the kernel's tick resolution.
double ProcessCpuSeconds(pid_t pid);
/// The resident set size of `pid` now.
int64_t RssBytes(pid_t pid);
/// The highest resident set size of `pid` since it started or since ResetPeakRss.
int64_t PeakRssBytes(pid_t pid);
/// Starts the peak resident set size of `pid` afresh from its current size; false when the kernel
/// does not allow it (the peak then covers the whole life of the process).
bool ResetPeakRss(pid_t pid);
/// The peak resident set size of `pid` while `transfer` runs, started afresh before it. The program
/// frees its copy of the file after the last client has seen the end, so the peak is read a moment
/// after `transfer` returns.
int64_t PeakRssDuring(pid_t pid, const std::function<void()>& transfer);
/// Voluntary and involuntary context switches of the main (GUI) thread of `pid` so far: each is a
/// wake-up. Other threads come and go (Qt's pool threads expire when idle), taking their counts along.
int64_t MainThreadContextSwitches(pid_t pid);
