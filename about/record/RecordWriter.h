#pragma once

#include "RecordDescription.h"

#include <cstdint>
#include <vector>

/// The record in the 32-bit VS_VERSIONINFO layout: every node is wLength, wValueLength, wType,
/// its zero-terminated UTF-16LE key, padding to 4 bytes, its value, padding, its children.
/// A string's wValueLength counts its UTF-16 units with the terminator. Throws
/// std::runtime_error when the record would outgrow a 16-bit length.
std::vector<std::uint8_t> WriteRecord(const TRecordDescription& description);
