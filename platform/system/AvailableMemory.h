#pragma once

#include <cstdint>

/// How many bytes this process can still allocate and fill without being killed: the kernel's
/// estimate of what is available without swapping (MemAvailable), lowered by the limit of every
/// memory control group the process sits in, from its own up to the root (cgroup v2's memory.max,
/// v1's memory.limit_in_bytes), less what that group uses beyond the file cache it can drop.
/// Under overcommit an allocation beyond it succeeds and the process is killed while filling it.
/// The largest value when nothing tells. The groups are found at the first call; their limits and
/// usage are read at every call.
int64_t AvailableMemory();
