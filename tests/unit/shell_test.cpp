// The shell as the program runs it: the real window class and main window,
// the real window procedure and message loop, and the About box, with the
// program's resources linked into this test.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "app/shell.h"
#include "model/game.h"
#include "resources/resource.h"
#include "tests/unit/import_entry.h"
#include "tests/unit/main_window_guard.h"
#include "tests/unit/fixtures.h"
#include "tests/unit/surface.h"

using testing_support::MainWindowGuard;
using testing_support::PointImportAt;
using testing_support::MessageBoxWatcher;
using testing_support::SeenBox;
using testing_support::Surface;

namespace {

constexpr uint32_t LAVENDER = 0xFFE8E3F4;

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

// The shell's globals as they are before wWinMain runs: no instance, no
// strings, and the model as its static construction leaves it, without
// pictures or selection. Rebuilding the one model in place releases whatever
// a case loaded into it.
void ResetProgramState() {
    g_game.~Game();
    new (&g_game) Game();
    g_hInstance = nullptr;
    g_titleText[0] = L'\0';
    g_className[0] = L'\0';
}

// Removes every message waiting for this thread, a quit message included, so
// that none reaches the next case's loop or box.
void DropQueuedMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Every case starts from the state before wWinMain runs and leaves that
// state behind, whatever it asserted: its window destroyed, its class gone,
// no quit message queued, the model's pictures released and g_hMainWnd null.
// So each case passes alone, as CTest runs it, and in one process with all
// the others.
class Shell : public ::testing::Test {
protected:
    Shell() { ResetProgramState(); }

    ~Shell() override {
        if (g_hMainWnd != nullptr && IsWindow(g_hMainWnd)) {
            DestroyWindow(g_hMainWnd);
        }
        DropQueuedMessages();
        if (!registeredClass_.empty()) {
            UnregisterClassW(registeredClass_.c_str(), Instance());
        }
        ResetProgramState();
    }

    // What wWinMain does before its message loop. A message box at start is
    // answered, so that a missing board picture fails the case instead of
    // waiting for a person.
    HWND Start() {
        MessageBoxWatcher watcher;
        StartMainWindow(Instance(), SW_SHOWNORMAL);
        registeredClass_ = g_className;
        startBoxes_ = watcher.Seen();
        return g_hMainWnd;
    }

    std::vector<SeenBox> startBoxes_;

private:
    MainWindowGuard mainWindow_{nullptr};
    std::wstring registeredClass_;
};

// Takes the quit message that a destroyed main window posts, if any.
bool TakeQuit(WPARAM* pCode) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            *pCode = msg.wParam;
            return true;
        }
        DispatchMessageW(&msg);
    }
    return false;
}

// Wine copies a window's painted pixels to the X screen when the thread finds
// its message queue empty; until then the screen shows the last copy. This
// handles whatever is queued and then finds the queue empty once more.
void LetPaintReachTheScreen() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
    }
}

// The screen's pixels of the main window's client area.
support::Pixels ClientOnScreen(HWND window) {
    RECT rc;
    GetClientRect(window, &rc);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    Surface screen(rc.right, rc.bottom);
    screen.CaptureScreen(origin.x, origin.y);
    return screen.Pixels();
}

// Where two client pictures differ, for a readable failure.
::testing::AssertionResult SamePicture(const support::Pixels& actual,
                                       const support::Pixels& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
        return ::testing::AssertionFailure() << actual << " instead of " << expected;
    }
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            if (actual.At(x, y) != expected.At(x, y)) {
                return ::testing::AssertionFailure()
                       << actual.CountDifferences(expected) << " pixels differ, first at " << x
                       << "," << y << ": " << std::hex << actual.At(x, y) << " instead of "
                       << expected.At(x, y);
            }
        }
    }
    return ::testing::AssertionFailure();
}

support::Pixels SceneOffScreen(HWND window) {
    RECT rc;
    GetClientRect(window, &rc);
    Surface surface(rc.right, rc.bottom);
    HDC hdc = GetDC(window);
    surface.DrawCompatibleWith(g_game, hdc);
    ReleaseDC(window, hdc);
    return surface.Pixels();
}

// The suites' names say which part of the shell they look at.
class MainWindow : public Shell {};
class MainWindowFailure : public Shell {};
class WindowProcedure : public Shell {};
class MessageLoop : public Shell {};

