#pragma once

#include <cstdint>
#include <memory>
#include <string>

/// A file read whole into a buffer of its own.
struct TWholeFile {
    std::unique_ptr<char[]> bytes;
    int64_t size = 0;
};

/// The reference load, as every connection made its copy before copies were shared: open, check
/// the memory available, allocate the whole size, read it in one piece. Empty on any failure.
TWholeFile LoadWholeFile(const std::string& path);
