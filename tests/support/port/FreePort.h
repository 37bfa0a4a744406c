#pragma once

/// A port that nothing listens on now, the kernel's choice for a socket bound to every address; shared
/// by the tests and the benchmarks. Another program may take it before it is used.
int FreePort();
