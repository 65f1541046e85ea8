// The GDI+ gateway: the averaging, the copy each picture is readied as (at its
// drawn size, in the format the paint draws fastest, looking as the picture
// does), what is kept when no copy can be made, and the start-up's cache that
// reads each file once.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/resample.h"
#include "tests/unit/gdiplus_log.h"
#include "tests/support/picture_files.h"
#include "tests/unit/fixtures.h"
#include "tests/support/files.h"

namespace {

using testing_support::GdiplusCall;
using support::FileIsFree;
using support::InSquare;
using testing_support::PictureFolder;
using support::SquareMetafile;
using support::WriteBytes;

// ---- Averaging ----

struct ShrinkCase {
    const char* name;
    int sourceWidth;
    int sourceHeight;
    std::vector<std::uint32_t> source;    // straight ARGB, row by row
    int targetWidth;
    int targetHeight;
    std::vector<std::uint32_t> expected;  // premultiplied ARGB
};

void PrintTo(const ShrinkCase& c, std::ostream* os) {
    *os << c.name;
}

graphics::PixelRows RowsOver(std::vector<std::uint32_t>& pixels, int width, int height) {
    return {reinterpret_cast<std::uint8_t*>(pixels.data()), width, height,
            width * static_cast<int>(sizeof(std::uint32_t))};
}

class ShrinkByArea : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkByArea, GivesTheExactPremultipliedAverage) {
    ShrinkCase c = GetParam();
    std::vector<std::uint32_t> target(c.expected.size(), 0xDEADBEEF);
    ASSERT_TRUE(graphics::ShrinkByArea(RowsOver(c.source, c.sourceWidth, c.sourceHeight),
                                       RowsOver(target, c.targetWidth, c.targetHeight)));
    EXPECT_EQ(target, c.expected);
}

constexpr std::uint32_t BLACK = 0xFF000000;
constexpr std::uint32_t WHITE = 0xFFFFFFFF;

