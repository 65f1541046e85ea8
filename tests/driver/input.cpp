#include "tests/driver/input.h"

#include "tests/driver/window_queries.h"

namespace qdriver {

namespace {

INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    return input;
}

INPUT KeyInput(WORD vk, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Absolute coordinates run 0..65535 over the primary screen; rounding up
// makes the system's own mapping back land on exactly this pixel.
LONG ToAbsolute(LONG pixel, int extent) {
    return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + extent - 1) / extent);
}

void Send(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT AbsoluteMouseInput(POINT screen, DWORD flags) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    return MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags,
                      ToAbsolute(screen.x, width), ToAbsolute(screen.y, height));
}

}  // namespace

void MoveTo(POINT screen) {
    Send({AbsoluteMouseInput(screen, 0)});
}

// The button events carry the position too. Under Wine the pointer's own
// echo of an earlier move can otherwise arrive between the move and the
// press, and the press lands where the pointer was before.
void Click(POINT screen) {
    Send({AbsoluteMouseInput(screen, 0), AbsoluteMouseInput(screen, MOUSEEVENTF_LEFTDOWN),
          AbsoluteMouseInput(screen, MOUSEEVENTF_LEFTUP)});
}

void ClickClient(HWND window, int x, int y) {
    Click(ClientToScreenPoint(window, x, y));
}

// Under Wine, each time the pointer enters one of a program's windows (any
// pointer move through SendInput does: Wine warps the X pointer, under a
// grab of its own) and each time one of its windows gets the focus, the X
// server sends that program the keyboard's state as X sees it, and Wine 10
// then releases every key that X does not hold. X never sees the keys that
// SendInput presses. A program that reads that state between the press of
// Alt and the next key of a chord gets an Alt release there: Alt pressed and
// released alone, which opens its window's system menu, and the rest of the
// chord goes to that menu. So before a key goes down, the threads that the
// keys and the pointer reach handle whatever is already on its way to them:
// each handles the X events that are waiting whenever it looks for messages.
namespace {

void CatchUpBeforeKeys() {
    constexpr DWORD SYNC_TIMEOUT_MS = 2000;
    POINT pointer = {};
    GetCursorPos(&pointer);
    HWND targets[] = {GetForegroundWindow(), WindowFromPoint(pointer)};
    for (HWND target : targets) {
        if (target == nullptr) {
            continue;
        }
        // As in Settle: the first round trip may be answered before the
        // waiting events are looked at.
        for (int i = 0; i < 3; ++i) {
            Sync(target, SYNC_TIMEOUT_MS);
        }
    }
}

}  // namespace

void PressKeys(const std::vector<WORD>& virtualKeys) {
    CatchUpBeforeKeys();
    std::vector<INPUT> inputs;
    for (WORD vk : virtualKeys) {
        inputs.push_back(KeyInput(vk, false));
    }
    for (auto it = virtualKeys.rbegin(); it != virtualKeys.rend(); ++it) {
        inputs.push_back(KeyInput(*it, true));
    }
    Send(inputs);
}

}  // namespace qdriver
