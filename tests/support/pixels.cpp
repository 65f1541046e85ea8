/*
 * Holds a copy of the pixels with the fourth byte forced to 0xFF, so that comparisons depend on
 * colour and size alone.
 */
#include "tests/support/pixels.h"

namespace support {

Pixels::Pixels(int width, int height, const std::uint32_t* rows)
    : width_(width), height_(height), values_(rows, rows + static_cast<size_t>(width) * height) {
    for (std::uint32_t& value : values_) {
        value |= OPAQUE_ALPHA;
    }
}

std::uint32_t Pixels::At(int x, int y) const {
    // Opaque black is 0xFF000000, so the 0 for outside stays distinct from it.
    return Contains(x, y) ? values_[static_cast<size_t>(y) * width_ + x] : 0;
}

bool Pixels::operator==(const Pixels& other) const {
    return width_ == other.width_ && height_ == other.height_ && values_ == other.values_;
}

int Pixels::CountDifferences(const Pixels& other) const {
    if (width_ != other.width_ || height_ != other.height_) {
        // Returns this picture's own pixel count, so an empty one compared with a larger one gives
        // 0.
        return width_ * height_;
    }
    int count = 0;
    for (size_t i = 0; i < values_.size(); ++i) {
        count += values_[i] != other.values_[i] ? 1 : 0;
    }
    return count;
}

std::ostream& operator<<(std::ostream& os, const Pixels& pixels) {
    return os << pixels.Width() << " x " << pixels.Height() << " pixels";
}

}  // namespace support
