#pragma once

#include <cstdint>

/// Bytes this process can still allocate and fill without being killed (past it, overcommit lets an
/// allocation succeed and kills the process filling it): MemAvailable, lowered by each enclosing memory
/// cgroup's limit (v2 memory.max, v1 memory.limit_in_bytes) less its use beyond droppable cache; the
/// largest value when nothing tells. Groups are found at the first call, limits and use read at each.
int64_t AvailableMemory();
