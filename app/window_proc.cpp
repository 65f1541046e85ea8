#include "app/shell.h"
#include "model/game.h"
#include "resources/resource.h"

namespace {

// Client coordinates arrive as unsigned 16-bit words; they are widened
// without sign extension, so they lie in 0..65535.
int LowWord(LPARAM lParam) {
    return static_cast<int>(LOWORD(lParam));
}

int HighWord(LPARAM lParam) {
    return static_cast<int>(HIWORD(lParam));
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case CMD_ABOUT:
        DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(RES_ABOUT), window, AboutDialogProc, 0);
        return 0;
    case CMD_EXIT:
        DestroyWindow(window);
        return 0;
    default:
        return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
    }
}

// Every paint draws the whole scene off screen and copies the whole client
// area in one operation, so no partial picture ever reaches the screen.
LRESULT OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(window, &ps);
    RECT rcClient;
    GetClientRect(window, &rcClient);
    HDC hdcMem = CreateCompatibleDC(hdc);
    // Compatible with the window's context: one made from the fresh memory
    // context would be monochrome.
    HBITMAP hbmMem = CreateCompatibleBitmap(hdc, rcClient.right, rcClient.bottom);
    HGDIOBJ hbmOld = SelectObject(hdcMem, hbmMem);
    {
        // Drawn, then copied to the window, while the surface lives; it must
        // be gone before its bitmap is deselected and its context deleted.
        Gdiplus::Graphics g(hdcMem);
        g_game.Draw(g);
        BitBlt(hdc, 0, 0, rcClient.right, rcClient.bottom, hdcMem, 0, 0, SRCCOPY);
    }
    SelectObject(hdcMem, hbmOld);
    DeleteDC(hdcMem);
    DeleteObject(hbmMem);
    EndPaint(window, &ps);
    return 0;
}

LRESULT OnLButtonDown(LPARAM lParam) {
    g_game.OnLButtonDown(LowWord(lParam), HighWord(lParam));
    return 0;
}

LRESULT OnLButtonUp(LPARAM lParam) {
    g_game.OnLButtonUp(LowWord(lParam), HighWord(lParam));
    return 0;
}

LRESULT OnDestroy() {
    PostQuitMessage(0);
    return 0;
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:     return OnCommand(window, wParam, lParam);
    case WM_PAINT:       return OnPaint(window);
    // The paint covers every pixel; erasing first would flash the class brush.
    case WM_ERASEBKGND:  return 1;
    case WM_LBUTTONDOWN: return OnLButtonDown(lParam);
    case WM_LBUTTONUP:   return OnLButtonUp(lParam);
    case WM_DESTROY:     return OnDestroy();
    default:             return DefWindowProcW(window, message, wParam, lParam);
    }
}
