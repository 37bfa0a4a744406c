#pragma once

#include <cstdint>

/// How deep handlers may nest on the main thread's stack. Each level of nesting (a pump inside a
/// connect handling, or a modal box inside a failing handler) takes the stack of Qt's dispatching,
/// the handler and the box; the figures below were measured on the program's own deepest paths.

/// Stack taken by one level of nesting, with a margin over the most measured.
constexpr int64_t kStackPerLevel = 24 * 1024;
/// Stack below the first level: the program's start, the main loop and the deepest work that runs
/// at the last level without opening another one (a box's painting, a name lookup).
constexpr int64_t kStackBelowLevels = 96 * 1024;

/// The main thread's stack limit at start-up, in bytes; 8 MiB when the limit is unlimited, which
/// is the most the program counts on.
int64_t MainStackBytes();

/// The deepest nesting that keeps the main thread within a quarter of `stackBytes`; at least 1.
int NestingBoundFor(int64_t stackBytes);
