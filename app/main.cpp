#include <cstddef>

#include "app/shell.h"
#include "resources/resource.h"

// The exe's load configuration, as far as DependentLoadFlags: MinGW-w64's
// IMAGE_LOAD_CONFIG_DIRECTORY64 gives that field another name from one
// release to the next, so the layout is spelt out here. Windows 10 1607 and
// later look for the exe's static imports where it says. GNU ld (2.40 and
// 2.44) does not point the image at it; the build does (tools/pe_image.py).
struct LoadConfiguration {
    DWORD size;
    BYTE before[0x4E - sizeof(DWORD)];
    WORD dependentLoadFlags;
    BYTE after[0x70 - 0x50];  // EditList to SEHandlerCount, all unused
};
static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY64, CSDVersion) + sizeof(WORD) ==
              offsetof(LoadConfiguration, dependentLoadFlags));
static_assert(sizeof(LoadConfiguration) == 0x70);

// The loader finds it by this name, which must stay unmangled.
extern "C" const LoadConfiguration _load_config_used
    __attribute__((aligned(8))) = {sizeof(LoadConfiguration), {}, LOAD_LIBRARY_SEARCH_SYSTEM32, {}};

// MinGW-w64's start-up: the C runtime, the static constructors, then wWinMain.
extern "C" int WinMainCRTStartup();

// The exe's entry, its first instruction. From here on every DLL loaded by
// name, by the program or by a DLL for it, comes from System32 and never from
// the exe's folder or the working directory, where anyone may have left one.
// The DLLs the exe imports are delay-loaded for this (cmake/dll_search.cmake).
extern "C" int QuendrilEntry() {
    if (!SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return 1;
    }
    // COM loads a server by the name the registry gives it, with the search
    // order of old, which starts in the exe's folder and ignores the one set
    // above. Wine registers GDI+'s picture codecs (WIC) by bare name: taken
    // from System32 now and kept for the process's life, it is the one COM
    // finds loaded later. Windows registers it by full path.
    LoadLibraryExW(L"windowscodecs.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return WinMainCRTStartup();
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPWSTR /*commandLine*/,
                    int showCommand) {
    // Whoever started the program must not read a failed start as success.
    if (!StartMainWindow(instance, showCommand)) {
        return 1;
    }
    HACCEL hAccelTable = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(RES_MAIN));
    return RunMessageLoop(hAccelTable);
}
