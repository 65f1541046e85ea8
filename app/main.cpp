#include "app/shell.h"
#include "resources/resource.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPWSTR /*commandLine*/,
                    int showCommand) {
    // Whoever started the program must not read a failed start as success.
    if (!StartMainWindow(instance, showCommand)) {
        return 1;
    }
    HACCEL hAccelTable = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(RES_MAIN));
    return RunMessageLoop(hAccelTable);
}
