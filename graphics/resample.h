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
// What it keeps is three rows of sums at the target's width, whatever the
// source's size: how each source pixel is shared out is worked out as it
// comes.
class AreaAverager {
public:
    // Both target sizes must be at least 1 and at most the source's.
    AreaAverager(int sourceWidth, int sourceHeight, const PixelRows& target);
    AreaAverager(const AreaAverager&) = delete;
    AreaAverager& operator=(const AreaAverager&) = delete;

    // False when there was no memory for the sums; nothing is then written.
    bool Valid() const { return rows_ && current_ && next_; }

    // `count` pixels of the current source row, from column `x` on. The
    // pieces of a row come left to right.
    void Add(const std::uint8_t* pPixels, int x, int count);
    // The current source row is complete; the target rows it completes are
    // written.
    void EndRow();
    // Every source row has come: the last target row is written.
    void Finish();

private:
    void BeginRow();
    void Flush();
    void WriteRow(int row);

    int sourceWidth_;
    int sourceHeight_;
    PixelRows target_;
    size_t count_;  // sums a row: four a target pixel
    int y_;         // the source row being added
    // Source rows that lie wholly in one target row all weigh the same, so
    // they are summed as they are and weighed once: what a picture millions
    // of rows high costs is then its pixels, not a row of sums for each row.
    // A source row shared by two target rows is weighed on its own.
    std::unique_ptr<std::uint64_t[]> rows_;  // shrunk source rows, not yet weighed
    int rowsCount_;                          // how many rows_ holds
    int rowsTarget_;                         // the target row they start in
    std::uint32_t rowsInFirst_;              // a row's share there
    std::uint32_t rowsInNext_;               // and in the next; 0 for none
    int currentRow_;                            // the target row current_ sums
    std::unique_ptr<std::uint64_t[]> current_;  // weighed sums of currentRow_
    std::unique_ptr<std::uint64_t[]> next_;     // and of the one below it
};

// Averages a whole `source`, held in memory, into `target`. False, with the
// target untouched, when there is no memory for the sums; it never throws.
bool ShrinkByArea(const PixelRows& source, const PixelRows& target);

// Enlarges premultiplied `source` pixels to `target`'s size, neither axis
// smaller, by bilinear filtering from pixel centres: target pixel x stands
// at (x + 1/2) · sourceWidth / targetWidth − 1/2 in source pixels, between
// the two source pixels whose centres lie either side, and past the outer
// centres the edge pixel is continued. So each source pixel fills its share
// of the target, and colours blend only across the boundaries between
// source pixels. An axis of the same length is copied as it is. False when
// there is no memory for the filter's weights (a few bytes a target row and
// column).
bool EnlargeBilinear(const PixelRows& source, const PixelRows& target);

}  // namespace graphics
