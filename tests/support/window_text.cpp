/*
 * Reads a window's text with room for the terminator, then trims to the length actually copied.
 */
#include "tests/support/window_text.h"

namespace support {

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

}  // namespace support
