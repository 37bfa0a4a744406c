#include "Verdict.h"

#include <cstdio>

void Verdict(const std::string& what, double value, const char* unit, const std::string& goal, bool met) {
    std::printf("  %-34s %9.2f %-5s goal %-12s %s\n", what.c_str(), value, unit, goal.c_str(),
                met ? "met" : "MISSED");
}
