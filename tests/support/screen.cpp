#include "tests/support/screen.h"

#include <algorithm>

namespace support {

namespace {

constexpr std::uint32_t RGB_BITS = 0x00FFFFFF;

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

std::vector<std::uint32_t> ScreenArea::Pixels() const {
    const std::uint32_t* bits = bitmap_.Pixels();
    if (bits == nullptr) {
        return {};
    }
    std::vector<std::uint32_t> pixels(bits, bits + static_cast<size_t>(width_) * height_);
    for (std::uint32_t& pixel : pixels) {
        pixel &= RGB_BITS;
    }
    return pixels;
}

bool ScreenArea::SameAs(const std::vector<std::uint32_t>& pixels) const {
    const std::uint32_t* bits = bitmap_.Pixels();
    if (bits == nullptr || pixels.size() != static_cast<size_t>(width_) * height_) {
        return false;
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
        if ((bits[i] & RGB_BITS) != pixels[i]) {
            return false;
        }
    }
    return true;
}

std::uint32_t ScreenArea::At(int x, int y) const {
    const std::uint32_t* bits = bitmap_.Pixels();
    if (bits == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0xFFFFFFFF;
    }
    return bits[static_cast<size_t>(y) * width_ + x] & RGB_BITS;
}

}  // namespace support
