#include "graphics/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace graphics {

namespace {

constexpr int CHANNELS = 4;

// The source pixels one target pixel covers along one axis, with the share
// of each; the shares add up to 1.
struct Span {
    int first;
    std::vector<float> weights;
};

std::vector<Span> Spans(int sourceLength, int targetLength) {
    const double scale = static_cast<double>(sourceLength) / targetLength;
    std::vector<Span> spans(targetLength);
    for (int t = 0; t < targetLength; ++t) {
        const double start = t * scale;
        const double end = std::min<double>(sourceLength, (t + 1) * scale);
        Span& span = spans[t];
        span.first = static_cast<int>(start);
        for (int s = span.first; s < end; ++s) {
            const double covered = std::min<double>(end, s + 1) - std::max<double>(start, s);
            span.weights.push_back(static_cast<float>(covered / scale));
        }
    }
    return spans;
}

std::uint8_t ToByte(float value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Shrinks every source row to the target's width: height × target width
// pixels, as floats.
std::vector<float> ShrinkRows(const PixelRows& source, int targetWidth) {
    const std::vector<Span> spans = Spans(source.width, targetWidth);
    std::vector<float> out(static_cast<size_t>(source.height) * targetWidth * CHANNELS, 0.0f);
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* pRow = source.pBits + static_cast<ptrdiff_t>(y) * source.stride;
        float* pOut = &out[static_cast<size_t>(y) * targetWidth * CHANNELS];
        for (int t = 0; t < targetWidth; ++t) {
            const Span& span = spans[t];
            for (size_t i = 0; i < span.weights.size(); ++i) {
                const std::uint8_t* pPixel = pRow + (span.first + i) * CHANNELS;
                for (int c = 0; c < CHANNELS; ++c) {
                    pOut[t * CHANNELS + c] += span.weights[i] * pPixel[c];
                }
            }
        }
    }
    return out;
}

// Shrinks the columns of the row-shrunk pixels to the target's height and
// writes them to the target.
void ShrinkColumns(const std::vector<float>& rows, int sourceHeight, const PixelRows& target) {
    const std::vector<Span> spans = Spans(sourceHeight, target.height);
    const size_t rowFloats = static_cast<size_t>(target.width) * CHANNELS;
    std::vector<float> sum(rowFloats);
    for (int t = 0; t < target.height; ++t) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Span& span = spans[t];
        for (size_t i = 0; i < span.weights.size(); ++i) {
            const float* pRow = &rows[(span.first + i) * rowFloats];
            for (size_t f = 0; f < rowFloats; ++f) {
                sum[f] += span.weights[i] * pRow[f];
            }
        }
        std::uint8_t* pOut = target.pBits + static_cast<ptrdiff_t>(t) * target.stride;
        for (size_t f = 0; f < rowFloats; ++f) {
            pOut[f] = ToByte(sum[f]);
        }
    }
}

}  // namespace

void ShrinkByArea(const PixelRows& source, const PixelRows& target) {
    ShrinkColumns(ShrinkRows(source, target.width), source.height, target);
}

}  // namespace graphics
