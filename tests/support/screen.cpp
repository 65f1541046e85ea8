/*
 * Copies a fixed screen rectangle into a DIB section and from there into a Pixels value, which
 * stays unchanged until the next successful Read.
 */
#include "tests/support/screen.h"

#include <algorithm>

namespace support {

ScreenArea::ScreenArea(const RECT& screenRect)
    : rect_(screenRect),
      width_(std::max(0L, screenRect.right - screenRect.left)),
      height_(std::max(0L, screenRect.bottom - screenRect.top)),
      screen_(nullptr),
      bitmap_(Bitmap::TopDown(screen_.Get(), width_, height_)),
      memory_(screen_.Get(), bitmap_) {}

bool ScreenArea::Read() {
    if (width_ == 0 || height_ == 0 || bitmap_.Pixels() == nullptr) {
        return false;
    }
    BitBlt(memory_.Get(), 0, 0, width_, height_, screen_.Get(), rect_.left, rect_.top, SRCCOPY);
    // GDI may batch the copy; flushing completes it before the bitmap's memory is read directly.
    GdiFlush();
    pixels_ = support::Pixels(width_, height_, bitmap_.Pixels());
    return true;
}

}  // namespace support
