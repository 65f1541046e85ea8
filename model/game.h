#pragma once
// The game model: the board's geometry, the 64 blocks, the 32 pieces and the
// rule that answers a press of the left button. There are no chess rules.
#include "graphics/graphics.h"

// Edge of a block, distance between neighbouring blocks, and drawn piece size.
constexpr int BLOCK_SIZE = 62;
// From the board picture's left and top edges to the grid.
constexpr int BOARD_BORDER = 18;
constexpr int GRID_SIZE = 8;
constexpr int PIECES_PER_SIDE = 16;

enum Side : int {
    SideNone = 0,
    SideBlack = 1,
    SideWhite = 2,
};

// What a piece is. Each piece keeps its kind so that the model holds the
// whole position, but nothing in the program reads it back: there are no
// chess rules, and the picture is chosen by kind only while the starting
// position is set up.
enum PieceKind : int {
    KindPawn = 0,
    KindKnight = 1,
    KindBishop = 2,
    KindRook = 3,
    KindQueen = 4,
    KindKing = 5,
};
constexpr int PIECE_KINDS = 6;

// Where Game::Init places the board picture, and the side of the square it
// is drawn in.
constexpr const wchar_t* BOARD_PICTURE = L".\\ChessBoard2.bmp";
constexpr int BOARD_X = 0;
constexpr int BOARD_Y = 80;
constexpr int BOARD_SIDE = 537;

// Both sides' back rank, column 0 to 7. Pawns take indices 0 to 7 and stand
// in the column of their index; the back rank takes 8 to 15, in column
// index - 8.
inline constexpr PieceKind BACK_RANK[GRID_SIZE] = {KindRook,  KindKnight, KindBishop, KindKing,
                                                   KindQueen, KindBishop, KindKnight, KindRook};

// The kind of the piece at `index` in its side's array at the start.
constexpr PieceKind StartingKind(int index) {
    return index < GRID_SIZE ? KindPawn : BACK_RANK[index - GRID_SIZE];
}

// The picture a piece of this side and kind loads, e.g. ".\Rook White.png".
const wchar_t* PiecePicture(Side side, PieceKind kind);

// The main window, or null while it does not exist. The model owns its one
// message box to it and sends its repaint requests to it.
extern HWND g_hMainWnd;

// One square of the grid and what stands on it.
struct Block {
    int row;
    int col;
    int x;
    int y;
    int pieceIndex;  // index in the side's array, -1 when empty
    int selected;    // 1 while this is the selected block
    Side side;       // SideNone exactly when pieceIndex is -1
};

class Board {
public:
    Board();
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    void Init(const wchar_t* file, int x, int y, int width, int height);
    Block* GetBlock(int row, int col);
    // The board picture at its place. Defined in render/scene.cpp, with the
    // rest of the scene: the model only holds what is drawn.
    void Draw(Gdiplus::Graphics& g) const;

    Gdiplus::Image* pImage;
    int height;
    int width;
    int x;
    int y;
    Block blocks[GRID_SIZE][GRID_SIZE];
};

class Piece {
public:
    Piece();
    ~Piece();
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    // Without a cache the piece reads its own picture; Game::Init passes the
    // start-up's cache, so that the pieces sharing a file read it once.
    BOOL Init(Board* pBoard, const wchar_t* file, Side side, PieceKind kind,
              int row, int col, int index, graphics::PictureCache* pCache = nullptr);
    void MoveTo(int index, Side side, int newRow, int newCol);
    // The piece's picture on its block. Defined in render/scene.cpp.
    void Draw(Gdiplus::Graphics& g) const;

    int x;
    int y;
    int size;
    int row;
    int col;
    Board* pBoard;
    Gdiplus::Image* pImage;
    PieceKind kind;
};

class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Init();
    // The whole picture of the main window, drawn from this state. Defined
    // in render/scene.cpp.
    void Draw(Gdiplus::Graphics& g) const;
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);

    Piece blackPieces[PIECES_PER_SIDE];
    Piece whitePieces[PIECES_PER_SIDE];
    Board board;
    Block* pSelectedBlock;

private:
    Block* FindBlockAt(int x, int y);
    void HandlePress(Block* pBlock);
    Piece& PieceOn(const Block& block);
};

extern Game g_game;