INSTANTIATE_TEST_SUITE_P(Sizes, ShrinkByArea, ::testing::Values(
    ShrinkCase{"SameSizeIsPremultiplied", 1, 1, {0x80FF0000}, 1, 1, {0x80800000}},
    // 127.5 rounds up.
    ShrinkCase{"HalfOnEachAxis", 2, 2, {BLACK, WHITE, BLACK, WHITE}, 1, 1, {0xFF808080}},
    // Three into two: the middle pixel is shared half and half.
    ShrinkCase{"ThreeIntoTwo", 3, 1, {WHITE, BLACK, BLACK}, 2, 1, {0xFFAAAAAA, BLACK}},
    ShrinkCase{"LargerOnOneAxisThanTheOther", 4, 2,
               {BLACK, WHITE, BLACK, WHITE,
                WHITE, WHITE, BLACK, BLACK}, 2, 2,
               {0xFF808080, 0xFF808080,
                WHITE, BLACK}},
    ShrinkCase{"TallerThanWide", 1, 3, {WHITE, WHITE, BLACK}, 1, 1, {0xFFAAAAAA}},
    // The middle row is shared half and half between the two target rows:
    // a share too large there shows in the alpha, which must stay opaque.
    ShrinkCase{"ThreeIntoTwoDown", 1, 3, {WHITE, BLACK, BLACK}, 1, 2, {0xFFAAAAAA, BLACK}},
    // Averaged straight, the clear white would tint the red pink.
    ShrinkCase{"TransparentPixelsWeighNothing", 2, 1, {0xFFFF0000, 0x00FFFFFF}, 1, 1,
               {0x80800000}},
    // 70,000 white pixels in one column: their sum of 70,000 · 255 · 255
    // in a channel is past 2^32.
    ShrinkCase{"ARunTooLongForThirtyTwoBits", 70000, 1, std::vector<std::uint32_t>(70000, WHITE),
               1, 1, {WHITE}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShrinkByAreaWithoutMemory, FailsWithoutThrowingAndLeavesTheTargetAlone) {
    // Sums for a target this wide need far more memory than the machine
    // has; no pixel is read or written before they are had.
    std::uint32_t pixel = 0xDEADBEEF;
    const graphics::PixelRows huge = {reinterpret_cast<std::uint8_t*>(&pixel), INT_MAX, 1, 4};
    EXPECT_FALSE(graphics::ShrinkByArea(huge, huge));
    EXPECT_EQ(pixel, 0xDEADBEEFu);
}

// Where the sums stop holding exactly, 2^48 − 1 pixels (16,777,215 ×
// 16,777,217), for the averager's source and the enlarger's target alike.
// The averager is asked for a 1 × 1 target, which costs two sums; the
// enlarger refuses a target past its limit before it reads or writes a
// pixel, and one within it would need a petabyte to write into, so only
// its limit is asked for there.
TEST(SumsLimits, HoldUpToTwoToThe48LessOnePixels) {
    const struct {
        int width;
        int height;
        bool held;
    } cases[] = {
        {16777215, 16777217, true},
        {16777217, 16777215, true},
        {1 << 24, 1 << 24, false},
        {INT_MAX, 131073, false},
        {INT_MAX, INT_MAX, false},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> target(1, 0xDEADBEEF);
        const graphics::AreaAverager averager(c.width, c.height, RowsOver(target, 1, 1));
        EXPECT_EQ(averager.Valid(), c.held) << c.width << " x " << c.height;
        EXPECT_EQ(graphics::EnlargedSumsHold(c.width, c.height), c.held)
            << c.width << " x " << c.height;
        if (!c.held) {
            std::vector<std::uint32_t> pixel(1, 0xDEADBEEF);
            const graphics::PixelRows huge = {reinterpret_cast<std::uint8_t*>(pixel.data()),
                                              c.width, c.height, 4};
            EXPECT_FALSE(graphics::EnlargeBilinear(RowsOver(target, 1, 1), huge))
                << c.width << " x " << c.height;
            EXPECT_EQ(pixel[0], 0xDEADBEEFu);
        }
    }
}

// A row too long to be read at once comes in pieces; its average is the
// same as the whole row's.
TEST(AreaAverager, AveragesARowInPiecesAsTheWholeRow) {
    std::vector<std::uint32_t> source = {0xFFFF0000, 0x80FFFFFF, BLACK, 0x40102030, WHITE,
                                         0x00FFFFFF, 0xFF00FF00, BLACK, 0xC0808080, WHITE,
                                         0xFF0000FF, 0x20FFFFFF, WHITE, 0xFF123456};
    const graphics::PixelRows rows = RowsOver(source, 7, 2);
    std::vector<std::uint32_t> whole(3, 0), pieces(3, 0);
    ASSERT_TRUE(graphics::ShrinkByArea(rows, RowsOver(whole, 3, 1)));
    graphics::AreaAverager averager(7, 2, RowsOver(pieces, 3, 1));
    ASSERT_TRUE(averager.Valid());
    for (int y = 0; y < 2; ++y) {
        const std::uint8_t* pRow = rows.pBits + y * rows.stride;
        averager.Add(pRow, 0, 3);
        averager.Add(pRow + 3 * 4, 3, 4);
        averager.EndRow();
    }
    averager.Finish();
    EXPECT_EQ(pieces, whole);
}

struct EnlargeCase {
    const char* name;
    int sourceWidth;
    int sourceHeight;
    std::vector<std::uint32_t> source;    // premultiplied ARGB
    int targetWidth;
    int targetHeight;
    std::vector<std::uint32_t> expected;  // premultiplied ARGB
};

void PrintTo(const EnlargeCase& c, std::ostream* os) {
    *os << c.name;
}

class EnlargeBilinear : public ::testing::TestWithParam<EnlargeCase> {};

TEST_P(EnlargeBilinear, BlendsFromPixelCentresAndContinuesTheEdges) {
    EnlargeCase c = GetParam();
    std::vector<std::uint32_t> target(c.expected.size(), 0xDEADBEEF);
    ASSERT_TRUE(graphics::EnlargeBilinear(RowsOver(c.source, c.sourceWidth, c.sourceHeight),
                                          RowsOver(target, c.targetWidth, c.targetHeight)));
    EXPECT_EQ(target, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EnlargeBilinear, ::testing::Values(
    EnlargeCase{"SameSizeIsCopied", 2, 1, {BLACK, 0x80402010}, 2, 1, {BLACK, 0x80402010}},
    // Target centres at 1/8, 3/8, 5/8 and 7/8: the outer two lie beyond the
    // source's centres, at 1/4 and 3/4, and take the edge pixel.
    EnlargeCase{"TwoIntoFour", 2, 1, {BLACK, WHITE}, 4, 1,
                {BLACK, 0xFF404040, 0xFFBFBFBF, WHITE}},
    EnlargeCase{"TwoIntoFourDown", 1, 2, {BLACK, WHITE}, 1, 4,
                {BLACK, 0xFF404040, 0xFFBFBFBF, WHITE}},
    // Premultiplied pixels blend as they are: no colour comes out of clear.
    EnlargeCase{"HalfTransparentIntoClear", 2, 1, {0x80800000, 0}, 4, 1,
                {0x80800000, 0x60600000, 0x20200000, 0}},
    EnlargeCase{"OnePixelFillsTheTarget", 1, 1, {0x80402010}, 3, 2,
                {0x80402010, 0x80402010, 0x80402010, 0x80402010, 0x80402010, 0x80402010}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Picture files ----

// What a picture file holds: its size, and for every pixel its colour in
// straight (not premultiplied) ARGB.
enum class FileKind { Png, Bmp, TransparentGif, Metafile };

struct Pattern {
    const char* name;
    int width;
    int height;
    FileKind kind;
    Gdiplus::PixelFormat format;  // for PNG and BMP, as saved
    Gdiplus::ARGB (*pixel)(int x, int y, int width, int height);
};

Gdiplus::ARGB Grey(int, int, int, int) {
    return 0xFF808080;
}

// One-pixel stripes of black and white: sampling keeps one of the two, an
// average gives grey.
Gdiplus::ARGB Stripes(int x, int, int, int) {
    return x % 2 == 0 ? 0xFF000000 : 0xFFFFFFFF;
}

// A white line every ten pixels on black. Shrunk tenfold, an average gives
// 25.5; a filter that samples two neighbours halfway between lines gives 0.
Gdiplus::ARGB ThinLines(int x, int, int, int) {
    return x % 10 == 0 ? 0xFFFFFFFF : 0xFF000000;
}

// Opaque red stripes between fully transparent white ones: averaged as
// premultiplied pixels the white weighs nothing, so no pink fringe appears.
Gdiplus::ARGB RedBetweenClear(int x, int, int, int) {
    return x % 2 == 0 ? 0xFFFF0000 : 0x00FFFFFF;
}

// A blue square in the middle half, on a transparent ground.
Gdiplus::ARGB BlueSquareOnClear(int x, int y, int width, int height) {
    return InSquare(x, y, width, height) ? 0xFF0000FF : 0x00FFFFFF;
}

// Written through a lock rather than pixel by pixel, so that pictures of
// millions of pixels are quick to make. The bitmap is in the pattern's own
// format, since that is what an encoder may keep: Wine 8 saves any BMP in
// 24 bits, Wine 10 saves a 32-bit ARGB bitmap's alpha too.
bool SaveBitmap(const Pattern& pattern, const std::wstring& path) {
    Gdiplus::Bitmap bitmap(pattern.width, pattern.height, pattern.format);
    Gdiplus::Rect whole(0, 0, pattern.width, pattern.height);
    Gdiplus::BitmapData data;
    if (bitmap.LockBits(&whole, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok) {
        return false;
    }
    for (int y = 0; y < pattern.height; ++y) {
        auto* pRow = reinterpret_cast<Gdiplus::ARGB*>(static_cast<std::uint8_t*>(data.Scan0) +
                                                      static_cast<ptrdiff_t>(y) * data.Stride);
        for (int x = 0; x < pattern.width; ++x) {
            pRow[x] = pattern.pixel(x, y, pattern.width, pattern.height);
        }
    }
    bitmap.UnlockBits(&data);
    CLSID encoder;
    const wchar_t* mime = pattern.kind == FileKind::Png ? L"image/png" : L"image/bmp";
    return support::FindEncoder(mime, &encoder) &&
           bitmap.Save(path.c_str(), &encoder, nullptr) == Gdiplus::Ok;
}

// Least significant bit first, as GIF's LZW codes are packed.
class BitWriter {
public:
    void Put(unsigned code, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (used_ % 8 == 0) {
                bytes_.push_back(0);
            }
            bytes_.back() |= static_cast<std::uint8_t>(((code >> i) & 1) << (used_ % 8));
            ++used_;
        }
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int used_ = 0;
};

// A GIF whose palette's colour 0 is transparent and colour 1 blue; pixels
// with alpha 0 take colour 0. GDI+'s own GIF encoder writes no transparent
// colour under Wine, so this one writes the file itself. Its LZW data holds
// every pixel as a code of its own, with a clear code after every two, so
// that the code width never grows past 3 bits.
bool SaveTransparentGif(const Pattern& pattern, const std::wstring& path) {
    const std::uint8_t w0 = pattern.width & 0xFF, w1 = pattern.width >> 8;
    const std::uint8_t h0 = pattern.height & 0xFF, h1 = pattern.height >> 8;
    std::vector<std::uint8_t> file = {'G', 'I', 'F', '8', '9', 'a', w0, w1, h0, h1,
                                      0x81, 0, 0,  // a global palette of 4 colours
                                      0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0,
                                      0x21, 0xF9, 4, 0x01, 0, 0, 0, 0,  // colour 0 clear
                                      0x2C, 0, 0, 0, 0, w0, w1, h0, h1, 0,
                                      2};  // LZW minimum code size
    constexpr unsigned CLEAR = 4, END = 5;
    BitWriter bits;
    int inRun = 0;
    for (int y = 0; y < pattern.height; ++y) {
        for (int x = 0; x < pattern.width; ++x) {
            if (inRun++ % 2 == 0) {
                bits.Put(CLEAR, 3);
            }
            bits.Put((pattern.pixel(x, y, pattern.width, pattern.height) >> 24) == 0 ? 0 : 1, 3);
        }
    }
    bits.Put(END, 3);
    const std::vector<std::uint8_t>& data = bits.Bytes();
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t length = std::min<size_t>(255, data.size() - at);
        file.push_back(static_cast<std::uint8_t>(length));
        file.insert(file.end(), data.begin() + at, data.begin() + at + length);
    }
    file.push_back(0);
    file.push_back(0x3B);

    return WriteBytes(path, std::string(file.begin(), file.end()));
}

// Writes the pattern as `name` in the current folder; the path, or empty when
// the file cannot be made.
std::wstring WritePicture(const Pattern& pattern, const wchar_t* name = L"picture.png") {
    const std::wstring path = std::wstring(L".\\") + name;
    bool written = false;
    switch (pattern.kind) {
    case FileKind::Png:
    case FileKind::Bmp:            written = SaveBitmap(pattern, path); break;
    case FileKind::TransparentGif: written = SaveTransparentGif(pattern, path); break;
    case FileKind::Metafile:
        written = WriteBytes(path, SquareMetafile(pattern.width, pattern.height, RGB(0, 0, 255)));
        break;
    }
    return written ? path : L"";
}

// A pixel of the copy, premultiplied as it is held.
struct Premultiplied {
    int a, r, g, b;
};

bool operator==(const Premultiplied& p, const Premultiplied& q) {
    return p.a == q.a && p.r == q.r && p.g == q.g && p.b == q.b;
}

std::ostream& operator<<(std::ostream& os, const Premultiplied& p) {
    return os << "(a " << p.a << ", r " << p.r << ", g " << p.g << ", b " << p.b << ")";
}

Premultiplied FromArgb(Gdiplus::ARGB v) {
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
            static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

// Every pixel of a copy the gateway made, row by row, read in place: drawing
// a premultiplied bitmap onto another bitmap to read it would blend it once
// more under Wine. Empty when it is no bitmap or cannot be read.
std::vector<Premultiplied> PixelsOf(Gdiplus::Image* pImage) {
    std::vector<Premultiplied> pixels;
    auto* pBitmap = dynamic_cast<Gdiplus::Bitmap*>(pImage);
    if (pBitmap == nullptr) {
        return pixels;
    }
    const int width = static_cast<int>(pBitmap->GetWidth());
    const int height = static_cast<int>(pBitmap->GetHeight());
    Gdiplus::Rect whole(0, 0, width, height);
    Gdiplus::BitmapData data;
    if (pBitmap->LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) !=
        Gdiplus::Ok) {
        return pixels;
    }
    for (int y = 0; y < height; ++y) {
        const auto* pRow = reinterpret_cast<const Gdiplus::ARGB*>(
            static_cast<const std::uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
        for (int x = 0; x < width; ++x) {
            pixels.push_back(FromArgb(pRow[x]));
        }
    }
    pBitmap->UnlockBits(&data);
    return pixels;
}

Premultiplied PixelOf(Gdiplus::Image* pImage, int x, int y) {
    const std::vector<Premultiplied> pixels = PixelsOf(pImage);
    const size_t at = static_cast<size_t>(y) * pImage->GetWidth() + static_cast<size_t>(x);
    return at < pixels.size() ? pixels[at] : Premultiplied{-1, -1, -1, -1};
}

bool Near(const Premultiplied& seen, const Premultiplied& expected) {
    constexpr int TOLERANCE = 3;
    return std::abs(seen.a - expected.a) <= TOLERANCE && std::abs(seen.r - expected.r) <= TOLERANCE &&
           std::abs(seen.g - expected.g) <= TOLERANCE && std::abs(seen.b - expected.b) <= TOLERANCE;
}

void ExpectNear(const Premultiplied& seen, const Premultiplied& expected, const char* where) {
    EXPECT_TRUE(Near(seen, expected)) << where << ": " << seen << ", expected " << expected;
}

// What a 62 × 62 copy should hold at (x, y).
using ExpectedPixel = Premultiplied (*)(int x, int y);

// How a copy may differ from what it should hold.
enum class Edges {
    Exact,  // nowhere
    // Where a scaled picture changes colour, its edge blends: a pixel next to
    // one whose expected colour differs is not compared.
    Blend,
};

// Compares every pixel of a 62 × 62 copy with what it should hold, the last
// row and column included.
void ExpectWholeCopy(Gdiplus::Image* pImage, ExpectedPixel expected, Edges edges) {
    constexpr int SIZE = 62;
    const std::vector<Premultiplied> pixels = PixelsOf(pImage);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(SIZE * SIZE));
    int differing = 0;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            bool onEdge = false;
            for (int dy = -1; dy <= 1 && edges == Edges::Blend; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < SIZE && ny < SIZE &&
                        !(expected(nx, ny) == expected(x, y))) {
                        onEdge = true;
                    }
                }
            }
            const Premultiplied& seen = pixels[static_cast<size_t>(y) * SIZE + x];
            if (!onEdge && !Near(seen, expected(x, y)) && ++differing <= 5) {
                ADD_FAILURE() << "at (" << x << ", " << y << "): " << seen << ", expected "
                              << expected(x, y);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from what the picture shows";
}

// Deletes the picture when the case ends, whatever it found.
struct ImageOwner {
    Gdiplus::Image* pImage;
    ~ImageOwner() { delete pImage; }
};

constexpr Premultiplied GREY = {255, 128, 128, 128};
// Every call of a kind, from the one named on.
constexpr int ALL_CALLS = 1 << 20;
constexpr Premultiplied CLEAR = {0, 0, 0, 0};
constexpr Premultiplied BLUE = {255, 0, 0, 255};
constexpr Premultiplied ONE_IN_TEN = {255, 26, 26, 26};

Premultiplied AllGrey(int, int) { return GREY; }
Premultiplied AllOneInTen(int, int) { return ONE_IN_TEN; }
Premultiplied AllHalfRed(int, int) { return {128, 128, 0, 0}; }
Premultiplied BlueSquare(int x, int y) { return InSquare(x, y, 62, 62) ? BLUE : CLEAR; }

// Every pixel its own colour, so that a row or a column out of place shows.
Gdiplus::ARGB Gradient(int x, int y, int, int) {
    return 0xFF000000u | static_cast<Gdiplus::ARGB>(x * 4) << 16 |
           static_cast<Gdiplus::ARGB>(y * 4) << 8 | 0x80u;
}
Premultiplied TheGradient(int x, int y) { return FromArgb(Gradient(x, y, 62, 62)); }

// ---- The drawn copy ----

struct CopyCase {
    Pattern picture;
    Gdiplus::PixelFormat drawn;  // the format of the copy
    ExpectedPixel expected;      // what the copy holds
    Edges edges;
    int draws;                   // the pictures GDI+ draws to make it
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.picture.name;
}

class DrawnCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(DrawnCopy, IsAtTheDrawnSizeAndLooksAsThePictureDoes) {
    const CopyCase& c = GetParam();
    PictureFolder folder;
    const std::wstring path = WritePicture(c.picture);
    ASSERT_FALSE(path.empty());
    testing_support::GdiplusLog log;
    ImageOwner picture = {graphics::PrepareForDrawing(graphics::LoadPicture(path.c_str()), 62, 62)};

    ASSERT_TRUE(graphics::IsLoaded(picture.pImage));
    EXPECT_EQ(picture.pImage->GetWidth(), 62u);
    EXPECT_EQ(picture.pImage->GetHeight(), 62u);
    EXPECT_EQ(picture.pImage->GetPixelFormat(), c.drawn);
    // Always a bitmap the gateway made: the original, which held its file
    // open, is gone.
    EXPECT_NE(dynamic_cast<Gdiplus::Bitmap*>(picture.pImage), nullptr);
    EXPECT_TRUE(FileIsFree(path));
    ExpectWholeCopy(picture.pImage, c.expected, c.edges);
    // A raster picture's own pixels are read, not drawn again; and nothing
    // on the way is larger than the picture or the copy.
    EXPECT_EQ(log.Calls(GdiplusCall::Draw), c.draws);
    EXPECT_LE(log.LargestBitmap(),
              std::max<long long>(62 * 62, static_cast<long long>(c.picture.width) *
                                               c.picture.height));
    EXPECT_EQ(log.LiveImages(), 1) << "images left besides the copy";
}

INSTANTIATE_TEST_SUITE_P(Pictures, DrawnCopy, ::testing::Values(
    CopyCase{{"Large", 600, 600, FileKind::Png, PixelFormat32bppARGB, Grey},
             PixelFormat32bppPARGB, AllGrey, Edges::Exact, 0},
    CopyCase{{"LargeStripesAreAveraged", 620, 620, FileKind::Png, PixelFormat32bppARGB, Stripes},
             PixelFormat32bppPARGB, AllGrey, Edges::Exact, 0},
    CopyCase{{"LargeThinLinesAreAveraged", 620, 620, FileKind::Png, PixelFormat32bppARGB,
              ThinLines},
             PixelFormat32bppPARGB, AllOneInTen, Edges::Exact, 0},
    CopyCase{{"LargeTransparencyLeavesNoFringe", 620, 620, FileKind::Png, PixelFormat32bppARGB,
              RedBetweenClear},
             PixelFormat32bppPARGB, AllHalfRed, Edges::Exact, 0},
    CopyCase{{"LargeOpaqueBmp", 620, 310, FileKind::Bmp, PixelFormat24bppRGB, Stripes},
             PixelFormat32bppRGB, AllGrey, Edges::Exact, 0},
    // Larger than the square along one axis, smaller along the other: the
    // long axis is averaged first, and the short one enlarged from that.
    CopyCase{{"WideAndShallow", 620, 31, FileKind::Png, PixelFormat32bppARGB, ThinLines},
             PixelFormat32bppPARGB, AllOneInTen, Edges::Exact, 0},
    CopyCase{{"OnePixelHigh", 6200, 1, FileKind::Png, PixelFormat32bppARGB, ThinLines},
             PixelFormat32bppPARGB, AllOneInTen, Edges::Exact, 0},
    CopyCase{{"OnePixelWideAndVeryLong", 1, 100000, FileKind::Bmp, PixelFormat24bppRGB, Grey},
             PixelFormat32bppRGB, AllGrey, Edges::Exact, 0},
    CopyCase{{"OnePixelHighAndVeryLong", 100000, 1, FileKind::Png, PixelFormat32bppARGB, Grey},
             PixelFormat32bppPARGB, AllGrey, Edges::Exact, 0},
    CopyCase{{"AtSizeWithAlphaIsPremultiplied", 62, 62, FileKind::Png, PixelFormat32bppARGB, Grey},
             PixelFormat32bppPARGB, AllGrey, Edges::Exact, 0},
    // Already what the paint draws, and copied all the same, so that its file
    // is not held open.
    CopyCase{{"AtSizeAndFormat", 62, 62, FileKind::Bmp, PixelFormat32bppRGB, Grey},
             PixelFormat32bppRGB, AllGrey, Edges::Exact, 0},
    CopyCase{{"AtSizeEveryPixelStaysInPlace", 62, 62, FileKind::Bmp, PixelFormat32bppRGB,
              Gradient},
             PixelFormat32bppRGB, TheGradient, Edges::Exact, 0},
    CopyCase{{"AtSizeWithAlphaEveryPixelStaysInPlace", 62, 62, FileKind::Png,
              PixelFormat32bppARGB, Gradient},
             PixelFormat32bppPARGB, TheGradient, Edges::Exact, 0},
    CopyCase{{"SmallIsEnlarged", 1, 1, FileKind::Png, PixelFormat32bppARGB, Grey},
             PixelFormat32bppPARGB, AllGrey, Edges::Exact, 0},
    // A palette picture says it has a transparent colour only in its flags.
    CopyCase{{"PaletteWithATransparentColour", 62, 62, FileKind::TransparentGif, 0,
              BlueSquareOnClear},
             PixelFormat32bppPARGB, BlueSquare, Edges::Exact, 0},
    // Wine reports a metafile as opaque 24-bit RGB.
    CopyCase{{"MetafileKeepsItsTransparency", 100, 100, FileKind::Metafile, 0, BlueSquareOnClear},
             PixelFormat32bppPARGB, BlueSquare, Edges::Blend, 1}),
    [](const auto& info) { return std::string(info.param.picture.name); });

// ---- Whole copies, against a reference worked out here ----

// A picture of cells of different colours and transparency, three across
// and two down, with a thin half-transparent white line every seventh
// column: a copy that shifts, stretches, swaps its axes, blends too far,
// drops a line or mistakes its alpha differs from the reference somewhere.
Gdiplus::ARGB Cells(int x, int y, int width, int height) {
    static const Gdiplus::ARGB COLOURS[6] = {0xFFC80000, 0x8000A000, 0xFF0000FF,
                                             0xC0FFC000, 0x40FF00FF, 0xFF00C0C0};
    if (x % 7 == 3) {
        return 0x80FFFFFF;
    }
    const int column = static_cast<int>(static_cast<long long>(x) * 3 / width);
    const int row = static_cast<int>(static_cast<long long>(y) * 2 / height);
    return COLOURS[row * 3 + column];
}

// The same cells, opaque, for the formats without alpha.
Gdiplus::ARGB OpaqueCells(int x, int y, int width, int height) {
    return Cells(x, y, width, height) | 0xFF000000;
}

// A premultiplied pixel worked out exactly.
struct Exact {
    double a, r, g, b;
};

// How much of source pixel s, along an axis of `source` pixels, lies in
// target pixel t of `target`, in target pixels.
double Overlap(int s, int t, int source, int target) {
    const double start = std::max(static_cast<double>(s) * target / source, static_cast<double>(t));
    const double end = std::min(static_cast<double>(s + 1) * target / source, t + 1.0);
    return std::max(0.0, end - start);
}

// The picture averaged by area to `width` × `height`, no larger than it
// along either axis, premultiplied.
std::vector<Exact> AreaAverage(const Pattern& p, int width, int height) {
    std::vector<Exact> out(static_cast<size_t>(width) * height, Exact{0, 0, 0, 0});
    for (int y = 0; y < p.height; ++y) {
        const int ty = static_cast<int>(static_cast<long long>(y) * height / p.height);
        for (int x = 0; x < p.width; ++x) {
            const Gdiplus::ARGB v = p.pixel(x, y, p.width, p.height);
            const double a = v >> 24;
            const Exact pixel = {a, ((v >> 16) & 0xFF) * a / 255, ((v >> 8) & 0xFF) * a / 255,
                                 (v & 0xFF) * a / 255};
            const int tx = static_cast<int>(static_cast<long long>(x) * width / p.width);
            for (int dy = 0; dy < 2 && ty + dy < height; ++dy) {
                const double wy = Overlap(y, ty + dy, p.height, height);
                for (int dx = 0; dx < 2 && tx + dx < width; ++dx) {
                    const double w = wy * Overlap(x, tx + dx, p.width, width);
                    Exact& e = out[static_cast<size_t>(ty + dy) * width + tx + dx];
                    e.a += pixel.a * w;
                    e.r += pixel.r * w;
                    e.g += pixel.g * w;
                    e.b += pixel.b * w;
                }
            }
        }
    }
    // Each target pixel gathered weights adding up to the source pixels it
    // covers, scaled to target pixels: one in all.
    return out;
}

// Where target pixel t of `target` samples `source` pixels from their
// centres, clamped to the outer ones: the two pixels and the second's weight.
void Sample(int t, int source, int target, int* pFirst, int* pSecond, double* pWeight) {
    double place = (t + 0.5) * source / target - 0.5;
    place = std::min(std::max(place, 0.0), source - 1.0);
    *pFirst = static_cast<int>(place);
    *pSecond = std::min(*pFirst + 1, source - 1);
    *pWeight = place - *pFirst;
}

// What the copy at width × height should hold: the picture averaged along
// each axis where it is larger, then enlarged bilinearly from pixel centres
// along one where it is smaller.
std::vector<Exact> ReferenceCopy(const Pattern& p, int width, int height) {
    const int averagedWidth = std::min(p.width, width);
    const int averagedHeight = std::min(p.height, height);
    const std::vector<Exact> averaged = AreaAverage(p, averagedWidth, averagedHeight);
    std::vector<Exact> out;
    for (int y = 0; y < height; ++y) {
        int top, bottom;
        double wy;
        Sample(y, averagedHeight, height, &top, &bottom, &wy);
        for (int x = 0; x < width; ++x) {
            int left, right;
            double wx;
            Sample(x, averagedWidth, width, &left, &right, &wx);
            auto at = [&](int ax, int ay) { return averaged[static_cast<size_t>(ay) * averagedWidth + ax]; };
            const Exact q[4] = {at(left, top), at(right, top), at(left, bottom), at(right, bottom)};
            const double w[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
            Exact e = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                e.a += q[i].a * w[i];
                e.r += q[i].r * w[i];
                e.g += q[i].g * w[i];
                e.b += q[i].b * w[i];
            }
            out.push_back(e);
        }
    }
    return out;
}

// Compares every pixel of the copy with the reference, within 1 a channel.
void ExpectReferenceCopy(Gdiplus::Image* pImage, const Pattern& p, int width, int height) {
    const std::vector<Premultiplied> seen = PixelsOf(pImage);
    const std::vector<Exact> expected = ReferenceCopy(p, width, height);
    ASSERT_EQ(seen.size(), expected.size());
    int differing = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        const Premultiplied& s = seen[i];
        const Exact& e = expected[i];
        constexpr double WITHIN = 1.0 + 1e-6;
        if ((std::abs(s.a - e.a) > WITHIN || std::abs(s.r - e.r) > WITHIN ||
             std::abs(s.g - e.g) > WITHIN || std::abs(s.b - e.b) > WITHIN) &&
            ++differing <= 5) {
            ADD_FAILURE() << "at (" << i % width << ", " << i / width << "): " << s
                          << ", expected (a " << e.a << ", r " << e.r << ", g " << e.g << ", b "
                          << e.b << ")";
        }
    }
    EXPECT_EQ(differing, 0) << "pixels more than 1 from the reference";
}

// No lock, bitmap or buffer on the way is larger than a band of 4 MB (a
// million pixels of four bytes) or the copy.
constexpr long long BAND_PIXELS = 1 << 20;

// How a copy is to be made.
enum class Path {
    InPlace,   // at the drawn size: copied
    Averaged,  // larger: averaged, in one band
    Banded,    // larger than a band: averaged as the bands come
    Pieces,    // a row longer than a band: read in pieces
    Enlarged,  // smaller along at least one axis: enlarged by the gateway's filter
    Redrawn,   // pixels that cannot be read: drawn at their own size, band by band
};

struct PathCase {
    const char* name;
    Pattern picture;
    int width;   // the drawn size
    int height;
    Path path;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class EveryPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(EveryPath, GivesTheReferenceCopy) {
    const PathCase& c = GetParam();
    PictureFolder folder;
    const std::wstring path = WritePicture(c.picture);
    ASSERT_FALSE(path.empty());
    testing_support::GdiplusLog log;
    Gdiplus::Image* pLoaded = graphics::LoadPicture(path.c_str());
    ASSERT_TRUE(graphics::IsLoaded(pLoaded));
    if (c.path == Path::Redrawn) {
        // The decoded pixels' first band; at the drawn size, they are first
        // tried in place.
        const bool atSize = c.picture.width == c.width && c.picture.height == c.height;
        log.Fail(GdiplusCall::LockBits, 1, atSize ? 2 : 1);
    }
    ImageOwner picture = {graphics::PrepareForDrawing(pLoaded, c.width, c.height)};
    ASSERT_NE(picture.pImage, pLoaded) << "no copy";
    ASSERT_EQ(picture.pImage->GetWidth(), static_cast<UINT>(c.width));
    ASSERT_EQ(picture.pImage->GetHeight(), static_cast<UINT>(c.height));
    ExpectReferenceCopy(picture.pImage, c.picture, c.width, c.height);

    const long long picturePixels = static_cast<long long>(c.picture.width) * c.picture.height;
    const long long copyPixels = static_cast<long long>(c.width) * c.height;
    const long long limit = std::max(std::min(BAND_PIXELS, picturePixels), copyPixels);
    EXPECT_LE(log.LargestLock(), limit);
    EXPECT_LE(log.LargestBitmap(), limit);
    EXPECT_LE(log.WidestLock(), std::max<long long>(BAND_PIXELS, c.width));
    // Each band is a lock of its own, besides the copy's.
    if (c.path == Path::Banded || c.path == Path::Pieces) {
        EXPECT_GE(log.Calls(GdiplusCall::LockBits), 3);
    }
    // GDI+ draws nothing but the bands of a picture whose pixels it would
    // not hand over.
    EXPECT_EQ(log.Calls(GdiplusCall::Draw) > 0, c.path == Path::Redrawn);
    EXPECT_EQ(log.LiveImages(), 1) << "images left besides the copy";
    EXPECT_TRUE(FileIsFree(path));
}

constexpr Gdiplus::PixelFormat ARGB = PixelFormat32bppARGB;
constexpr Gdiplus::PixelFormat RGB24 = PixelFormat24bppRGB;

INSTANTIATE_TEST_SUITE_P(Paths, EveryPath, ::testing::Values(
    PathCase{"InPlace", {"", 62, 62, FileKind::Png, ARGB, Cells}, 62, 62, Path::InPlace},
    PathCase{"InPlaceBoard", {"", 537, 537, FileKind::Bmp, RGB24, OpaqueCells}, 537, 537,
             Path::InPlace},
    PathCase{"Averaged", {"", 620, 124, FileKind::Png, ARGB, Cells}, 62, 62, Path::Averaged},
    PathCase{"AveragedTall", {"", 93, 700, FileKind::Png, ARGB, Cells}, 62, 62, Path::Averaged},
    // 1,240,000 pixels: two bands of whole rows.
    PathCase{"Banded", {"", 1240, 1000, FileKind::Png, ARGB, Cells}, 62, 62, Path::Banded},
    PathCase{"BandedBoard", {"", 1300, 1100, FileKind::Png, ARGB, Cells}, 537, 537, Path::Banded},
    // Rows of 1,100,000 pixels, each read in two pieces.
    PathCase{"Pieces", {"", 1100000, 3, FileKind::Bmp, RGB24, OpaqueCells}, 62, 62, Path::Pieces},
    PathCase{"EnlargedThreeByThree", {"", 3, 3, FileKind::Png, ARGB, Cells}, 62, 62,
             Path::Enlarged},
    PathCase{"EnlargedTwoByMany", {"", 2, 7000, FileKind::Png, ARGB, Cells}, 62, 62,
             Path::Enlarged},
    PathCase{"EnlargedWideAndShallow", {"", 620, 31, FileKind::Png, ARGB, Cells}, 62, 62,
             Path::Enlarged},
    PathCase{"EnlargedTallAndNarrow", {"", 31, 620, FileKind::Png, ARGB, Cells}, 62, 62,
             Path::Enlarged},
    PathCase{"EnlargedBothAxes", {"", 5, 4, FileKind::Png, ARGB, Cells}, 62, 62, Path::Enlarged},
    PathCase{"EnlargedBoard", {"", 40, 1000, FileKind::Png, ARGB, Cells}, 537, 537,
             Path::Enlarged},
    PathCase{"RedrawnWideAndShallow", {"", 620, 31, FileKind::Png, ARGB, Cells}, 62, 62,
             Path::Redrawn},
    PathCase{"RedrawnInPlace", {"", 62, 62, FileKind::Png, ARGB, Cells}, 62, 62, Path::Redrawn},
    PathCase{"RedrawnBanded", {"", 1240, 1000, FileKind::Png, ARGB, Cells}, 62, 62,
             Path::Redrawn}),
    [](const auto& info) { return std::string(info.param.name); });

// Enlarged by a filter that blends neighbours, one-pixel stripes become
// shades between black and white; sampling the nearest pixel would keep them
// black and white.
TEST(DrawnCopyEnlarged, BlendsNeighbouringPixels) {
    PictureFolder folder;
    const Pattern stripes = {"", 31, 31, FileKind::Png, PixelFormat32bppARGB, Stripes};
    const std::wstring path = WritePicture(stripes);
    ASSERT_FALSE(path.empty());
    ImageOwner picture = {graphics::PrepareForDrawing(graphics::LoadPicture(path.c_str()), 62, 62)};
    ASSERT_TRUE(graphics::IsLoaded(picture.pImage));

    int blended = 0;
    for (int x = 0; x < 62; ++x) {
        const int level = PixelOf(picture.pImage, x, 31).g;
        blended += level > 40 && level < 215;
    }
    // Under Wine every other pixel falls halfway between two stripes.
    EXPECT_GE(blended, 20);
    EXPECT_TRUE(FileIsFree(path));
}

// ---- What is kept as loaded ----

TEST(PrepareForDrawing, KeepsAPictureThatDidNotLoad) {
    PictureFolder folder;
    Gdiplus::Image* pImage = graphics::LoadPicture(L".\\Missing.png");
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(graphics::PrepareForDrawing(pImage, 62, 62), pImage);
    EXPECT_FALSE(graphics::IsLoaded(pImage));
    delete pImage;
}

TEST(PrepareForDrawing, KeepsTheOriginalWithNoSizeToDrawAt) {
    PictureFolder folder;
    ImageOwner picture = {graphics::LoadPicture(L".\\Rook.png")};
    ASSERT_TRUE(graphics::IsLoaded(picture.pImage));
    EXPECT_EQ(graphics::PrepareForDrawing(picture.pImage, 0, 62), picture.pImage);
    EXPECT_EQ(graphics::PrepareForDrawing(picture.pImage, 62, -1), picture.pImage);
}

// GDI+ works a bitmap's byte size out in 32 bits, and where it wraps answers
// with a buffer far too small to draw into: such a bitmap is never asked for.
TEST(PrepareForDrawing, NeverAsksForABitmapOfTwoGigabytesOrMore) {
    PictureFolder folder;
    ImageOwner picture = {graphics::LoadPicture(L".\\Rook.png")};
    ASSERT_TRUE(graphics::IsLoaded(picture.pImage));
    const SIZE sizes[] = {{200000, 200000}, {23171, 23171}, {62, 8659210}, {8659210, 62}};
    for (const SIZE& size : sizes) {
        testing_support::GdiplusLog log;
        EXPECT_EQ(graphics::PrepareForDrawing(picture.pImage, size.cx, size.cy), picture.pImage)
            << size.cx << " x " << size.cy;
        EXPECT_EQ(log.Calls(GdiplusCall::NewBitmap), 0) << size.cx << " x " << size.cy;
    }
    EXPECT_TRUE(graphics::IsLoaded(picture.pImage));
}

// The limit itself: a bitmap of 2^31 bytes is never asked for, and one of a
// pixel less, or a row less, is. The log refuses those, so that no 2 GB is
// taken; the original is then kept.
TEST(PrepareForDrawing, AsksForABitmapOnlyUnderTwoGigabytes) {
    PictureFolder folder;
    ImageOwner picture = {graphics::LoadPicture(L".\\Rook.png")};
    ASSERT_TRUE(graphics::IsLoaded(picture.pImage));
    struct Size {
        int width;
        int height;
        bool asked;
    };
    // 256,999 x 2,089 is 2^29 - 1 pixels.
    const Size sizes[] = {{8192, 65536, false}, {65536, 8192, false}, {8192, 65535, true},
                          {65535, 8192, true},  {256999, 2089, true}};
    for (const Size& size : sizes) {
        testing_support::GdiplusLog log;
        log.Fail(GdiplusCall::NewBitmap, 1, ALL_CALLS);
        EXPECT_EQ(graphics::PrepareForDrawing(picture.pImage, size.width, size.height),
                  picture.pImage)
            << size.width << " x " << size.height;
        EXPECT_EQ(log.LargestBitmap(),
                  size.asked ? static_cast<long long>(size.width) * size.height : 0)
            << size.width << " x " << size.height;
    }
    EXPECT_TRUE(graphics::IsLoaded(picture.pImage));
}

// A picture whose copy cannot be made is kept only where drawing it at
// every paint costs no more than a picture of four times the copy's pixels:
// a larger one would make every paint scale it, and one of millions of
// pixels makes the paint crawl or fail under Wine. Such a picture is given
// up, as one that did not load.
TEST(PrepareForDrawing, GivesUpAPictureTooDearToDrawAsItIs) {
    PictureFolder folder;
    const Pattern large = {"", 400, 300, FileKind::Png, PixelFormat32bppARGB, Cells};
    const std::wstring path = WritePicture(large);
    ASSERT_FALSE(path.empty());
    testing_support::GdiplusLog log;
    log.Fail(GdiplusCall::LockBits, 1, ALL_CALLS);
    Gdiplus::Image* pPrepared =
        graphics::PrepareForDrawing(graphics::LoadPicture(path.c_str()), 62, 62);
    EXPECT_EQ(pPrepared, nullptr);
    EXPECT_FALSE(graphics::IsLoaded(pPrepared));
    delete pPrepared;
    EXPECT_EQ(log.LiveImages(), 0) << "the original is kept";
    EXPECT_TRUE(FileIsFree(path));
}

// ---- When GDI+ fails on the way ----

// Draws the picture into a 62 × 62 square, as the paint does, and reads the
// middle of the square back.
Premultiplied DrawnCentre(Gdiplus::Image* pImage) {
    ImageOwner square = {new Gdiplus::Bitmap(62, 62, PixelFormat32bppPARGB)};
    {
        Gdiplus::Graphics g(square.pImage);
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        g.DrawImage(pImage, 0, 0, 62, 62);
    }
    return PixelOf(square.pImage, 31, 31);
}

constexpr int NOT_COUNTED = -1;

struct FailureCase {
    const char* name;
    Pattern picture;
    GdiplusCall failing;
    int first;      // the first of the calls of that kind that fail
    int count;      // how many fail
    bool copied;    // a copy is made all the same, another way
    // Where counted, the pixel locks and the draws the readying takes, the
    // failed ones among them.
    int locks = NOT_COUNTED;
    int draws = NOT_COUNTED;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailingGdiplus : public ::testing::TestWithParam<FailureCase> {};

// Whatever fails, the picture still shows, what was made on the way is
// deleted, and a copy is made wherever another way to it is left.
TEST_P(FailingGdiplus, StillShowsThePictureAndLeavesNothingBehind) {
    const FailureCase& c = GetParam();
    PictureFolder folder;
    const std::wstring path = WritePicture(c.picture);
    ASSERT_FALSE(path.empty());
    testing_support::GdiplusLog log;
    Gdiplus::Image* pLoaded = graphics::LoadPicture(path.c_str());
    ASSERT_TRUE(graphics::IsLoaded(pLoaded));
    log.Fail(c.failing, c.first, c.count);
    ImageOwner picture = {graphics::PrepareForDrawing(pLoaded, 62, 62)};
    log.Fail(c.failing, 1, 0);
    if (c.locks != NOT_COUNTED) {
        EXPECT_EQ(log.Calls(GdiplusCall::LockBits), c.locks);
        EXPECT_EQ(log.Calls(GdiplusCall::Draw), c.draws);
    }

    EXPECT_GE(log.Calls(c.failing), c.first) << "the failure was never reached";
    EXPECT_EQ(picture.pImage != pLoaded, c.copied);
    EXPECT_TRUE(graphics::IsLoaded(picture.pImage));
    ExpectNear(DrawnCentre(picture.pImage), BLUE, "drawn");
    EXPECT_EQ(log.LiveImages(), 1) << "images left besides the picture";
    delete picture.pImage;
    picture.pImage = nullptr;
    EXPECT_EQ(log.LiveImages(), 0);
    EXPECT_TRUE(FileIsFree(path));
}

constexpr Pattern LARGE_SQUARE = {"", 124, 124, FileKind::Png, PixelFormat32bppARGB,
                                  BlueSquareOnClear};
constexpr Pattern LONG_SQUARE = {"", 248, 31, FileKind::Png, PixelFormat32bppARGB,
                                 BlueSquareOnClear};
constexpr Pattern SMALL_SQUARE = {"", 20, 20, FileKind::Png, PixelFormat32bppARGB,
                                  BlueSquareOnClear};
constexpr Pattern SQUARE_AT_SIZE = {"", 62, 62, FileKind::Png, PixelFormat32bppARGB,
                                    BlueSquareOnClear};
constexpr Pattern METAFILE_SQUARE = {"", 100, 100, FileKind::Metafile, 0, BlueSquareOnClear};
// More than four times the copy's pixels, which a raster picture may not be
// to be kept without its copy.
constexpr Pattern LARGE_METAFILE_SQUARE = {"", 200, 200, FileKind::Metafile, 0,
                                           BlueSquareOnClear};
constexpr int ALL = 1000;

INSTANTIATE_TEST_SUITE_P(Calls, FailingGdiplus, ::testing::Values(
    // The decoded pixels cannot be read: the picture is drawn at its own
    // size, and that is read.
    FailureCase{"DecodedPixelsLocked", LARGE_SQUARE, GdiplusCall::LockBits, 1, 1, true},
    // Its pixels are read, but the copy's cannot be written: the copy is
    // asked for once more from the averaged pixels, and the picture is not
    // read again: its one band, and the copy's lock twice.
    FailureCase{"CopyPixelsLocked", LARGE_SQUARE, GdiplusCall::LockBits, 2, 1, true, 3, 0},
    FailureCase{"NoPixelsAtAll", LARGE_SQUARE, GdiplusCall::LockBits, 1, ALL, false},
    FailureCase{"NoBitmap", LARGE_SQUARE, GdiplusCall::NewBitmap, 1, ALL, false},
    // Averaged along its long axis, then no bitmap to enlarge into.
    FailureCase{"LongNoBitmapToEnlargeInto", LONG_SQUARE, GdiplusCall::NewBitmap, 1, ALL, false},
    // Averaged, and the copy cannot be written once: it is asked for once
    // more from the averaged pixels, and the picture is not read again.
    FailureCase{"LongCopyNotWrittenOnce", LONG_SQUARE, GdiplusCall::LockBits, 2, 1, true, 3, 0},
    FailureCase{"LongAveragedPixelsLocked", LONG_SQUARE, GdiplusCall::LockBits, 2, ALL, false},
    FailureCase{"SmallNoBitmapToEnlargeInto", SMALL_SQUARE, GdiplusCall::NewBitmap, 1, ALL, false},
    FailureCase{"SmallCopyNotWrittenOnce", SMALL_SQUARE, GdiplusCall::LockBits, 2, 1, true, 3,
                0},
    // At the drawn size its pixels are copied under two locks, the copy's
    // inside the decoded picture's; the copy's cannot be written, and the
    // decoded picture must be unlocked again to be read another way: in one
    // band, averaged, and the copy written from that, four locks in all.
    FailureCase{"AtSizeCopyPixelsLocked", SQUARE_AT_SIZE, GdiplusCall::LockBits, 2, 1, true, 4,
                0},
    FailureCase{"MetafileNotDrawn", METAFILE_SQUARE, GdiplusCall::Draw, 1, ALL, false},
    // A metafile is kept whatever its size: its copy fails only where there
    // is no memory for a bitmap of the drawn size.
    FailureCase{"LargeMetafileNotDrawn", LARGE_METAFILE_SQUARE, GdiplusCall::Draw, 1, ALL,
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Read once per start-up ----

TEST(PictureCache, ReadsAFileOnceAndHandsOutCopiesOfItsOwn) {
    PictureFolder folder;
    const std::wstring path = WritePicture(LARGE_SQUARE);
    ASSERT_FALSE(path.empty());
    testing_support::GdiplusLog log;
    {
        graphics::PictureCache cache;
        ImageOwner first = {cache.Prepared(path.c_str(), 62, 62)};
        ASSERT_TRUE(graphics::IsLoaded(first.pImage));
        // The file is closed once read, and gone: what comes next was not
        // read from it.
        ASSERT_TRUE(FileIsFree(path));

        ImageOwner second = {cache.Prepared(path.c_str(), 62, 62)};
        ASSERT_TRUE(graphics::IsLoaded(second.pImage));
        EXPECT_NE(second.pImage, first.pImage);
        EXPECT_EQ(second.pImage->GetPixelFormat(), PixelFormat32bppPARGB);
        EXPECT_EQ(second.pImage->GetWidth(), 62u);
        ExpectWholeCopy(second.pImage, BlueSquare, Edges::Blend);
        EXPECT_EQ(log.Calls(GdiplusCall::Decode), 1);

        // Another size is another picture: it needs the file.
        ImageOwner smaller = {cache.Prepared(path.c_str(), 31, 31)};
        EXPECT_FALSE(graphics::IsLoaded(smaller.pImage));
    }
    // What the cache kept to clone from goes with it.
    EXPECT_EQ(log.LiveImages(), 0);
}

TEST(PictureCache, ReadsAFileThatDidNotLoadAgain) {
    PictureFolder folder;
    graphics::PictureCache cache;
    ImageOwner missing = {cache.Prepared(L".\\picture.png", 62, 62)};
    ASSERT_NE(missing.pImage, nullptr);
    EXPECT_FALSE(graphics::IsLoaded(missing.pImage));

    const Pattern grey = {"", 62, 62, FileKind::Png, PixelFormat32bppARGB, Grey};
    ASSERT_FALSE(WritePicture(grey).empty());
    ImageOwner present = {cache.Prepared(L".\\picture.png", 62, 62)};
    EXPECT_TRUE(graphics::IsLoaded(present.pImage));
    EXPECT_TRUE(FileIsFree(L".\\picture.png"));
}

// A picture that loads but gets no copy is kept as it was loaded, and the
// next request gets the copy made from it then, without reading the file
// again. One whose copy cannot be cloned is handed out as it is, and the
// next request reads the file again as if for the first time. Nothing is
// left behind either way.
struct CacheFailureCase {
    const char* name;
    GdiplusCall failing;
    bool firstCopied;  // the first request still gets a copy
    int decodes;       // the file's decodes for both requests
};

void PrintTo(const CacheFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureCacheFailing : public ::testing::TestWithParam<CacheFailureCase> {};

TEST_P(PictureCacheFailing, GivesTheSecondRequestItsCopyAndLeavesNothingBehind) {
    const CacheFailureCase& c = GetParam();
    PictureFolder folder;
    const std::wstring path = WritePicture(LARGE_SQUARE);
    ASSERT_FALSE(path.empty());
    testing_support::GdiplusLog log;
    {
        graphics::PictureCache cache;
        log.Fail(c.failing, 1, ALL);
        ImageOwner first = {cache.Prepared(path.c_str(), 62, 62)};
        log.Fail(c.failing, 1, 0);
        ASSERT_TRUE(graphics::IsLoaded(first.pImage));
        EXPECT_EQ(first.pImage->GetWidth() == 62, c.firstCopied);
        ExpectNear(DrawnCentre(first.pImage), BLUE, "first, drawn");

        ImageOwner second = {cache.Prepared(path.c_str(), 62, 62)};
        ASSERT_TRUE(graphics::IsLoaded(second.pImage));
        ExpectWholeCopy(second.pImage, BlueSquare, Edges::Blend);
        EXPECT_EQ(log.Calls(GdiplusCall::Decode), c.decodes);
    }
    EXPECT_EQ(log.LiveImages(), 0);
    EXPECT_TRUE(FileIsFree(path));
}

// A file whose copy cannot be cloned leaves the cache; the others stay, each
// still read once, whichever place the one that leaves had.
TEST(PictureCache, AFileWhoseCopyIsNotClonedLeavesTheOthersCached) {
    PictureFolder folder;
    const std::wstring first = WritePicture(LARGE_SQUARE, L"first.png");
    const std::wstring second = WritePicture(LARGE_SQUARE, L"second.png");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    testing_support::GdiplusLog log;
    {
        graphics::PictureCache cache;
        ImageOwner firstCopy = {cache.Prepared(first.c_str(), 62, 62)};
        ImageOwner secondCopy = {cache.Prepared(second.c_str(), 62, 62)};
        ASSERT_EQ(log.Calls(GdiplusCall::Decode), 2);

        log.Fail(GdiplusCall::Clone, 1, ALL);
        ImageOwner firstOwn = {cache.Prepared(first.c_str(), 62, 62)};
        log.Fail(GdiplusCall::Clone, 1, 0);
        ExpectWholeCopy(firstOwn.pImage, BlueSquare, Edges::Blend);

        ImageOwner secondAgain = {cache.Prepared(second.c_str(), 62, 62)};
        EXPECT_EQ(log.Calls(GdiplusCall::Decode), 2) << "the second file was read again";
        ExpectWholeCopy(secondAgain.pImage, BlueSquare, Edges::Blend);
        ImageOwner firstAgain = {cache.Prepared(first.c_str(), 62, 62)};
        EXPECT_EQ(log.Calls(GdiplusCall::Decode), 3) << "the first file was not read again";
        ExpectWholeCopy(firstAgain.pImage, BlueSquare, Edges::Blend);
    }
    EXPECT_EQ(log.LiveImages(), 0);
    EXPECT_TRUE(FileIsFree(first));
    EXPECT_TRUE(FileIsFree(second));
}

INSTANTIATE_TEST_SUITE_P(Calls, PictureCacheFailing, ::testing::Values(
    CacheFailureCase{"LoadedButNoCopy", GdiplusCall::NewBitmap, false, 1},
    CacheFailureCase{"CopyNotKept", GdiplusCall::Clone, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
