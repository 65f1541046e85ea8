#include "bench/screen_watch.h"

#include "tools/driver/driver.h"

namespace bench {

ScreenWatch::ScreenWatch(const RECT& screenRect)
    : rect_(screenRect),
      width_(screenRect.right - screenRect.left),
      height_(screenRect.bottom - screenRect.top),
      screen_(GetDC(nullptr)),
      memory_(CreateCompatibleDC(screen_)),
      bitmap_(nullptr),
      previous_(nullptr),
      bits_(nullptr) {
    void* bits = nullptr;
    bitmap_ = qdriver::CreateTopDownBitmap(screen_, width_, height_, &bits);
    bits_ = static_cast<std::uint32_t*>(bits);
    previous_ = SelectObject(memory_, bitmap_);
}

ScreenWatch::~ScreenWatch() {
    SelectObject(memory_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(memory_);
    ReleaseDC(nullptr, screen_);
}

void ScreenWatch::Grab() {
    BitBlt(memory_, 0, 0, width_, height_, screen_, rect_.left, rect_.top, SRCCOPY);
    GdiFlush();
}

std::vector<std::uint32_t> ScreenWatch::Pixels() const {
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < width_ * height_; ++i) {
        pixels.push_back(bits_[i] & 0x00FFFFFF);
    }
    return pixels;
}

bool ScreenWatch::SameAs(const std::vector<std::uint32_t>& pixels) const {
    if (pixels.size() != static_cast<size_t>(width_) * height_) {
        return false;
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
        if ((bits_[i] & 0x00FFFFFF) != pixels[i]) {
            return false;
        }
    }
    return true;
}

std::uint32_t ScreenWatch::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0xFFFFFFFF;
    }
    return bits_[y * width_ + x] & 0x00FFFFFF;
}

}  // namespace bench
