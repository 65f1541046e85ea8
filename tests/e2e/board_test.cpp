// Presses on the board as a person makes them: selecting, deselecting and
// moving pieces, and presses that land on no block.
#include <gtest/gtest.h>

#include "tests/e2e/scene.h"
#include "tests/e2e/session.h"

namespace e2e {
namespace {

struct Square {
    int row;
    int col;
};

struct Move {
    Square from;
    Square to;
};

// A sequence of presses at block centres and the board it must leave.
struct PressCase {
    const char* name;
    std::vector<Square> presses;
    std::vector<Move> moved;  // applied to the starting position
    int selectedRow;          // -1: nothing selected afterwards
    int selectedCol;
    bool filled;              // the selected block shows the yellow fill

    friend void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }
};

Position Expected(const PressCase& c) {
    Position position = StartingPosition();
    for (const Move& m : c.moved) {
        std::wstring& from = position.pieces[m.from.row][m.from.col];
        position.pieces[m.to.row][m.to.col] = from;
        from.clear();
    }
    position.selectedRow = c.selectedRow;
    position.selectedCol = c.selectedCol;
    position.outlines = c.selectedRow >= 0 ? 1 : 0;
    position.fills = c.filled ? 1 : 0;
    return position;
}

class Presses : public ::testing::TestWithParam<PressCase> {};

TEST_P(Presses, LeaveTheExpectedBoard) {
    const PressCase& c = GetParam();
    Session session;
    ASSERT_NE(session.WaitForMainWindow(), nullptr);
    ASSERT_TRUE(session.WaitForClient(
        [](const Capture& client) { return ReadPosition(client) == StartingPosition(); }));

    for (const Square& s : c.presses) {
        Capture before = session.Client();
        session.PressBlock(s.row, s.col);
        // Every press on a block changes a mark or a piece.
        ASSERT_TRUE(session.WaitForClient([&](const Capture& now) { return !now.SameAs(before); }))
            << "nothing changed after the press on block (" << s.row << ", " << s.col << ")";
    }
    const Position expected = Expected(c);
    EXPECT_TRUE(session.WaitForClient(
        [&](const Capture& client) { return ReadPosition(client) == expected; }))
        << "expected" << Describe(expected) << "\nseen" << Describe(ReadPosition(session.LastClient()));
    EXPECT_EQ(CheckFrame(session.LastClient()), "");
}

const PressCase PRESS_CASES[] = {
    {"SelectRook", {{0, 0}}, {}, 0, 0, true},
    {"PressRookAgainDeselects", {{0, 0}, {0, 0}}, {}, -1, -1, false},
    // Deselected for good: the next press on an empty block only selects it.
    {"DeselectedRookStaysPut", {{0, 0}, {0, 0}, {3, 3}}, {}, 3, 3, false},
    {"RookMovesToEmptyBlock", {{0, 0}, {3, 3}}, {{{0, 0}, {3, 3}}}, -1, -1, false},
    {"SelectEmptyBlock", {{3, 3}}, {}, 3, 3, false},
    {"PressEmptyAgainDeselects", {{3, 3}, {3, 3}}, {}, -1, -1, false},
    {"DeselectedEmptyBlockLeavesNoMark", {{3, 3}, {3, 3}, {0, 0}, {0, 0}}, {}, -1, -1, false},
    {"OutlineMovesBetweenEmptyBlocks", {{3, 3}, {4, 5}}, {}, 4, 5, false},
    {"EmptyThenOccupied", {{3, 3}, {6, 2}}, {}, 6, 2, true},
    {"OtherSideOccupiedTakesTheMark", {{0, 0}, {7, 0}}, {}, 7, 0, true},
    {"SameSideOccupiedTakesTheMark", {{0, 0}, {1, 0}}, {}, 1, 0, true},
    {"WhitePieceMoves", {{6, 3}, {4, 3}}, {{{6, 3}, {4, 3}}}, -1, -1, false},
    {"OnePieceMovesManyTimes",
     {{1, 4}, {3, 4}, {3, 4}, {4, 4}, {4, 4}, {5, 1}, {5, 1}, {2, 7}, {2, 7}, {4, 0}},
     {{{1, 4}, {3, 4}}, {{3, 4}, {4, 4}}, {{4, 4}, {5, 1}}, {{5, 1}, {2, 7}}, {{2, 7}, {4, 0}}},
     -1, -1, false},
    {"OneSideMovesRepeatedly",
     {{7, 1}, {5, 2}, {6, 0}, {4, 0}, {5, 2}, {3, 3}, {7, 6}, {5, 5}},
     {{{7, 1}, {5, 2}}, {{6, 0}, {4, 0}}, {{5, 2}, {3, 3}}, {{7, 6}, {5, 5}}},
     -1, -1, false},
    {"BlockLeftBehindSelectsAsEmpty", {{0, 1}, {2, 2}, {0, 1}}, {{{0, 1}, {2, 2}}}, 0, 1, false},
    {"MovedPieceCanBeSelectedOnItsNewBlock", {{0, 1}, {2, 2}, {2, 2}}, {{{0, 1}, {2, 2}}}, 2, 2, true},
};

INSTANTIATE_TEST_SUITE_P(Board, Presses, ::testing::ValuesIn(PRESS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A press on the line between two vertically adjacent blocks reaches the
// lower block only: the upper one is neither selected nor has its piece moved.
struct LineCase {
    const char* name;
    int line;            // the line between row line - 1 and row line
    int col;
    bool lowerOccupied;  // what the reached block holds

    friend void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }
};

class LineBetweenRows : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineBetweenRows, ReachesOneBlockOnly) {
    const LineCase& c = GetParam();
    Session session;
    ASSERT_NE(session.WaitForMainWindow(), nullptr);
    session.Press(BlockCentre(c.line, c.col).x, BlockTop(c.line));
    Position expected = StartingPosition();
    expected.selectedRow = c.line;
    expected.selectedCol = c.col;
    expected.outlines = 1;
    expected.fills = c.lowerOccupied ? 1 : 0;
    EXPECT_TRUE(session.WaitForClient(
        [&](const Capture& client) { return ReadPosition(client) == expected; }))
        << "expected" << Describe(expected) << "\nseen" << Describe(ReadPosition(session.LastClient()));
}

const LineCase LINE_CASES[] = {
    {"RookAbovePawn", 1, 0, true},
    {"PawnAboveEmpty", 2, 3, false},
    {"EmptyAboveEmpty", 4, 5, false},
    {"EmptyAboveWhitePawn", 6, 7, true},
};

INSTANTIATE_TEST_SUITE_P(Board, LineBetweenRows, ::testing::ValuesIn(LINE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Presses that land on no block: on the panel, the board's frame, the
// background, the very edges of the client area, and just past the grid.
struct OffGridCase {
    const char* name;
    int x;  // client pixels; negative counts from the right or bottom edge (-1: the last pixel)
    int y;

    friend void PrintTo(const OffGridCase& c, std::ostream* out) { *out << c.name; }
};

POINT Resolve(const OffGridCase& c, const Capture& client) {
    return {c.x < 0 ? client.Width() + c.x : c.x, c.y < 0 ? client.Height() + c.y : c.y};
}

class OffGrid : public ::testing::TestWithParam<OffGridCase> {};

TEST_P(OffGrid, ChangesNothingOnScreen) {
    Session session;
    ASSERT_NE(session.WaitForMainWindow(), nullptr);
    ASSERT_TRUE(session.WaitForClient(
        [](const Capture& client) { return ReadPosition(client) == StartingPosition(); }));
    const Capture start = session.Client();
    const POINT at = Resolve(GetParam(), start);

    // With nothing selected.
    session.Press(at.x, at.y);
    ASSERT_TRUE(session.Settle());
    EXPECT_EQ(session.Client().CountDifferences(start), 0) << "with nothing selected";

    // With the rook selected: pressing it again afterwards must deselect it,
    // which it would not if the press in between had reached any block.
    session.PressBlock(0, 0);
    ASSERT_TRUE(session.WaitForClient([](const Capture& c) { return ReadBlock(c, 0, 0).outlined; }));
    session.Press(at.x, at.y);
    session.PressBlock(0, 0);
    EXPECT_TRUE(session.WaitForClient([&](const Capture& c) { return c.SameAs(start); }))
        << "with the rook selected:" << Describe(ReadPosition(session.LastClient()));
}

const OffGridCase OFF_GRID_CASES[] = {
    {"Disc", 65, 40},
    {"Panel", 110, 15},
    {"BackgroundAboveBoard", 300, 75},
    {"FrameAboveGrid", 300, 90},
    {"LineAboveGrid", 300, GRID_TOP - 1},
    {"FrameLeftOfGrid", 9, 300},
    {"LineLeftOfGrid", GRID_LEFT - 1, 300},
    {"FirstColumnPastGrid", GRID_RIGHT, 300},
    {"FirstRowPastGrid", 300, GRID_BOTTOM},
    {"CornerPastGrid", GRID_RIGHT, GRID_BOTTOM},
    {"FrameRightOfGrid", 525, 300},
    {"BackgroundBelowBoard", 300, 625},
    {"ClientTopLeft", 0, 0},
    {"ClientTopRight", -1, 0},
    {"ClientBottomLeft", 0, -1},
    {"ClientBottomRight", -1, -1},
    {"ClientRightEdgeBesideGrid", -1, 300},
};

INSTANTIATE_TEST_SUITE_P(Board, OffGrid, ::testing::ValuesIn(OFF_GRID_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
