/*
 * Gives tests an off-screen bitmap that a game is painted into and read back from pixel by pixel.
 * The constructor selects a top-down bitmap into a memory DC and fills it with UNTOUCHED. Drawing
 * and capturing write through that DC, while the reading methods index the bitmap's memory
 * directly.
 */
#include "tests/surface.h"

#include <algorithm>

#include "model/game.h"
#include "tools/driver/driver.h"

namespace testing_support {

SIZE MainClientSize() {
    RECT frame = {0, 0, 0, 0};
    // Adjusting an empty rectangle leaves just the frame's thickness, caption and one menu row
    // included, to take off the 552 × 674 window.
    AdjustWindowRectEx(&frame, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, TRUE, 0);
    return {552 - (frame.right - frame.left), 674 - (frame.bottom - frame.top)};
}

Surface::Surface(int width, int height) : width_(width), height_(height) {
    hdc_ = CreateCompatibleDC(nullptr);
    void* pBits = nullptr;
    bitmap_ = qdriver::CreateTopDownBitmap(hdc_, width, height, &pBits);
    pixels_ = static_cast<uint32_t*>(pBits);
    previous_ = SelectObject(hdc_, bitmap_);
    std::fill(pixels_, pixels_ + width * height, UNTOUCHED);
}

Surface::~Surface() {
    // A bitmap cannot be deleted while a DC holds it, so the old one goes back first.
    SelectObject(hdc_, previous_);
    DeleteDC(hdc_);
    DeleteObject(bitmap_);
}

void Surface::Draw(Game& game) {
    Gdiplus::Graphics g(hdc_);
    game.Draw(g);
}

void Surface::DrawCompatibleWith(Game& game, HDC hdcLike) {
    HDC hdcMem = CreateCompatibleDC(hdcLike);
    HBITMAP hbm = CreateCompatibleBitmap(hdcLike, width_, height_);
    HGDIOBJ old = SelectObject(hdcMem, hbm);
    {
        // The block ends the Graphics before hdcMem is copied and deleted.
        Gdiplus::Graphics g(hdcMem);
        game.Draw(g);
    }
    BitBlt(hdc_, 0, 0, width_, height_, hdcMem, 0, 0, SRCCOPY);
    SelectObject(hdcMem, old);
    DeleteDC(hdcMem);
    DeleteObject(hbm);
}

void Surface::CaptureScreen(int x, int y) {
    HDC screen = GetDC(nullptr);
    BitBlt(hdc_, 0, 0, width_, height_, screen, x, y, SRCCOPY);
    ReleaseDC(nullptr, screen);
}

uint32_t Surface::At(int x, int y) const {
    // GDI does not maintain the alpha byte, so it is forced opaque and comparisons depend on
    // colour alone.
    return pixels_[y * width_ + x] | 0xFF000000;
}

std::vector<uint32_t> Surface::Pixels() const {
    std::vector<uint32_t> out(pixels_, pixels_ + width_ * height_);
    for (uint32_t& p : out) {
        p |= 0xFF000000;
    }
    return out;
}

}  // namespace testing_support
