// The scene's case that shows the model's message box: without its board
// picture the start reports it, and the scene is drawn without the board. It
// takes the display, as the shell's cases do, since Wine puts the box in the
// middle of the screen, over the main window a shell case reads back; the
// scene's other cases draw off the screen and run beside everything.
#include <gtest/gtest.h>

#include "model/game.h"
#include "tests/unit/fixtures.h"
#include "tests/unit/game_checks.h"
#include "tests/unit/main_window_guard.h"
#include "tests/unit/surface.h"

using testing_support::ExpectSamples;
using testing_support::LAVENDER;
using testing_support::MainClientSize;
using testing_support::MessageBoxWatcher;
using testing_support::OffScreenMainWindow;
using testing_support::PictureFolder;
using testing_support::Press;
using testing_support::RED;
using testing_support::StartedGame;
using testing_support::Surface;

namespace {

TEST(SceneMissingPictures, NoBoardPictureLeavesEverythingElse) {
    PictureFolder folder({L"ChessBoard2.bmp"});
    OffScreenMainWindow window;
    MessageBoxWatcher watcher;
    auto game = StartedGame();
    Press(*game, 3, 3);
    Surface surface(MainClientSize().cx, MainClientSize().cy);
    surface.Draw(*game);
    ExpectSamples(surface, {
        {"where the frame would be", 6, 300, LAVENDER},
        {"an empty square", 111, 315, LAVENDER},
        {"the disc", 65, 40, RED},
        {"the outline", 235, 284, RED},
    });
    // The pieces are drawn: the black king's centre is not background.
    EXPECT_NE(surface.At(235, 129), LAVENDER);
}

}  // namespace
