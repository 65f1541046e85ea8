// The board picture and one piece picture, each broken in every way a file
// can be: the program starts, reports only a board picture it cannot load,
// draws a picture that loads (scaled to its place, whatever its format or
// size), keeps every piece selectable and movable, and ends with code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/scene.h"
#include "tests/e2e/session.h"
#include "tests/support/gdiplus_setup.h"
#include "tests/support/picture_files.h"
#include "tests/support/picture_names.h"
#include "tests/support/files.h"

namespace e2e {
namespace {

using support::BMP_MIME;
using support::BOARD_FILE;
using support::PNG_MIME;
using support::Reencoded;
using support::UniformPicture;

const wchar_t* const QUEEN = L"Queen White.png";
const wchar_t* const BOARD_BOX_CAPTION = L"Application Error!";
const wchar_t* const BOARD_BOX_TEXT = L"Failed to load board image";
// The colour of the made pictures: nothing else in the scene has it.
constexpr Rgb MADE{40, 90, 200};
constexpr COLORREF MADE_COLORREF = RGB(MADE.r, MADE.g, MADE.b);
// Scaled pictures blend a little where GDI+ scales them.
constexpr int SCALED_TOLERANCE = 2;
// A picture one pixel wide and so tall that a bitmap of its height and a
// square's width would need more than 2^32 bytes, which wraps in GDI+'s 32-bit
// arithmetic to a few bytes (a 69 MB file).
constexpr int LONG_AND_THIN = 17318417;
// One pixel high and ten million wide: 30 MB.
constexpr int WIDE_AND_FLAT = 10000000;
// 1-bit pictures, small on disk and 32 times that once GDI+ converts them to
// 32 bits: a board whose conversion in one piece needs just over 2 GB (a 69
// MB file), and a piece one row long whose row alone is too long for GDI+'s
// 32-bit arithmetic in bits, which wraps (a 16 MB file).
constexpr int ONE_BIT_BOARD_HEIGHT = 999760;
constexpr int ONE_BIT_ROW = 134217729;
// Pictures of columns, smaller than the square across: each colour must
// fill its share of it, as the pixels say. None of these colours is
// anywhere else in the scene.
const std::vector<COLORREF> THREE_COLUMNS = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(40, 90, 200)};
const std::vector<COLORREF> TWO_COLUMNS = {RGB(200, 40, 40), RGB(40, 90, 200)};
// Tall enough that the long axis is averaged first (and under the PNG
// decoder's million pixels a side).
constexpr int LONG_COLUMNS = 999998;

enum class Fault {
    Missing, ZeroBytes, Truncated, TextFile, OtherFormat, OnePixel, Huge, LongAndThin,
    WideAndFlat, Metafile, Directory, HugeOneBit, ThreeColumns, TwoLongColumns
};

// What the window shows where the picture belongs.
enum class Outcome {
    NotDrawn,      // the picture could not be loaded
    Original,      // the shipped picture, written in another format
    // A made picture of one colour, of whatever shape, scaled to its place:
    // it fills it to the edges.
    MadeColour,
    // A metafile of the made colour's square over its middle half, drawing
    // nothing around it: what lies beneath shows there.
    MadeSquare,
    // Made columns of colours, each filling its share of the square.
    ThreeColumns,
    TwoColumns,
};

struct BadCase {
    const char* name;
    const wchar_t* picture;  // BOARD_FILE or QUEEN
    Fault fault;
    Outcome outcome;
};

void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

bool IsBoard(const BadCase& c) {
    return std::wstring(c.picture) == BOARD_FILE;
}

const wchar_t* OwnFormat(const BadCase& c) {
    return IsBoard(c) ? BMP_MIME : PNG_MIME;
}

// A picture made with GDI+'s encoders: a case cannot show what was not made.
std::string Encoded(const std::string& bytes) {
    EXPECT_FALSE(bytes.empty()) << "GDI+ could not make the picture";
    return bytes;
}

// Replaces the picture in the folder by its broken form.
void Break(qdriver::Folder& folder, const BadCase& c) {
    const std::wstring name = c.picture;
    const std::string shipped = support::ReadBytes(ShippedPicture(name));
    folder.Remove(name);
    switch (c.fault) {
    case Fault::Missing:
        break;
    case Fault::ZeroBytes:
        folder.Write(name, "");
        break;
    case Fault::Truncated:
        folder.Write(name, shipped.substr(0, shipped.size() / 2));
        break;
    case Fault::TextFile:
        folder.Write(name, "This is not a picture, only a note with a picture's name.\r\n");
        break;
    case Fault::OtherFormat:
        // The board as a PNG under its BMP name; the queen as a flat BMP under its PNG name.
        folder.Write(name, Encoded(IsBoard(c) ? Reencoded(ShippedPicture(name), PNG_MIME)
                                              : UniformPicture(SQUARE, SQUARE, MADE_COLORREF,
                                                               BMP_MIME)));
        break;
    case Fault::OnePixel:
        folder.Write(name, Encoded(UniformPicture(1, 1, MADE_COLORREF, OwnFormat(c))));
        break;
    case Fault::Huge:
        folder.Write(name, Encoded(UniformPicture(4096, 4096, MADE_COLORREF, OwnFormat(c))));
        break;
    case Fault::LongAndThin:
        folder.Write(name, support::OneColourBmp(1, LONG_AND_THIN, MADE_COLORREF));
        break;
    case Fault::WideAndFlat:
        folder.Write(name, support::OneColourBmp(WIDE_AND_FLAT, 1, MADE_COLORREF));
        break;
    case Fault::Metafile:
        folder.Write(name, support::SquareMetafile(200, 200, MADE_COLORREF));
        break;
    case Fault::Directory:
        folder.MakeDirectory(name);
        break;
    case Fault::HugeOneBit:
        folder.Write(name, IsBoard(c) ? support::TwoColourOneBitBmp(BOARD_SIZE, ONE_BIT_BOARD_HEIGHT,
                                                                      MADE_COLORREF, MADE_COLORREF)
                                      : support::TwoColourOneBitBmp(ONE_BIT_ROW, 1, MADE_COLORREF,
                                                                      MADE_COLORREF));
        break;
    case Fault::ThreeColumns:
        folder.Write(name, support::ColumnsPng(3, 3, THREE_COLUMNS));
        break;
    case Fault::TwoLongColumns:
        folder.Write(name, support::ColumnsPng(2, LONG_COLUMNS, TWO_COLUMNS));
        break;
    }
}

bool NearMade(const Capture& client, int x, int y, int tolerance = SCALED_TOLERANCE) {
    return qdriver::Distance(client.At(x, y), MADE) <= tolerance;
}

// A rectangle shows the made colour out to its edges: its corner pixels and
// its middle.
bool FilledWithMade(const Capture& client, int left, int top, int size) {
    const int last = size - 1;
    return NearMade(client, left, top) && NearMade(client, left + last, top) &&
           NearMade(client, left, top + last) && NearMade(client, left + last, top + last) &&
           NearMade(client, left + size / 2, top + size / 2);
}

qdriver::Rgb RgbOf(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// Each column's colour fills its share of a size × size square: at the
// middle of its share, and a pixel inside either of its edges where it
// meets no other column, top, middle and bottom.
std::string CheckColumns(const Capture& client, int left, int top, int size,
                         const std::vector<COLORREF>& colours) {
    const int count = static_cast<int>(colours.size());
    for (int i = 0; i < count; ++i) {
        const int middle = left + (2 * i + 1) * size / (2 * count);
        for (const int y : {top + 1, top + size / 2, top + size - 2}) {
            const int x = i == 0 ? left : i == count - 1 ? left + size - 1 : middle;
            for (const int at : {middle, x}) {
                const Rgb seen = client.At(at, y);
                if (qdriver::Distance(seen, RgbOf(colours[static_cast<size_t>(i)])) > 3) {
                    return "column " + std::to_string(i) + " does not fill its share: at (" +
                           std::to_string(at) + ", " + std::to_string(y) + ") (" +
                           std::to_string(seen.r) + ", " + std::to_string(seen.g) + ", " +
                           std::to_string(seen.b) + ")";
                }
            }
        }
    }
    return "";
}

std::string CheckBoardPicture(const Capture& client, Outcome outcome) {
    switch (outcome) {
    case Outcome::NotDrawn:
        return BoardPictureAbsent(client) ? "" : "a board picture is drawn";
    case Outcome::Original:
        return BoardPictureShows(client) ? "" : "the board picture does not show";
    case Outcome::MadeColour:
        return FilledWithMade(client, BOARD_LEFT, BOARD_TOP, BOARD_SIZE)
                   ? ""
                   : "the made board picture does not fill (0, 80, 537, 537)";
    case Outcome::ThreeColumns:
    case Outcome::TwoColumns:
        return "no board picture of columns is made";
    case Outcome::MadeSquare:
        // Inside its square, over rows 2 to 5, where no piece stands.
        if (!FilledWithMade(client, BOARD_LEFT + 136, BlockTop(2) + 4, 240)) {
            return "the made board square does not fill the board's middle half";
        }
        return client.At(BOARD_LEFT + 60, BOARD_TOP + 300) == BACKGROUND
                   ? ""
                   : "the background does not show around the made board square";
    }
    return "";
}

std::string CheckQueenPicture(const Capture& client, Outcome outcome) {
    if (!BoardPictureShows(client, 7, 4)) {
        return "the board picture does not show";
    }
    const BlockView queen = ReadBlock(client, 7, 4);
    switch (outcome) {
    case Outcome::NotDrawn:
        return queen.piece.empty() ? "" : "something is drawn for the queen";
    case Outcome::Original:
        return queen.piece == QUEEN ? "" : "the queen does not show";
    case Outcome::MadeColour:
        return FilledWithMade(client, BlockLeft(4), BlockTop(7), SQUARE)
                   ? ""
                   : "the made queen picture does not fill its block";
    case Outcome::MadeSquare:
        if (!FilledWithMade(client, BlockLeft(4) + SQUARE / 4 + 1, BlockTop(7) + SQUARE / 4 + 1,
                            SQUARE / 2 - 2)) {
            return "the made queen square does not fill its block's middle half";
        }
        return client.At(BlockLeft(4) + 3, BlockTop(7) + 3) == SquareColour(7, 4)
                   ? ""
                   : "the board's square does not show around the made queen square";
    case Outcome::ThreeColumns:
        return CheckColumns(client, BlockLeft(4), BlockTop(7), SQUARE, THREE_COLUMNS);
    case Outcome::TwoColumns:
        return CheckColumns(client, BlockLeft(4), BlockTop(7), SQUARE, TWO_COLUMNS);
    }
    return "";
}

// Blocks without a piece show the board picture; a made one may leave them
// looking like no known piece ("?") rather than plain squares.
bool SamePieces(const Position& seen, const Position& expected, const BadCase& c) {
    const bool madeBoard = IsBoard(c) && (c.outcome == Outcome::MadeColour ||
                                          c.outcome == Outcome::MadeSquare);
    for (int r = 0; r < GRID; ++r) {
        for (int col = 0; col < GRID; ++col) {
            const std::wstring& want = expected.pieces[r][col];
            const std::wstring& got = seen.pieces[r][col];
            const bool boardShowsThrough = madeBoard && want.empty() && got == L"?";
            if (got != want && !boardShowsThrough) {
                return false;
            }
        }
    }
    return seen.selectedRow == expected.selectedRow && seen.selectedCol == expected.selectedCol &&
           seen.outlines == expected.outlines && seen.fills == expected.fills;
}

// Every block but the queen's (when its picture is the broken one) shows its piece.
Position ExpectedPieces(const BadCase& c, const Capture& client) {
    Position expected = StartingPosition();
    if (!IsBoard(c)) {
        expected.pieces[7][4] = ReadBlock(client, 7, 4).piece;
    }
    return expected;
}

void AnswerTheBoardBox(Session& session) {
    HWND box = WaitForDialog(session.Program(), BOARD_BOX_CAPTION);
    ASSERT_NE(box, nullptr) << "no \"Application Error!\" box";
    HWND main = FindWindowW(nullptr, TITLE);
    ASSERT_NE(main, nullptr) << "the main window does not exist while the box is open";
    EXPECT_FALSE(IsWindowVisible(main)) << "the main window is visible before the box is answered";
    EXPECT_EQ(VisibleDialogs(session.Program()).size(), 1u);
    std::vector<std::wstring> texts = qdriver::ChildTexts(box);
    EXPECT_NE(std::find(texts.begin(), texts.end(), BOARD_BOX_TEXT), texts.end())
        << "the box does not say \"Failed to load board image\"";
    HWND ok = FindChild(box, L"OK");
    ASSERT_NE(ok, nullptr);
    ClickCentre(ok);
}

// The piece whose picture is broken (the rook when it is the board) is
// selected, moved to (4, 4), selected there and moved back.
void MovePieceThereAndBack(Session& session, const BadCase& c, const Position& shown) {
    const int row = IsBoard(c) ? 0 : 7;
    const int col = IsBoard(c) ? 0 : 4;
    // A made queen covers its square, the yellow fill's corner included,
    // unless it draws nothing there.
    const bool fillVisible = IsBoard(c) || c.outcome == Outcome::NotDrawn ||
                             c.outcome == Outcome::Original || c.outcome == Outcome::MadeSquare;

    session.PressBlock(row, col);
    ASSERT_TRUE(session.WaitForClient([&](const Capture& s) { return ReadBlock(s, row, col).outlined; }))
        << "the piece's block cannot be selected";
    EXPECT_EQ(ReadBlock(session.LastClient(), row, col).filled, fillVisible)
        << "the block is not marked as occupied";

    Position moved = shown;
    moved.pieces[4][4] = moved.pieces[row][col];
    moved.pieces[row][col].clear();
    session.PressBlock(4, 4);
    ASSERT_TRUE(session.WaitForClient([&](const Capture& s) { return SamePieces(ReadPosition(s), moved, c); }))
        << "expected" << Describe(moved) << "\nseen" << Describe(ReadPosition(session.LastClient()));

    session.PressBlock(4, 4);
    ASSERT_TRUE(session.WaitForClient([](const Capture& s) { return ReadBlock(s, 4, 4).outlined; }));
    EXPECT_EQ(ReadBlock(session.LastClient(), 4, 4).filled, fillVisible)
        << "the piece did not arrive on (4, 4)";
    session.PressBlock(row, col);
    EXPECT_TRUE(session.WaitForClient([&](const Capture& s) { return SamePieces(ReadPosition(s), shown, c); }))
        << "expected" << Describe(shown) << "\nseen" << Describe(ReadPosition(session.LastClient()));
}

class BadPicture : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPicture, StartsReportsOnlyAnUnloadableBoardAndKeepsWorking) {
    const BadCase& c = GetParam();
    Session session([&](qdriver::Folder& folder) {
        CopyAllPictures(folder);
        Break(folder, c);
    });
    ASSERT_TRUE(session.Program().Started());
    if (IsBoard(c) && c.outcome == Outcome::NotDrawn) {
        AnswerTheBoardBox(session);
        if (HasFatalFailure()) {
            return;
        }
    }
    ASSERT_NE(session.WaitForMainWindow(), nullptr) << "the main window did not open";
    ASSERT_TRUE(session.Settle()) << "the program does not answer: " << session.State();
    EXPECT_TRUE(VisibleDialogs(session.Program()).empty()) << "a box is open";

