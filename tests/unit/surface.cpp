#include "tests/unit/surface.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/shell.h"
#include "model/game.h"
#include "tests/support/screen.h"

namespace testing_support {

SIZE MainClientSize() {
    RECT frame = {0, 0, 0, 0};
    // Grown from an empty rectangle, the frame has negative left and top, so the differences below
    // are the total border sizes.
    AdjustWindowRectEx(&frame, MAIN_WINDOW_STYLE, TRUE, 0);
    return {MAIN_WINDOW_WIDTH - (frame.right - frame.left),
            MAIN_WINDOW_HEIGHT - (frame.bottom - frame.top)};
}

Surface::Surface(int width, int height)
    : width_(width),
      height_(height),
      bitmap_(support::Bitmap::TopDown(nullptr, width, height)),
      memory_(nullptr, bitmap_),
      pixels_(bitmap_.Pixels()) {
    std::fill(pixels_, pixels_ + width * height, UNTOUCHED);
}

void Surface::Draw(const Game& game) {
    Gdiplus::Graphics g(memory_.Get());
    game.Draw(g);
}

void Surface::DrawCompatibleWith(const Game& game, HDC hdcLike) {
    const support::PaintSurface paint(hdcLike, width_, height_);
    {
        // As the paint does it: drawn and copied while the surface lives,
        // which goes before the bitmap it draws on.
        Gdiplus::Graphics g(paint.Get());
        game.Draw(g);
        BitBlt(memory_.Get(), 0, 0, width_, height_, paint.Get(), 0, 0, SRCCOPY);
    }
    // GDI may batch the copy; flushing completes it before pixels_ is read directly.
    GdiFlush();
}

void Surface::CaptureScreen(int x, int y) {
    support::ScreenArea screen({x, y, x + width_, y + height_});
    // A failed read leaves the earlier contents in place.
    if (screen.Read()) {
        const support::Pixels& pixels = screen.Pixels();
        std::copy(pixels.Values().begin(), pixels.Values().end(), pixels_);
    }
}

uint32_t Surface::At(int x, int y) const {
    // Coordinates must lie inside the surface: at width 10, (3, 2) is index 23.
    return pixels_[y * width_ + x] | support::OPAQUE_ALPHA;
}

support::Pixels Surface::Pixels() const {
    return support::Pixels(width_, height_, pixels_);
}

void ExpectSamples(const Surface& surface, const std::vector<Sample>& samples) {
    for (const Sample& s : samples) {
        EXPECT_EQ(surface.At(s.x, s.y), s.colour)
            << s.what << " at " << s.x << "," << s.y << std::hex;
    }
}

}  // namespace testing_support
