// At start-up the board and every piece get the copy the gateway readies for
// the paint, each piece one of its own, and once the pieces stand no picture
// file is held open: a person can replace any picture while Quendril runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/game.h"
#include "tests/unit/gdiplus_log.h"
#include "tests/support/files.h"
#include "tests/unit/fixtures.h"

namespace {

using support::FileIsFree;
using testing_support::GdiplusCall;
using testing_support::GdiplusLog;
using testing_support::PictureFolder;

bool IsReadiedCopy(Gdiplus::Image* pImage, UINT size, Gdiplus::PixelFormat format) {
    return dynamic_cast<Gdiplus::Bitmap*>(pImage) != nullptr && pImage->GetWidth() == size &&
           pImage->GetHeight() == size && pImage->GetPixelFormat() == format;
}

TEST(StartUpPictures, AreCopiesOfTheirOwnAndNoFileStaysOpen) {
    PictureFolder folder;
    Game game;
    game.Init();

    EXPECT_TRUE(IsReadiedCopy(game.board.pImage, 537, PixelFormat32bppRGB));
    std::set<Gdiplus::Image*> images = {game.board.pImage};
    for (Piece (*pSide)[PIECES_PER_SIDE] : {&game.blackPieces, &game.whitePieces}) {
        for (const Piece& piece : *pSide) {
            EXPECT_TRUE(IsReadiedCopy(piece.pImage, 62, PixelFormat32bppPARGB));
            images.insert(piece.pImage);
        }
    }
    // The eight pawns of a side share a file, not a picture.
    EXPECT_EQ(images.size(), 33u);
    for (const std::wstring& name : support::PictureNames()) {
        EXPECT_TRUE(FileIsFree(folder.Path() + L"\\" + name)) << std::string(name.begin(), name.end());
    }
}

// Every pixel of a bitmap, premultiplied, row by row; empty when it cannot be
// read.
std::vector<std::uint32_t> PixelsOf(Gdiplus::Bitmap& bitmap) {
    std::vector<std::uint32_t> pixels;
    const int width = static_cast<int>(bitmap.GetWidth());
    const int height = static_cast<int>(bitmap.GetHeight());
    Gdiplus::Rect whole(0, 0, width, height);
    Gdiplus::BitmapData data;
    if (bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) !=
        Gdiplus::Ok) {
        return pixels;
    }
    for (int y = 0; y < height; ++y) {
        const auto* pRow = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride);
        pixels.insert(pixels.end(), pRow, pRow + width);
    }
    bitmap.UnlockBits(&data);
    return pixels;
}

// The shipped pictures are at their drawn sizes, so each copy holds its
// file's pixels exactly, every row and column of them.
void ExpectFilesPixels(Gdiplus::Image* pCopy, const std::wstring& file) {
    auto* pBitmap = dynamic_cast<Gdiplus::Bitmap*>(pCopy);
    ASSERT_NE(pBitmap, nullptr);
    std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromFile(file.c_str()));
    ASSERT_TRUE(decoded && decoded->GetLastStatus() == Gdiplus::Ok);
    const std::vector<std::uint32_t> expected = PixelsOf(*decoded);
    const std::vector<std::uint32_t> seen = PixelsOf(*pBitmap);
    ASSERT_EQ(seen.size(), expected.size());
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] != expected[i] && differing++ == 0) {
            first = i;
        }
    }
    EXPECT_EQ(differing, 0u) << "pixels unlike the file's, the first at (" << first % pCopy->GetWidth()
                             << ", " << first / pCopy->GetWidth() << ")";
}

TEST(StartUpPictures, EveryCopyHoldsItsFilesPixels) {
    PictureFolder folder;
    Game game;
    game.Init();

    ExpectFilesPixels(game.board.pImage, support::BOARD_FILE);
    for (int i = 0; i < PIECES_PER_SIDE; ++i) {
        ExpectFilesPixels(game.blackPieces[i].pImage,
                          support::PictureName(SideBlack, game.blackPieces[i].kind));
        ExpectFilesPixels(game.whitePieces[i].pImage,
                          support::PictureName(SideWhite, game.whitePieces[i].kind));
    }
}

// A start decodes each of the 13 files once, draws none of them (they are
// already at their sizes, so their pixels are copied), and holds 33 images:
// one for the board and one for each piece, and nothing kept besides them.
TEST(StartUpPictures, DecodeEachFileOnceAndLeaveOnlyThePicturesTheyShow) {
    PictureFolder folder;
    GdiplusLog log;
    {
        Game game;
        game.Init();
        EXPECT_EQ(log.Calls(GdiplusCall::Decode), 13);
        EXPECT_EQ(log.Calls(GdiplusCall::Draw), 0);
        EXPECT_EQ(log.LiveImages(), 33);
    }
    EXPECT_EQ(log.LiveImages(), 0) << "images left once the game is gone";
}

TEST(StartUpPictures, APieceOnItsOwnReadiesItsPictureToo) {
    PictureFolder folder;
    Board board;
    board.Init(BOARD_PICTURE, BOARD_X, BOARD_Y, BOARD_SIDE, BOARD_SIDE);
    Piece piece;
    ASSERT_TRUE(piece.Init(&board, L".\\Rook.png", SideBlack, KindRook, 0, 0, 8));

    EXPECT_TRUE(IsReadiedCopy(piece.pImage, 62, PixelFormat32bppPARGB));
    EXPECT_TRUE(FileIsFree(folder.Path() + L"\\Rook.png"));
}

// A file that did not load is tried again for every piece that names it, and
// each such piece still gets an object of its own, which draws nothing.
TEST(StartUpPictures, AMissingPictureFailsForEveryPieceThatShowsIt) {
    PictureFolder folder({L"Pawn.png"});
    Game game;
    game.Init();

    std::set<Gdiplus::Image*> pawns;
    for (int i = 0; i < PIECES_PER_SIDE; ++i) {
        Gdiplus::Image* pImage = game.blackPieces[i].pImage;
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(graphics::IsLoaded(pImage), i >= GRID_SIZE) << "black piece " << i;
        EXPECT_TRUE(graphics::IsLoaded(game.whitePieces[i].pImage)) << "white piece " << i;
        if (i < GRID_SIZE) {
            pawns.insert(pImage);
        }
    }
    EXPECT_EQ(pawns.size(), 8u);
}

}  // namespace
