#pragma once
// A window's text, for the tests that read the boxes a program opens and for
// the end-to-end driver, which finds windows and controls by it.
#include <windows.h>

#include <string>

namespace support {

// The window's title, or a control's text; empty when it has none.
std::wstring WindowText(HWND window);

}  // namespace support
