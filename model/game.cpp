#include "model/game.h"

#include <cassert>

HWND g_hMainWnd = nullptr;

// Built before the entry runs and destroyed at process exit, after the entry
// has returned; GDI+ is never shut down, so the pictures can still be freed.
Game g_game;

namespace {

struct StartingPlace {
    PieceKind kind;
    int row;
    int col;
    const wchar_t* file;
};

// Pawns take indices 0 to 7 in their own column; the back rank takes 8 to 15.
const StartingPlace BLACK_START[PIECES_PER_SIDE] = {
    {KindPawn, 1, 0, L".\\Pawn.png"},     {KindPawn, 1, 1, L".\\Pawn.png"},
    {KindPawn, 1, 2, L".\\Pawn.png"},     {KindPawn, 1, 3, L".\\Pawn.png"},
    {KindPawn, 1, 4, L".\\Pawn.png"},     {KindPawn, 1, 5, L".\\Pawn.png"},
    {KindPawn, 1, 6, L".\\Pawn.png"},     {KindPawn, 1, 7, L".\\Pawn.png"},
    {KindRook, 0, 0, L".\\Rook.png"},     {KindKnight, 0, 1, L".\\Knight.png"},
    {KindBishop, 0, 2, L".\\Bishop.png"}, {KindKing, 0, 3, L".\\King.png"},
    {KindQueen, 0, 4, L".\\Queen.png"},   {KindBishop, 0, 5, L".\\Bishop.png"},
    {KindKnight, 0, 6, L".\\Knight.png"}, {KindRook, 0, 7, L".\\Rook.png"},
};

const StartingPlace WHITE_START[PIECES_PER_SIDE] = {
    {KindPawn, 6, 0, L".\\Pawn White.png"},     {KindPawn, 6, 1, L".\\Pawn White.png"},
    {KindPawn, 6, 2, L".\\Pawn White.png"},     {KindPawn, 6, 3, L".\\Pawn White.png"},
    {KindPawn, 6, 4, L".\\Pawn White.png"},     {KindPawn, 6, 5, L".\\Pawn White.png"},
    {KindPawn, 6, 6, L".\\Pawn White.png"},     {KindPawn, 6, 7, L".\\Pawn White.png"},
    {KindRook, 7, 0, L".\\Rook White.png"},     {KindKnight, 7, 1, L".\\Knight White.png"},
    {KindBishop, 7, 2, L".\\Bishop White.png"}, {KindKing, 7, 3, L".\\King White.png"},
    {KindQueen, 7, 4, L".\\Queen White.png"},   {KindBishop, 7, 5, L".\\Bishop White.png"},
    {KindKnight, 7, 6, L".\\Knight White.png"}, {KindRook, 7, 7, L".\\Rook White.png"},
};

void PlaceSide(Piece (&pieces)[PIECES_PER_SIDE], const StartingPlace (&start)[PIECES_PER_SIDE],
               Side side, Board* pBoard) {
    for (int i = 0; i < PIECES_PER_SIDE; ++i) {
        const StartingPlace& place = start[i];
        pieces[i].Init(pBoard, place.file, side, place.kind, place.row, place.col, i);
    }
}

// Squares are half-open, [x, x + BLOCK_SIZE), so a press on the line where
// two blocks meet belongs to exactly one of them and is handled once.
bool Contains(const Block& block, int x, int y) {
    return x >= block.x && x < block.x + BLOCK_SIZE && y >= block.y &&
           y < block.y + BLOCK_SIZE;
}

void RequestRepaint() {
    InvalidateRect(g_hMainWnd, nullptr, TRUE);
}

}  // namespace

// ---- Board ----

Board::Board() : pImage(nullptr), height(0), width(0) {}

Board::~Board() {
    if (pImage != nullptr) {
        delete pImage;
        pImage = nullptr;
    }
}

void Board::Init(const wchar_t* file, int x, int y, int width, int height) {
    this->x = x;
    this->y = y;
    this->width = width;
    this->height = height;

    pImage = graphics::LoadPicture(file);
    if (!graphics::IsLoaded(pImage)) {
        MessageBoxW(g_hMainWnd, L"Failed to load board image", L"Application Error!", MB_OK);
    }

    // The grid depends on the placement alone, never on the picture.
    for (int r = 0; r < GRID_SIZE; ++r) {
        for (int c = 0; c < GRID_SIZE; ++c) {
            Block& block = blocks[r][c];
            block.row = r;
            block.col = c;
            block.x = x + BOARD_BORDER + BLOCK_SIZE * c;
            block.y = y + BOARD_BORDER + BLOCK_SIZE * r;
            block.selected = 0;
            block.side = SideNone;
            block.pieceIndex = -1;
        }
    }
}

