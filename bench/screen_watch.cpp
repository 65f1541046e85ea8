/*
 * Grab copies the screen rectangle into a bitmap whose memory bits_ points at, and the other
 * methods read that memory directly. They see the screen as of the latest Grab, so one has to come
 * first.
 */
#include "bench/screen_watch.h"

namespace bench {

ScreenWatch::ScreenWatch(const RECT& screenRect)
    : rect_(screenRect),
      width_(screenRect.right - screenRect.left),
      height_(screenRect.bottom - screenRect.top),
      screen_(nullptr),
      bitmap_(support::Bitmap::TopDown(screen_.Get(), width_, height_)),
      memory_(screen_.Get(), bitmap_),
      bits_(bitmap_.Pixels()) {}

void ScreenWatch::Grab() {
    BitBlt(memory_.Get(), 0, 0, width_, height_, screen_.Get(), rect_.left, rect_.top, SRCCOPY);
    // GDI may batch the blit, so it is flushed to completion before the CPU reads bits_.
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
        // Pixels returned below have a zero top byte, so this value equals no real colour.
        return 0xFFFFFFFF;
    }
    return bits_[y * width_ + x] & 0x00FFFFFF;
}

}  // namespace bench
