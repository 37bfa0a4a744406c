#pragma once

#include <QString>

#include <cstdint>

/// Writes `size` bytes of a pattern that shows a lost, doubled or shifted piece to `path`; returns
/// the path, empty when writing failed.
QString WritePatternFile(const QString& path, int64_t size);

/// How long the program's load of `path` into memory takes, in milliseconds (the slowest of three).
double LoadMilliseconds(const QString& path);
