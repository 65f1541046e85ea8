// The band walk that reads a picture's pixels when it is readied, driven by
// a band reader of the test's own, at the longest sides a picture can have:
// every pixel is handed over once, in reading order, in as many reads as
// its bands, and the walk ends. The reader hands over no pixels, only where
// they would be, so a picture of INT_MAX pixels costs a few thousand reads.
// And the walk over a real picture whose decoded pixels stop being given
// part way: the rest is drawn, and no band is read twice.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "graphics/band_walk.h"
#include "graphics/graphics.h"
#include "tests/support/files.h"
#include "tests/support/gdiplus_setup.h"
#include "tests/support/picture_files.h"
#include "tests/unit/fixtures.h"
#include "tests/unit/gdiplus_log.h"

namespace {

using graphics::BAND_PIXELS;
using graphics::PixelRows;

// Answers every read of a band that lies inside the picture and is no
// larger than a band, with rows that point at a stand-in for the band's
// pixels; refuses any other, and the read numbered `refused` (from 1).
class FakeBands {
public:
    FakeBands(int width, int height, long long refused = 0)
        : width_(width), height_(height), refused_(refused) {}

    template <typename Use>
    bool Read(const Gdiplus::Rect& area, Use use) {
        ++reads_;
        if (!Inside(area)) {
            Note("read " + std::to_string(reads_) + " asks for (" + std::to_string(area.X) +
                 ", " + std::to_string(area.Y) + ", " + std::to_string(area.Width) + " x " +
                 std::to_string(area.Height) + ")");
            return false;
        }
        if (reads_ == refused_) {
            return false;
        }
        area_ = area;
        use(PixelRows{Band(), area.Width, area.Height, 0});
        return true;
    }

    // Where the pixels of the last band read would be.
    const std::uint8_t* Band() const { return &band_; }
    std::uint8_t* Band() { return &band_; }
    const Gdiplus::Rect& LastArea() const { return area_; }
    long long Reads() const { return reads_; }
    const std::string& Fault() const { return fault_; }
    void Note(const std::string& fault) {
        if (fault_.empty()) {
            fault_ = fault;
        }
    }

private:
    bool Inside(const Gdiplus::Rect& area) const {
        const long long right = static_cast<long long>(area.X) + area.Width;
        const long long bottom = static_cast<long long>(area.Y) + area.Height;
        const long long pixels = static_cast<long long>(area.Width) * area.Height;
        return area.X >= 0 && area.Y >= 0 && area.Width >= 1 && area.Height >= 1 &&
               right <= width_ && bottom <= height_ && pixels <= BAND_PIXELS;
    }

    int width_;
    int height_;
    long long refused_;
    long long reads_ = 0;
    Gdiplus::Rect area_;
    std::uint8_t band_ = 0;
    std::string fault_;
};

// Follows what the walk hands over against the place of the next pixel in
// reading order: each piece or band must start there, be the band just
// read, and each row end where the picture does.
class OrderCheck {
public:
    OrderCheck(FakeBands& bands, int width) : bands_(bands), width_(width) {}

    void AddRows(const PixelRows& rows) {
        const Gdiplus::Rect& area = bands_.LastArea();
        if (x_ != 0 || rows.width != width_ || area.X != 0 || area.Y != y_ ||
            rows.height != area.Height || rows.pBits != bands_.Band()) {
            Fault("rows", 0, rows.width, rows.height);
        }
        y_ += rows.height;
        pixels_ += static_cast<long long>(rows.width) * rows.height;
    }

    void Add(const std::uint8_t* pPixels, int x, int count) {
        const Gdiplus::Rect& area = bands_.LastArea();
        if (x != x_ || count < 1 || area.X != x || area.Y != y_ || area.Width != count ||
            area.Height != 1 || pPixels != bands_.Band()) {
            Fault("a piece", x, count, 1);
        }
        x_ += count;
        pixels_ += count;
    }

    void EndRow() {
        if (x_ != width_) {
            Fault("the row's end", x_, 0, 0);
        }
        x_ = 0;
        ++y_;
    }

