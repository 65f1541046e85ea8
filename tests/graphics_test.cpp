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
#include "tests/picture_files.h"
#include "tests/support.h"
#include "tools/driver/driver.h"

namespace {

using testing_support::InSquare;
using testing_support::PictureFolder;
using testing_support::SquareMetafile;
using testing_support::WriteBytes;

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
    // Averaged straight, the clear white would tint the red pink.
    ShrinkCase{"TransparentPixelsWeighNothing", 2, 1, {0xFFFF0000, 0x00FFFFFF}, 1, 1,
               {0x80800000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShrinkByAreaWithoutMemory, FailsWithoutThrowingAndLeavesTheTargetAlone) {
    // Sums for a target this wide need far more memory than the machine
    // has; no pixel is read or written before they are had.
    std::uint32_t pixel = 0xDEADBEEF;
    const graphics::PixelRows huge = {reinterpret_cast<std::uint8_t*>(&pixel), INT_MAX, 1, 4};
    EXPECT_FALSE(graphics::ShrinkByArea(huge, huge));
    EXPECT_EQ(pixel, 0xDEADBEEFu);
}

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

bool SaveBitmap(const Pattern& pattern, const std::wstring& path) {
    Gdiplus::Bitmap bitmap(pattern.width, pattern.height, pattern.format);
    for (int y = 0; y < pattern.height; ++y) {
        for (int x = 0; x < pattern.width; ++x) {
            bitmap.SetPixel(x, y, Gdiplus::Color(pattern.pixel(x, y, pattern.width, pattern.height)));
        }
    }
    CLSID encoder;
    const wchar_t* mime = pattern.kind == FileKind::Png ? L"image/png" : L"image/bmp";
    return qdriver::FindEncoder(mime, &encoder) &&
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

// Whether the file can be deleted: GDI+ holds a picture's file open for as
// long as the decoded original lives. Deletes it if it can.
bool FileIsFree(const std::wstring& path) {
    return DeleteFileW(path.c_str()) != FALSE;
}

// A pixel of the copy, premultiplied as it is held.
struct Premultiplied {
    int a, r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Premultiplied& p) {
    return os << "(a " << p.a << ", r " << p.r << ", g " << p.g << ", b " << p.b << ")";
}

// A pixel of a copy the gateway made, read in place: drawing a premultiplied
// bitmap onto another bitmap to read it would blend it once more under Wine.
Premultiplied PixelOf(Gdiplus::Image* pImage, int x, int y) {
    Premultiplied p = {-1, -1, -1, -1};
    auto* pBitmap = dynamic_cast<Gdiplus::Bitmap*>(pImage);
    Gdiplus::Rect one(x, y, 1, 1);
    Gdiplus::BitmapData data;
    if (pBitmap != nullptr &&
        pBitmap->LockBits(&one, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) ==
            Gdiplus::Ok) {
        const Gdiplus::ARGB v = *static_cast<Gdiplus::ARGB*>(data.Scan0);
        p = {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
             static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
        pBitmap->UnlockBits(&data);
    }
    return p;
}

void ExpectNear(const Premultiplied& seen, const Premultiplied& expected, const char* where) {
    constexpr int TOLERANCE = 3;
    const bool close = std::abs(seen.a - expected.a) <= TOLERANCE &&
                      std::abs(seen.r - expected.r) <= TOLERANCE &&
                      std::abs(seen.g - expected.g) <= TOLERANCE &&
                      std::abs(seen.b - expected.b) <= TOLERANCE;
    EXPECT_TRUE(close) << where << ": " << seen << ", expected " << expected;
}

// Deletes the picture when the case ends, whatever it found.
struct ImageOwner {
    Gdiplus::Image* pImage;
    ~ImageOwner() { delete pImage; }
};

// ---- The drawn copy ----

struct CopyCase {
    Pattern picture;
    Gdiplus::PixelFormat drawn;  // the format of the copy
    Premultiplied corner;        // the copy's pixel at (0, 0)
    Premultiplied centre;        // and at (31, 31)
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
    ImageOwner picture = {graphics::PrepareForDrawing(graphics::LoadPicture(path.c_str()), 62, 62)};

    ASSERT_TRUE(graphics::IsLoaded(picture.pImage));
    EXPECT_EQ(picture.pImage->GetWidth(), 62u);
    EXPECT_EQ(picture.pImage->GetHeight(), 62u);
    EXPECT_EQ(picture.pImage->GetPixelFormat(), c.drawn);
    // Always a bitmap the gateway made: the original, which held its file
    // open, is gone.
    EXPECT_NE(dynamic_cast<Gdiplus::Bitmap*>(picture.pImage), nullptr);
    EXPECT_TRUE(FileIsFree(path));
    ExpectNear(PixelOf(picture.pImage, 0, 0), c.corner, "corner");
    ExpectNear(PixelOf(picture.pImage, 31, 31), c.centre, "centre");
}

constexpr Premultiplied GREY = {255, 128, 128, 128};
constexpr Premultiplied CLEAR = {0, 0, 0, 0};
constexpr Premultiplied BLUE = {255, 0, 0, 255};
constexpr Premultiplied ONE_IN_TEN = {255, 26, 26, 26};

INSTANTIATE_TEST_SUITE_P(Pictures, DrawnCopy, ::testing::Values(
    CopyCase{{"Large", 600, 600, FileKind::Png, PixelFormat32bppARGB, Grey},
             PixelFormat32bppPARGB, GREY, GREY},
    CopyCase{{"LargeStripesAreAveraged", 620, 620, FileKind::Png, PixelFormat32bppARGB, Stripes},
             PixelFormat32bppPARGB, GREY, GREY},
    CopyCase{{"LargeThinLinesAreAveraged", 620, 620, FileKind::Png, PixelFormat32bppARGB,
              ThinLines},
             PixelFormat32bppPARGB, ONE_IN_TEN, ONE_IN_TEN},
    CopyCase{{"LargeTransparencyLeavesNoFringe", 620, 620, FileKind::Png, PixelFormat32bppARGB,
              RedBetweenClear},
             PixelFormat32bppPARGB, {128, 128, 0, 0}, {128, 128, 0, 0}},
    CopyCase{{"LargeOpaqueBmp", 620, 310, FileKind::Bmp, PixelFormat24bppRGB, Stripes},
             PixelFormat32bppRGB, GREY, GREY},
    // Larger than the square along one axis, smaller along the other: the
    // long axis is averaged too.
    CopyCase{{"WideAndShallow", 620, 31, FileKind::Png, PixelFormat32bppARGB, ThinLines},
             PixelFormat32bppPARGB, ONE_IN_TEN, ONE_IN_TEN},
    CopyCase{{"OnePixelHigh", 6200, 1, FileKind::Png, PixelFormat32bppARGB, ThinLines},
             PixelFormat32bppPARGB, ONE_IN_TEN, ONE_IN_TEN},
    CopyCase{{"AtSizeWithAlphaIsPremultiplied", 62, 62, FileKind::Png, PixelFormat32bppARGB, Grey},
             PixelFormat32bppPARGB, GREY, GREY},
    // Already what the paint draws, and copied all the same, so that its file
    // is not held open.
    CopyCase{{"AtSizeAndFormat", 62, 62, FileKind::Bmp, PixelFormat32bppRGB, Grey},
             PixelFormat32bppRGB, GREY, GREY},
    CopyCase{{"SmallIsEnlarged", 1, 1, FileKind::Png, PixelFormat32bppARGB, Grey},
             PixelFormat32bppPARGB, GREY, GREY},
    // A palette picture says it has a transparent colour only in its flags.
    CopyCase{{"PaletteWithATransparentColour", 62, 62, FileKind::TransparentGif, 0,
              BlueSquareOnClear},
             PixelFormat32bppPARGB, CLEAR, BLUE},
    // Wine reports a metafile as opaque 24-bit RGB.
    CopyCase{{"MetafileKeepsItsTransparency", 100, 100, FileKind::Metafile, 0, BlueSquareOnClear},
             PixelFormat32bppPARGB, CLEAR, BLUE}),
    [](const auto& info) { return std::string(info.param.picture.name); });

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
    FileIsFree(path);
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

TEST(PrepareForDrawing, KeepsTheOriginalWhenNoCopyCanBeMade) {
    PictureFolder folder;
    ImageOwner picture = {graphics::LoadPicture(L".\\Rook.png")};
    ASSERT_TRUE(graphics::IsLoaded(picture.pImage));
    // Far more memory than a bitmap may have: the copy fails, the picture
    // that loaded is drawn as it is.
    EXPECT_EQ(graphics::PrepareForDrawing(picture.pImage, 200000, 200000), picture.pImage);
    EXPECT_TRUE(graphics::IsLoaded(picture.pImage));
}

// ---- Read once per start-up ----

TEST(PictureCache, ReadsAFileOnceAndHandsOutCopiesOfItsOwn) {
    PictureFolder folder;
    const Pattern square = {"", 124, 124, FileKind::Png, PixelFormat32bppARGB, BlueSquareOnClear};
    const std::wstring path = WritePicture(square);
    ASSERT_FALSE(path.empty());
    graphics::PictureCache cache;
    ImageOwner first = {cache.Take(path.c_str(), 62, 62)};
    ASSERT_TRUE(graphics::IsLoaded(first.pImage));
    // The file is closed once read, and gone: what comes next was not read
    // from it.
    ASSERT_TRUE(FileIsFree(path));

    ImageOwner second = {cache.Take(path.c_str(), 62, 62)};
    ASSERT_TRUE(graphics::IsLoaded(second.pImage));
    EXPECT_NE(second.pImage, first.pImage);
    EXPECT_EQ(second.pImage->GetPixelFormat(), PixelFormat32bppPARGB);
    EXPECT_EQ(second.pImage->GetWidth(), 62u);
    ExpectNear(PixelOf(second.pImage, 31, 31), BLUE, "centre");
    ExpectNear(PixelOf(second.pImage, 0, 0), CLEAR, "corner");

    // Another size is another picture: it needs the file.
    ImageOwner smaller = {cache.Take(path.c_str(), 31, 31)};
    EXPECT_FALSE(graphics::IsLoaded(smaller.pImage));
}

TEST(PictureCache, ReadsAFileThatDidNotLoadAgain) {
    PictureFolder folder;
    graphics::PictureCache cache;
    ImageOwner missing = {cache.Take(L".\\picture.png", 62, 62)};
    ASSERT_NE(missing.pImage, nullptr);
    EXPECT_FALSE(graphics::IsLoaded(missing.pImage));

    const Pattern grey = {"", 62, 62, FileKind::Png, PixelFormat32bppARGB, Grey};
    ASSERT_FALSE(WritePicture(grey).empty());
    ImageOwner present = {cache.Take(L".\\picture.png", 62, 62)};
    EXPECT_TRUE(graphics::IsLoaded(present.pImage));
    EXPECT_TRUE(FileIsFree(L".\\picture.png"));
}

}  // namespace
