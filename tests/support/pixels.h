#pragma once
// Pixels read back, from the screen or from a surface drawn off screen, for
// the unit tests, the end-to-end driver and the benchmark: one type, so that
// a picture read one way compares with one read another. Each pixel is
// opaque ARGB, 0xFFRRGGBB, as the program's colours are written: neither the
// screen nor a device bitmap keeps an alpha channel of its own.
#include <cstdint>
#include <ostream>
#include <vector>

namespace support {

// What makes a pixel opaque: neither the screen nor a device bitmap keeps
// the fourth byte, so every pixel read back gets it.
constexpr std::uint32_t OPAQUE_ALPHA = 0xFF000000u;

class Pixels {
public:
    Pixels() = default;
    // `width` × `height` values from `rows`, top row first, each made opaque.
    Pixels(int width, int height, const std::uint32_t* rows);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return values_.empty(); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // The pixel at (x, y), or 0, which no pixel is, outside.
    std::uint32_t At(int x, int y) const;
    const std::vector<std::uint32_t>& Values() const { return values_; }

    bool operator==(const Pixels& other) const;
    bool operator!=(const Pixels& other) const { return !(*this == other); }
    // How many pixels differ; all of them when the sizes differ.
    int CountDifferences(const Pixels& other) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> values_;
};

// Its size, for a test's failure message.
std::ostream& operator<<(std::ostream& os, const Pixels& pixels);

// A colour as a pixel reads: opaque ARGB.
constexpr std::uint32_t OpaquePixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return OPAQUE_ALPHA | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
           b;
}

}  // namespace support