TEST_F(MainWindow, IsCreatedShownAndSetUpAsTheProgramNeedsIt) {
    EXPECT_EQ(g_hInstance, nullptr);
    EXPECT_EQ(g_hMainWnd, nullptr);
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_hInstance, Instance());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetParent(window), nullptr);

    wchar_t title[TEXT_MAX] = {};
    GetWindowTextW(window, title, TEXT_MAX);
    EXPECT_STREQ(title, L"Quendril");

    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 300);
    EXPECT_EQ(outer.top, 20);
    EXPECT_EQ(outer.right - outer.left, 552);
    EXPECT_EQ(outer.bottom - outer.top, 674);

    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(GetMenu(window), nullptr);

    // The model was set up before the window was shown, and its board
    // picture loaded: no box, the gateway says so after the model has read
    // the load's status, and the shown window has the picture's frame where
    // a missing picture would leave the background.
    EXPECT_EQ(g_game.board.GetBlock(0, 0)->side, SideBlack);
    EXPECT_TRUE(startBoxes_.empty());
    EXPECT_TRUE(graphics::IsLoaded(g_game.board.pImage));
    LetPaintReachTheScreen();
    const support::Pixels screen = ClientOnScreen(window);
    ASSERT_TRUE(SamePicture(screen, SceneOffScreen(window)));
    EXPECT_NE(screen.At(6, 300), LAVENDER) << "no board picture on the screen";
}

// Without its class the window cannot be made: nothing is set up or shown.
TEST_F(MainWindowFailure, WithoutItsClassNothingIsSetUp) {
    lstrcpyW(g_className, L"QuendrilNeverRegistered");
    g_titleText[0] = L'\0';
    EXPECT_FALSE(CreateMainWindow(Instance(), SW_SHOWNORMAL));
    EXPECT_EQ(g_hMainWnd, nullptr);
    EXPECT_EQ(g_hInstance, Instance());
    EXPECT_EQ(g_game.board.pImage, nullptr);
    EXPECT_EQ(g_game.blackPieces[0].pBoard, nullptr);
}

TEST_F(MainWindow, ClassIsRegisteredWithMenuIconsAndNoDoubleClicks) {
    Start();
    WNDCLASSEXW wcex = {};
    wcex.cbSize = sizeof(wcex);
    ASSERT_TRUE(GetClassInfoExW(Instance(), L"QUENDRIL", &wcex));
    EXPECT_EQ(wcex.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wcex.lpfnWndProc, MainWindowProc);
    EXPECT_EQ(wcex.cbClsExtra, 0);
    EXPECT_EQ(wcex.cbWndExtra, 0);
    EXPECT_EQ(wcex.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EXPECT_EQ(wcex.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_NE(wcex.hIcon, nullptr);
    EXPECT_NE(wcex.hIconSm, nullptr);
    EXPECT_EQ(wcex.lpszMenuName, MAKEINTRESOURCEW(RES_MAIN));
}

TEST_F(MainWindow, PaintPutsTheWholeSceneOnTheScreen) {
    HWND window = Start();
    g_game.OnLButtonDown(49, 129);  // the selection marks are part of the scene
    UpdateWindow(window);
    LetPaintReachTheScreen();
    EXPECT_TRUE(SamePicture(ClientOnScreen(window), SceneOffScreen(window)));

    // A paint for a small part repaints that part from the same full scene.
    g_game.OnLButtonDown(235, 315);  // moves the rook; asks for a full repaint
    ValidateRect(window, nullptr);
    RECT part = {200, 280, 270, 350};
    InvalidateRect(window, &part, TRUE);
    UpdateWindow(window);
    LetPaintReachTheScreen();
    const support::Pixels screen = ClientOnScreen(window);
    const support::Pixels scene = SceneOffScreen(window);
    for (int y = part.top; y < part.bottom; ++y) {
        for (int x = part.left; x < part.right; ++x) {
            ASSERT_EQ(screen.At(x, y), scene.At(x, y)) << x << "," << y;
        }
    }
}

TEST_F(WindowProcedure, EraseBackgroundDrawsNothingAndSaysDone) {
    HWND window = Start();
    LetPaintReachTheScreen();
    HDC hdc = GetDC(window);
    const support::Pixels before = ClientOnScreen(window);
    EXPECT_EQ(MainWindowProc(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0), 1);
    EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0), 1);
    ReleaseDC(window, hdc);
    LetPaintReachTheScreen();
    EXPECT_TRUE(SamePicture(ClientOnScreen(window), before));
}

