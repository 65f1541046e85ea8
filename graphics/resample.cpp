#include "graphics/resample.h"

#include <algorithm>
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

Share ShareOf(int s, int sourceLength, int targetLength) {
    const std::int64_t start = static_cast<std::int64_t>(s) * targetLength;
    const std::int64_t end = start + targetLength;
    const int first = static_cast<int>(start / sourceLength);
    const std::int64_t boundary = static_cast<std::int64_t>(first + 1) * sourceLength;
    return {first, static_cast<std::uint32_t>(std::min(end, boundary) - start),
            static_cast<std::uint32_t>(std::max<std::int64_t>(end - boundary, 0))};
}

// The program throws no exceptions: arrays come from the non-throwing `new`,
// and a null one means there was no memory.
template <typename T>
std::unique_ptr<T[]> NewArray(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

void Clear(std::uint64_t* pSums, size_t count) {
    std::fill(pSums, pSums + count, 0);
}

bool SumsHold(int sourceWidth, int sourceHeight) {
    return static_cast<std::int64_t>(sourceWidth) * sourceHeight <=
           AreaAverager::MAX_SOURCE_PIXELS;
}

}  // namespace

// ---- AreaAverager ----

AreaAverager::AreaAverager(int sourceWidth, int sourceHeight, const PixelRows& target)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      target_(target),
      count_(static_cast<size_t>(target.width) * CHANNELS),
      y_(0),
      currentRow_(0),
      inCurrent_(0),
      inNext_(0) {
    if (!SumsHold(sourceWidth, sourceHeight)) {
        return;
    }
    current_ = NewArray<std::uint64_t>(count_);
    next_ = NewArray<std::uint64_t>(count_);
    if (current_ && next_) {
        columns_ = NewArray<Column>(static_cast<size_t>(target.width));
    }
    if (Valid()) {
        Clear(current_.get(), count_);
        Clear(next_.get(), count_);
        FillColumns();
        BeginRow();
    }
}

// Column t spans [t · sourceWidth, (t + 1) · sourceWidth) in the units of
// Share, and source pixel s spans [s · targetWidth, (s + 1) · targetWidth).
// The products stay below 2^62.
void AreaAverager::FillColumns() {
    const std::int64_t sourceWidth = sourceWidth_;
    const std::int64_t targetWidth = target_.width;
    std::int64_t next = 0;  // the first source pixel that starts in the column
    for (int t = 0; t < target_.width; ++t) {
        const std::int64_t end = (t + 1) * sourceWidth;
        const std::int64_t last = end / targetWidth;  // the first pixel that ends past it
        const std::uint32_t inFirst = static_cast<std::uint32_t>(end - last * targetWidth);
        columns_[t] = {static_cast<int>(last - next), inFirst,
                       inFirst != 0 ? static_cast<std::uint32_t>(targetWidth) - inFirst : 0};
        next = inFirst != 0 ? last + 1 : last;
    }
}

void AreaAverager::Add(const std::uint8_t* pPixels, int x, int count) {
    if (x == 0 && count == sourceWidth_) {
        AddWholeRow(current_.get(), inCurrent_, pPixels);
        if (inNext_ != 0) {
            AddWholeRow(next_.get(), inNext_, pPixels);
        }
        return;
    }
    AddToRow(current_.get(), inCurrent_, pPixels, x, count);
    if (inNext_ != 0) {
        AddToRow(next_.get(), inNext_, pPixels, x, count);
    }
}

namespace {

// The premultiplied values of `count` pixels, summed as they are and added
// to `pSums` weighed by `weight`. A pixel's values are below 2^16, so 2^16
// of them at a time are summed in 32 bits, which the compiler does several
// at once; a clear pixel adds nothing.
void AddRun(std::uint64_t* pSums, std::uint64_t weight, const std::uint8_t* pPixels, int count) {
    constexpr int CHUNK = 1 << 16;
    // Counted down, so that no count passes INT_MAX however long the run.
    for (int left = count; left > 0; left -= CHUNK) {
        const int n = std::min(CHUNK, left);
        const std::uint8_t* p = pPixels + static_cast<size_t>(count - left) * CHANNELS;
        std::uint32_t blue = 0, green = 0, red = 0, alpha = 0;
        for (int i = 0; i < n; ++i) {
            const std::uint32_t a = p[static_cast<size_t>(i) * CHANNELS + ALPHA];
            blue += p[static_cast<size_t>(i) * CHANNELS] * a;
            green += p[static_cast<size_t>(i) * CHANNELS + 1] * a;
            red += p[static_cast<size_t>(i) * CHANNELS + 2] * a;
            alpha += a;
        }
        pSums[0] += blue * weight;
        pSums[1] += green * weight;
        pSums[2] += red * weight;
        pSums[ALPHA] += static_cast<std::uint64_t>(alpha) * 255 * weight;
    }
}

}  // namespace

