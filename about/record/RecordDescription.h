#pragma once

#include "VersionApi.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// One string table: its name ("040904E4") and its key/value pairs in order.
struct TStringTable {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

/// What a version record holds. Parts left out are not written: no fixed part, no
/// StringFileInfo without tables, no VarFileInfo without a translation list.
struct TRecordDescription {
    std::optional<VS_FIXEDFILEINFO> fixed;
    std::vector<TStringTable> stringTables;
    std::optional<std::vector<std::uint16_t>> translation;
};

/// Reads a description: lines of `key = value` under the headers `[Fixed]`,
/// `[StringFileInfo <table>]` and `[VarFileInfo]`; `#` starts a comment line. Under [Fixed],
/// FileVersion and ProductVersion are four dotted decimal numbers and the other fields (Signature,
/// StrucVersion, FileFlagsMask, FileFlags, FileOS, FileType, FileSubtype) hexadecimal; fields not
/// given are 0. VarFileInfo takes `Translation = <hex word>...`. Text is UTF-8. Throws
/// std::runtime_error naming the line of the first mistake.
TRecordDescription ParseRecordDescription(std::string_view text);