struct MouseCase {
    const char* name;
    UINT message;
    LPARAM lParam;
    bool selects;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class WindowProcedureMouse : public Shell, public ::testing::WithParamInterface<MouseCase> {};

// Coordinates are unsigned words: with a block moved out to x, y 65500, a
// press at 65530 reaches it, which a sign-extended -6 would not.
TEST_P(WindowProcedureMouse, PassesUnsignedCoordinatesToTheModel) {
    const MouseCase& param = GetParam();
    HWND window = Start();
    Block* pBlock = g_game.board.GetBlock(4, 4);
    pBlock->x = 65500;
    pBlock->y = 65500;

    EXPECT_EQ(MainWindowProc(window, param.message, 0, param.lParam), 0);
    EXPECT_EQ(g_game.pSelectedBlock == pBlock, param.selects);
}

INSTANTIATE_TEST_SUITE_P(Messages, WindowProcedureMouse, ::testing::Values(
    MouseCase{"PressWithHighBitsSet", WM_LBUTTONDOWN, MAKELPARAM(65530, 65530), true},
    MouseCase{"PressElsewhere", WM_LBUTTONDOWN, MAKELPARAM(65530, 10), false},
    MouseCase{"ReleaseDoesNothing", WM_LBUTTONUP, MAKELPARAM(65530, 65530), false},
    MouseCase{"RightPressIsNotAPress", WM_RBUTTONDOWN, MAKELPARAM(65530, 65530), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The default procedure, as this program's import table holds it: the
// shell's code calls DefWindowProcW through this one entry.
extern "C" decltype(&DefWindowProcW) __imp_DefWindowProcW;

struct DefaultCall {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
};

decltype(&DefWindowProcW) g_defaultProcedure = nullptr;
std::vector<DefaultCall> g_defaultCalls;

LRESULT WINAPI RecordDefaultCall(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = g_defaultProcedure(window, message, wParam, lParam);
    g_defaultCalls.push_back({window, message, wParam, lParam, result});
    return result;
}

// While it lives, every call this program makes to the default procedure
// still goes to the real one, and is written down on the way: the import
// table's entry names a recorder that passes the call on, and is put back
// when the log goes.
class DefaultProcedureLog {
public:
    DefaultProcedureLog() {
        g_defaultCalls.clear();
        g_defaultProcedure = PointImportAt(&__imp_DefWindowProcW, &RecordDefaultCall);
    }
    ~DefaultProcedureLog() { PointImportAt(&__imp_DefWindowProcW, g_defaultProcedure); }
    DefaultProcedureLog(const DefaultProcedureLog&) = delete;
    DefaultProcedureLog& operator=(const DefaultProcedureLog&) = delete;

    const std::vector<DefaultCall>& Calls() const { return g_defaultCalls; }
};

// The default procedure does nothing with a command it does not know and
// answers 0, as a procedure that swallowed the command would: only the call
// itself tells the two apart.
TEST_F(WindowProcedure, UnknownCommandGoesToTheDefaultProcedure) {
    HWND window = Start();
    MessageBoxWatcher watcher;
    const WPARAM command = MAKEWPARAM(4242, 0);
    LRESULT answer = -1;
    std::vector<DefaultCall> calls;
    {
        DefaultProcedureLog log;
        answer = MainWindowProc(window, WM_COMMAND, command, 0);
        calls = log.Calls();
    }
    ASSERT_EQ(calls.size(), 1u) << "calls that reached the default procedure";
    EXPECT_EQ(calls[0].window, window);
    EXPECT_EQ(calls[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(calls[0].wParam, command);
    EXPECT_EQ(calls[0].lParam, 0);
    EXPECT_EQ(answer, calls[0].result);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(watcher.Seen().empty());
}

TEST_F(WindowProcedure, AboutCommandOpensTheModalBoxAndReturnsOnceClosed) {
    HWND window = Start();
    MessageBoxWatcher watcher;
    // From the menu (notification 0) and from an accelerator (1) alike.
    for (WORD source : {0, 1}) {
        EXPECT_EQ(MainWindowProc(window, WM_COMMAND, MAKEWPARAM(CMD_ABOUT, source), 0), 0);
    }
    ASSERT_EQ(watcher.Seen().size(), 2u);
    for (const auto& box : watcher.Seen()) {
        EXPECT_EQ(box.caption, L"About Quendril");
        EXPECT_NE(box.text.find(L"Quendril, Version 1.0"), std::wstring::npos);
        EXPECT_TRUE(box.textsFit) << "a line of the box's text is cut off";
        EXPECT_FALSE(box.ownerEnabled);
    }
    EXPECT_TRUE(IsWindowEnabled(window));
}

struct EndCase {
    const char* name;
    UINT message;
    WPARAM wParam;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class WindowEnd : public Shell, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WindowEnd, DestroysTheWindowAndPostsQuitWithZero) {
    HWND window = Start();
    SendMessageW(window, GetParam().message, GetParam().wParam, 0);
    EXPECT_FALSE(IsWindow(window));
    WPARAM code = 99;
    ASSERT_TRUE(TakeQuit(&code));
    EXPECT_EQ(code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowEnd, ::testing::Values(
    EndCase{"FileExit", WM_COMMAND, MAKEWPARAM(CMD_EXIT, 0)},
    EndCase{"CloseRequest", WM_CLOSE, 0},
    EndCase{"SystemMenuClose", WM_SYSCOMMAND, SC_CLOSE}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The message loop ----

TEST_F(MessageLoop, ReturnsTheQuitCode) {
    Start();
    PostQuitMessage(7);
    EXPECT_EQ(RunMessageLoop(nullptr), 7);
}

struct KeyCase {
    const char* name;
    UINT message;
    WPARAM character;
    LPARAM lParam;
    bool opensAbout;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// A quit posted at once would also end the About box's own loop; this one
// waits until no box is open.
class QuitOnceNoBoxIsOpen {
public:
    QuitOnceNoBoxIsOpen() { s_timer = SetTimer(nullptr, 0, 50, OnTimer); }
    ~QuitOnceNoBoxIsOpen() { KillTimer(nullptr, s_timer); }

private:
    static BOOL CALLBACK FindBox(HWND hwnd, LPARAM lParam) {
        wchar_t className[16] = {};
        GetClassNameW(hwnd, className, 16);
        if (lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(hwnd)) {
            *reinterpret_cast<bool*>(lParam) = true;
        }
        return TRUE;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
        bool boxOpen = false;
        EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&boxOpen));
        if (!boxOpen) {
            KillTimer(nullptr, s_timer);
            PostQuitMessage(0);
        }
    }
    static inline UINT_PTR s_timer = 0;
};

class MessageLoopAccelerators : public Shell, public ::testing::WithParamInterface<KeyCase> {};

constexpr LPARAM ALT_DOWN = 1 << 29;

// Holds Alt down in the thread's key state, as a real keystroke would.
class AltKeyState {
public:
    explicit AltKeyState(bool down) {
        GetKeyboardState(saved_);
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_MENU] = down ? 0x80 : 0;
        SetKeyboardState(state);
    }
    ~AltKeyState() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

// The loop applies the table before dispatching: a character with Alt
// becomes the About command, a plain character stays a character.
TEST_P(MessageLoopAccelerators, TranslateCharactersWithAltOnly) {
    const KeyCase& param = GetParam();
    HWND window = Start();
    MessageBoxWatcher watcher;
    HACCEL table = LoadAcceleratorsW(Instance(), MAKEINTRESOURCEW(RES_MAIN));
    ASSERT_NE(table, nullptr);
    AltKeyState alt(param.lParam == ALT_DOWN);
    PostMessageW(window, param.message, param.character, param.lParam | 1);
    QuitOnceNoBoxIsOpen quit;
    EXPECT_EQ(RunMessageLoop(table), 0);
    EXPECT_EQ(watcher.Seen().size(), param.opensAbout ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Keys, MessageLoopAccelerators, ::testing::Values(
    KeyCase{"AltQuestionMark", WM_SYSCHAR, '?', ALT_DOWN, true},
    KeyCase{"AltSlash", WM_SYSCHAR, '/', ALT_DOWN, true},
    KeyCase{"PlainQuestionMark", WM_CHAR, '?', 0, false},
    KeyCase{"PlainSlash", WM_CHAR, '/', 0, false},
    KeyCase{"AltOtherCharacter", WM_SYSCHAR, 'q', ALT_DOWN, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The About box's procedure ----

struct DialogCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    INT_PTR result;
    INT_PTR endCode;  // -1: the box stays open
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

// Filled inside the box's modal loop.
struct DialogProbe {
    DialogCase row;
    bool ran = false;
    bool openBefore = false;
    bool focusOnOk = false;
    INT_PTR result = -99;
    bool stillOpen = false;
} g_probe;

constexpr INT_PTR CLOSED_BY_TEST = 77;

// EndDialog hides the box at once and re-enables its owner; the modal loop
// ends only later. So right after the call, a box the procedure ended is
// hidden, and one it left alone is still shown with its owner disabled.
bool IsOpen(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    return IsWindowVisible(dialog) && owner != nullptr && !IsWindowEnabled(owner);
}

// The case's box is the thread's one dialog. It is found by its class, not its
// caption: reading the caption asks the procedure, which may claim the
// question and answer nothing. It is probed once it is shown, which happens
// when its loop first finds the queue empty.
BOOL CALLBACK ProbeAboutBox(HWND hwnd, LPARAM) {
    wchar_t className[16] = {};
    GetClassNameW(hwnd, className, 16);
    if (g_probe.ran || lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(hwnd)) {
        return TRUE;
    }
    g_probe.ran = true;
    g_probe.openBefore = IsOpen(hwnd);
    g_probe.focusOnOk = GetFocus() == GetDlgItem(hwnd, IDOK);
    g_probe.result = AboutDialogProc(hwnd, g_probe.row.message, g_probe.row.wParam, 0);
    g_probe.stillOpen = IsOpen(hwnd);
    // Only a box the procedure left open is the test's to end: ending one
    // that it ended would put the test's code over the procedure's.
    if (g_probe.stillOpen) {
        EndDialog(hwnd, CLOSED_BY_TEST);
    }
    return FALSE;
}

// The box's modal loop hands every message it takes to the thread's message
// filter first, so the probe runs inside that loop whatever the procedure
// answers. A timer would not: a procedure that claims every message leaves the
// box's paint pending for good, and while a paint is pending no timer's
// message is ever taken.
LRESULT CALLBACK OnDialogMessage(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_DIALOGBOX) {
        EnumThreadWindows(GetCurrentThreadId(), ProbeAboutBox, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class AboutBox : public Shell, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(AboutBox, ProcedureAnswersByMessageAlone) {
    HWND window = Start();
    g_probe = DialogProbe();
    g_probe.row = GetParam();
    HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, OnDialogMessage, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const INT_PTR ended = DialogBoxParamW(Instance(), MAKEINTRESOURCEW(RES_ABOUT), window,
                                          AboutDialogProc, 0);
    UnhookWindowsHookEx(hook);

    ASSERT_TRUE(g_probe.ran);
    ASSERT_TRUE(g_probe.openBefore);
    EXPECT_TRUE(g_probe.focusOnOk);
    EXPECT_EQ(g_probe.result, GetParam().result);
    EXPECT_EQ(g_probe.stillOpen, GetParam().endCode == -1)
        << (g_probe.stillOpen ? "the procedure left the box open" : "the procedure ended the box");
    EXPECT_EQ(ended, GetParam().endCode == -1 ? CLOSED_BY_TEST : GetParam().endCode);
}

INSTANTIATE_TEST_SUITE_P(Messages, AboutBox, ::testing::Values(
    DialogCase{"InitDialog", WM_INITDIALOG, 0, TRUE, -1},
    DialogCase{"Ok", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), TRUE, IDOK},
    DialogCase{"OkWithAnyNotification", WM_COMMAND, MAKEWPARAM(IDOK, 0x1234), TRUE, IDOK},
    DialogCase{"Cancel", WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), TRUE, IDCANCEL},
    DialogCase{"OtherCommand", WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), FALSE, -1},
    DialogCase{"OtherMessage", WM_MOUSEMOVE, 0, FALSE, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