Block* Board::GetBlock(int row, int col) {
    return &blocks[row][col];
}

// ---- Piece ----

Piece::Piece() : x(0), y(0), size(0), pBoard(nullptr), pImage(nullptr) {}

Piece::~Piece() {
    if (pImage != nullptr) {
        delete pImage;
        pImage = nullptr;
    }
}

BOOL Piece::Init(Board* pBoard, const wchar_t* file, Side side, PieceKind kind, int row,
                 int col, int index) {
    if (pBoard == nullptr) {
        return FALSE;
    }
    this->pBoard = pBoard;
    // A piece whose picture is missing still stands on its block; it is
    // simply not drawn, so its load is not examined.
    pImage = graphics::LoadPicture(file);
    this->kind = kind;
    this->row = row;
    this->col = col;
    size = BLOCK_SIZE;

    Block* pBlock = pBoard->GetBlock(row, col);
    x = pBlock->x;
    y = pBlock->y;
    pBlock->side = side;
    pBlock->pieceIndex = index;
    return TRUE;
}

void Piece::MoveTo(int index, Side side, int newRow, int newCol) {
    Block* pOldBlock = pBoard->GetBlock(row, col);
    Block* pNewBlock = pBoard->GetBlock(newRow, newCol);
    assert(pNewBlock != pOldBlock);
    // Without assertions, a move onto its own block must not empty the block
    // the piece still stands on.
    if (pNewBlock == pOldBlock) {
        return;
    }

    row = newRow;
    col = newCol;
    x = pNewBlock->x;
    y = pNewBlock->y;
    pNewBlock->side = side;
    pNewBlock->pieceIndex = index;
    pOldBlock->side = SideNone;
    pOldBlock->pieceIndex = -1;
}

// ---- Game ----

Game::Game() : pSelectedBlock(nullptr) {}

// The members then go in reverse order: the board (and its picture) first,
// then the white pieces from 15 down to 0, then the black ones.
Game::~Game() {
    pSelectedBlock = nullptr;
}

void Game::Init() {
    // The board comes first: every piece copies its block's position.
    board.Init(L".\\ChessBoard2.bmp", 0, 80, 537, 537);
    PlaceSide(blackPieces, BLACK_START, SideBlack, &board);
    PlaceSide(whitePieces, WHITE_START, SideWhite, &board);
}

void Game::OnLButtonDown(int x, int y) {
    Block* pBlock = FindBlockAt(x, y);
    if (pBlock == nullptr) {
        return;
    }
    HandlePress(pBlock);
    RequestRepaint();
}

void Game::OnLButtonUp(int /*x*/, int /*y*/) {}

Block* Game::FindBlockAt(int x, int y) {
    for (int r = 0; r < GRID_SIZE; ++r) {
        for (int c = 0; c < GRID_SIZE; ++c) {
            Block* pBlock = board.GetBlock(r, c);
            if (Contains(*pBlock, x, y)) {
                return pBlock;
            }
        }
    }
    return nullptr;
}

Piece& Game::PieceOn(const Block& block) {
    return block.side == SideBlack ? blackPieces[block.pieceIndex]
                                   : whitePieces[block.pieceIndex];
}

void Game::HandlePress(Block* pBlock) {
    Block* pOld = pSelectedBlock;
    if (pBlock->selected == 1) {
        pBlock->selected = 0;
        pSelectedBlock = nullptr;
        return;
    }
    if (pOld != nullptr && pBlock->side == SideNone && pOld->side != SideNone) {
        PieceOn(*pOld).MoveTo(pOld->pieceIndex, pOld->side, pBlock->row, pBlock->col);
        pOld->selected = 0;
        pSelectedBlock = nullptr;
        return;
    }
    pBlock->selected = 1;
    if (pOld != nullptr) {
        pOld->selected = 0;
    }
    pSelectedBlock = pBlock;
}
