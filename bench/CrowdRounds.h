#pragma once

#include "WholeFileLoad.h"

#include <sys/types.h>

#include <string>

/// Rounds of N clients arriving together (N = 1, 8, 32; 128 in the first `roundsOf128` rounds only, as
/// its pauses alone take over two minutes) at the running program `pid`, listening on
/// `port` with the test file at `path`, each beside the bare 4096-byte loop serving the same N
/// clients from one buffer (`file`, the same bytes) in a process of its own, interleaved; and the
/// load each connection makes against the reference load. Prints every round, then medians and
/// ratios against the goals. False when a client did not receive the whole file.
bool CrowdRounds(pid_t pid, int port, const std::string& path, const TWholeFile& file, int rounds,
                 int roundsOf128);
