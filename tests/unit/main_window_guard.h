#pragma once
// The model sends its repaint requests and its one message box to g_hMainWnd.
// A press while it is null would invalidate every window on the desktop, and
// a handle left behind by a case that stopped at a failed assertion would name
// a destroyed window in the next case. These give the model a window for one
// scope and put back the one it had, however the scope ends.
#include "model/game.h"
#include "tests/support/off_screen_window.h"

namespace testing_support {

class MainWindowGuard {
public:
    explicit MainWindowGuard(HWND window) : previous_(g_hMainWnd) { g_hMainWnd = window; }
    ~MainWindowGuard() { g_hMainWnd = previous_; }
    MainWindowGuard(const MainWindowGuard&) = delete;
    MainWindowGuard& operator=(const MainWindowGuard&) = delete;

private:
    HWND previous_;
};

// A real window, off the screen, as the model's main window for one scope.
// The window is made before the guard and destroyed after it, so g_hMainWnd
// never names a window that is gone.
class OffScreenMainWindow {
public:
    OffScreenMainWindow() : guard_(window_.Handle()) {}

    HWND Handle() const { return window_.Handle(); }
    // True when the model asked for a repaint since the last call; clears it.
    bool TakeRepaintRequest() { return window_.TakeRepaintRequest(); }

private:
    support::OffScreenWindow window_;
    MainWindowGuard guard_;
};

}  // namespace testing_support
