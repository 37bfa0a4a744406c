#pragma once

#include <string>

/// Prints one figure against its goal as a line of the benchmarks' verdicts: `what`, `value` in
/// `unit`, the goal as written, and whether it was met.
void Verdict(const std::string& what, double value, const char* unit, const std::string& goal, bool met);
