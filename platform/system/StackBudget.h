#pragma once

#include <cstdint>

/// How deep handlers may nest on the main thread's stack. Each level of nesting (a pump inside a
/// connect handling, or an error box inside a failing connect handling) takes the stack of Qt's
/// dispatching, the handler and the box. Measured in the release build: 0.9 KiB per pump level,
/// 1.6 KiB per box level, and 42 KiB more at the deepest level for the work that runs there
/// without opening another one (a box's painting, an exception's unwinding, a name lookup).

/// Stack counted for one level: five times the most measured, for the sanitizer build's larger
/// frames and for paths not measured.
constexpr int64_t kStackPerLevel = 8 * 1024;
/// Stack counted below the first level and for the deepest level's own work: three times that
/// measured.
constexpr int64_t kStackBelowLevels = 128 * 1024;

/// The main thread's stack limit at start-up, in bytes; 8 MiB when the limit is unlimited, which
/// is the most the program counts on.
int64_t MainStackBytes();

/// The deepest nesting that keeps the main thread within a quarter of `stackBytes`; at least 1.
int NestingBoundFor(int64_t stackBytes);
