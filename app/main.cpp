#include "app/shell.h"
#include "graphics/graphics.h"
#include "resources/resource.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPWSTR /*commandLine*/,
                    int showCommand) {
    LoadStringW(instance, RES_TITLE, g_titleText, TEXT_MAX);
    LoadStringW(instance, RES_MAIN, g_className, TEXT_MAX);
    RegisterMainWindowClass(instance);
    graphics::Start(&g_gdiplusToken);

    // Whoever started the program must not read a failed start as success.
    if (!CreateMainWindow(instance, showCommand)) {
        return 1;
    }
    HACCEL hAccelTable = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(RES_MAIN));
    return RunMessageLoop(hAccelTable);
}
