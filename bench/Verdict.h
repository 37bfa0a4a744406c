#pragma once

#include <string>

/// Prints one figure against its goal as a line of the benchmarks' verdicts: `what`, `value` in
/// `unit`, the goal as written, and whether it was met.
void Verdict(const std::string& what, double value, const char* unit, const std::string& goal, bool met);

/// The verdict on a figure whose goal is to reach `goal`, or to stay at or below it.
void VerdictAtLeast(const std::string& what, double value, const char* unit, double goal);
void VerdictAtMost(const std::string& what, double value, const char* unit, double goal);
