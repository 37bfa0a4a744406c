#pragma once

#include <string>
#include <string_view>

/// Text of the file's own code page, Windows-1252, as UTF-8; its five unassigned bytes become U+FFFD.
std::string Utf8From1252(std::string_view text);

/// Appends the code point as UTF-8 (below U+10000).
void AppendUtf8(std::string& out, char32_t codePoint);