    const Capture shown = session.Client();
    EXPECT_EQ(CheckFrame(shown), "");
    EXPECT_EQ(IsBoard(c) ? CheckBoardPicture(shown, c.outcome) : CheckQueenPicture(shown, c.outcome), "");
    const Position expected = ExpectedPieces(c, shown);
    EXPECT_TRUE(SamePieces(ReadPosition(shown), expected, c))
        << "expected" << Describe(expected) << "\nseen" << Describe(ReadPosition(shown));

    MovePieceThereAndBack(session, c, expected);

    qdriver::PressKeys({VK_MENU, VK_F4});
    EXPECT_EQ(session.WaitForExitCode(), 0u);
}

const BadCase BAD_CASES[] = {
    {"BoardMissing", BOARD_FILE, Fault::Missing, Outcome::NotDrawn},
    {"BoardZeroBytes", BOARD_FILE, Fault::ZeroBytes, Outcome::NotDrawn},
    {"BoardTruncated", BOARD_FILE, Fault::Truncated, Outcome::NotDrawn},
    {"BoardTextFile", BOARD_FILE, Fault::TextFile, Outcome::NotDrawn},
    {"BoardPngUnderBmpName", BOARD_FILE, Fault::OtherFormat, Outcome::Original},
    {"BoardOnePixel", BOARD_FILE, Fault::OnePixel, Outcome::MadeColour},
    {"BoardHuge", BOARD_FILE, Fault::Huge, Outcome::MadeColour},
    {"BoardWideAndFlat", BOARD_FILE, Fault::WideAndFlat, Outcome::MadeColour},
    {"BoardMetafile", BOARD_FILE, Fault::Metafile, Outcome::MadeSquare},
    {"BoardDirectory", BOARD_FILE, Fault::Directory, Outcome::NotDrawn},
    {"BoardHugeOneBit", BOARD_FILE, Fault::HugeOneBit, Outcome::MadeColour},
    {"QueenMissing", QUEEN, Fault::Missing, Outcome::NotDrawn},
    {"QueenZeroBytes", QUEEN, Fault::ZeroBytes, Outcome::NotDrawn},
    {"QueenTruncated", QUEEN, Fault::Truncated, Outcome::NotDrawn},
    {"QueenTextFile", QUEEN, Fault::TextFile, Outcome::NotDrawn},
    {"QueenBmpUnderPngName", QUEEN, Fault::OtherFormat, Outcome::MadeColour},
    {"QueenOnePixel", QUEEN, Fault::OnePixel, Outcome::MadeColour},
    {"QueenHuge", QUEEN, Fault::Huge, Outcome::MadeColour},
    {"QueenLongAndThin", QUEEN, Fault::LongAndThin, Outcome::MadeColour},
    {"QueenMetafile", QUEEN, Fault::Metafile, Outcome::MadeSquare},
    {"QueenDirectory", QUEEN, Fault::Directory, Outcome::NotDrawn},
    {"QueenOneBitRowTooLongForGdiplus", QUEEN, Fault::HugeOneBit, Outcome::MadeColour},
    {"QueenThreeByThreeColumns", QUEEN, Fault::ThreeColumns, Outcome::ThreeColumns},
    {"QueenTwoLongColumns", QUEEN, Fault::TwoLongColumns, Outcome::TwoColumns},
};

INSTANTIATE_TEST_SUITE_P(Every, BadPicture, ::testing::ValuesIn(BAD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
