/*
 * Reads a capture of the client area back as a chess position and says what it ought to show.
 * ReadPosition walks the grid through ReadBlock, which matches pixels against the looks loaded
 * from the picture files and samples fixed points for the fill and the outline. StartingPosition
 * builds an expected value of the same type, so the two can be compared with == and printed with
 * Describe. CheckFrame and the two board picture checks sample points elsewhere in the scene. The
 * looks are loaded at first use and shared from then on.
 */
#include "tests/e2e/scene.h"

#include <objidl.h>
#include <gdiplus.h>

#include <sstream>

#include "tests/e2e/session.h"
#include "tests/support/gdiplus_setup.h"
#include "tests/support/picture_names.h"
#include "tests/support/files.h"

namespace e2e {

namespace {

// A piece drawn at its own size may differ by rounding from its file; a
// different picture, or none, differs far more.
constexpr int PIECE_TOLERANCE = 12;
// Of 1000 opaque pixels, at least 900 must come within the tolerance for a piece to be recognised.
constexpr double PIECE_MATCH_SHARE = 0.9;
// The inside of a square that neither the outline (3 px centred on the
// square's edge) nor a piece's transparent margin can reach.
constexpr int INSET = 3;

// The inside pixel of a block that no piece picture covers: every figure
// leaves its outer rows and columns transparent.
POINT CornerOf(int row, int col) {
    // Four pixels in is also clear of the outline, so this point shows either the square or its
    // fill, even on a selected block.
    return {BlockLeft(col) + 4, BlockTop(row) + 4};
}

// Keeps two parallel lists: colours[i] belongs to the pixel opaque[i]. Pixels that are partly
// transparent are left out, because on screen they mix with the square or fill beneath them. A
// file that GDI+ cannot load has size 0 × 0 and gives an empty look, which MatchShare scores as 0.
PieceLook LoadLook(const std::wstring& path) {
    support::StartGraphics();
    PieceLook look;
    look.name = support::FileName(path);
    Gdiplus::Bitmap bitmap(path.c_str(), FALSE);
    for (UINT y = 0; y < bitmap.GetHeight(); ++y) {
        for (UINT x = 0; x < bitmap.GetWidth(); ++x) {
            Gdiplus::Color c;
            bitmap.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &c);
            if (c.GetA() == 255) {
                look.opaque.push_back({static_cast<LONG>(x), static_cast<LONG>(y)});
                look.colours.push_back({c.GetR(), c.GetG(), c.GetB()});
            }
        }
    }
    return look;
}

// The share of the look's opaque pixels found on screen, with the picture's top left pixel laid on
// (left, top). This relies on pieces being drawn unscaled at the corner of their square.
double MatchShare(const Capture& client, int left, int top, const PieceLook& look) {
    if (look.opaque.empty()) {
        return 0.0;
    }
    size_t matched = 0;
    for (size_t i = 0; i < look.opaque.size(); ++i) {
        const POINT p = look.opaque[i];
        Rgb seen = client.At(left + p.x, top + p.y);
        matched += qdriver::Distance(seen, look.colours[i]) <= PIECE_TOLERANCE ? 1 : 0;
    }
    return static_cast<double>(matched) / look.opaque.size();
}

// Compares for exact equality, so a single differing pixel makes the block count as not empty.
bool InsideIsUniform(const Capture& client, int left, int top) {
    const Rgb first = client.At(left + INSET, top + INSET);
    for (int y = top + INSET; y < top + SQUARE - INSET; ++y) {
        for (int x = left + INSET; x < left + SQUARE - INSET; ++x) {
            if (client.At(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

std::wstring ReadPiece(const Capture& client, int left, int top) {
    const PieceLook* best = nullptr;
    double bestShare = 0.0;
    for (const PieceLook& look : PieceLooks()) {
        double share = MatchShare(client, left, top, look);
        if (share > bestShare) {
            bestShare = share;
            best = &look;
        }
    }
    if (best != nullptr && bestShare >= PIECE_MATCH_SHARE) {
        return best->name;
    }
    return InsideIsUniform(client, left, top) ? L"" : L"?";
}

// The outline is centred on the square's edge lines, so each line itself is red.
bool Outlined(const Capture& client, int left, int top) {
    // The midpoints of all four sides are needed, since a neighbouring selected block shares one
    // side with this one. The far sides lie at + SQUARE, which is already the first row or column
    // of the next block.
    const int mid = SQUARE / 2;
    return client.At(left + mid, top) == OUTLINE && client.At(left + mid, top + SQUARE) == OUTLINE &&
           client.At(left, top + mid) == OUTLINE && client.At(left + SQUARE, top + mid) == OUTLINE;
}

// Cuts each character down to a char, which is right only for ASCII text such as the picture
// names.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Points of the board picture's frame, outside the grid.
const POINT FRAME_POINTS[] = {{8, 300}, {300, 88}, {527, 300}, {300, 606}};

}  // namespace

// Does no range check: column 0 gives GRID_LEFT, and column GRID gives GRID_RIGHT, just past the
// last block.
int BlockLeft(int col) {
    return GRID_LEFT + SQUARE * col;
}

int BlockTop(int row) {
    return GRID_TOP + SQUARE * row;
}

POINT BlockCentre(int row, int col) {
    return {BlockLeft(col) + SQUARE / 2, BlockTop(row) + SQUARE / 2};
}

// The top left square (0, 0) is light and (0, 1) dark; (7, 7) has the even sum 14 and is light
// again.
Rgb SquareColour(int row, int col) {
    return (row + col) % 2 == 0 ? LIGHT_SQUARE : DARK_SQUARE;
}

// The lambda runs once, at the first call, so the files are decoded a single time and the returned
// reference stays valid for later calls. The board picture is left out, as it is no piece.
const std::vector<PieceLook>& PieceLooks() {
    static const std::vector<PieceLook> looks = [] {
        std::vector<PieceLook> all;
        for (const std::wstring& path : PicturePaths()) {
            if (support::FileName(path) != support::BOARD_FILE) {
                all.push_back(LoadLook(path));
            }
        }
        return all;
    }();
    return looks;
}

// The three readings are independent: the fill is sampled at a corner that pieces leave
// transparent, so it is seen whether or not a piece stands on the block.
BlockView ReadBlock(const Capture& client, int row, int col) {
    const int left = BlockLeft(col);
    const int top = BlockTop(row);
    BlockView view;
    view.piece = ReadPiece(client, left, top);
    const POINT corner = CornerOf(row, col);
    view.filled = client.At(corner.x, corner.y) == FILL;
    view.outlined = Outlined(client, left, top);
    return view;
}

// The outline count matters beside the selected block: a board with two outlines can name the same
// selected block as a board with one.
bool Position::operator==(const Position& o) const {
    return pieces == o.pieces && selectedRow == o.selectedRow && selectedCol == o.selectedCol &&
           outlines == o.outlines && fills == o.fills;
}

// Goes row by row, and a later outlined block replaces an earlier one. Outlines at (2, 3) and (5,
// 1) give the selection (5, 1) with outlines at 2, so only a count of 1 makes the selection
// unambiguous.
Position ReadPosition(const Capture& client) {
    Position position;
    for (int r = 0; r < GRID; ++r) {
        for (int c = 0; c < GRID; ++c) {
            BlockView view = ReadBlock(client, r, c);
            position.pieces[r][c] = view.piece;
            position.fills += view.filled ? 1 : 0;
            if (view.outlined) {
                ++position.outlines;
                position.selectedRow = r;
                position.selectedCol = c;
            }
        }
    }
    return position;
}

// Black stands on rows 0 and 1, White on rows 6 and 7; the rows between keep their empty strings,
// and nothing is selected. The invisible picture is cleared from every block that would show it,
// which matches the "" ReadPiece gives for a bare square.
Position StartingPosition(const std::wstring& invisiblePicture) {
    using support::PictureName;
    Position position;
    for (int c = 0; c < GRID; ++c) {
        position.pieces[0][c] = PictureName(SideBlack, BACK_RANK[c]);
        position.pieces[1][c] = PictureName(SideBlack, KindPawn);
        position.pieces[6][c] = PictureName(SideWhite, KindPawn);
        position.pieces[7][c] = PictureName(SideWhite, BACK_RANK[c]);
    }
    for (auto& row : position.pieces) {
        for (std::wstring& piece : row) {
            if (!invisiblePicture.empty() && piece == invisiblePicture) {
                piece.clear();
            }
        }
    }
    return position;
}

// Prints an empty block as "." and drops ".png" from names. The "?" of an unknown picture has no
// such ending, so find returns npos and substr keeps it whole.
std::string Describe(const Position& position) {
    std::ostringstream out;
    for (int r = 0; r < GRID; ++r) {
        out << "\n  row " << r << ":";
        for (int c = 0; c < GRID; ++c) {
            const std::wstring& piece = position.pieces[r][c];
            std::string name = piece.empty() ? "." : Narrow(piece.substr(0, piece.find(L".png")));
            out << " " << name;
        }
    }
    out << "\n  selected (" << position.selectedRow << ", " << position.selectedCol << "), "
        << position.outlines << " outline(s), " << position.fills << " fill(s)";
    return out.str();
}

std::string CheckFrame(const Capture& client) {
    struct Expected {
        POINT at;
        Rgb colour;
        const char* what;
    };
    // Several points stand in pairs on either side of an edge, so a shifted or resized panel is
    // noticed: (19, 40) must be background while (22, 12) is panel, and (118, 68) is panel while
    // (121, 40) is background. The right edge point follows the width of the capture.
    const Expected points[] = {
        {{5, 5}, BACKGROUND, "background at (5, 5)"},
        {{300, 40}, BACKGROUND, "background at (300, 40)"},
        {{client.Width() - 1, 40}, BACKGROUND, "background at the right edge"},
        {{22, 12}, PANEL, "panel at (22, 12)"},
        {{118, 68}, PANEL, "panel at (118, 68)"},
        {{100, 40}, PANEL, "panel right of the disc"},
        {{65, 40}, DISC, "disc centre"},
        {{65, 22}, DISC, "disc near its top"},
        {{47, 40}, DISC, "disc near its left"},
        {{19, 40}, BACKGROUND, "background left of the panel"},
        {{121, 40}, BACKGROUND, "background right of the panel"},
        {{65, 9}, BACKGROUND, "background above the panel"},
        {{65, 70}, BACKGROUND, "background below the panel"},
        {{300, 78}, BACKGROUND, "background above the board"},
        {{540, 300}, BACKGROUND, "background right of the board"},
        {{300, 620}, BACKGROUND, "background below the board"},
    };
    // Gathers all mismatches instead of stopping at the first, so one failure message shows the
    // whole extent.
    std::string problems;
    for (const Expected& e : points) {
        Rgb seen = client.At(e.at.x, e.at.y);
        if (seen != e.colour) {
            problems += std::string(e.what) + " is " + qdriver::ToString(seen) + ", not " +
                        qdriver::ToString(e.colour) + "; ";
        }
    }
    return problems;
}

// The default skipRow and skipCol of -1 match no block, so nothing is skipped. The fill is
// accepted in place of a square's own colour, since a selected block hides it.
bool BoardPictureShows(const Capture& client, int skipRow, int skipCol) {
    for (int r = 0; r < GRID; ++r) {
        for (int c = 0; c < GRID; ++c) {
            if (r == skipRow && c == skipCol) {
                continue;
            }
            const POINT corner = CornerOf(r, c);
            Rgb seen = client.At(corner.x, corner.y);
            if (seen != SquareColour(r, c) && seen != FILL) {
                return false;
            }
        }
    }
    for (const POINT& p : FRAME_POINTS) {
        // The frame has no single expected colour, so it only has to be clearly unlike the
        // background.
        if (qdriver::Distance(client.At(p.x, p.y), BACKGROUND) < 40) {
            return false;
        }
    }
    return true;
}

// This is not the opposite of BoardPictureShows: a board drawn only in part fails both. The fill
// is accepted here too, because a selection can be drawn without the board picture, but the frame
// points must match the background exactly.
bool BoardPictureAbsent(const Capture& client) {
    for (int r = 0; r < GRID; ++r) {
        for (int c = 0; c < GRID; ++c) {
            const POINT corner = CornerOf(r, c);
            Rgb seen = client.At(corner.x, corner.y);
            if (seen != BACKGROUND && seen != FILL) {
                return false;
            }
        }
    }
    for (const POINT& p : FRAME_POINTS) {
        if (client.At(p.x, p.y) != BACKGROUND) {
            return false;
        }
    }
    return true;
}

}  // namespace e2e
