// At start-up the board and every piece get the copy the gateway readies for
// the paint, each piece one of its own, and once the pieces stand no picture
// file is held open: a person can replace any picture while Quendril runs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/game.h"
#include "tests/support.h"

namespace {

using testing_support::PictureFolder;

bool FileIsFree(const std::wstring& path) {
    return DeleteFileW(path.c_str()) != FALSE;
}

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

TEST(StartUpPictures, APieceOnItsOwnReadiesItsPictureToo) {
    PictureFolder folder;
    Board board;
    board.Init(BOARD_PICTURE, BOARD_X, BOARD_Y, BOARD_PIXELS, BOARD_PIXELS);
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
