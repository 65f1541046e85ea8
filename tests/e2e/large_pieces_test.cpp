// The whole piece set drawn by the generator at 600 px, nearly ten times the
// size of a square, as people drop in sets of their own: every piece shows on
// its square looking as the shipped 62-px set does, and presses select and
// move pieces as they do with it. Each case runs the shipped set first, with
// the same presses, and compares the screens square by square. And a piece
// picture within a band of the longest row a picture can have: the window
// opens and shows it.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/scene.h"
#include "tests/e2e/session.h"
#include "tests/support/gdiplus_setup.h"
#include "tests/support/picture_files.h"
#include "tests/support/picture_names.h"

namespace e2e {
namespace {

// Drawn by the generator into the build folder before this test is built.
const wchar_t* const LARGE_FIGURES = QUENDRIL_LARGE_FIGURES;
constexpr UINT LARGE_SIZE = 600;

// The largest mean difference per channel (0 to 255) that one square may show
// against the shipped set's screen. Measured under Wine 8 with this set, over
// the 32 pieces' squares: pictures averaged down once to their drawn size
// 0.50 to 2.06 (0.95 on average); a copy made once with nearest-neighbour
// 5.80 to 16.3 (10.1), and GDI+'s default scaling in every paint 5.09 to 15.0
// (9.14), both failing on every square. Two squares of one colour that show
// different pieces, or a piece and none, differ by 7.95 or more, over twice
// the bound: a square within it shows the shipped set's piece.
constexpr double LOOK_BOUND = 3.0;

struct Square {
    int row;
    int col;
};

// Select, move, deselect and select again, from both sides.
const Square PRESSES[] = {
    {7, 1},  // the white knight is selected
    {5, 2},  // and moves
    {1, 4},  // a black pawn is selected
    {1, 4},  // and deselected
    {0, 0},  // the black rook is selected
    {4, 7},  // and moves
    {5, 2},  // the knight is selected on its new square
};

Position AfterAllPresses() {
    Position position = StartingPosition();
    position.pieces[5][2] = position.pieces[7][1];
    position.pieces[7][1].clear();
    position.pieces[4][7] = position.pieces[0][0];
    position.pieces[0][0].clear();
    position.selectedRow = 5;
    position.selectedCol = 2;
    position.outlines = 1;
    position.fills = 1;
    return position;
}

UINT PictureWidth(const std::wstring& path) {
    support::StartGraphics();
    Gdiplus::Bitmap bitmap(path.c_str(), FALSE);
    return bitmap.GetLastStatus() == Gdiplus::Ok ? bitmap.GetWidth() : 0;
}

// The shipped board with the 600-px figures under the shipped names.
void CopyLargeSet(qdriver::Folder& folder) {
    folder.CopyIn(ShippedPicture(support::BOARD_FILE));
    for (const PieceLook& look : PieceLooks()) {
        const std::wstring path = std::wstring(LARGE_FIGURES) + L"\\" + look.name;
        EXPECT_EQ(PictureWidth(path), LARGE_SIZE) << path;
        folder.CopyIn(path);
    }
}

// Presses a block and waits until the screen has changed and the program has
// painted everything the press asked for.
bool PressAndSettle(Session& session, const Square& s) {
    const Capture before = session.Client();
    session.PressBlock(s.row, s.col);
    return session.WaitForClient([&](const Capture& now) { return !now.SameAs(before); }) &&
           session.Settle();
}

bool StartAndSettle(Session& session) {
    return session.WaitForMainWindow() != nullptr && session.Settle();
}

// The shipped set's client area at the start and after each of the first
// `presses` presses.
std::vector<Capture> ShippedScreens(size_t presses) {
    std::vector<Capture> screens;
    Session session;
    if (!StartAndSettle(session)) {
        ADD_FAILURE() << "the shipped set's window did not show";
        return screens;
    }
    screens.push_back(session.Client());
    for (size_t i = 0; i < presses; ++i) {
        if (!PressAndSettle(session, PRESSES[i])) {
            ADD_FAILURE() << "the shipped set's screen did not change after press " << i;
            return screens;
        }
        screens.push_back(session.Client());
    }
    return screens;
}

// Mean over a square's pixels and their three channels of the difference
// between two screens, at block (row, col) of `seen` and block (shippedRow,
// shippedCol) of `shipped`.
double MeanDifference(const Capture& seen, int row, int col, const Capture& shipped, int shippedRow,
                      int shippedCol) {
    const int dx = BlockLeft(shippedCol) - BlockLeft(col);
    const int dy = BlockTop(shippedRow) - BlockTop(row);
    long total = 0;
    for (int y = BlockTop(row); y < BlockTop(row) + SQUARE; ++y) {
        for (int x = BlockLeft(col); x < BlockLeft(col) + SQUARE; ++x) {
            const Rgb a = seen.At(x, y);
            const Rgb b = shipped.At(x + dx, y + dy);
            total += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    }
    return static_cast<double>(total) / (3.0 * SQUARE * SQUARE);
}

std::string Where(int row, int col) {
    return "(" + std::to_string(row) + ", " + std::to_string(col) + ")";
}

// The least mean difference between two squares of one colour that show
// different things on the shipped screen: two different pieces, or a piece
// and none.
double LeastDifferenceBetweenPieces(const Capture& shipped) {
    const Position position = ReadPosition(shipped);
    double least = 255.0;
    for (int a = 0; a < GRID * GRID; ++a) {
        for (int b = a + 1; b < GRID * GRID; ++b) {
            const int ra = a / GRID, ca = a % GRID, rb = b / GRID, cb = b % GRID;
            if (SquareColour(ra, ca) == SquareColour(rb, cb) &&
                position.pieces[ra][ca] != position.pieces[rb][cb]) {
                const double difference = MeanDifference(shipped, ra, ca, shipped, rb, cb);
                least = difference < least ? difference : least;
            }
        }
    }
    return least;
}

// Every square looks like the shipped set's square within the bound, so each
// shows the piece it shows with the shipped set (a different piece, or none,
// differs far more), and carries the same marks. The picture reader of the
// suite cannot name the pieces here: it expects a picture drawn at its own
// size, pixel for pixel, where a resampled one differs along every edge.
void ExpectLooksShipped(const Capture& seen, const Capture& shipped, const std::string& when) {
    std::string marks;
    std::string over;
    double worst = 0.0;
    double pieces = 0.0;
    const Position position = ReadPosition(shipped);
    for (int r = 0; r < GRID; ++r) {
        for (int c = 0; c < GRID; ++c) {
            const BlockView a = ReadBlock(seen, r, c);
            const BlockView b = ReadBlock(shipped, r, c);
            if (a.filled != b.filled || a.outlined != b.outlined) {
                marks += " " + Where(r, c);
            }
            const double difference = MeanDifference(seen, r, c, shipped, r, c);
            if (difference > LOOK_BOUND) {
                over += " " + Where(r, c) + " " + std::to_string(difference) + ";";
            }
            worst = difference > worst ? difference : worst;
            pieces += position.pieces[r][c].empty() ? 0.0 : difference;
        }
    }
    EXPECT_EQ(marks, "") << when << ": blocks whose selection marks differ from the shipped set's";
    EXPECT_EQ(over, "") << when << ": squares whose mean difference per channel is over "
                        << LOOK_BOUND << "; the shipped set shows" << Describe(position);
    std::printf("%s: mean difference per channel, worst square %.2f, the 32 pieces' squares %.2f\n",
                when.c_str(), worst, pieces / 32);
}

TEST(LargePieces, StartLooksLikeTheShippedSet) {
    const std::vector<Capture> shipped = ShippedScreens(0);
    ASSERT_EQ(shipped.size(), 1u);
    ASSERT_TRUE(ReadPosition(shipped[0]) == StartingPosition())
        << Describe(ReadPosition(shipped[0]));
    // The bound tells the pieces apart: a different piece drawn as well as
    // this set is drawn would still be more than the bound away.
    const double apart = LeastDifferenceBetweenPieces(shipped[0]);
    std::printf("shipped set: squares of one colour with different pieces differ by %.2f or more\n",
                apart);
    ASSERT_GT(apart, 2 * LOOK_BOUND);

    Session session(CopyLargeSet);
    ASSERT_TRUE(StartAndSettle(session));
    const Capture start = session.Client();
    EXPECT_EQ(CheckFrame(start), "");
    EXPECT_TRUE(BoardPictureShows(start));
    ExpectLooksShipped(start, shipped[0], "at the start");
}

TEST(LargePieces, PressesWorkAsWithTheShippedSet) {
    const size_t presses = sizeof(PRESSES) / sizeof(PRESSES[0]);
    const std::vector<Capture> shipped = ShippedScreens(presses);
    ASSERT_EQ(shipped.size(), presses + 1);
    ASSERT_TRUE(ReadPosition(shipped.back()) == AfterAllPresses())
        << Describe(ReadPosition(shipped.back()));

    Session session(CopyLargeSet);
    ASSERT_TRUE(StartAndSettle(session));
    for (size_t i = 0; i < presses; ++i) {
        const Square& s = PRESSES[i];
        ASSERT_TRUE(PressAndSettle(session, s))
            << "nothing changed after the press on block (" << s.row << ", " << s.col << ")";
        ExpectLooksShipped(session.Client(), shipped[i + 1],
                           "after press " + std::to_string(i + 1) + " on " + Where(s.row, s.col));
    }
}

// The black pawns' picture one row of 2^31 − 2^20 + 1 pixels at one bit
// each (a 268 MB file), its left half one colour and its right half
// another: its last piece of a row starts at 2^31 − 2^20, where the step
// past it once wrapped a 32-bit count, and the readying then asked for
// pieces at negative places without end, so the window never opened. Under
// Wine 8 the program's start takes 9 to 12 s, most of it the file's decode.
constexpr int PAWN_ROW = 2146435073;
constexpr DWORD PAWN_ROW_WAIT_MS = 60000;
constexpr COLORREF PAWN_LEFT = RGB(200, 40, 40);
constexpr COLORREF PAWN_RIGHT = RGB(40, 90, 200);

// Where the black pawn of column `col` does not show its picture's two
// halves, each filling its half of the square; empty when it does.
std::string CheckPawnHalves(const Capture& client, int col) {
    const Rgb left{GetRValue(PAWN_LEFT), GetGValue(PAWN_LEFT), GetBValue(PAWN_LEFT)};
    const Rgb right{GetRValue(PAWN_RIGHT), GetGValue(PAWN_RIGHT), GetBValue(PAWN_RIGHT)};
    const int x0 = BlockLeft(col);
    const int y0 = BlockTop(1);
    for (const int y : {y0, y0 + SQUARE / 2, y0 + SQUARE - 1}) {
        for (const int x : {x0, x0 + SQUARE / 4, x0 + SQUARE / 2 - 2}) {
            if (qdriver::Distance(client.At(x, y), left) > 2) {
                return "the left half is not the picture's at (" + std::to_string(x) + ", " +
                       std::to_string(y) + ")";
            }
        }
        for (const int x : {x0 + SQUARE / 2 + 1, x0 + 3 * SQUARE / 4, x0 + SQUARE - 1}) {
            if (qdriver::Distance(client.At(x, y), right) > 2) {
                return "the right half is not the picture's at (" + std::to_string(x) + ", " +
                       std::to_string(y) + ")";
            }
        }
    }
    return "";
}

TEST(LargePieces, PawnRowWithinABandOfTheLongestOpensAndShows) {
    Session session([](qdriver::Folder& folder) {
        CopyAllPictures(folder);
        folder.Remove(L"Pawn.png");
        folder.Write(L"Pawn.png", support::TwoColourOneBitBmp(PAWN_ROW, 1, PAWN_LEFT, PAWN_RIGHT));
    });
    ASSERT_NE(session.WaitForMainWindow(PAWN_ROW_WAIT_MS), nullptr)
        << "the main window did not open: " << session.State();
    ASSERT_TRUE(session.Settle()) << session.State();
    const Capture start = session.Client();
    EXPECT_EQ(CheckFrame(start), "");
    // Every other block as at the start, the black pawns' blocks aside.
    const Position seen = ReadPosition(start);
    Position expected = StartingPosition();
    for (int col = 0; col < GRID; ++col) {
        EXPECT_EQ(CheckPawnHalves(start, col), "") << "the black pawn of column " << col;
        expected.pieces[1][col] = seen.pieces[1][col];
    }
    EXPECT_TRUE(seen == expected) << "expected" << Describe(expected) << "\nseen" << Describe(seen);
    qdriver::PressKeys({VK_MENU, VK_F4});
    EXPECT_EQ(session.WaitForExitCode(), 0u);
}

}  // namespace
}  // namespace e2e
