#include "graphics/resample.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace graphics {

namespace {

constexpr int CHANNELS = 4;
constexpr int ALPHA = 3;

// How one source pixel along an axis is shared out between target pixels.
// Lengths are measured in units in which a source pixel is `targetLength`
// long and a target pixel `sourceLength` long, so every share is a whole
// number and the shares that make up one target pixel add up to
// `sourceLength`. A source pixel is never longer than a target pixel, so it
// falls in at most two.
struct Share {
    int first;              // the target pixel it starts in
    std::uint32_t inFirst;  // how much of it lies there
    std::uint32_t inNext;   // how much lies in the next one; 0 for none
};

// The program throws no exceptions: arrays come from the non-throwing `new`,
// and a null one means there was no memory.
template <typename T>
std::unique_ptr<T[]> NewArray(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

void FillShares(Share* shares, int sourceLength, int targetLength) {
    for (int s = 0; s < sourceLength; ++s) {
        const std::int64_t start = static_cast<std::int64_t>(s) * targetLength;
        const std::int64_t end = start + targetLength;
        const int first = static_cast<int>(start / sourceLength);
        const std::int64_t boundary = static_cast<std::int64_t>(first + 1) * sourceLength;
        Share& share = shares[s];
        share.first = first;
        share.inFirst = static_cast<std::uint32_t>(std::min(end, boundary) - start);
        share.inNext = static_cast<std::uint32_t>(std::max<std::int64_t>(end - boundary, 0));
    }
}

// The sums of one target row: per target pixel and channel, each source
// colour times its alpha (alpha itself times 255), times its shares along
// both axes.
class RowSums {
public:
    // Not cleared yet: nothing is touched before every array is had.
    explicit RowSums(int width)
        : count_(static_cast<size_t>(width) * CHANNELS), sums_(NewArray<std::uint64_t>(count_)) {}

    bool Valid() const { return sums_ != nullptr; }
    std::uint64_t* Data() { return sums_.get(); }
    const std::uint64_t* Data() const { return sums_.get(); }
    size_t Count() const { return count_; }

    void Clear() { std::fill(sums_.get(), sums_.get() + count_, 0); }

    // Adds `row`, weighted by one source row's share in this target row.
    void Add(const RowSums& row, std::uint32_t share) {
        for (size_t i = 0; i < count_; ++i) {
            sums_[i] += row.sums_[i] * share;
        }
    }

    void Swap(RowSums& other) {
        std::swap(count_, other.count_);
        std::swap(sums_, other.sums_);
    }

private:
    size_t count_;
    std::unique_ptr<std::uint64_t[]> sums_;
};

// Shrinks one source row to the target's width, premultiplying as it goes.
void SumRow(const std::uint8_t* pRow, int width, const Share* columns, RowSums& out) {
    out.Clear();
    std::uint64_t* pSums = out.Data();
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* pPixel = pRow + static_cast<size_t>(x) * CHANNELS;
        const std::uint32_t alpha = pPixel[ALPHA];
        // A clear pixel adds nothing; most of a piece's picture is clear.
        if (alpha == 0) {
            continue;
        }
        const std::uint32_t values[CHANNELS] = {pPixel[0] * alpha, pPixel[1] * alpha,
                                                pPixel[2] * alpha, alpha * 255};
        const Share& share = columns[x];
        std::uint64_t* pFirst = pSums + static_cast<size_t>(share.first) * CHANNELS;
        for (int c = 0; c < CHANNELS; ++c) {
            pFirst[c] += static_cast<std::uint64_t>(values[c]) * share.inFirst;
        }
        if (share.inNext != 0) {
            for (int c = 0; c < CHANNELS; ++c) {
                pFirst[CHANNELS + c] += static_cast<std::uint64_t>(values[c]) * share.inNext;
            }
        }
    }
}

// Each sum divided by everything it was multiplied by, rounded to nearest.
void WriteRow(const RowSums& sums, std::uint64_t divisor, std::uint8_t* pOut) {
    const std::uint64_t* pSums = sums.Data();
    for (size_t i = 0; i < sums.Count(); ++i) {
        pOut[i] = static_cast<std::uint8_t>((pSums[i] + divisor / 2) / divisor);
    }
}

}  // namespace

bool ShrinkByArea(const PixelRows& source, const PixelRows& target) {
    const std::unique_ptr<Share[]> columns = NewArray<Share>(static_cast<size_t>(source.width));
    const std::unique_ptr<Share[]> rows = NewArray<Share>(static_cast<size_t>(source.height));
    RowSums row(target.width);
    RowSums current(target.width);
    RowSums next(target.width);
    if (!columns || !rows || !row.Valid() || !current.Valid() || !next.Valid()) {
        return false;
    }
    FillShares(columns.get(), source.width, target.width);
    FillShares(rows.get(), source.height, target.height);
    current.Clear();
    next.Clear();
    const std::uint64_t divisor = 255ull * static_cast<std::uint64_t>(source.width) *
                                  static_cast<std::uint64_t>(source.height);
    int t = 0;
    for (int y = 0; y < source.height; ++y) {
        const Share& share = rows[y];
        // Source rows come in order, so a target row is complete once a
        // source row starts below it.
        for (; t < share.first; ++t) {
            WriteRow(current, divisor, target.pBits + static_cast<ptrdiff_t>(t) * target.stride);
            current.Swap(next);
            next.Clear();
        }
        SumRow(source.pBits + static_cast<ptrdiff_t>(y) * source.stride, source.width,
               columns.get(), row);
        current.Add(row, share.inFirst);
        if (share.inNext != 0) {
            next.Add(row, share.inNext);
        }
    }
    WriteRow(current, divisor, target.pBits + static_cast<ptrdiff_t>(t) * target.stride);
    return true;
}

}  // namespace graphics
