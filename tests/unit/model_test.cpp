#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/game.h"
#include "tests/unit/main_window_guard.h"
#include "tests/unit/fixtures.h"
#include "tests/unit/game_checks.h"

using testing_support::CentreX;
using testing_support::CentreY;
using testing_support::Drawn;
using testing_support::ExpectConsistent;
using testing_support::OffScreenMainWindow;
using testing_support::PictureFolder;
using testing_support::StartedGame;

namespace {

struct Cell {
    int row;
    int col;
};

constexpr Cell NONE = {-1, -1};

Cell SelectedCell(const Game& game) {
    if (game.pSelectedBlock == nullptr) {
        return NONE;
    }
    return {game.pSelectedBlock->row, game.pSelectedBlock->col};
}

// ---- Board geometry ----

struct Placement {
    int x, y, width, height;
};

void PrintTo(const Placement& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ", " << p.width << " x " << p.height << ")";
}

class BoardGeometry : public ::testing::TestWithParam<Placement> {};

TEST_P(BoardGeometry, GridDependsOnPlacementOnly) {
    const Placement p = GetParam();
    Board board;
    board.Init(L".\\ChessBoard2.bmp", p.x, p.y, p.width, p.height);

    EXPECT_EQ(board.x, p.x);
    EXPECT_EQ(board.y, p.y);
    EXPECT_EQ(board.width, p.width);
    EXPECT_EQ(board.height, p.height);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE(::testing::Message() << "block " << r << "," << c);
            Block* pBlock = board.GetBlock(r, c);
            EXPECT_EQ(pBlock, &board.blocks[r][c]);
            EXPECT_EQ(pBlock->row, r);
            EXPECT_EQ(pBlock->col, c);
            EXPECT_EQ(pBlock->x, p.x + 18 + 62 * c);
            EXPECT_EQ(pBlock->y, p.y + 18 + 62 * r);
            EXPECT_EQ(pBlock->side, SideNone);
            EXPECT_EQ(pBlock->pieceIndex, -1);
            EXPECT_EQ(pBlock->selected, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, BoardGeometry,
                         ::testing::Values(Placement{0, 80, 537, 537},
                                           Placement{10, 20, 100, 300}));

TEST(BoardGeometry, GameInitPlacesTheGridWhereThePanelLeavesRoom) {
    auto game = StartedGame();
    const Block* pFirst = game->board.GetBlock(0, 0);
    const Block* pLast = game->board.GetBlock(7, 7);
    EXPECT_EQ(pFirst->x, 18);
    EXPECT_EQ(pFirst->y, 98);
    EXPECT_EQ(pLast->x, 452);
    EXPECT_EQ(pLast->y, 532);
    EXPECT_EQ(game->board.width, 537);
    EXPECT_EQ(game->board.height, 537);
}

// ---- Starting position ----

// The largest difference of one colour channel between two drawn pictures.
int LargestDifference(const std::vector<Gdiplus::ARGB>& a, const std::vector<Gdiplus::ARGB>& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
            largest = std::max(largest, std::abs(d));
        }
    }
    return a.size() == b.size() ? largest : 255;
}

std::wstring PictureOf(PieceKind kind, Side side) {
    const wchar_t* names[] = {L"Pawn", L"Knight", L"Bishop", L"Rook", L"Queen", L"King"};
    return std::wstring(L".\\") + names[kind] + (side == SideWhite ? L" White" : L"") + L".png";
}

