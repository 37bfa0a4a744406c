#pragma once

#include <cstdint>
#include <vector>

/// A picture ready to show: rows from the top, four bytes a pixel (red, green, blue, alpha), drawn
/// for `xDpi` × `yDpi` dots per inch.
struct TRgbaImage {
    int width = 0;
    int height = 0;
    int xDpi = 96;
    int yDpi = 96;
    std::vector<std::uint8_t> rgba;
};
