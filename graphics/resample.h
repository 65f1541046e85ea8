#pragma once
// Shrinks 32-bit pixels by averaging, each target pixel taking every source
// pixel it covers in proportion to the area it covers. Once per picture at
// start-up this is affordable, and unlike a sampling filter it loses no thin
// line however large the picture is.
#include <cstdint>

namespace graphics {

// Rows of `width` pixels, `stride` bytes apart (positive: top-down). A pixel
// is four bytes: blue, green, red, alpha.
struct PixelRows {
    std::uint8_t* pBits;
    int width;
    int height;
    int stride;
};

// Averages straight (not premultiplied) `source` pixels into premultiplied
// `target` pixels. The sums are whole numbers, so the result is the exact
// premultiplied average, rounded once: transparent pixels weigh nothing, and
// no colour bleeds out of them. Both sizes of `target` must be at least 1 and
// at most those of `source`. False, with the target untouched, when there is
// no memory for the sums; it never throws.
bool ShrinkByArea(const PixelRows& source, const PixelRows& target);

}  // namespace graphics
