// Draws the scene the way the paint does, through a Gdiplus::Graphics on a
// memory device context, and reads the pixels back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/game.h"
#include "tests/unit/main_window_guard.h"
#include "tests/support/picture_files.h"
#include "tests/unit/fixtures.h"
#include "tests/unit/game_checks.h"
#include "tests/support/files.h"
#include "tests/unit/surface.h"

using testing_support::ExpectSamples;
using testing_support::GREEN;
using testing_support::LAVENDER;
using testing_support::MainClientSize;
using testing_support::OffScreenMainWindow;
using testing_support::PictureFolder;
using testing_support::Press;
using testing_support::RED;
using testing_support::StartedGame;
using testing_support::Surface;
using testing_support::YELLOW;

namespace {

constexpr uint32_t UNTOUCHED = Surface::UNTOUCHED;

support::Pixels Render(Game& game, SIZE size) {
    Surface surface(size.cx, size.cy);
    surface.Draw(game);
    return surface.Pixels();
}

// The outline is a 3-pixel pen centred on the block's edges: across the middle
// of each edge, the edge's own pixel and one either side are red, and the
// pixels two away show what lies beside the line.
void ExpectOutlineAround(const Surface& surface, int row, int col) {
    const int left = 18 + 62 * col;
    const int top = 98 + 62 * row;
    const int middleX = left + 31;
    const int middleY = top + 31;
    for (int d = -2; d <= 2; ++d) {
        const bool onLine = d >= -1 && d <= 1;
        const struct {
            const char* edge;
            int x;
            int y;
        } across[] = {{"top", middleX, top + d},
                      {"bottom", middleX, top + 62 + d},
                      {"left", left + d, middleY},
                      {"right", left + 62 + d, middleY}};
        for (const auto& p : across) {
            EXPECT_EQ(surface.At(p.x, p.y) == RED, onLine)
                << p.edge << " edge, " << d << " px across it, at " << p.x << "," << p.y
                << (onLine ? ", is not the outline's red: " : ", is red: ") << std::hex
                << surface.At(p.x, p.y);
        }
    }
}

// The presses ask a real window for their repaints; the scene is drawn here.
class Scene : public ::testing::Test {
protected:
    Scene() : size_(MainClientSize()), game_(StartedGame()) {}

