#pragma once
// How a picture's pixels are walked when it is readied: a band at a time,
// from the top, each band as many whole rows as fit, or one piece of a row
// that is longer than a band on its own. Locking pixels in another format
// than the picture's own makes GDI+ convert them into a buffer of four bytes
// a pixel, which for a picture stored in one bit a pixel is 32 times what it
// takes in memory, and which GDI+ sizes in 32 bits (a row of width × 32 bits
// too): no band is larger than BAND_PIXELS.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "graphics/resample.h"

namespace graphics {

constexpr int BAND_PIXELS = 1 << 20;  // 4 MB as ARGB

struct BandShape {
    int width;  // the picture's width, or a piece of a row
    int rows;
};

// The band of a width × height picture, both at least 1.
inline BandShape BandFor(int width, int height) {
    if (width > BAND_PIXELS) {
        return {BAND_PIXELS, 1};
    }
    return {width, std::min(height, BAND_PIXELS / width)};
}

// GDI+ places and sizes a lock or a draw in INT, so a picture is walked
// only where neither side is longer than INT_MAX.
inline bool SidesFitInInt(UINT width, UINT height) {
    return width <= INT_MAX && height <= INT_MAX;
}

// A picture may be up to INT_MAX pixels along an axis, so the walk counts
// its places in 64 bits: the step past the last band or piece would wrap a
// 32-bit count, and the walk would ask for bands at negative places without
// end. Every band it asks for lies inside the picture, so a band's own
// place and size, which GDI+ takes as INT, never wrap.

// Hands the pieces of row `y` of a picture `width` wide to `sink`, left to
// right; false when one cannot be read.
template <typename Bands, typename Sink>
bool WalkRowInPieces(Bands& bands, int width, int y, int pieceWidth, Sink& sink) {
    for (std::int64_t x = 0; x < width; x += pieceWidth) {
        const int at = static_cast<int>(x);
        const int count = static_cast<int>(std::min<std::int64_t>(pieceWidth, width - x));
        const bool read = bands.Read(Gdiplus::Rect(at, y, count, 1), [&](const PixelRows& piece) {
            sink.Add(piece.pBits, at, count);
        });
        if (!read) {
            return false;
        }
    }
    return true;
}

// Hands every pixel of a width × height picture (both at least 1) to
// `sink`, in reading order and each once: a band of whole rows as
// sink.AddRows(rows), and a row in pieces as sink.Add(pixels, x, count) for
// each piece, then sink.EndRow(). `bands.Read(area, use)` reads one band of
// the picture and hands its rows to `use`; it answers false, having handed
// nothing over, when the band cannot be read, and then the walk ends there
// with false.
template <typename Bands, typename Sink>
bool WalkInBands(Bands& bands, int width, int height, Sink& sink) {
    const BandShape shape = BandFor(width, height);
    for (std::int64_t y = 0; y < height; y += shape.rows) {
        const int top = static_cast<int>(y);
        if (shape.width < width) {
            if (!WalkRowInPieces(bands, width, top, shape.width, sink)) {
                return false;
            }
            sink.EndRow();
            continue;
        }
        const int rows = static_cast<int>(std::min<std::int64_t>(shape.rows, height - y));
        const bool read = bands.Read(Gdiplus::Rect(0, top, width, rows),
                                     [&](const PixelRows& band) { sink.AddRows(band); });
        if (!read) {
            return false;
        }
    }
    return true;
}

}  // namespace graphics
