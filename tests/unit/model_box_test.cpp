// The model's cases that show its message box, or watch for one: the board
// picture's one failure report, and what a start makes of a picture that
// cannot be shown.
// They take the display, as the shell's cases do, since Wine puts the box in
// the middle of the screen, over the main window a shell case reads back; the
// model's other cases make their window off the screen and run beside
// everything.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/game.h"
#include "tests/support/files.h"
#include "tests/support/picture_files.h"
#include "tests/unit/fixtures.h"
#include "tests/unit/game_checks.h"
#include "tests/unit/gdiplus_log.h"
#include "tests/unit/main_window_guard.h"

namespace {

using testing_support::CentreX;
using testing_support::CentreY;
using testing_support::Drawn;
using testing_support::ExpectConsistent;
using testing_support::GdiplusCall;
using testing_support::GdiplusLog;
using testing_support::MessageBoxWatcher;
using testing_support::OffScreenMainWindow;
using testing_support::PictureFolder;
using testing_support::StartedGame;

// ---- The board picture's one failure report ----

// A picture that did not load leaves the ground as drawing none does.
bool DrawsAnything(Gdiplus::Image* pImage) {
    return Drawn(pImage) != Drawn(nullptr);
}

struct BoardPictureCase {
    bool present;
};

void PrintTo(const BoardPictureCase& c, std::ostream* os) {
    *os << (c.present ? "present" : "missing");
}

class BoardPicture : public ::testing::TestWithParam<BoardPictureCase> {};

TEST_P(BoardPicture, OnlyAMissingPictureIsReportedOnce) {
    const BoardPictureCase& param = GetParam();
    std::vector<std::wstring> leftOut;
    if (!param.present) {
        leftOut.push_back(L"ChessBoard2.bmp");
    }
    PictureFolder folder(leftOut);
    OffScreenMainWindow window;
    MessageBoxWatcher watcher;

    auto game = StartedGame();

    // Init has read the load's status already; the gateway must still tell,
    // and the picture itself shows whether anything was loaded.
    if (param.present) {
        EXPECT_TRUE(watcher.Seen().empty());
        EXPECT_TRUE(graphics::IsLoaded(game->board.pImage));
        EXPECT_TRUE(DrawsAnything(game->board.pImage));
    } else {
        ASSERT_EQ(watcher.Seen().size(), 1u);
        EXPECT_EQ(watcher.Seen()[0].caption, L"Application Error!");
        EXPECT_EQ(watcher.Seen()[0].text, L"Failed to load board image");
        EXPECT_FALSE(graphics::IsLoaded(game->board.pImage));
        EXPECT_FALSE(DrawsAnything(game->board.pImage));
    }
    // Start-up carries on either way: the grid and the pieces are there.
    EXPECT_EQ(game->board.GetBlock(7, 7)->x, 452);
    ExpectConsistent(*game);
}

INSTANTIATE_TEST_SUITE_P(Files, BoardPicture,
                         ::testing::Values(BoardPictureCase{true}, BoardPictureCase{false}),
                         [](const auto& info) {
                             return info.param.present ? "Present" : "Missing";
                         });

// ---- Pictures that cannot be shown ----

TEST(StartingPosition, MissingPiecePictureIsSilentAndThePieceStillPlays) {
    PictureFolder folder({L"Queen White.png"});
    OffScreenMainWindow window;
    MessageBoxWatcher watcher;
    auto game = StartedGame();

    EXPECT_TRUE(watcher.Seen().empty());
    const Piece& queen = game->whitePieces[12];
    EXPECT_FALSE(graphics::IsLoaded(queen.pImage));
    EXPECT_TRUE(graphics::IsLoaded(game->whitePieces[11].pImage));
    EXPECT_EQ(game->board.GetBlock(7, 4)->pieceIndex, 12);

    game->OnLButtonDown(CentreX(4), CentreY(7));
    EXPECT_EQ(game->pSelectedBlock, game->board.GetBlock(7, 4));
    game->OnLButtonDown(CentreX(4), CentreY(4));
    EXPECT_EQ(queen.row, 4);
    EXPECT_EQ(game->board.GetBlock(4, 4)->side, SideWhite);
    ExpectConsistent(*game);
}

// A picture that loads but gets no copy (here no pixel can be read at all)
// and is too large to be drawn as it is at every paint counts as one that
// did not load: each piece showing it is left out of the paint, and still
// stands and moves; the board reports it as it reports a missing file, for
// without its picture the board is only background. The file is decoded
// once all the same, and the pictures that can be kept are.
TEST(StartUpPictures, APictureTooDearToKeepWithoutItsCopyCountsAsNotLoaded) {
    PictureFolder folder;
    ASSERT_TRUE(support::WriteBytes(folder.Path() + L"\\Pawn.png",
                                    support::OneColourBmp(400, 400, RGB(40, 90, 200))));
    ASSERT_TRUE(support::WriteBytes(folder.Path() + L"\\ChessBoard2.bmp",
                                    support::OneColourBmp(1100, 1100, RGB(40, 90, 200))));
    MessageBoxWatcher boxes;
    GdiplusLog log;
    log.Fail(GdiplusCall::LockBits, 1, 1 << 20);
    {
        Game game;
        game.Init();
        log.Fail(GdiplusCall::LockBits, 1, 0);
        EXPECT_EQ(game.board.pImage, nullptr);
        for (int i = 0; i < PIECES_PER_SIDE; ++i) {
            const bool pawn = i < GRID_SIZE;
            EXPECT_EQ(graphics::IsLoaded(game.blackPieces[i].pImage), !pawn) << "black piece " << i;
            EXPECT_TRUE(graphics::IsLoaded(game.whitePieces[i].pImage)) << "white piece " << i;
        }
        EXPECT_EQ(log.Calls(GdiplusCall::Decode), 13);
        // Only the pictures it shows: 1 board picture given up, 8 pawns.
        EXPECT_EQ(log.LiveImages(), 33 - 1 - 8);

        Piece& pawn = game.blackPieces[0];
        pawn.MoveTo(0, SideBlack, 3, 0);
        EXPECT_EQ(game.board.GetBlock(3, 0)->pieceIndex, 0);
        EXPECT_EQ(game.board.GetBlock(1, 0)->side, SideNone);
    }
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text, L"Failed to load board image");
    EXPECT_EQ(log.LiveImages(), 0);
}

}  // namespace
