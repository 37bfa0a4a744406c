#pragma once

#include <QStringView>

#include <optional>

/// Reads `text` as a whole number the way the port field does: optional leading blanks, then
/// either an optional sign and decimal digits, or hexadecimal digits after "$", "x" or "0x"; nothing
/// may follow the digits. Empty when the text is no such number or the number does not fit in 32
/// signed bits.
std::optional<int> ParseSpinEditText(QStringView text);

/// The value a spin field shows for `text`: the number it holds, or `minValue` when it holds none.
int SpinEditValue(QStringView text, int minValue);
