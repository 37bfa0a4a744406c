#pragma once

/// The process's descriptor table, shared by the program's own needs (the X connection, dialogs,
/// the toolkit's pipes and threads, the test file, name lookups) and its clients.

/// Descriptors kept free for the program itself: clients are not accepted while fewer remain, so
/// that nothing of the program's own meets a full table because of them.
constexpr int kDescriptorReserve = 16;

/// Raises the soft limit of open descriptors to the hard limit; returns the limit now in force. The
/// program starts no other program, so none inherits the raised limit.
int RaiseDescriptorLimit();

/// Descriptors that can still be opened under the soft limit now; 0 when the table is full.
int FreeDescriptors();

/// Whether at least `count` descriptors can still be opened under the soft limit now: what
/// FreeDescriptors() >= count tells, in a time that does not grow with the descriptors open while
/// the table is well below the limit.
bool DescriptorsFree(int count);
