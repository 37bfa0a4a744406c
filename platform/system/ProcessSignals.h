#pragma once

/// The signals whose default action would end the program without a word.
///
/// SIGPIPE (a write to a peer or a pipe that has gone, the X server's connection among them) and
/// SIGXFSZ (a write past the file-size limit, by the font library's cache for one) are ignored: the
/// call fails with EPIPE or EFBIG instead, and whoever made it reports that as any failed write. The
/// program starts no other program, which would inherit the ignored dispositions.
///
/// Every other signal that ends a process by default and that nothing of ours sends in the course of
/// things (a hang-up, a termination request, the CPU time limit, a timer signal nobody armed) gets a
/// handler that writes on stderr which signal ended the program and then ends it by that
/// same signal, so that the exit status tells it too. The faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
/// SIGABRT, SIGTRAP, SIGSYS) keep their default: they leave a core and the kernel's log line, and the
/// sanitizer build reports them itself. SIGIO is left to the read lease, whose break it carries and
/// which catches it.
///
/// Call once, at the very start of the program, before any thread runs.
void GuardProcessSignals();