    long long X() const { return x_; }
    long long Y() const { return y_; }
    long long Pixels() const { return pixels_; }

private:
    void Fault(const char* what, long long x, long long width, long long height) {
        bands_.Note(std::string(what) + " at (" + std::to_string(x) + ", " + std::to_string(y_) +
                    "), " + std::to_string(width) + " x " + std::to_string(height) +
                    ", where the next pixel is (" + std::to_string(x_) + ", " +
                    std::to_string(y_) + ")");
    }

    FakeBands& bands_;
    long long width_;
    long long x_ = 0;
    long long y_ = 0;
    long long pixels_ = 0;
};

struct WalkCase {
    const char* name;
    int width;
    int height;
    long long reads;  // bands: pieces of each row, or bands of whole rows
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class WalkInBands : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkInBands, HandsOverEveryPixelOnceInOrderAndEnds) {
    const WalkCase& c = GetParam();
    FakeBands bands(c.width, c.height);
    OrderCheck order(bands, c.width);
    const bool walked = graphics::WalkInBands(bands, c.width, c.height, order);
    EXPECT_EQ(bands.Fault(), "");
    EXPECT_TRUE(walked);
    EXPECT_EQ(order.X(), 0);
    EXPECT_EQ(order.Y(), c.height);
    EXPECT_EQ(order.Pixels(), static_cast<long long>(c.width) * c.height);
    EXPECT_EQ(bands.Reads(), c.reads);
}

// 2^31 − 2^20: the last piece or band of a side just longer than this starts
// there, and the step past it reaches 2^31.
constexpr int LAST_BAND = INT_MAX - BAND_PIXELS + 1;

INSTANTIATE_TEST_SUITE_P(Sides, WalkInBands, ::testing::Values(
    // Rows longer than a band are read in pieces of 2^20 pixels, and one
    // piece of what is left: 2048 pieces a row, and 2047 for 2^31 − 2^20 − 1.
    WalkCase{"WidthIntMax", INT_MAX, 1, 2048},
    WalkCase{"WidthIntMaxLessOne", INT_MAX - 1, 1, 2048},
    WalkCase{"WidthLastPieceOfOne", LAST_BAND + 1, 1, 2048},
    WalkCase{"WidthLastBandEnds", LAST_BAND - 1, 1, 2047},
    // The next row starts again at the left.
    WalkCase{"WidthIntMaxThreeRows", INT_MAX, 3, 3 * 2048},
    WalkCase{"WidthLastPieceOfOneTwoRows", LAST_BAND + 1, 2, 2 * 2048},
    // A column one pixel wide is read in bands of 2^20 rows.
    WalkCase{"HeightIntMax", 1, INT_MAX, 2048},
    WalkCase{"HeightIntMaxLessOne", 1, INT_MAX - 1, 2048},
    WalkCase{"HeightLastBandOfOne", 1, LAST_BAND + 1, 2048},
    WalkCase{"HeightLastBandEnds", 1, LAST_BAND - 1, 2047},
    // Three columns: bands of 349,525 rows; 6,144 of them leave 2,047 rows.
    WalkCase{"HeightIntMaxThreeWide", 3, INT_MAX, 6145},
    // At a band's width exactly, one row a band; one pixel more, two pieces.
    WalkCase{"RowOfABand", BAND_PIXELS, 3, 3},
    WalkCase{"RowOfABandAndOne", BAND_PIXELS + 1, 3, 6},
    WalkCase{"OnePixel", 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The pictures the gateway walks: every side up to INT_MAX, the longest
// that the cases above walk, and none longer, which GDI+ could not place.
TEST(SidesFitInInt, UpToIntMaxAlongEitherAxis) {
    const struct {
        UINT width;
        UINT height;
        bool fit;
    } cases[] = {
        {INT_MAX, 1, true},
        {1, INT_MAX, true},
        {INT_MAX, INT_MAX, true},
        {INT_MAX + 1u, 1, false},
        {1, INT_MAX + 1u, false},
        {UINT_MAX, UINT_MAX, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(graphics::SidesFitInInt(c.width, c.height), c.fit) << c.width << " x " << c.height;
    }
}

// A band that can be read neither way ends the walk: nothing more is read
// or handed over.
TEST(WalkInBandsRefused, EndsAtTheBandThatCannotBeRead) {
    const struct {
        int width;
        int height;
        long long refused;
        long long handed;  // pixels before the refused band
    } cases[] = {
        {INT_MAX, 2, 2049, INT_MAX},                  // the second row's first piece
        {INT_MAX, 1, 2048, 2047LL * BAND_PIXELS},     // the last piece
        {1, INT_MAX, 2, BAND_PIXELS},                 // the second band of rows
    };
    for (const auto& c : cases) {
        FakeBands bands(c.width, c.height, c.refused);
        OrderCheck order(bands, c.width);
        EXPECT_FALSE(graphics::WalkInBands(bands, c.width, c.height, order));
        EXPECT_EQ(bands.Fault(), "");
        EXPECT_EQ(bands.Reads(), c.refused) << c.width << " x " << c.height;
        EXPECT_EQ(order.Pixels(), c.handed) << c.width << " x " << c.height;
    }
}

// ---- A real picture's bands ----

using testing_support::GdiplusCall;

constexpr COLORREF COLOUR = RGB(40, 90, 200);

// The pixel of a readied copy at (x, y), as premultiplied ARGB; 0 when it
// cannot be read.
Gdiplus::ARGB PixelAt(Gdiplus::Image* pImage, int x, int y) {
    auto* pBitmap = dynamic_cast<Gdiplus::Bitmap*>(pImage);
    Gdiplus::Rect one(x, y, 1, 1);
    Gdiplus::BitmapData data;
    if (pBitmap == nullptr ||
        pBitmap->LockBits(&one, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) !=
            Gdiplus::Ok) {
        return 0;
    }
    const Gdiplus::ARGB pixel = *static_cast<const Gdiplus::ARGB*>(data.Scan0);
    pBitmap->UnlockBits(&data);
    return pixel;
}

struct RefusedCase {
    const char* name;
    bool png;        // a PNG, or else a 24-bit BMP
    int width;
    int height;
    int refused;     // the lock of the decoded pixels refused, from 1
    int drawn;       // bands drawn: the refused one and those after it
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class BandsRefused : public ::testing::TestWithParam<RefusedCase> {};

// Each band is read once: from the decoded pixels up to the refused one,
// and drawn from there. The copy holds the picture's colour in its first
// row and in its last, which the drawn bands gave.
TEST_P(BandsRefused, DrawsTheRestAndReadsNoBandTwice) {
    const RefusedCase& c = GetParam();
    testing_support::PictureFolder folder;
    const std::string bytes = c.png ? support::UniformPicture(c.width, c.height, COLOUR,
                                                              support::PNG_MIME)
                                    : support::OneColourBmp(c.width, c.height, COLOUR);
    ASSERT_TRUE(support::WriteBytes(L".\\picture", bytes));
    testing_support::GdiplusLog log;
    Gdiplus::Image* pLoaded = graphics::LoadPicture(L".\\picture");
    ASSERT_TRUE(graphics::IsLoaded(pLoaded));
    log.Fail(GdiplusCall::LockBits, c.refused, 1);
    Gdiplus::Image* pCopy = graphics::PrepareForDrawing(pLoaded, 62, 62);
    ASSERT_NE(pCopy, pLoaded) << "no copy";
    EXPECT_EQ(log.Calls(GdiplusCall::Draw), c.drawn);
    // The decoded bands, the refused one, the drawn ones and the copy's.
    EXPECT_EQ(log.Calls(GdiplusCall::LockBits), c.refused + c.drawn + 1);
    const Gdiplus::ARGB expected = 0xFF000000u | (GetRValue(COLOUR) << 16) |
                                   (GetGValue(COLOUR) << 8) | GetBValue(COLOUR);
    EXPECT_EQ(PixelAt(pCopy, 31, 0), expected);
    EXPECT_EQ(PixelAt(pCopy, 31, 61), expected);
    delete pCopy;
    EXPECT_EQ(log.LiveImages(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, BandsRefused, ::testing::Values(
    // Bands of 845 rows: the second is the last.
    RefusedCase{"SecondOfTwoBands", true, 1240, 1000, 2, 1},
    // Three pieces a row: the second row's first piece, and its two others.
    RefusedCase{"SecondRowsFirstPiece", false, 2200000, 2, 4, 3},
    RefusedCase{"LastPiece", false, 2200000, 2, 6, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
