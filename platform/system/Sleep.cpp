#include "Sleep.h"

#include <cerrno>
#include <ctime>
#include <utility>

namespace {
std::function<void()>& StartHook() {
    static std::function<void()> hook;
    return hook;
}

timespec DeadlineAfter(unsigned milliseconds) {
    timespec wake{};
    clock_gettime(CLOCK_MONOTONIC, &wake);
    wake.tv_sec += milliseconds / 1000;
    wake.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (wake.tv_nsec >= 1000000000L) {
        wake.tv_sec += 1;
        wake.tv_nsec -= 1000000000L;
    }
    return wake;
}
} // namespace

void Sleep(unsigned milliseconds) {
    // The deadline is taken first, so that the hook's work is part of the time slept.
    const timespec wake = DeadlineAfter(milliseconds);
    if (StartHook()) StartHook()();
    // An absolute deadline, so that a signal's interruption resumes the same wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
}

void SetSleepStartHook(std::function<void()> onStart) {
    StartHook() = std::move(onStart);
}
