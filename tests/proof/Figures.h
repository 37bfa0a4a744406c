#pragma once

#include "ProcessProbes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

/// What the proofs measure of their own process, and how they print it: one line per figure,
/// "FIGURE <name> <value> <unit>", on standard output, so that `ctest -V` shows it and a grep for
/// FIGURE collects a run's figures.

void Figure(const QByteArray& name, double value, const char* unit);

/// Bytes the heap hands out now (malloc's count, or the sanitizer allocator's under AddressSanitizer),
/// with the buffers of the file copies held, which are mapped apart from the heap.
int64_t HeapInUse();
/// The resident set of this process, and its peak so far.
int64_t ResidentBytes();
int64_t PeakResidentBytes();

/// OpenDescriptors() without the wake-up descriptors of the toolkit's worker threads (the file dialog's and
/// the thread pool's), which come and go with those threads on timers of their own.
QStringList ProgramDescriptors();
/// The program's descriptors opened ("+") and closed ("-") since `before`.
QString DescriptorChange(const QStringList& before);

/// What the heap may keep once a server's connections are gone: the log's new lines and the
/// toolkit's caches, far less than one copy of a test file.
inline constexpr int64_t kHeapSlack = 1 << 20;

/// The program's descriptors and heap at a moment, to come back to.
struct TMark {
    QStringList descriptors = ProgramDescriptors();
    int64_t heap = HeapInUse();
};

/// Waits up to `timeoutMs` until the program's descriptors are those of `mark` again and its heap
/// is within kHeapSlack of it; whether it got there.
bool BackAt(const TMark& mark, int timeoutMs);
/// How the program differs from `mark` now: the descriptors opened and closed, and the heap grown.
QString ChangeSince(const TMark& mark);

/// Bytes of the main thread's stack in use at the caller: from the top of the stack mapping down to
/// the caller's frame (so, on the main thread only).
int64_t StackInUseHere();

/// Counts the SIGPIPEs that reach the process from the first call on; the default action would end it.
void CountBrokenPipes();
int BrokenPipes();
