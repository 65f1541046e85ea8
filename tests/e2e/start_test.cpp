// The window as it opens: its title, size and style, and its first picture.
#include <gtest/gtest.h>

#include "tests/e2e/scene.h"
#include "tests/e2e/session.h"

namespace e2e {
namespace {

TEST(Start, WindowHasTheTitleAndAFixedOuterSize) {
    Session session;
    HWND window = session.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no visible window titled Quendril";

    RECT outer = qdriver::WindowRectOnScreen(window);
    EXPECT_EQ(outer.right - outer.left, 552);
    EXPECT_EQ(outer.bottom - outer.top, 674);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & WS_THICKFRAME, 0) << "the window can be resized";
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0) << "the window has a maximise box";
    EXPECT_NE(style & WS_CAPTION, 0);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    EXPECT_NE(GetMenu(window), nullptr) << "the window has no menu bar";
}

TEST(Start, FirstPictureShowsTheStartingPosition) {
    Session session;
    ASSERT_NE(session.WaitForMainWindow(), nullptr);
    const Position start = StartingPosition();
    // The first paint is on the screen once the disc is; the rest of it must be too.
    EXPECT_TRUE(session.WaitForClient([&](const Capture& c) { return ReadPosition(c) == start; }))
        << "expected" << Describe(start) << "\nseen" << Describe(ReadPosition(session.LastClient()));
    const Capture& client = session.LastClient();
    EXPECT_EQ(CheckFrame(client), "");
    EXPECT_TRUE(BoardPictureShows(client)) << "the board picture is not at (0, 80)";

    // The README's screenshot is this window, from this run.
    EXPECT_TRUE(qdriver::Capture::OfWindow(session.Window()).SavePng(L"screenshot-start.png"));
}

}  // namespace
}  // namespace e2e
