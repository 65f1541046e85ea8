// Each picture is readied once, at start-up, as the copy the paint draws:
// at its drawn size, in the format the paint draws fastest, averaged rather
// than sampled, and without the decoded original.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/game.h"
#include "tests/support.h"
#include "tools/driver/driver.h"

namespace {

using testing_support::PictureFolder;

// What a picture file holds: its size, and for every pixel its colour in
// straight (not premultiplied) ARGB.
struct Pattern {
    const char* name;
    int width;
    int height;
    Gdiplus::PixelFormat format;  // as saved: 32bppARGB keeps alpha in a PNG
    const wchar_t* mime;
    Gdiplus::ARGB (*pixel)(int x, int y);
};

Gdiplus::ARGB Grey(int, int) {
    return 0xFF808080;
}

// One-pixel stripes of black and white: sampling keeps one of the two, an
// average gives grey.
Gdiplus::ARGB Stripes(int x, int) {
    return x % 2 == 0 ? 0xFF000000 : 0xFFFFFFFF;
}

// Opaque red stripes between fully transparent white ones: averaged as
// premultiplied pixels the white weighs nothing, so no pink fringe appears.
Gdiplus::ARGB RedBetweenClear(int x, int) {
    return x % 2 == 0 ? 0xFFFF0000 : 0x00FFFFFF;
}

// Writes the pattern as a picture file; empty path when it cannot be made.
std::wstring WritePicture(const PictureFolder& folder, const Pattern& pattern) {
    Gdiplus::Bitmap bitmap(pattern.width, pattern.height, pattern.format);
    for (int y = 0; y < pattern.height; ++y) {
        for (int x = 0; x < pattern.width; ++x) {
            bitmap.SetPixel(x, y, Gdiplus::Color(pattern.pixel(x, y)));
        }
    }
    CLSID encoder;
    const std::wstring path = folder.Path() + L"\\picture";
    if (!qdriver::FindEncoder(pattern.mime, &encoder) ||
        bitmap.Save(path.c_str(), &encoder, nullptr) != Gdiplus::Ok) {
        return L"";
    }
    return path;
}

// Whether the file can be deleted: GDI+ holds a picture's file open for as
// long as the decoded original lives.
bool FileIsFree(const std::wstring& path) {
    return DeleteFileW(path.c_str()) != FALSE;
}

// A pixel of the copy, premultiplied as it is held.
struct Premultiplied {
    int a, r, g, b;
};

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

void ExpectNear(const Premultiplied& seen, const Premultiplied& expected) {
    constexpr int TOLERANCE = 3;
    EXPECT_NEAR(seen.a, expected.a, TOLERANCE);
    EXPECT_NEAR(seen.r, expected.r, TOLERANCE);
    EXPECT_NEAR(seen.g, expected.g, TOLERANCE);
    EXPECT_NEAR(seen.b, expected.b, TOLERANCE);
}

struct PieceCase {
    Pattern picture;
    bool keptAsItIs;              // no copy: the decoded picture is drawn
    Gdiplus::PixelFormat drawn;   // the format the piece is drawn from
    Premultiplied centre;         // the copy's pixel at (31, 31)
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.picture.name;
}

class PiecePicture : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PiecePicture, IsDrawnFromACopyAtItsSquaresSize) {
    const PieceCase& c = GetParam();
    PictureFolder folder;
    const std::wstring path = WritePicture(folder, c.picture);
    ASSERT_FALSE(path.empty());
    Board board;
    board.Init(L".\\ChessBoard2.bmp", 0, 80, 537, 537);
    Piece piece;
    ASSERT_TRUE(piece.Init(&board, path.c_str(), SideBlack, KindPawn, 1, 0, 0));

