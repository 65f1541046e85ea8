#pragma once
// Shrinks premultiplied 32-bit pixels by averaging, each target pixel taking
// every source pixel it covers in proportion to the area it covers. Once per
// picture at start-up this is affordable, and unlike a sampling filter it
// loses no thin line however large the picture is.
#include <cstdint>

namespace graphics {

// Rows of `width` pixels, `stride` bytes apart (positive: top-down).
struct PixelRows {
    std::uint8_t* pBits;
    int width;
    int height;
    int stride;
};

// Both sizes of `target` must be at least 1 and at most those of `source`.
void ShrinkByArea(const PixelRows& source, const PixelRows& target);

}  // namespace graphics
