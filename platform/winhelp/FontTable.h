#pragma once

#include "HelpModel.h"

#include <cstdint>
#include <span>
#include <vector>

/// The fonts of |FONT, in its descriptors' order (the numbers the text names), and the unit the
/// file's paragraph measures use with them.
struct TFontTable {
    std::vector<THelpFont> fonts; // never empty: a file without |FONT gets one plain font
    int twipsPerUnit = 10;        // half points with the classic descriptors, twips with the later ones
};

/// Reads |FONT (or an empty span for a file without one); raises THelpDamage when it is cut short.
TFontTable ReadFonts(std::span<const std::uint8_t> bytes);
