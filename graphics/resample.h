#pragma once
// Resizes 32-bit pixels once per picture at start-up, where it is
// affordable: shrinking by averaging, each target pixel taking every source
// pixel it covers in proportion to the area it covers, which unlike a
// sampling filter loses no thin line however large the picture is; and
// enlarging by centre-aligned bilinear, the same under every GDI+.
#include <cstdint>
#include <memory>

namespace graphics {

// Rows of `width` pixels, `stride` bytes apart (positive: top-down). A pixel
// is four bytes: blue, green, red, alpha.
struct PixelRows {
    std::uint8_t* pBits;
    int width;
    int height;
    int stride;
};

// Averages straight (not premultiplied) source pixels, handed over a piece
// at a time in reading order, into premultiplied target pixels. The sums are
// whole numbers, so the result is the exact premultiplied average, rounded
// once: transparent pixels weigh nothing, and no colour bleeds out of them.
// What it keeps is two rows of sums at the target's width, whatever the
// source's size, and where a whole row's pixels fall in the target's
// columns: how each source pixel is shared out is worked out as it comes,
// along the row and down the column alike, and it is added to the sums of
// the target pixels it falls in at once. The pixels of a whole row that
// fall wholly in one column are summed as they are and weighed once, which
// makes most of a large picture's pixels cost a few additions each.
class AreaAverager {
public:
    // Both target sizes must be at least 1 and at most the source's.
    AreaAverager(int sourceWidth, int sourceHeight, const PixelRows& target);
    AreaAverager(const AreaAverager&) = delete;
    AreaAverager& operator=(const AreaAverager&) = delete;

    // False when there was no memory for the sums, or when the source has
    // more pixels than they can hold exactly (MAX_SOURCE_PIXELS); nothing is
    // then written.
    bool Valid() const { return current_ && next_ && columns_; }

    // `count` pixels of the current source row, from column `x` on. The
    // pieces of a row come left to right.
    void Add(const std::uint8_t* pPixels, int x, int count);
    // The current source row is complete; the target rows it completes are
    // written.
    void EndRow();
    // Whole source rows, each added and ended in turn.
    void AddRows(const PixelRows& rows);
    // Every source row has come: the last target row is written.
    void Finish();

    // A target pixel's sums reach 255 · 255 · sourceWidth · sourceHeight,
    // which must stay below 2^64: a source of up to 2^48 pixels, more than
    // any decoder holds in memory (2^45 bytes at one bit a pixel).
    static constexpr std::int64_t MAX_SOURCE_PIXELS = (std::int64_t{1} << 48) - 1;

private:
    // How a whole source row falls in the target's columns, the same for
    // every row: `whole` pixels wholly in the column, then, where the column
    // ends inside a pixel, that one pixel, `inFirst` of it in this column
    // and `inNext` in the next (0 for none).
    struct Column {
        int whole;
        std::uint32_t inFirst;
        std::uint32_t inNext;
    };

    void FillColumns();
    void BeginRow();
    void AddToRow(std::uint64_t* pSums, std::uint32_t rowShare, const std::uint8_t* pPixels,
                  int x, int count) const;
    void AddWholeRow(std::uint64_t* pSums, std::uint32_t rowShare,
                     const std::uint8_t* pPixels) const;
    void WriteRow(int row);

    int sourceWidth_;
    int sourceHeight_;
    PixelRows target_;
    size_t count_;  // sums a row: four a target pixel
    int y_;         // the source row being added
    // A source row is never taller than a target row, so it falls in at most
    // two: the one current_ sums, and the one below, which next_ sums.
    int currentRow_;                            // the target row current_ sums
    std::uint32_t inCurrent_;                   // the source row's share of it
    std::uint32_t inNext_;                      // and of the next; 0 for none
    std::unique_ptr<std::uint64_t[]> current_;  // weighed sums of currentRow_
    std::unique_ptr<std::uint64_t[]> next_;     // and of the one below it
    std::unique_ptr<Column[]> columns_;         // one a target column
};

// Averages a whole `source`, held in memory, into `target`. False, with the
// target untouched, when the averager is not valid; it never throws.
bool ShrinkByArea(const PixelRows& source, const PixelRows& target);

// Enlarges premultiplied `source` pixels to `target`'s size, neither axis
// smaller, by bilinear filtering from pixel centres: target pixel x stands
// at (x + 1/2) · sourceWidth / targetWidth − 1/2 in source pixels, between
// the two source pixels whose centres lie either side, and past the outer
// centres the edge pixel is continued. So each source pixel fills its share
// of the target, and colours blend only across the boundaries between
// source pixels. An axis of the same length is copied as it is. False when
// there is no memory for the filter's weights (a few bytes a target row and
// column), or when the target has more pixels than its sums hold exactly
// (MAX_ENLARGED_PIXELS).
bool EnlargeBilinear(const PixelRows& source, const PixelRows& target);

// A target pixel's sum reaches 255 · 4 · targetWidth · targetHeight, which
// must stay below 2^64; no bitmap GDI+ makes comes near it.
constexpr std::int64_t MAX_ENLARGED_PIXELS = (std::int64_t{1} << 48) - 1;

// Whether EnlargeBilinear's sums hold a target of width × height pixels
// exactly: no more than MAX_ENLARGED_PIXELS.
bool EnlargedSumsHold(int targetWidth, int targetHeight);

}  // namespace graphics
