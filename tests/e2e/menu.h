#pragma once
// Reaching the menu bar, the drop-down menus and the caption's close button
// with the mouse, as a person does: find where they are drawn, click there.
#include "tests/driver/driver.h"

namespace e2e {

// Opens the drop-down menu at `index` of the window's menu bar (0 File, 1 Help)
// and clicks its first item. False if the bar or the drop-down was not found.
bool ChooseFirstItemOfMenu(const qdriver::Process& process, HWND window, int index);

// The middle of the caption's close button, in screen pixels.
POINT CloseButtonCentre(HWND window);

}  // namespace e2e
