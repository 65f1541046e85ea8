#pragma once
// Reading the screen back, for the end-to-end driver, the unit tests and the
// benchmark: a fixed rectangle of it, copied with GetDC(NULL) and BitBlt as
// often as wanted. The contexts and the bitmap are made once, so a read is a
// single BitBlt and a copy of what it read, fast enough to poll for a change.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tests/support/gdi.h"
#include "tests/support/pixels.h"

namespace support {

class ScreenArea {
public:
    explicit ScreenArea(const RECT& screenRect);
    ScreenArea(const ScreenArea&) = delete;
    ScreenArea& operator=(const ScreenArea&) = delete;

    // Copies the rectangle from the screen; false when it has no pixels (an
    // empty rectangle) or its bitmap could not be made.
    bool Read();

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixels as last read; none before the first read.
    const support::Pixels& Pixels() const { return pixels_; }
    // Whether they are still `pixels`.
    bool SameAs(const support::Pixels& pixels) const { return pixels_ == pixels; }
    // The pixel at (x, y) of the rectangle as last read, or 0, which no
    // pixel is, outside it.
    std::uint32_t At(int x, int y) const { return pixels_.At(x, y); }

private:
    RECT rect_;
    int width_;
    int height_;
    // In the order they are made; they go in the opposite one.
    WindowDc screen_;
    Bitmap bitmap_;
    MemoryDc memory_;
    support::Pixels pixels_;
};

}  // namespace support
