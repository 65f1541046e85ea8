#include "tests/support/screen.h"

#include <algorithm>

namespace support {

namespace {

// A device bitmap's fourth byte holds nothing.
constexpr std::uint32_t OPAQUE_ALPHA = 0xFF000000;

}  // namespace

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
    GdiFlush();
    return true;
}

support::Pixels ScreenArea::Pixels() const {
    const std::uint32_t* bits = bitmap_.Pixels();
    return bits != nullptr ? support::Pixels(width_, height_, bits) : support::Pixels();
}

bool ScreenArea::SameAs(const support::Pixels& pixels) const {
    const std::uint32_t* bits = bitmap_.Pixels();
    if (bits == nullptr || pixels.Width() != width_ || pixels.Height() != height_) {
        return false;
    }
    const std::vector<std::uint32_t>& values = pixels.Values();
    for (size_t i = 0; i < values.size(); ++i) {
        if ((bits[i] | OPAQUE_ALPHA) != values[i]) {
            return false;
        }
    }
    return true;
}

std::uint32_t ScreenArea::At(int x, int y) const {
    const std::uint32_t* bits = bitmap_.Pixels();
    if (bits == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return bits[static_cast<size_t>(y) * width_ + x] | OPAQUE_ALPHA;
}

}  // namespace support
