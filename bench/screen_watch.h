#pragma once
// Reads one fixed screen rectangle again and again, as fast as the platform
// lets it: the device contexts and the bitmap are made once, so a poll is
// a single BitBlt from the screen.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tools/support/gdi.h"

namespace bench {

class ScreenWatch {
public:
    explicit ScreenWatch(const RECT& screenRect);
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // Copies the rectangle from the screen; the pixels are then 0x00RRGGBB.
    void Grab();
    std::vector<std::uint32_t> Pixels() const;
    bool SameAs(const std::vector<std::uint32_t>& pixels) const;
    // The pixel at (x, y) relative to the rectangle's top-left corner.
    std::uint32_t At(int x, int y) const;

private:
    RECT rect_;
    int width_;
    int height_;
    // In the order they are made; they go in the opposite one.
    support::WindowDc screen_;
    support::Bitmap bitmap_;
    support::MemoryDc memory_;
    std::uint32_t* bits_;
};

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

}  // namespace bench
