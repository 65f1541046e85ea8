/*
 * Uses a window's update region as a flag: invalidating the window sets it, and TakeRepaintRequest
 * reads and clears it.
 */
#include "tests/support/off_screen_window.h"

#include "app/shell.h"

namespace support {

namespace {

LRESULT CALLBACK UnpaintedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

OffScreenWindow::OffScreenWindow() {
    WNDCLASSEXW wcex = {};
    wcex.cbSize = sizeof(wcex);
    wcex.lpfnWndProc = UnpaintedWindowProc;
    wcex.hInstance = GetModuleHandleW(nullptr);
    wcex.lpszClassName = L"QuendrilOffScreenWindow";
    // For a second window the class already exists; this call then fails harmlessly, since the
    // window is created by class name.
    RegisterClassExW(&wcex);
    // Of the main window's size: it stands in for the main window.
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wcex.lpszClassName, L"",
                            WS_POPUP, -4000, -4000, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT,
                            nullptr, nullptr, wcex.hInstance, nullptr);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    // Showing the window leaves it in need of painting; without this the first TakeRepaintRequest
    // would report a request nobody made.
    ValidateRect(hwnd_, nullptr);
}

OffScreenWindow::~OffScreenWindow() {
    DestroyWindow(hwnd_);
}

bool OffScreenWindow::TakeRepaintRequest() {
    const bool requested = GetUpdateRect(hwnd_, nullptr, FALSE) != FALSE;
    ValidateRect(hwnd_, nullptr);
    return requested;
}

}  // namespace support
