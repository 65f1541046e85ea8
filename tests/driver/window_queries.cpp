/*
 * Answers the driver's questions about a window through plain Win32 calls made afresh each time.
 * Places inside the client area become screen places by adding where the client origin lies on the
 * screen. Settle joins Sync's round trips with WaitFor's polling, so the input it waits for has to
 * be sent first.
 */
#include "tests/driver/window_queries.h"

#include "tests/driver/wait.h"
#include "tests/support/window_text.h"

namespace qdriver {

namespace {

BOOL CALLBACK CollectChildText(HWND child, LPARAM lParam) {
    reinterpret_cast<std::vector<std::wstring>*>(lParam)->push_back(support::WindowText(child));
    return TRUE;
}

}  // namespace

// The zeroed buffer makes a failed call return an empty string.
std::wstring WindowClass(HWND window) {
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, 256);
    return buffer;
}

std::vector<std::wstring> ChildTexts(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(window, CollectChildText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

RECT WindowRectOnScreen(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

// GetClientRect puts the top left corner at (0, 0), so a 300 by 200 client area with its origin at
// (10, 50) becomes (10, 50, 310, 250).
RECT ClientRectOnScreen(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&client, origin.x, origin.y);
    return client;
}

POINT ClientToScreenPoint(HWND window, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(window, &point);
    return point;
}

RECT ClientToScreenRect(HWND window, const RECT& client) {
    const POINT origin = ClientToScreenPoint(window, 0, 0);
    RECT rect = client;
    OffsetRect(&rect, origin.x, origin.y);
    return rect;
}

bool Sync(HWND window, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

// The timeout bounds each of the five steps on its own, so a call can last about five times
// timeoutMs.
bool Settle(HWND window, DWORD timeoutMs) {
    // The first round trip may be answered before the queued input is
    // fetched; the next ones only after it has been dispatched.
    for (int i = 0; i < 3; ++i) {
        if (!Sync(window, timeoutMs)) {
            return false;
        }
    }
    bool painted = WaitFor(
        [&] {
            RECT update;
            return !GetUpdateRect(window, &update, FALSE);
        },
        timeoutMs);
    // One more, so the paint's copy has reached the screen.
    return painted && Sync(window, timeoutMs);
}

}  // namespace qdriver
