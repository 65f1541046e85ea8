#pragma once
// Input as a person gives it, through SendInput only: nothing is posted into
// the program's window.
#include <windows.h>

#include <vector>

namespace qdriver {

// Moves the pointer to a screen pixel (absolute move over the virtual screen).
void MoveTo(POINT screen);
// Moves there, then presses and releases the left button.
void Click(POINT screen);
// Clicks at a client position of `window`.
void ClickClient(HWND window, int x, int y);
// Presses the keys in order and releases them in reverse order, e.g.
// {VK_MENU, VK_OEM_2} for Alt+/ or {VK_MENU, VK_F4} for Alt+F4. First the
// foreground window and the window under the pointer handle what has been
// sent to them, so that under Wine no word of an earlier pointer move or
// focus change comes between the keys (see input.cpp).
void PressKeys(const std::vector<WORD>& virtualKeys);

}  // namespace qdriver
