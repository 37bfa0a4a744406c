#pragma once

#include <string>

/// What loading a test file costs against reading it: the program's load into a fresh buffer (none
/// kept from an earlier copy), the next load (into the buffer the first one left, as a client that
/// follows within seconds gets it), and `cat FILE > /dev/null`, which reads the file through a small
/// buffer and keeps nothing. Seconds, each measured in this process or its child.
struct TLoadCost {
    double fresh = 0, reused = 0, cat = 0;
};

/// One measurement of each, `cat` first or last, so that rounds that alternate favour neither.
TLoadCost MeasureLoadCost(const std::string& path, bool catFirst);
