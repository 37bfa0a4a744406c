#pragma once

#include <sys/resource.h>

class QProcess;

/// The programs this one starts get the limits it was started with, not the ones it raised for itself:
/// with a descriptor limit of hundreds of thousands, some programs loop over every descriptor there
/// could be, and select() fails on any above 1023.

/// Records `soft` as the soft limit of open descriptors for the programs started from now on; the one
/// who raises the program's own limit records the limit it found.
void SetChildDescriptorLimit(rlim_t soft);

/// Makes `process` start its program with the recorded soft limit (kept within the hard one), set in
/// the child before the program runs; without a recorded limit the child inherits the program's.
void UseChildLimits(QProcess& process);
