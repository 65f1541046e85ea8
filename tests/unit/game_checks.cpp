/*
 * Drives a game through its own mouse handler and then reads its public state back, so a test can
 * press blocks and check after each press that board, pieces and selection still agree. Pictures
 * are compared by drawing them and reading the pixels.
 */
#include "tests/unit/game_checks.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace testing_support {

std::unique_ptr<Game> StartedGame() {
    auto game = std::make_unique<Game>();
    game->Init();
    return game;
}

// Centres are 62 apart and start 49 into the board, so column 2 gives 49 + 124 = 173; rows add the
// board's top, 80, so row 0 gives 129.
int CentreX(int col) { return 49 + 62 * col; }
int CentreY(int row) { return 129 + 62 * row; }

void Press(Game& game, int row, int col) {
    game.OnLButtonDown(CentreX(col), CentreY(row));
}

// A failed ASSERT returns from this function only; the calling test runs on.
void ExpectConsistent(Game& game) {
    int selectedCount = 0;
    int occupied = 0;
    std::set<std::pair<int, int>> held;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            Block* pBlock = game.board.GetBlock(r, c);
            ASSERT_TRUE(pBlock->selected == 0 || pBlock->selected == 1);
            if (pBlock->selected == 1) {
                ++selectedCount;
                ASSERT_EQ(game.pSelectedBlock, pBlock);
            }
            ASSERT_EQ(pBlock->side == SideNone, pBlock->pieceIndex == -1);
            if (pBlock->side == SideNone) {
                continue;
            }
            ++occupied;
            ASSERT_GE(pBlock->pieceIndex, 0);
            ASSERT_LT(pBlock->pieceIndex, 16);
            held.insert({pBlock->side, pBlock->pieceIndex});
            const Piece& piece = pBlock->side == SideBlack ? game.blackPieces[pBlock->pieceIndex]
                                                          : game.whitePieces[pBlock->pieceIndex];
            ASSERT_EQ(piece.row, r);
            ASSERT_EQ(piece.col, c);
            ASSERT_EQ(piece.x, pBlock->x);
            ASSERT_EQ(piece.y, pBlock->y);
        }
    }
    ASSERT_LE(selectedCount, 1);
    // Catches a pointer left on a block whose flag is already cleared.
    ASSERT_EQ(selectedCount == 0, game.pSelectedBlock == nullptr);
    ASSERT_EQ(occupied, 32);
    // Side and index together identify a piece, so a piece named by two blocks would leave 31
    // here.
    ASSERT_EQ(held.size(), 32u);
}

std::vector<Gdiplus::ARGB> Drawn(Gdiplus::Image* pImage) {
    Gdiplus::Bitmap canvas(62, 62, PixelFormat32bppRGB);
    {
        // The Graphics must be gone before the canvas is read.
        Gdiplus::Graphics g(&canvas);
        Gdiplus::SolidBrush ground(Gdiplus::Color(232, 227, 244));
        g.FillRectangle(&ground, 0, 0, 62, 62);
        g.DrawImage(pImage, 0, 0, 62, 62);
    }
    std::vector<Gdiplus::ARGB> pixels;
    for (int y = 0; y < 62; ++y) {
        for (int x = 0; x < 62; ++x) {
            Gdiplus::Color c;
            canvas.GetPixel(x, y, &c);
            pixels.push_back(c.GetValue());
        }
    }
    return pixels;
}

}  // namespace testing_support