TEST(StartingPosition, EveryPieceStandsOnItsBlock) {
    auto game = StartedGame();
    // Written out here rather than taken from the model: the kings stand in
    // column 3 and the queens in column 4, where the board picture shows them.
    const PieceKind backRank[8] = {KindRook, KindKnight, KindBishop, KindKing,
                                   KindQueen, KindBishop, KindKnight, KindRook};
    struct SideRows {
        Side side;
        Piece* pieces;
        int pawnRow;
        int backRow;
    };
    const SideRows sides[] = {{SideBlack, game->blackPieces, 1, 0},
                              {SideWhite, game->whitePieces, 6, 7}};
    std::set<Gdiplus::Image*> images;
    for (const SideRows& s : sides) {
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(::testing::Message() << "side " << s.side << " piece " << i);
            const Piece& piece = s.pieces[i];
            const bool pawn = i < 8;
            const int row = pawn ? s.pawnRow : s.backRow;
            const int col = pawn ? i : i - 8;
            EXPECT_EQ(piece.kind, pawn ? KindPawn : backRank[col]);
            EXPECT_EQ(piece.row, row);
            EXPECT_EQ(piece.col, col);
            EXPECT_EQ(piece.x, 18 + 62 * col);
            EXPECT_EQ(piece.y, 98 + 62 * row);
            EXPECT_EQ(piece.size, 62);
            EXPECT_EQ(piece.pBoard, &game->board);
            EXPECT_TRUE(graphics::IsLoaded(piece.pImage));
            std::unique_ptr<Gdiplus::Image> expected(
                graphics::LoadPicture(PictureOf(piece.kind, s.side).c_str()));
            // The piece draws from a premultiplied copy, which GDI+ may blend
            // one step apart from the decoded file; another picture is far off.
            EXPECT_LE(LargestDifference(Drawn(piece.pImage), Drawn(expected.get())), 1)
                << "wrong picture";
            images.insert(piece.pImage);
            const Block* pBlock = game->board.GetBlock(row, col);
            EXPECT_EQ(pBlock->side, s.side);
            EXPECT_EQ(pBlock->pieceIndex, i);
        }
    }
    // Each piece owns its own picture, pawns of one file included.
    EXPECT_EQ(images.size(), 32u);
    for (int r = 2; r <= 5; ++r) {
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(game->board.GetBlock(r, c)->side, SideNone);
            EXPECT_EQ(game->board.GetBlock(r, c)->pieceIndex, -1);
        }
    }
    EXPECT_EQ(game->pSelectedBlock, nullptr);
    ExpectConsistent(*game);
}

// Written out here: the model's table is what the program loads and what the
// end-to-end suite expects, so a slip in it (the two sides' names swapped,
// say) would pass every check that takes its names from the table.
TEST(StartingPosition, PicturesAreTheFilesThatShip) {
    EXPECT_STREQ(BOARD_PICTURE, L".\\ChessBoard2.bmp");
    struct NameCase {
        Side side;
        PieceKind kind;
        const wchar_t* file;
    };
    const NameCase cases[] = {
        {SideBlack, KindPawn, L".\\Pawn.png"},
        {SideBlack, KindKnight, L".\\Knight.png"},
        {SideBlack, KindBishop, L".\\Bishop.png"},
        {SideBlack, KindRook, L".\\Rook.png"},
        {SideBlack, KindQueen, L".\\Queen.png"},
        {SideBlack, KindKing, L".\\King.png"},
        {SideWhite, KindPawn, L".\\Pawn White.png"},
        {SideWhite, KindKnight, L".\\Knight White.png"},
        {SideWhite, KindBishop, L".\\Bishop White.png"},
        {SideWhite, KindRook, L".\\Rook White.png"},
        {SideWhite, KindQueen, L".\\Queen White.png"},
        {SideWhite, KindKing, L".\\King White.png"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << c.side << " kind " << c.kind);
        EXPECT_STREQ(PiecePicture(c.side, c.kind), c.file);
    }
}

TEST(PieceInit, WithoutABoardChangesNothing) {
    Board board;
    board.Init(L".\\ChessBoard2.bmp", 0, 80, 537, 537);
    Piece piece;
    EXPECT_EQ(piece.Init(nullptr, L".\\Rook.png", SideBlack, KindRook, 0, 0, 8), FALSE);
    EXPECT_EQ(piece.x, 0);
    EXPECT_EQ(piece.y, 0);
    EXPECT_EQ(piece.size, 0);
    EXPECT_EQ(piece.pBoard, nullptr);
    EXPECT_EQ(piece.pImage, nullptr);
    EXPECT_EQ(board.GetBlock(0, 0)->side, SideNone);
    EXPECT_EQ(board.GetBlock(0, 0)->pieceIndex, -1);

    EXPECT_EQ(piece.Init(&board, L".\\Rook.png", SideBlack, KindRook, 0, 0, 8), TRUE);
    EXPECT_EQ(board.GetBlock(0, 0)->side, SideBlack);
    EXPECT_EQ(board.GetBlock(0, 0)->pieceIndex, 8);
}

// ---- Piece::MoveTo ----