    OffScreenMainWindow window_;
    SIZE size_;
    std::unique_ptr<Game> game_;
};

TEST_F(Scene, BackgroundPanelAndDiscAreFixed) {
    Surface surface(size_.cx, size_.cy);
    surface.Draw(*game_);
    const int right = size_.cx - 1;
    const int bottom = size_.cy - 1;
    ExpectSamples(surface, {
        {"top-left corner", 0, 0, LAVENDER},
        {"top-right corner", right, 0, LAVENDER},
        {"bottom-left corner", 0, bottom, LAVENDER},
        {"bottom-right corner", right, bottom, LAVENDER},
        {"right of the board", 545, 300, LAVENDER},
        {"left of the panel", 18, 40, LAVENDER},
        {"above the panel", 70, 8, LAVENDER},
        {"panel top-left", 21, 11, GREEN},
        {"panel bottom-right", 118, 68, GREEN},
        {"panel right of disc", 110, 40, GREEN},
        {"disc centre", 65, 40, RED},
        // 25 pixels of panel left of the disc, 35 right of it, 10 above and below.
        {"just inside disc left", 47, 40, RED},
        {"just outside disc left", 43, 40, GREEN},
        {"just inside disc right", 83, 40, RED},
        {"just outside disc right", 87, 40, GREEN},
        {"just inside disc top", 65, 22, RED},
        {"just outside disc top", 65, 18, GREEN},
        {"just inside disc bottom", 65, 58, RED},
        {"just outside disc bottom", 65, 62, GREEN},
    });
}

// The background is a fixed 560 x 674 fill; a larger surface shows where it ends.
TEST_F(Scene, BackgroundIsAFixedSizeWhateverTheSurface) {
    Surface large(700, 800);
    large.Draw(*game_);
    EXPECT_EQ(large.At(559, 673), LAVENDER);
    EXPECT_EQ(large.At(560, 300), UNTOUCHED);
    EXPECT_EQ(large.At(300, 674), UNTOUCHED);

    Surface small(200, 90);
    small.Draw(*game_);
    EXPECT_EQ(small.At(65, 40), RED);
    EXPECT_EQ(small.At(199, 5), LAVENDER);
    EXPECT_NE(small.At(199, 89), UNTOUCHED);
}

// A 100 x 100 picture of four colours shows where the board lands and that it is
// stretched to 537 x 537 whatever its own size.
TEST(SceneBoard, PictureOfAnySizeIsScaledInto537SquareAt0And80) {
    PictureFolder folder({L"ChessBoard2.bmp"});
    const uint32_t quadrants[4] = {0xFF0000C0, 0xFF00C000, 0xFFC00000, 0xFF808080};
    {
        Gdiplus::Bitmap source(100, 100, PixelFormat24bppRGB);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                source.SetPixel(x, y, Gdiplus::Color(quadrants[(y / 50) * 2 + x / 50]));
            }
        }
        CLSID bmp;
        ASSERT_TRUE(support::FindEncoder(L"image/bmp", &bmp));
        ASSERT_EQ(source.Save(L"ChessBoard2.bmp", &bmp, nullptr), Gdiplus::Ok);
    }
    auto game = StartedGame();
    Surface surface(MainClientSize().cx, MainClientSize().cy);
    surface.Draw(*game);

    // Samples in empty rows and in the frame strip, away from the pieces and
    // the quadrant borders at 268 and 348.
    ExpectSamples(surface, {
        {"top-left quadrant", 100, 280, quadrants[0]},
        {"top-right quadrant", 400, 280, quadrants[1]},
        {"bottom-left quadrant", 100, 420, quadrants[2]},
        {"bottom-right quadrant", 400, 420, quadrants[3]},
        // Scaling blends the outermost source pixels, about 5 pixels here.
        {"near the top-left corner", 8, 88, quadrants[0]},
        {"near the bottom-right corner", 528, 608, quadrants[3]},
        {"near the bottom-left corner", 8, 608, quadrants[2]},
        {"near the top-right corner", 528, 88, quadrants[1]},
        {"above the board", 300, 77, LAVENDER},
        {"right of the board", 540, 300, LAVENDER},
        {"below the board", 300, 620, LAVENDER},
    });
}

TEST_F(Scene, NothingSelectedMeansNoFillAndNoOutline) {
    Surface surface(size_.cx, size_.cy);
    surface.Draw(*game_);
    for (int y = 80; y < 617; ++y) {
        for (int x = 0; x < 537; ++x) {
            const uint32_t c = surface.At(x, y);
            ASSERT_NE(c, YELLOW) << x << "," << y;
            ASSERT_NE(c, RED) << x << "," << y;
        }
    }
}

// The fill lies under the piece, the outline over it, centred on the edge.
TEST_F(Scene, SelectedOccupiedBlockGetsFillUnderPieceAndOutlineOver) {
    const support::Pixels before = Render(*game_, size_);
    Press(*game_, 0, 0);  // the black rook
    Surface surface(size_.cx, size_.cy);
    surface.Draw(*game_);
    ExpectSamples(surface, {
        {"fill in the rook's transparent corner", 23, 103, YELLOW},
        {"fill near the bottom-right", 75, 155, YELLOW},
    });
    ExpectOutlineAround(surface, 0, 0);
    // The figure itself is drawn over the fill: its centre is unchanged.
    EXPECT_EQ(surface.At(49, 129), before.At(49, 129));
    EXPECT_NE(surface.At(49, 129), YELLOW);
    // The neighbour keeps its look.
    EXPECT_EQ(surface.At(111, 129), before.At(111, 129));
}