    ASSERT_TRUE(graphics::IsLoaded(piece.pImage));
    EXPECT_EQ(piece.pImage->GetWidth(), 62u);
    EXPECT_EQ(piece.pImage->GetHeight(), 62u);
    EXPECT_EQ(piece.pImage->GetPixelFormat(), c.drawn);
    // The decoded original is kept only when it is itself what the paint
    // draws; otherwise the piece holds a bitmap the gateway made, and the
    // original, which held its file open, is gone.
    const bool copied = dynamic_cast<Gdiplus::Bitmap*>(piece.pImage) != nullptr;
    EXPECT_EQ(copied, !c.keptAsItIs);
    EXPECT_EQ(FileIsFree(path), !c.keptAsItIs);
    if (copied) {
        ExpectNear(PixelOf(piece.pImage, 31, 31), c.centre);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PiecePicture,
    ::testing::Values(
        PieceCase{{"Large", 600, 600, PixelFormat32bppARGB, L"image/png", Grey},
                  false, PixelFormat32bppPARGB, {255, 128, 128, 128}},
        PieceCase{{"LargeStripesAreAveraged", 620, 620, PixelFormat32bppARGB, L"image/png", Stripes},
                  false, PixelFormat32bppPARGB, {255, 128, 128, 128}},
        PieceCase{{"LargeTransparencyLeavesNoFringe", 620, 620, PixelFormat32bppARGB, L"image/png",
                   RedBetweenClear},
                  false, PixelFormat32bppPARGB, {128, 128, 0, 0}},
        PieceCase{{"LargeOpaqueBmp", 620, 310, PixelFormat24bppRGB, L"image/bmp", Stripes},
                  false, PixelFormat32bppRGB, {255, 128, 128, 128}},
        PieceCase{{"AtSizeWithAlphaIsPremultiplied", 62, 62, PixelFormat32bppARGB, L"image/png",
                   Grey},
                  false, PixelFormat32bppPARGB, {255, 128, 128, 128}},
        PieceCase{{"AtSizeAndFormatIsKept", 62, 62, PixelFormat32bppRGB, L"image/bmp", Grey},
                  true, PixelFormat32bppRGB, {255, 128, 128, 128}},
        PieceCase{{"SmallIsEnlarged", 1, 1, PixelFormat32bppARGB, L"image/png", Grey},
                  false, PixelFormat32bppPARGB, {255, 128, 128, 128}}),
    [](const auto& info) { return std::string(info.param.picture.name); });

TEST(BoardPicture, IsDrawnFromAnOpaqueCopyAtTheBoardsSize) {
    PictureFolder folder;
    const Pattern large = {"", 1074, 1074, PixelFormat24bppRGB, L"image/bmp", Stripes};
    const std::wstring path = WritePicture(folder, large);
    ASSERT_FALSE(path.empty());
    Board board;
    board.Init(path.c_str(), 0, 80, 537, 537);

    ASSERT_TRUE(graphics::IsLoaded(board.pImage));
    EXPECT_EQ(board.pImage->GetWidth(), 537u);
    EXPECT_EQ(board.pImage->GetHeight(), 537u);
    EXPECT_EQ(board.pImage->GetPixelFormat(), PixelFormat32bppRGB);
    EXPECT_TRUE(FileIsFree(path));
    ExpectNear(PixelOf(board.pImage, 268, 268), {255, 128, 128, 128});
}

TEST(BoardPicture, TheShippedOneIsDrawnAsItIs) {
    PictureFolder folder;
    Board board;
    board.Init(L".\\ChessBoard2.bmp", 0, 80, 537, 537);

    ASSERT_TRUE(graphics::IsLoaded(board.pImage));
    EXPECT_EQ(board.pImage->GetPixelFormat(), PixelFormat32bppRGB);
    EXPECT_FALSE(FileIsFree(folder.Path() + L"\\ChessBoard2.bmp"));
}

TEST(FailedPicture, IsKeptAsItWasLoaded) {
    PictureFolder folder({L"Pawn.png"});
    Board board;
    board.Init(L".\\ChessBoard2.bmp", 0, 80, 537, 537);
    Piece piece;
    ASSERT_TRUE(piece.Init(&board, L".\\Pawn.png", SideBlack, KindPawn, 1, 0, 0));

    ASSERT_NE(piece.pImage, nullptr);
    EXPECT_FALSE(graphics::IsLoaded(piece.pImage));
}

TEST(PrepareForDrawing, KeepsAPictureThatIsAlreadyWhatThePaintDraws) {
    PictureFolder folder;
    Gdiplus::Image* pImage = graphics::LoadPicture(L".\\ChessBoard2.bmp");
    ASSERT_TRUE(graphics::IsLoaded(pImage));
    EXPECT_EQ(graphics::PrepareForDrawing(pImage, 537, 537), pImage);
    // No size to draw at: nothing to make.
    EXPECT_EQ(graphics::PrepareForDrawing(pImage, 0, 537), pImage);
    delete pImage;
}

TEST(PrepareForDrawing, KeepsTheOriginalWhenNoCopyCanBeMade) {
    PictureFolder folder;
    Gdiplus::Image* pImage = graphics::LoadPicture(L".\\Rook.png");
    ASSERT_TRUE(graphics::IsLoaded(pImage));
    // Far more memory than a bitmap may have: the copy fails, the picture
    // that loaded is drawn as it is.
    EXPECT_EQ(graphics::PrepareForDrawing(pImage, 200000, 200000), pImage);
    EXPECT_TRUE(graphics::IsLoaded(pImage));
    delete pImage;
}

}  // namespace