TEST(PieceMoveTo, MovesThePieceAndBothBlocksButNoSelection) {
    auto game = StartedGame();
    game->board.GetBlock(3, 0)->selected = 1;  // flags are the caller's business
    game->pSelectedBlock = game->board.GetBlock(3, 0);

    game->blackPieces[0].MoveTo(0, SideBlack, 3, 0);

    const Piece& pawn = game->blackPieces[0];
    EXPECT_EQ(pawn.row, 3);
    EXPECT_EQ(pawn.col, 0);
    EXPECT_EQ(pawn.x, 18);
    EXPECT_EQ(pawn.y, 284);
    EXPECT_EQ(pawn.size, 62);
    EXPECT_EQ(game->board.GetBlock(1, 0)->side, SideNone);
    EXPECT_EQ(game->board.GetBlock(1, 0)->pieceIndex, -1);
    EXPECT_EQ(game->board.GetBlock(3, 0)->side, SideBlack);
    EXPECT_EQ(game->board.GetBlock(3, 0)->pieceIndex, 0);
    EXPECT_EQ(game->board.GetBlock(3, 0)->selected, 1);
    EXPECT_EQ(game->board.GetBlock(1, 0)->selected, 0);
}

#ifdef NDEBUG
TEST(PieceMoveTo, OntoItsOwnBlockKeepsThePieceOnTheGrid) {
    auto game = StartedGame();
    game->whitePieces[3].MoveTo(3, SideWhite, 6, 3);
    EXPECT_EQ(game->whitePieces[3].row, 6);
    EXPECT_EQ(game->board.GetBlock(6, 3)->side, SideWhite);
    EXPECT_EQ(game->board.GetBlock(6, 3)->pieceIndex, 3);
    ExpectConsistent(*game);
}
#else
TEST(PieceMoveToDeathTest, OntoItsOwnBlockIsReportedByTheAssertion) {
    auto game = StartedGame();
    EXPECT_DEATH(game->whitePieces[3].MoveTo(3, SideWhite, 6, 3), "pNewBlock != pOldBlock");
}
#endif

// ---- Selection and movement ----

struct Press {
    int x;
    int y;
};

Press On(int row, int col) { return {CentreX(col), CentreY(row)}; }

struct SelectionCase {
    const char* name;
    std::vector<Press> before;  // presses that set up the state
    Press press;
    Cell selectedAfter;
    Cell movedFrom;  // NONE when nothing moves
    Cell movedTo;
    bool repaint;
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class Selection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, PressGivesTheExpectedState) {
    const SelectionCase& param = GetParam();
    OffScreenMainWindow window;
    auto game = StartedGame();
    for (const Press& p : param.before) {
        game->OnLButtonDown(p.x, p.y);
    }
    int fromSide = SideNone;
    int fromIndex = -1;
    if (param.movedFrom.row >= 0) {
        fromSide = game->board.GetBlock(param.movedFrom.row, param.movedFrom.col)->side;
        fromIndex = game->board.GetBlock(param.movedFrom.row, param.movedFrom.col)->pieceIndex;
    }
    Block before[8][8];
    std::copy(&game->board.blocks[0][0], &game->board.blocks[0][0] + 64, &before[0][0]);
    window.TakeRepaintRequest();

    game->OnLButtonDown(param.press.x, param.press.y);

    EXPECT_EQ(window.TakeRepaintRequest(), param.repaint);
    Cell selected = SelectedCell(*game);
    EXPECT_EQ(selected.row, param.selectedAfter.row);
    EXPECT_EQ(selected.col, param.selectedAfter.col);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE(::testing::Message() << "block " << r << "," << c);
            const Block* pBlock = game->board.GetBlock(r, c);
            int side = before[r][c].side;
            int index = before[r][c].pieceIndex;
            if (r == param.movedFrom.row && c == param.movedFrom.col) {
                side = SideNone;
                index = -1;
            } else if (r == param.movedTo.row && c == param.movedTo.col) {
                side = fromSide;
                index = fromIndex;
            }
            EXPECT_EQ(pBlock->side, side);
            EXPECT_EQ(pBlock->pieceIndex, index);
        }
    }
    ExpectConsistent(*game);
}

