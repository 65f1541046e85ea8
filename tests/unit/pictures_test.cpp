// Checks the pictures the program ships: names, sizes, formats, transparency
// and the board's grid, read back with GDI+ as the program reads them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/graphics.h"
#include "tests/unit/fixtures.h"
#include "tests/support/files.h"
#include "tests/support/picture_names.h"

namespace {

// FromFile hands back an object even when the file is missing or unreadable; the failure shows
// only in its status. Callers therefore check GetLastStatus() before they trust sizes or pixels.
// The caller owns the bitmap.
std::unique_ptr<Gdiplus::Bitmap> Load(const std::wstring& name) {
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(name.c_str(), FALSE));
    return bitmap;
}

// The cast keeps bytes from 0x80 up positive. Where char is signed, 0x89 would otherwise widen to
// 0xFFFFFF89 and flood the upper bits when the readers below OR the bytes together.
unsigned Byte(const std::string& bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

// Lowest byte first: 537 is stored as 19 02 00 00 in hex, giving 0x19 | 0x02 << 8 = 25 + 512.
// There is no length check, so the caller must know that at + 3 lies inside the string.
unsigned Le32(const std::string& b, size_t at) {
    return Byte(b, at) | Byte(b, at + 1) << 8 | Byte(b, at + 2) << 16 | Byte(b, at + 3) << 24;
}

unsigned Le16(const std::string& b, size_t at) {
    return Byte(b, at) | Byte(b, at + 1) << 8;
}

Gdiplus::ARGB PixelAt(Gdiplus::Bitmap& bitmap, int x, int y) {
    Gdiplus::Color colour;
    bitmap.GetPixel(x, y, &colour);
    return colour.GetValue();
}

// GDI+ would decode other depths and formats just as readily, so the format is proved from the raw
// header bytes and the decoded bitmap then confirms the size.
TEST(BoardPicture, IsAPlainUncompressed32BitBmpOf537Square) {
    const std::string header = support::ReadBytes(support::BOARD_FILE);
    // A 14-byte file header plus a 40-byte info header. Stopping here on a shorter file also keeps
    // the reads below, the last of which ends at byte 33, within the string.
    ASSERT_GE(header.size(), 54u);
    EXPECT_EQ(header[0], 'B');
    EXPECT_EQ(header[1], 'M');
    EXPECT_EQ(Le32(header, 14), 40u);   // BITMAPINFOHEADER
    EXPECT_EQ(Le32(header, 18), 537u);  // width
    // A top-down BMP stores a negative height, which would read here as a huge unsigned number, so
    // this also fixes the row order.
    EXPECT_EQ(Le32(header, 22), 537u);  // height, bottom-up
    EXPECT_EQ(Le16(header, 28), 32u);   // bits per pixel
    EXPECT_EQ(Le32(header, 30), 0u);    // BI_RGB

    auto bitmap = Load(support::BOARD_FILE);
    ASSERT_EQ(bitmap->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(bitmap->GetWidth(), 537u);
    EXPECT_EQ(bitmap->GetHeight(), 537u);
}

// Every square is one flat colour, light at (0, 0) and alternating, on the
// 62-pixel pitch that starts 18 pixels in; the frame differs from both.
TEST(BoardPicture, SquaresLieOnTheGrid) {
    auto bitmap = Load(support::BOARD_FILE);
    ASSERT_EQ(bitmap->GetLastStatus(), Gdiplus::Ok);
    // The centres of squares (0, 0) and (0, 1), at x 49 and 111, supply the two reference colours.
    const Gdiplus::ARGB light = PixelAt(*bitmap, 18 + 31, 18 + 31);
    const Gdiplus::ARGB dark = PixelAt(*bitmap, 18 + 62 + 31, 18 + 31);
    // Without this a board of a single colour would pass the alternation check.
    ASSERT_NE(light, dark);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const int left = 18 + 62 * c;
            const int top = 18 + 62 * r;
            const Gdiplus::ARGB expected = (r + c) % 2 == 0 ? light : dark;
            // The centre and the four corner pixels. Square (0, 0) covers 18 to 79 and its
            // neighbour starts at 80, so a grid shifted by one pixel fails at a corner.
            const int samples[5][2] = {{left + 31, top + 31}, {left, top}, {left + 61, top},
                                       {left, top + 61},       {left + 61, top + 61}};
            for (const auto& s : samples) {
                EXPECT_EQ(PixelAt(*bitmap, s[0], s[1]), expected)
                    << "square " << r << "," << c << " at " << s[0] << "," << s[1];
            }
        }
    }
    // Just outside the grid, on all four sides: frame, not square.
    const int frameSamples[][2] = {{17, 49}, {49, 17}, {514, 49}, {49, 514},
                                   {5, 5},   {530, 530}, {536, 0}, {0, 536}};
    const Gdiplus::ARGB lavender = Gdiplus::Color(232, 227, 244).GetValue();
    // The last square ends at 18 + 62 * 7 + 61 = 513, so 17 and 514 are the frame pixels that
    // touch the grid.
    for (const auto& s : frameSamples) {
        const Gdiplus::ARGB frame = PixelAt(*bitmap, s[0], s[1]);
        EXPECT_NE(frame, light) << s[0] << "," << s[1];
        EXPECT_NE(frame, dark) << s[0] << "," << s[1];
        EXPECT_NE(frame, lavender) << s[0] << "," << s[1];
    }
}

