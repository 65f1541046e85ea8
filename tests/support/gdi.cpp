/*
 * Ties device contexts and bitmaps to the lifetime of objects, so that each handle is released
 * once, and combines a bitmap with a memory DC to paint off the screen.
 */
#include "tests/support/gdi.h"

namespace support {

WindowDc::WindowDc(HWND window) : window_(window), hdc_(GetDC(window)) {}

WindowDc::~WindowDc() {
    if (hdc_ != nullptr) {
        ReleaseDC(window_, hdc_);
    }
}

Bitmap Bitmap::CompatibleWith(HDC hdc, int width, int height) {
    return Bitmap(CreateCompatibleBitmap(hdc, width, height), nullptr);
}

Bitmap Bitmap::TopDown(HDC hdc, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The section owns the pixel memory, so the pointer is good only until the bitmap is deleted.
    HBITMAP bitmap = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    return Bitmap(bitmap, bitmap != nullptr ? static_cast<std::uint32_t*>(bits) : nullptr);
}

// Emptying the source keeps its destructor from deleting the handle that now belongs here.
Bitmap::Bitmap(Bitmap&& other) noexcept : bitmap_(other.bitmap_), pixels_(other.pixels_) {
    other.bitmap_ = nullptr;
    other.pixels_ = nullptr;
}

Bitmap::~Bitmap() {
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
    }
}

MemoryDc::MemoryDc(HDC like, const Bitmap& bitmap)
    : hdc_(CreateCompatibleDC(like)), previous_(nullptr) {
    if (hdc_ != nullptr && bitmap.Get() != nullptr) {
        previous_ = SelectObject(hdc_, bitmap.Get());
    }
}

MemoryDc::~MemoryDc() {
    if (hdc_ == nullptr) {
        return;
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the former one goes back
    // first.
    if (previous_ != nullptr) {
        SelectObject(hdc_, previous_);
    }
    DeleteDC(hdc_);
}

// The memory DC selects bitmap_, so bitmap_ has to be constructed first and destroyed last.
PaintSurface::PaintSurface(HDC like, int width, int height)
    : bitmap_(Bitmap::CompatibleWith(like, width, height)), memory_(like, bitmap_) {}

}  // namespace support
