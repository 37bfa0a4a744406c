// Feeds arbitrary bytes to the picture decoder, at two screen resolutions so that either picture
// of a multi-resolution file gets decoded. Every pixel of an image is read, so the sanitizer sees
// an image shorter than it claims.

#include "Picture.h"

#include <cstdint>

namespace {

volatile unsigned sink;

void DecodeAt(const std::uint8_t* data, std::size_t size, int screenDpi) {
    const TDecodedPicture decoded = DecodePicture({data, size}, screenDpi);
    if (decoded.outcome != TDecodedPicture::EOutcome::Image) {
        if (decoded.problem.empty()) __builtin_trap();
        return;
    }
    const TRgbaImage& image = decoded.image;
    if (image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) __builtin_trap();
    unsigned sum = 0;
    for (const std::uint8_t byte : image.rgba)
        sum += byte;
    sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecodeAt(data, size, 96);
    DecodeAt(data, size, 192);
    return 0;
}
