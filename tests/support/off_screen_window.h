#pragma once
// A repaint target for the model's tests: the model sends its repaint
// requests to the main window, and this window keeps them where a test can
// take them.
#include <windows.h>

namespace support {

// A top-level window shown off the screen whose procedure paints nothing, so
// repaint requests sent to it stay in its update region until they are taken.
// (A window that is never shown keeps no update region at all.)
class OffScreenWindow {
public:
    OffScreenWindow();
    ~OffScreenWindow();
    OffScreenWindow(const OffScreenWindow&) = delete;
    OffScreenWindow& operator=(const OffScreenWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    // True when a repaint was requested since the last call; clears it.
    bool TakeRepaintRequest();

private:
    HWND hwnd_;
};

}  // namespace support