// A whole row falls in the columns as every other does (columns_): the
// pixels wholly in a column all have the same share of it, so they are
// summed as they are and weighed once; only a pixel that straddles two
// columns is weighed on its own. The sums are whole numbers, so this gives
// exactly what weighing each pixel would.
void AreaAverager::AddWholeRow(std::uint64_t* pSums, std::uint32_t rowShare,
                               const std::uint8_t* pPixels) const {
    const std::uint64_t whole = static_cast<std::uint64_t>(target_.width) * rowShare;
    const std::uint8_t* pPixel = pPixels;
    for (int t = 0; t < target_.width; ++t) {
        const Column& column = columns_[t];
        std::uint64_t* pColumn = pSums + static_cast<size_t>(t) * CHANNELS;
        AddRun(pColumn, whole, pPixel, column.whole);
        pPixel += static_cast<size_t>(column.whole) * CHANNELS;
        if (column.inNext == 0) {
            continue;
        }
        const std::uint32_t alpha = pPixel[ALPHA];
        const std::uint32_t values[CHANNELS] = {pPixel[0] * alpha, pPixel[1] * alpha,
                                                pPixel[2] * alpha, alpha * 255};
        const std::uint64_t inFirst = static_cast<std::uint64_t>(column.inFirst) * rowShare;
        const std::uint64_t inNext = static_cast<std::uint64_t>(column.inNext) * rowShare;
        for (int c = 0; c < CHANNELS; ++c) {
            pColumn[c] += values[c] * inFirst;
            pColumn[CHANNELS + c] += values[c] * inNext;
        }
        pPixel += CHANNELS;
    }
}

// Adds the pixels to one target row's sums, each weighed by its share of the
// target pixels it falls in: its share along the row, worked out as the row
// goes (the first by division, the rest by stepping), times the source row's
// share down the column.
void AreaAverager::AddToRow(std::uint64_t* pSums, std::uint32_t rowShare,
                            const std::uint8_t* pPixels, int x, int count) const {
    const std::int64_t targetWidth = target_.width;
    std::int64_t start = static_cast<std::int64_t>(x) * targetWidth;
    int first = static_cast<int>(start / sourceWidth_);
    std::int64_t boundary = static_cast<std::int64_t>(first + 1) * sourceWidth_;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* pPixel = pPixels + static_cast<size_t>(i) * CHANNELS;
        const std::int64_t end = start + targetWidth;
        const std::uint32_t alpha = pPixel[ALPHA];
        // A clear pixel adds nothing; most of a piece's picture is clear.
        if (alpha != 0) {
            const std::uint32_t values[CHANNELS] = {pPixel[0] * alpha, pPixel[1] * alpha,
                                                    pPixel[2] * alpha, alpha * 255};
            const std::uint64_t inFirst =
                static_cast<std::uint64_t>(std::min(end, boundary) - start) * rowShare;
            std::uint64_t* pFirst = pSums + static_cast<size_t>(first) * CHANNELS;
            for (int c = 0; c < CHANNELS; ++c) {
                pFirst[c] += values[c] * inFirst;
            }
            if (end > boundary) {
                const std::uint64_t inNext = static_cast<std::uint64_t>(end - boundary) * rowShare;
                for (int c = 0; c < CHANNELS; ++c) {
                    pFirst[CHANNELS + c] += values[c] * inNext;
                }
            }
        }
        start = end;
        if (start >= boundary) {
            ++first;
            boundary += sourceWidth_;
        }
    }
}

void AreaAverager::EndRow() {
    ++y_;
    if (y_ < sourceHeight_) {
        BeginRow();
    }
}

void AreaAverager::AddRows(const PixelRows& rows) {
    for (int y = 0; y < rows.height; ++y) {
        Add(rows.pBits + static_cast<ptrdiff_t>(y) * rows.stride, 0, rows.width);
        EndRow();
    }
}

void AreaAverager::Finish() {
    WriteRow(currentRow_);
}

// Works out the coming source row's share of the target rows it falls in.
// Source rows come in order, so a target row is complete, and written, once
// a row starts below it.
void AreaAverager::BeginRow() {
    const Share share = ShareOf(y_, sourceHeight_, target_.height);
    for (; currentRow_ < share.first; ++currentRow_) {
        WriteRow(currentRow_);
        current_.swap(next_);
        Clear(next_.get(), count_);
    }
    inCurrent_ = share.inFirst;
    inNext_ = share.inNext;
}

