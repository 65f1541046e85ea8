#pragma once
// What the window should look like, and reading it back from a capture of the
// client area: the fixed geometry of the scene, its colours, and which piece
// picture, selection fill and outline each block shows.
#include <array>
#include <string>
#include <vector>

#include "model/game.h"
#include "tests/driver/driver.h"

namespace e2e {

using qdriver::Capture;
using qdriver::Rgb;

// The scene's geometry in client pixels, from the model's placement of the
// board: the grid starts the board's border inside the picture.
constexpr int SQUARE = BLOCK_SIZE;
constexpr int GRID = GRID_SIZE;
constexpr int GRID_LEFT = BOARD_X + BOARD_BORDER;
constexpr int GRID_TOP = BOARD_Y + BOARD_BORDER;
constexpr int GRID_RIGHT = GRID_LEFT + GRID * SQUARE;   // first column past the grid
constexpr int GRID_BOTTOM = GRID_TOP + GRID * SQUARE;   // first row past the grid
constexpr int BOARD_LEFT = BOARD_X;
constexpr int BOARD_TOP = BOARD_Y;
constexpr int BOARD_SIZE = BOARD_SIDE;

constexpr Rgb BACKGROUND{232, 227, 244};
constexpr Rgb PANEL{30, 153, 67};
constexpr Rgb DISC{255, 0, 0};
constexpr Rgb FILL{255, 255, 0};
constexpr Rgb OUTLINE{255, 0, 0};
// The two square colours of the shipped board picture.
constexpr Rgb LIGHT_SQUARE{236, 220, 186};
constexpr Rgb DARK_SQUARE{168, 124, 88};

int BlockLeft(int col);
int BlockTop(int row);
POINT BlockCentre(int row, int col);
Rgb SquareColour(int row, int col);

// A piece picture as the program should draw it, read from the same file.
struct PieceLook {
    std::wstring name;  // file name, e.g. "Rook.png"
    std::vector<POINT> opaque;  // pixels with alpha 255
    std::vector<Rgb> colours;   // their colours
};
// The twelve shipped piece pictures.
const std::vector<PieceLook>& PieceLooks();

// What one block shows.
struct BlockView {
    std::wstring piece;  // file name of the picture drawn there, "" if none, "?" if unknown
    bool filled = false;    // the yellow selection fill shows around the piece
    bool outlined = false;  // all four sides carry the red outline
    bool operator==(const BlockView& o) const {
        return piece == o.piece && filled == o.filled && outlined == o.outlined;
    }
};
BlockView ReadBlock(const Capture& client, int row, int col);

// What the whole board shows: each block's picture and the marks.
struct Position {
    std::array<std::array<std::wstring, GRID>, GRID> pieces;  // as BlockView::piece
    int selectedRow = -1;  // the one outlined block, -1 for none
    int selectedCol = -1;
    int outlines = 0;      // how many blocks are outlined
    int fills = 0;         // how many blocks show the yellow fill
    bool operator==(const Position& o) const;
};
Position ReadPosition(const Capture& client);
// The starting position, optionally with one piece picture not drawn.
Position StartingPosition(const std::wstring& invisiblePicture = L"");
std::string Describe(const Position& position);

// The fixed parts of the scene outside the board picture: background, panel, disc.
// Returns "" when they look right, else what is wrong.
std::string CheckFrame(const Capture& client);
// True when the board picture shows at (0, 80): its squares where they belong.
// A block whose own picture covers its square may be left out.
bool BoardPictureShows(const Capture& client, int skipRow = -1, int skipCol = -1);
// True when no board picture is drawn: its squares show the background.
bool BoardPictureAbsent(const Capture& client);

}  // namespace e2e
