#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

/// What the proofs measure of their own process, and how they print it: one line per figure,
/// "FIGURE <name> <value> <unit>", on standard output, so that `ctest -V` shows it and a grep for
/// FIGURE collects a run's figures.

void Figure(const char* name, double value, const char* unit);

/// Bytes the heap hands out now: malloc's count, or the sanitizer allocator's under AddressSanitizer.
int64_t HeapInUse();
/// The resident set of this process, and its peak so far.
int64_t ResidentBytes();
int64_t PeakResidentBytes();

/// The descriptors this process holds, each as "number -> what it is", for telling which one is extra.
QStringList OpenDescriptors();

/// Whether this build runs under AddressSanitizer; a proof that scales its counts down says so.
bool UnderSanitizer();

/// Counts the SIGPIPEs that reach the process from the first call on; the default action would end it.
void CountBrokenPipes();
int BrokenPipes();
