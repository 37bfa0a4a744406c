/*
 * Prints benchmark figures as aligned lines, the two comparing forms deciding the outcome and
 * passing it to the common printer.
 */
#include "Verdict.h"

#include <cstdio>

namespace {

/// A goal as the verdict lines write it: "<= 64", ">= 0.95".
std::string GoalText(const char* relation, double goal) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %g", relation, goal);
    return text;
}

} // namespace

void Verdict(const std::string& what, double value, const char* unit, const std::string& goal, bool met) {
    // Only the printed value is rounded: 1.254 against "<= 1.25" shows as 1.25 and still reads
    // MISSED.
    std::printf("  %-34s %9.2f %-5s goal %-12s %s\n", what.c_str(), value, unit, goal.c_str(),
                met ? "met" : "MISSED");
}

void VerdictAtLeast(const std::string& what, double value, const char* unit, double goal) {
    Verdict(what, value, unit, GoalText(">=", goal), value >= goal);
}

void VerdictAtMost(const std::string& what, double value, const char* unit, double goal) {
    Verdict(what, value, unit, GoalText("<=", goal), value <= goal);
}