// Each sum divided by everything it was multiplied by, rounded to nearest.
void AreaAverager::WriteRow(int row) {
    const std::uint64_t divisor = 255ull * static_cast<std::uint64_t>(sourceWidth_) *
                                  static_cast<std::uint64_t>(sourceHeight_);
    std::uint8_t* pOut = target_.pBits + static_cast<ptrdiff_t>(row) * target_.stride;
    const std::uint64_t* pSums = current_.get();
    for (size_t i = 0; i < count_; ++i) {
        pOut[i] = static_cast<std::uint8_t>((pSums[i] + divisor / 2) / divisor);
    }
}

bool ShrinkByArea(const PixelRows& source, const PixelRows& target) {
    AreaAverager averager(source.width, source.height, target);
    if (!averager.Valid()) {
        return false;
    }
    averager.AddRows(source);
    averager.Finish();
    return true;
}

// ---- Enlarging ----

namespace {

// Where a target pixel stands between two source pixels along one axis: its
// centre's place is ((2t + 1) · sourceLength − targetLength) / (2 ·
// targetLength) source pixels from the first one's centre, and the weight
// of the second is the fraction of that, in units of 1 / (2 · targetLength).
struct Tap {
    int first;
    int second;
    std::uint32_t weight;  // of `second`; `first` weighs 2 · targetLength − weight
};

// `place` stays below 2^63: 2t + 1 is below 2^32 and sourceLength below 2^31.
void FillTaps(Tap* taps, int sourceLength, int targetLength) {
    const std::int64_t unit = 2 * static_cast<std::int64_t>(targetLength);
    for (int t = 0; t < targetLength; ++t) {
        const std::int64_t place = (2 * static_cast<std::int64_t>(t) + 1) * sourceLength -
                                   targetLength;
        Tap& tap = taps[t];
        if (place <= 0) {
            tap = {0, 0, 0};  // before the first centre: the edge continued
            continue;
        }
        const int first = static_cast<int>(place / unit);
        if (first >= sourceLength - 1) {
            tap = {sourceLength - 1, sourceLength - 1, 0};  // past the last centre
            continue;
        }
        tap = {first, first + 1, static_cast<std::uint32_t>(place % unit)};
    }
}

}  // namespace

bool EnlargedSumsHold(int targetWidth, int targetHeight) {
    return static_cast<std::int64_t>(targetWidth) * targetHeight <= MAX_ENLARGED_PIXELS;
}

bool EnlargeBilinear(const PixelRows& source, const PixelRows& target) {
    if (!EnlargedSumsHold(target.width, target.height)) {
        return false;
    }
    const std::unique_ptr<Tap[]> columns = NewArray<Tap>(static_cast<size_t>(target.width));
    const std::unique_ptr<Tap[]> rows = NewArray<Tap>(static_cast<size_t>(target.height));
    if (!columns || !rows) {
        return false;
    }
    FillTaps(columns.get(), source.width, target.width);
    FillTaps(rows.get(), source.height, target.height);
    const std::uint64_t unitX = 2 * static_cast<std::uint64_t>(target.width);
    const std::uint64_t unitY = 2 * static_cast<std::uint64_t>(target.height);
    const std::uint64_t divisor = unitX * unitY;
    for (int y = 0; y < target.height; ++y) {
        const Tap& row = rows[y];
        const std::uint8_t* pTop = source.pBits + static_cast<ptrdiff_t>(row.first) * source.stride;
        const std::uint8_t* pBottom =
            source.pBits + static_cast<ptrdiff_t>(row.second) * source.stride;
        const std::uint64_t wBottom = row.weight;
        const std::uint64_t wTop = unitY - wBottom;
        std::uint8_t* pOut = target.pBits + static_cast<ptrdiff_t>(y) * target.stride;
        for (int x = 0; x < target.width; ++x) {
            const Tap& column = columns[x];
            const size_t left = static_cast<size_t>(column.first) * CHANNELS;
            const size_t right = static_cast<size_t>(column.second) * CHANNELS;
            const std::uint64_t wRight = column.weight;
            const std::uint64_t wLeft = unitX - wRight;
            for (int c = 0; c < CHANNELS; ++c) {
                const std::uint64_t top = pTop[left + c] * wLeft + pTop[right + c] * wRight;
                const std::uint64_t bottom =
                    pBottom[left + c] * wLeft + pBottom[right + c] * wRight;
                const std::uint64_t sum = top * wTop + bottom * wBottom;
                pOut[static_cast<size_t>(x) * CHANNELS + c] =
                    static_cast<std::uint8_t>((sum + divisor / 2) / divisor);
            }
        }
    }
    return true;
}

}  // namespace graphics
