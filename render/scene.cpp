// Draws the whole picture of the main window from the model. Every call draws
// everything and keeps nothing, so any surface, the paint's off-screen bitmap
// or a test's, gets the same picture from the same state.
#include "model/game.h"

namespace {

// Wider than the client area of the fixed-size window; the surface clips it.
constexpr int BACKGROUND_WIDTH = 560;
constexpr int BACKGROUND_HEIGHT = 674;

void FillSelectedOccupied(const Board& board, Gdiplus::Graphics& g, Gdiplus::Brush& brush) {
    for (const auto& row : board.blocks) {
        for (const Block& block : row) {
            if (block.selected == 1 && block.side != SideNone) {
                g.FillRectangle(&brush, block.x, block.y, BLOCK_SIZE, BLOCK_SIZE);
            }
        }
    }
}

void OutlineSelected(const Board& board, Gdiplus::Graphics& g, Gdiplus::Pen& pen) {
    for (const auto& row : board.blocks) {
        for (const Block& block : row) {
            if (block.selected == 1) {
                g.DrawRectangle(&pen, block.x, block.y, BLOCK_SIZE, BLOCK_SIZE);
            }
        }
    }
}

void DrawSide(const Piece (&pieces)[PIECES_PER_SIDE], Gdiplus::Graphics& g) {
    for (const Piece& piece : pieces) {
        piece.Draw(g);
    }
}

}  // namespace

void Board::Draw(Gdiplus::Graphics& g) const {
    if (pImage != nullptr) {
        g.DrawImage(pImage, x, y, width, height);
    }
}

void Piece::Draw(Gdiplus::Graphics& g) const {
    if (pImage != nullptr) {
        g.DrawImage(pImage, x, y, BLOCK_SIZE, BLOCK_SIZE);
    }
}

// Bottom to top: background, panel, disc, board picture, selection fill,
// pieces, selection outline. The objects are destroyed in reverse order of
// construction as their scopes close.
void Game::Draw(Gdiplus::Graphics& g) const {
    Gdiplus::SolidBrush backBrush(Gdiplus::Color(232, 227, 244));
    Gdiplus::SolidBrush greenBrush(Gdiplus::Color(30, 153, 67));
    Gdiplus::SolidBrush redBrush(Gdiplus::Color(255, 0, 0));

    g.FillRectangle(&backBrush, 0, 0, BACKGROUND_WIDTH, BACKGROUND_HEIGHT);
    g.FillRectangle(&greenBrush, 20, 10, 100, 60);
    g.FillEllipse(&redBrush, 45, 20, 40, 40);
    board.Draw(g);

    Gdiplus::SolidBrush selBrush(Gdiplus::Color(255, 255, 0));
    FillSelectedOccupied(board, g, selBrush);
    DrawSide(blackPieces, g);
    DrawSide(whitePieces, g);

    Gdiplus::Pen selPen(Gdiplus::Color(255, 0, 0), 3.0f);
    OutlineSelected(board, g, selPen);
}
