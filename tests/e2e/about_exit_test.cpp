// The About box from the menu and both shortcuts, closed three ways; and the
// three ways to end the program.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/e2e/menu.h"
#include "tests/e2e/scene.h"
#include "tests/e2e/session.h"

namespace e2e {
namespace {

const wchar_t* const ABOUT_CAPTION = L"About Quendril";

enum class Opener { HelpMenu, AltSlash, AltQuestionMark };
enum class Closer { OkButton, Enter, Escape };

// These names become part of the test names, where googletest accepts only letters, digits and
// underscores.
const char* Name(Opener o) {
    switch (o) {
    case Opener::HelpMenu: return "HelpMenu";
    case Opener::AltSlash: return "AltSlash";
    case Opener::AltQuestionMark: return "AltQuestionMark";
    }
    return "";
}

const char* Name(Closer c) {
    switch (c) {
    case Closer::OkButton: return "OkButton";
    case Closer::Enter: return "Enter";
    case Closer::Escape: return "Escape";
    }
    return "";
}

// googletest finds PrintTo by argument-dependent lookup, so it has to stay in the enum's namespace
// to be used in failure messages.
void PrintTo(Opener o, std::ostream* out) {
    *out << Name(o);
}

void PrintTo(Closer c, std::ostream* out) {
    *out << Name(c);
}

// "?" and "/" share one key on the US layout.
void PressAltSlash() {
    qdriver::PressKeys({VK_MENU, VK_OEM_2});
}

void PressAltQuestionMark() {
    qdriver::PressKeys({VK_MENU, VK_SHIFT, VK_OEM_2});
}

// False means that the menu could not be reached or the opener is unknown. The shortcuts report
// true as soon as the keys are sent, so one that does nothing shows up later, when the caller
// waits for the box.
bool Open(Session& session, Opener opener) {
    switch (opener) {
    case Opener::HelpMenu:
        return ChooseFirstItemOfMenu(session.Program(), session.Window(), 1);
    case Opener::AltSlash:
        PressAltSlash();
        return true;
    case Opener::AltQuestionMark:
        PressAltQuestionMark();
        return true;
    }
    return false;
}

// The button is looked up by its text, so the caller must have checked that it exists. Enter and
// Escape name no window, so the box needs the keyboard focus for them to close it.
void Close(HWND box, Closer closer) {
    switch (closer) {
    case Closer::OkButton:
        ClickCentre(FindChild(box, L"OK"));
        break;
    case Closer::Enter:
        qdriver::PressKeys({VK_RETURN});
        break;
    case Closer::Escape:
        qdriver::PressKeys({VK_ESCAPE});
        break;
    }
}

// Polls because a box may take a moment to vanish after the closing input; false if one is still
// visible after WAIT_MS.
bool NoDialogLeft(const qdriver::Process& process) {
    return qdriver::WaitFor([&] { return VisibleDialogs(process).empty(); }, WAIT_MS);
}

class About : public ::testing::TestWithParam<std::tuple<Opener, Closer>> {};

TEST_P(About, OpensOnceBlocksTheBoardAndClosesLeavingItUnchanged) {
    const Opener opener = std::get<0>(GetParam());
    const Closer closer = std::get<1>(GetParam());
    Session session;
    ASSERT_NE(session.WaitForMainWindow(), nullptr);
    // Selecting the rook first gives the open box something to protect: with (0, 0) selected, a
    // press that got through to (5, 5) would move the rook there.
    session.PressBlock(0, 0);
    ASSERT_TRUE(session.WaitForClient([](const Capture& c) { return ReadBlock(c, 0, 0).outlined; }));
    // Taken only after the outline is seen, since an earlier capture could lack it and then not
    // match the board later.
    const Capture before = session.Client();

    ASSERT_TRUE(Open(session, opener)) << "could not reach the Help menu";
    HWND box = WaitForDialog(session.Program(), ABOUT_CAPTION);
    ASSERT_NE(box, nullptr) << "no About Quendril box";
    EXPECT_EQ(VisibleDialogs(session.Program()).size(), 1u);
    // Fatal, because Close clicks this button without a check of its own.
    ASSERT_NE(FindChild(box, L"OK"), nullptr) << "the box has no OK button";

    // While it is open: a press that would move the rook, and the shortcut
    // again. Both must do nothing; input is handled in order, so by the time
    // the closing key or click is handled, they have been.
    session.PressBlock(5, 5);
    PressAltSlash();
    Close(box, closer);
    EXPECT_TRUE(NoDialogLeft(session.Program())) << "a box is still open: the shortcut opened a second one";
    EXPECT_TRUE(session.WaitForClient([&](const Capture& c) { return c.SameAs(before); }))
        << "the board changed while the box was open:" << Describe(ReadPosition(session.LastClient()));

    // And the window works again: the rook moves, the shortcut opens the box.
    session.PressBlock(3, 3);
    // The rook is still selected from before the box opened, so the single press on (3, 3) moves
    // it. The piece is copied to its new block before the old one is cleared.
    Position moved = StartingPosition();
    moved.pieces[3][3] = moved.pieces[0][0];
    moved.pieces[0][0].clear();
    EXPECT_TRUE(session.WaitForClient([&](const Capture& c) { return ReadPosition(c) == moved; }))
        << "expected" << Describe(moved) << "\nseen" << Describe(ReadPosition(session.LastClient()));
    PressAltSlash();
    HWND again = WaitForDialog(session.Program(), ABOUT_CAPTION);
    EXPECT_NE(again, nullptr) << "the shortcut does not work after the box was closed";
    // The expectation above does not end the test, so Escape is pressed only when there is a box
    // to close.
    if (again != nullptr) {
        qdriver::PressKeys({VK_ESCAPE});
        EXPECT_TRUE(NoDialogLeft(session.Program()));
    }
}

// Three openers by three closers make nine tests, named like AltSlash_Escape.
INSTANTIATE_TEST_SUITE_P(
    Every, About,
    ::testing::Combine(::testing::Values(Opener::HelpMenu, Opener::AltSlash, Opener::AltQuestionMark),
                       ::testing::Values(Closer::OkButton, Closer::Enter, Closer::Escape)),
    [](const auto& info) {
        return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
    });

// Every way to end the program ends it with exit code 0.
enum class Ending { FileExit, AltF4, CaptionClose };

std::string Name(Ending e) {
    switch (e) {
    case Ending::FileExit: return "FileExit";
    case Ending::AltF4: return "AltF4";
    case Ending::CaptionClose: return "CaptionClose";
    }
    return "";
}

void PrintTo(Ending e, std::ostream* out) {
    *out << Name(e);
}

class Exit : public ::testing::TestWithParam<Ending> {};

TEST_P(Exit, EndsTheProcessWithCodeZero) {
    Session session;
    ASSERT_NE(session.WaitForMainWindow(), nullptr);
    switch (GetParam()) {
    case Ending::FileExit:
        ASSERT_TRUE(ChooseFirstItemOfMenu(session.Program(), session.Window(), 0))
            << "could not reach the File menu";
        break;
    case Ending::AltF4:
        qdriver::PressKeys({VK_MENU, VK_F4});
        break;
    case Ending::CaptionClose:
        // True on Windows, and under Wine on a virtual desktop. Under Wine without one both halves
        // are false, and the test stops before it clicks where no close button is.
        ASSERT_TRUE(SuiteDesktop().IsVirtual() || !qdriver::RunningUnderWine())
            << "without a Wine virtual desktop the window has no caption";
        qdriver::Click(CloseButtonCentre(session.Window()));
        break;
    }
    EXPECT_EQ(session.WaitForExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Every, Exit,
                         ::testing::Values(Ending::FileExit, Ending::AltF4, Ending::CaptionClose),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace e2e