class PiecePicture : public ::testing::TestWithParam<std::wstring> {};

TEST_P(PiecePicture, IsA62SquarePngWithAlphaAndAFigure) {
    const std::wstring& name = GetParam();
    const std::string png = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    // For a file shorter than the signature substr returns what there is, which then compares
    // unequal.
    ASSERT_EQ(support::ReadBytes(name).substr(0, png.size()), png);

    auto bitmap = Load(name);
    ASSERT_EQ(bitmap->GetLastStatus(), Gdiplus::Ok);
    ASSERT_EQ(bitmap->GetWidth(), 62u);
    ASSERT_EQ(bitmap->GetHeight(), 62u);
    EXPECT_TRUE(Gdiplus::IsAlphaPixelFormat(bitmap->GetPixelFormat()));

    // Clear all round the edge, so the square shows around the figure; solid
    // in the middle, where the figure is.
    int opaque = 0;
    for (int i = 0; i < 62; ++i) {
        const int edge[4][2] = {{i, 0}, {i, 61}, {0, i}, {61, i}};
        for (const auto& e : edge) {
            Gdiplus::Color colour;
            bitmap->GetPixel(e[0], e[1], &colour);
            EXPECT_EQ(colour.GetA(), 0) << "edge pixel " << e[0] << "," << e[1];
        }
    }
    for (int y = 0; y < 62; ++y) {
        for (int x = 0; x < 62; ++x) {
            Gdiplus::Color colour;
            bitmap->GetPixel(x, y, &colour);
            opaque += colour.GetA() == 255 ? 1 : 0;
        }
    }
    // Strictly between 480 and 2883 of the 3844 pixels must be fully opaque, which rules out both
    // a nearly blank picture and a filled square. Half-transparent pixels do not count.
    EXPECT_GT(opaque, 62 * 62 / 8);
    EXPECT_LT(opaque, 62 * 62 * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Files, PiecePicture, ::testing::ValuesIn(support::PiecePictureNames()),
                         [](const auto& info) {
                             std::string name;
                             for (wchar_t ch : info.param) {
                                 // GoogleTest accepts only letters, digits and underscores in
                                 // these names, so "Queen White.png" becomes "QueenWhitepng".
                                 if (iswalnum(ch)) {
                                     name += static_cast<char>(ch);
                                 }
                             }
                             return name;
                         });

// A white figure reads as light, a black one as dark.
TEST(PiecePicture, SetsDifferInBrightness) {
    auto average = [](const std::wstring& name) {
        auto bitmap = Load(name);
        double sum = 0;
        int count = 0;
        for (int y = 0; y < 62; ++y) {
            for (int x = 0; x < 62; ++x) {
                Gdiplus::Color c;
                bitmap->GetPixel(x, y, &c);
                // Transparent and blended pixels stay out of the mean, since their stored colour
                // is not what the solid figure shows.
                if (c.GetA() == 255) {
                    sum += (c.GetR() + c.GetG() + c.GetB()) / 3.0;
                    ++count;
                }
            }
        }
        return count == 0 ? 0.0 : sum / count;
    };
    // The limits leave a gap from 110 to 150, so a middling grey figure fails in either set.
    for (int k = 0; k < PIECE_KINDS; ++k) {
        const PieceKind kind = static_cast<PieceKind>(k);
        EXPECT_LT(average(support::PictureName(SideBlack, kind)), 110.0) << "dark set";
        EXPECT_GT(average(support::PictureName(SideWhite, kind)), 150.0) << "light set";
    }
}

}  // namespace