TEST_F(Scene, SelectedEmptyBlockGetsOutlineAndNoFill) {
    const support::Pixels before = Render(*game_, size_);
    Press(*game_, 3, 3);
    Surface surface(size_.cx, size_.cy);
    surface.Draw(*game_);
    ExpectOutlineAround(surface, 3, 3);
    for (const POINT p : {POINT{210, 290}, POINT{235, 315}, POINT{260, 340}}) {
        EXPECT_EQ(surface.At(p.x, p.y), before.At(p.x, p.y));
        EXPECT_NE(surface.At(p.x, p.y), YELLOW);
    }
}

TEST_F(Scene, MovedPieceIsDrawnAtItsNewBlock) {
    const support::Pixels start = Render(*game_, size_);
    Press(*game_, 0, 0);
    Press(*game_, 3, 3);
    const support::Pixels moved = Render(*game_, size_);
    auto block = [](const support::Pixels& px, int row, int col) {
        std::vector<uint32_t> out;
        for (int y = 0; y < 62; ++y) {
            for (int x = 0; x < 62; ++x) {
                out.push_back(px.At(18 + 62 * col + x, 98 + 62 * row + y));
            }
        }
        return out;
    };
    // (0, 0) and (3, 3) are both light squares, so the rook looks the same there,
    // and (0, 0) now looks like the empty light square (2, 0).
    EXPECT_EQ(block(moved, 3, 3), block(start, 0, 0));
    EXPECT_EQ(block(moved, 0, 0), block(start, 2, 0));
}

TEST(SceneMissingPictures, NoPiecePictureLeavesOnlyThatPieceOut) {
    PictureFolder folder({L"Queen White.png"});
    auto game = StartedGame();
    Surface surface(MainClientSize().cx, MainClientSize().cy);
    surface.Draw(*game);
    // The queen's square (7, 4) now looks like the empty square (5, 4) of the
    // same colour, while the king beside it is drawn.
    for (int dy = 0; dy < 62; dy += 5) {
        for (int dx = 0; dx < 62; dx += 5) {
            ASSERT_EQ(surface.At(266 + dx, 532 + dy), surface.At(266 + dx, 408 + dy));
        }
    }
    EXPECT_NE(surface.At(235, 563), surface.At(235, 439));
}

// A metafile draws nothing where it records nothing, and there the scene
// beneath shows: the board's square and the selection's fill under a piece,
// the background around the board.
TEST(SceneMetafiles, ShowWhatLiesBeneathWhereTheyDrawNothing) {
    PictureFolder folder;
    ASSERT_TRUE(support::WriteBytes(
        L"Pawn.png", support::SquareMetafile(100, 100, RGB(0, 0, 255))));
    OffScreenMainWindow window;
    auto game = StartedGame();
    Surface surface(MainClientSize().cx, MainClientSize().cy);
    surface.Draw(*game);
    // Pawn (1, 0) against the empty square (3, 0) of the same colour.
    EXPECT_EQ(surface.At(21, 163), surface.At(21, 287));
    EXPECT_EQ(surface.At(49, 191), 0xFF0000FFu);

    Press(*game, 1, 0);
    surface.Draw(*game);
    EXPECT_EQ(surface.At(21, 163), YELLOW);
    EXPECT_EQ(surface.At(49, 191), 0xFF0000FFu);
}

TEST(SceneMetafiles, BoardShowsTheBackgroundWhereItDrawsNothing) {
    PictureFolder folder;
    ASSERT_TRUE(support::WriteBytes(
        L"ChessBoard2.bmp", support::SquareMetafile(200, 200, RGB(0, 0, 255))));
    auto game = StartedGame();
    Surface surface(MainClientSize().cx, MainClientSize().cy);
    surface.Draw(*game);
    // Drawn at 537 x 537 from (0, 80), its square covers 134 to 402 across.
    EXPECT_EQ(surface.At(60, 300), LAVENDER);
    EXPECT_EQ(surface.At(268, 348), 0xFF0000FFu);
}

TEST_F(Scene, DrawingTwiceGivesTheSamePicture) {
    Press(*game_, 6, 2);
    EXPECT_EQ(Render(*game_, size_), Render(*game_, size_));
}

}  // namespace
