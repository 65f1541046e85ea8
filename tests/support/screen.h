#pragma once
// Reading the screen back, for the end-to-end driver, the unit tests and the
// benchmark: a fixed rectangle of it, copied with GetDC(NULL) and BitBlt as
// often as wanted. The contexts and the bitmap are made once, so a read is a
// single BitBlt, fast enough to poll for a change.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tests/support/gdi.h"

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
    // The pixels as last read, 0x00RRGGBB, row after row.
    std::vector<std::uint32_t> Pixels() const;
    bool SameAs(const std::vector<std::uint32_t>& pixels) const;
    // The pixel at (x, y) of the rectangle, or 0xFFFFFFFF, which no pixel
    // is, outside it.
    std::uint32_t At(int x, int y) const;

private:
    RECT rect_;
    int width_;
    int height_;
    // In the order they are made; they go in the opposite one.
    WindowDc screen_;
    Bitmap bitmap_;
    MemoryDc memory_;
};

}  // namespace support
