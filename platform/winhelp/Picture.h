#pragma once

#include "RgbaImage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// The widest and tallest a picture may be (so at most 64 MiB of RGBA); larger ones are refused as
/// damaged.
inline constexpr std::uint32_t kMaxPictureSide = 4096;

/// What became of a picture file: an image; a kind of picture not read here (a metafile, say),
/// for which a placeholder stands; or a file that is damaged. `problem` says why there is no image,
/// as plain text.
struct TDecodedPicture {
    enum class EOutcome { Image, Unsupported, Damaged };
    EOutcome outcome = EOutcome::Damaged;
    TRgbaImage image;
    std::string problem;
};

/// Decodes a help file's picture file (the segmented and multi-resolution kinds, which wrap
/// device-independent and device-dependent bitmaps and metafiles). Of several pictures it takes
/// the bitmap drawn nearest to `screenDpi`. Every offset and length is checked against `file` and
/// every size bounded: damaged data give Damaged, never a read outside `file`.
TDecodedPicture DecodePicture(std::span<const std::uint8_t> file, int screenDpi = 96);
