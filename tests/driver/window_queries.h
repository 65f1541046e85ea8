#pragma once
// What the driver asks of a window: its class, its controls' texts, where it
// and its client area lie on the screen, and whether its thread has caught up.
#include <windows.h>

#include <string>
#include <vector>

namespace qdriver {

std::wstring WindowClass(HWND window);
// The texts of a window's child controls, in creation order.
std::vector<std::wstring> ChildTexts(HWND window);
RECT WindowRectOnScreen(HWND window);
// The client area in screen coordinates, from GetClientRect and ClientToScreen.
RECT ClientRectOnScreen(HWND window);
POINT ClientToScreenPoint(HWND window, int x, int y);
// A rectangle of the client area in screen coordinates.
RECT ClientToScreenRect(HWND window, const RECT& client);
// A cheap synchronisation: returns once the window's thread has handled all
// messages sent before this one (SendMessageTimeout with WM_NULL).
bool Sync(HWND window, DWORD timeoutMs);
// Returns once the window's thread has handled the input sent before the call
// and painted whatever that input asked for: sent messages are handled ahead
// of input, so it takes a few round trips, then an empty update region.
bool Settle(HWND window, DWORD timeoutMs);

}  // namespace qdriver
