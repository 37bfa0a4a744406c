#include "ProcessSignals.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::array kIgnored{SIGPIPE, SIGXFSZ};
// Not SIGIO: a read lease's break arrives as SIGIO, and the lease gives it a handler that does
// nothing, unless the signal has a handler already.
constexpr std::array kReported{SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                               SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSTKFLT};

/// The line each reported signal writes, made before any signal can come: nothing in a handler may
/// allocate or format.
std::array<std::array<char, 128>, NSIG> reports{};

void Report(int signal) {
    const char* line = reports[signal].data();
    (void)!::write(STDERR_FILENO, line, std::strlen(line));
    // SA_RESETHAND has put the default back and SA_NODEFER leaves the signal unblocked.
    ::raise(signal);
}

void SetDisposition(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

} // namespace

void GuardProcessSignals() {
    for (const int signal : kIgnored)
        SetDisposition(signal, SIG_IGN, 0);
    for (const int signal : kReported) {
        std::snprintf(reports[signal].data(), reports[signal].size(), "%s: ended by signal %d (SIG%s: %s)\n",
                      program_invocation_short_name, signal, sigabbrev_np(signal), sigdescr_np(signal));
        SetDisposition(signal, Report, SA_RESETHAND | SA_NODEFER);
    }
}
