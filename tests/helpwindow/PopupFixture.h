#pragma once

#include <cstdint>
#include <vector>

/// A help file of our own writer for what halibut does not write: topic 0 holds a popup hotspot
/// ("this note", to topic 1) and pictures, one of them of a kind not shown (a metafile). |bm1 is a
/// red bitmap of 4 x 2 pixels drawn for 96 dpi.
std::vector<std::uint8_t> PopupAndPictures();
