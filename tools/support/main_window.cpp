/*
 * Runs the start-up steps that must precede a message loop.
 */
#include "tools/support/main_window.h"

#include "app/shell.h"
#include "model/game.h"
#include "resources/resource.h"
#include "tools/support/pictures.h"

namespace support {

HWND StartMainWindow(int showCommand) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    LoadStringW(instance, RES_TITLE, g_titleText, TEXT_MAX);
    LoadStringW(instance, RES_MAIN, g_className, TEXT_MAX);
    RegisterMainWindowClass(instance);
    // Needed before the window is created, since that also sets up the model's pictures.
    StartGraphics();
    return CreateMainWindow(instance, showCommand) ? g_hMainWnd : nullptr;
}

}  // namespace support
