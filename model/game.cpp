#include "model/game.h"

#include <cassert>

HWND g_hMainWnd = nullptr;

// Built before wWinMain runs and destroyed at process exit, after wWinMain
// has returned; GDI+ is never shut down, so the pictures can still be freed.
Game g_game;

namespace {

// How one side starts: the rows it fills and its pictures, by kind.
struct SideStart {
    Side side;
    int pawnRow;
    int backRow;
    const wchar_t* files[PIECE_KINDS];  // indexed by PieceKind
};

const SideStart BLACK_START = {
    SideBlack, 1, 0,
    {L".\\Pawn.png", L".\\Knight.png", L".\\Bishop.png", L".\\Rook.png", L".\\Queen.png",
     L".\\King.png"},
};

const SideStart WHITE_START = {
    SideWhite, 6, 7,
    {L".\\Pawn White.png", L".\\Knight White.png", L".\\Bishop White.png",
     L".\\Rook White.png", L".\\Queen White.png", L".\\King White.png"},
};

void PlaceSide(Piece (&pieces)[PIECES_PER_SIDE], const SideStart& start, Board* pBoard,
               graphics::PictureCache& cache) {
    for (int i = 0; i < PIECES_PER_SIDE; ++i) {
        const PieceKind kind = StartingKind(i);
        const int row = kind == KindPawn ? start.pawnRow : start.backRow;
        pieces[i].Init(pBoard, start.files[kind], start.side, kind, row, i % GRID_SIZE, i,
                       &cache);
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

const wchar_t* PiecePicture(Side side, PieceKind kind) {
    return (side == SideWhite ? WHITE_START : BLACK_START).files[kind];
}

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

    // A picture that loads but could be neither readied nor drawn cheaply
    // as it is counts as one that did not load: without it the board is
    // only its background, so the person is told, as for a missing file.
    pImage = graphics::PrepareForDrawing(graphics::LoadPicture(file), width, height);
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
                 int col, int index, graphics::PictureCache* pCache) {
    if (pBoard == nullptr) {
        return FALSE;
    }
    this->pBoard = pBoard;
    // A piece whose picture is missing, or could be neither readied nor
    // kept cheaply, still stands on its block and moves; it is simply not
    // drawn (its picture is null or draws nothing), so it is not reported.
    pImage = pCache != nullptr
                 ? pCache->Prepared(file, BLOCK_SIZE, BLOCK_SIZE)
                 : graphics::PrepareForDrawing(graphics::LoadPicture(file), BLOCK_SIZE, BLOCK_SIZE);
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
    board.Init(BOARD_PICTURE, BOARD_X, BOARD_Y, BOARD_SIDE, BOARD_SIDE);
    // Each picture file is decoded and readied once: the pieces that share a
    // file get copies of their own. The cache goes once the pieces stand.
    graphics::PictureCache cache;
    PlaceSide(blackPieces, BLACK_START, &board, cache);
    PlaceSide(whitePieces, WHITE_START, &board, cache);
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
