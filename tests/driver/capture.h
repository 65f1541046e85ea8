#pragma once
// The screen's pixels as the driver reads them back: colours, and a copy of a
// screen rectangle taken with GetDC(NULL) and BitBlt.
#include <windows.h>

#include <cstdint>
#include <string>

#include "tests/support/pixels.h"

namespace qdriver {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::string ToString(const Rgb& c);

// Largest difference of one channel.
int Distance(const Rgb& a, const Rgb& b);

// A copy of a screen rectangle, taken with GetDC(NULL) and BitBlt.
class Capture {
public:
    Capture() = default;
    static Capture Of(const RECT& screenRect);
    // The client area of `window`: pixels are then addressed in client coordinates.
    static Capture OfClient(HWND window);
    static Capture OfWindow(HWND window);

    int Width() const { return pixels_.Width(); }
    int Height() const { return pixels_.Height(); }
    bool Empty() const { return pixels_.Empty(); }
    Rgb At(int x, int y) const;
    bool Contains(int x, int y) const { return pixels_.Contains(x, y); }
    bool SameAs(const Capture& other) const { return pixels_ == other.pixels_; }
    // How many pixels differ from `other`; all of them when the sizes differ.
    int CountDifferences(const Capture& other) const {
        return pixels_.CountDifferences(other.pixels_);
    }
    // Pixels of exactly this colour in the rectangle [x0, x1) × [y0, y1).
    int Count(const Rgb& colour, int x0, int y0, int x1, int y1) const;
    // Saves it as a PNG with GDI+'s encoder; false on failure.
    bool SavePng(const std::wstring& path) const;

private:
    support::Pixels pixels_;
};

}  // namespace qdriver
