/*
 * Reads a rectangle of the screen once and answers colour questions from the stored pixels. The
 * window variants only work out a screen rectangle and share the same read. A failed read yields a
 * default-constructed capture instead of an error.
 */
#include "tests/driver/capture.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/driver/window_queries.h"
#include "tests/support/gdiplus_setup.h"
#include "tests/support/screen.h"

namespace qdriver {

std::string ToString(const Rgb& c) {
    char text[32];
    std::snprintf(text, sizeof(text), "(%d, %d, %d)", c.r, c.g, c.b);
    return text;
}

int Distance(const Rgb& a, const Rgb& b) {
    // The channels widen to int before subtracting, so differences may be negative: (10, 20, 30)
    // and (13, 20, 25) give 5.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Capture Capture::Of(const RECT& screenRect) {
    Capture capture;
    support::ScreenArea area(screenRect);
    if (!area.Read()) {
        return capture;
    }
    capture.pixels_ = area.Pixels();
    return capture;
}

Capture Capture::OfClient(HWND window) {
    return Of(ClientRectOnScreen(window));
}

Capture Capture::OfWindow(HWND window) {
    return Of(WindowRectOnScreen(window));
}

Rgb Capture::At(int x, int y) const {
    Rgb c;
    // Outside the capture the answer is black, like a real black pixel; Contains tells them apart.
    if (!Contains(x, y)) {
        return c;
    }
    const std::uint32_t pixel = pixels_.At(x, y);
    c.r = static_cast<std::uint8_t>(pixel >> 16);
    c.g = static_cast<std::uint8_t>(pixel >> 8);
    c.b = static_cast<std::uint8_t>(pixel);
    return c;
}

int Capture::Count(const Rgb& colour, int x0, int y0, int x1, int y1) const {
    int count = 0;
    // Clamping keeps the black fallback of At out of the count: at width 100, x from -5 to 120
    // scans 0 to 99.
    for (int y = std::max(0, y0); y < std::min(Height(), y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(Width(), x1); ++x) {
            count += At(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

bool Capture::SavePng(const std::wstring& path) const {
    if (Empty()) {
        return false;
    }
    CLSID png;
    if (!support::FindEncoder(support::PNG_MIME, &png)) {
        return false;
    }
    // The bitmap works on this buffer in place, so the vector must outlive it.
    std::vector<std::uint32_t> copy = pixels_.Values();
    Gdiplus::Bitmap bitmap(Width(), Height(), Width() * 4, PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(copy.data()));
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace qdriver