const SelectionCase SELECTION_CASES[] = {
    {"NothingThenEmpty", {}, On(3, 3), {3, 3}, NONE, NONE, true},
    {"NothingThenBlackRook", {}, On(0, 0), {0, 0}, NONE, NONE, true},
    {"NothingThenWhitePawn", {}, On(6, 5), {6, 5}, NONE, NONE, true},
    {"OccupiedAgainClears", {On(0, 0)}, On(0, 0), NONE, NONE, NONE, true},
    {"EmptyAgainClears", {On(3, 3)}, On(3, 3), NONE, NONE, NONE, true},
    {"EmptyThenEmptyMovesSelection", {On(3, 3)}, On(4, 4), {4, 4}, NONE, NONE, true},
    {"EmptyThenOccupiedSelectsIt", {On(3, 3)}, On(7, 1), {7, 1}, NONE, NONE, true},
    {"BlackThenEmptyMoves", {On(0, 0)}, On(3, 3), NONE, {0, 0}, {3, 3}, true},
    {"WhiteThenEmptyMoves", {On(7, 4)}, On(4, 4), NONE, {7, 4}, {4, 4}, true},
    {"BlackThenWhiteCapturesNothing", {On(0, 0)}, On(7, 0), {7, 0}, NONE, NONE, true},
    {"WhiteThenBlackCapturesNothing", {On(6, 2)}, On(1, 2), {1, 2}, NONE, NONE, true},
    {"BlackThenBlackMovesSelection", {On(0, 0)}, On(1, 1), {1, 1}, NONE, NONE, true},
    {"LeftBlockIsEmptyAfterMove", {On(0, 0), On(3, 3)}, On(0, 0), {0, 0}, NONE, NONE, true},
    {"MovedPieceMovesAgain", {On(0, 0), On(3, 3), On(3, 3)}, On(5, 7), NONE, {3, 3}, {5, 7},
     true},
    // Presses that no block takes change nothing and ask for no repaint.
    {"AboveTheGrid", {On(0, 0)}, {65, 40}, {0, 0}, NONE, NONE, false},
    {"RightOfTheGrid", {On(0, 0)}, {530, 300}, {0, 0}, NONE, NONE, false},
    {"LeftBorder", {}, {17, 300}, NONE, NONE, NONE, false},
    {"TopBorder", {}, {300, 97}, NONE, NONE, NONE, false},
    {"PastRightEdge", {}, {514, 300}, NONE, NONE, NONE, false},
    {"PastBottomEdge", {On(3, 3)}, {300, 594}, {3, 3}, NONE, NONE, false},
    {"ClientCorner", {}, {0, 0}, NONE, NONE, NONE, false},
    {"LargestCoordinates", {On(0, 0)}, {65535, 65535}, {0, 0}, NONE, NONE, false},
    // Squares are half-open: every point of the grid belongs to one block.
    {"TopLeftPixel", {}, {18, 98}, {0, 0}, NONE, NONE, true},
    {"BottomRightPixel", {}, {513, 593}, {7, 7}, NONE, NONE, true},
    {"VerticalLineBelongsToRightBlock", {}, {80, 129}, {0, 1}, NONE, NONE, true},
    {"LastColumnOfLeftBlock", {}, {79, 129}, {0, 0}, NONE, NONE, true},
    // On a line between an occupied upper and an empty lower block, only the
    // lower block takes the press: it is selected and nothing moves.
    {"HorizontalLineReachesLowerBlockOnly", {}, {49, 222}, {2, 0}, NONE, NONE, true},
    {"HorizontalLineAfterSelection", {On(1, 0)}, {49, 222}, NONE, {1, 0}, {2, 0}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Selection, ::testing::ValuesIn(SELECTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Selection, ReleaseChangesNothingAndAsksNoRepaint) {
    OffScreenMainWindow window;
    auto game = StartedGame();
    game->OnLButtonDown(CentreX(0), CentreY(0));
    window.TakeRepaintRequest();
    for (const Press& p : {On(0, 0), On(3, 3), Press{0, 0}, Press{65535, 65535}}) {
        game->OnLButtonUp(p.x, p.y);
        EXPECT_FALSE(window.TakeRepaintRequest());
        EXPECT_EQ(game->pSelectedBlock, game->board.GetBlock(0, 0));
        EXPECT_EQ(game->board.GetBlock(0, 0)->side, SideBlack);
    }
}

TEST(Selection, LongRandomSequenceKeepsTheInvariants) {
    OffScreenMainWindow window;
    auto game = StartedGame();
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> onGrid(0, 63);
    std::uniform_int_distribution<int> anyX(0, 600);
    std::uniform_int_distribution<int> anyY(0, 700);
    int moves = 0;
    for (int i = 0; i < 5000; ++i) {
        Press p = random() % 8 == 0 ? Press{anyX(random), anyY(random)}
                                    : On(onGrid(random) / 8, onGrid(random) % 8);
        const bool hadOccupiedSelection =
            game->pSelectedBlock != nullptr && game->pSelectedBlock->side != SideNone;
        game->OnLButtonDown(p.x, p.y);
        if (hadOccupiedSelection && game->pSelectedBlock == nullptr) {
            ++moves;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectConsistent(*game)) << "after press " << i;
    }
    // The sequence must exercise moves, not just selections.
    EXPECT_GT(moves, 100);
}

// ---- Lifetime ----

// Built over storage that held something else, as a heap block may: every
// owning pointer must come from the constructor, not from the storage. A
// pointer left as the storage had it would be deleted by the destructor, and
// the case would end in a crash rather than a failed expectation.
TEST(Lifetime, DestroyingAnUnstartedGameReleasesNothing) {
    alignas(Game) unsigned char storage[sizeof(Game)];
    std::memset(storage, 0xA5, sizeof(storage));
    Game* pGame = new (storage) Game();

    EXPECT_EQ(pGame->board.pImage, nullptr);
    EXPECT_EQ(pGame->pSelectedBlock, nullptr);
    for (Piece (*pSide)[PIECES_PER_SIDE] : {&pGame->blackPieces, &pGame->whitePieces}) {
        for (const Piece& piece : *pSide) {
            EXPECT_EQ(piece.pImage, nullptr);
            EXPECT_EQ(piece.pBoard, nullptr);
            EXPECT_EQ(piece.size, 0);
        }
    }
    pGame->~Game();
}

// A picture that writes its name down when it is deleted. Image's destructor
// is virtual, so the model's own delete of its picture pointer reaches this
// one, whatever the model does with files.
class LoggedPicture : public Gdiplus::Bitmap {
public:
    LoggedPicture(std::vector<std::string>* pLog, std::string name)
        : Gdiplus::Bitmap(1, 1, PixelFormat32bppPARGB), pLog_(pLog), name_(std::move(name)) {}
    ~LoggedPicture() override { pLog_->push_back(name_); }

private:
    std::vector<std::string>* pLog_;
    std::string name_;
};

std::string PieceName(Side side, int index) {
    return (side == SideWhite ? "white " : "black ") + std::to_string(index);
}

// Each of the 33 pictures once, in the order of destruction: the board goes
// first, then the white pieces from 15 down to 0, then the black ones.
TEST(Lifetime, DestroyingAStartedGameReleasesEveryPicture) {
    PictureFolder folder;
    OffScreenMainWindow window;
    std::vector<std::string> released;  // outlives the game, whatever fails
    std::vector<std::unique_ptr<Gdiplus::Image>> loaded;
    auto game = StartedGame();

    // The pictures Init loaded go to the test, which releases them; the game
    // holds logged ones in their place.
    auto replace = [&](auto*& pImage, std::string name) {
        EXPECT_TRUE(graphics::IsLoaded(pImage)) << name;
        loaded.emplace_back(pImage);
        pImage = new LoggedPicture(&released, std::move(name));
    };
    replace(game->board.pImage, "board");
    std::vector<std::string> expected = {"board"};
    for (Side side : {SideWhite, SideBlack}) {
        Piece* pieces = side == SideWhite ? game->whitePieces : game->blackPieces;
        for (int i = PIECES_PER_SIDE - 1; i >= 0; --i) {
            replace(pieces[i].pImage, PieceName(side, i));
            expected.push_back(PieceName(side, i));
        }
    }
    // A selection and a move take no picture from its piece.
    game->OnLButtonDown(CentreX(0), CentreY(0));
    game->OnLButtonDown(CentreX(3), CentreY(3));
    EXPECT_TRUE(released.empty());

    game.reset();

    EXPECT_EQ(released, expected);
}

}  // namespace
