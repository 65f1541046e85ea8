// A program that loads DLLs as Quendril did before it restricted where they
// come from: gdiplus and uxtheme as static imports, version, windowscodecs and
// propsys by name with the default search order. Started beside the planted
// DLLs, it shows they are the kind that runs; the package check must reject
// it, having none of the exe's guards (see tests/checks).
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <uxtheme.h>

#include <initializer_list>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::Status started = Gdiplus::GdiplusStartup(&token, &input, nullptr);
    IsThemeActive();
    for (const wchar_t* name : {L"version.dll", L"windowscodecs.dll", L"propsys.dll"}) {
        LoadLibraryW(name);
    }
    if (started == Gdiplus::Ok) {
        Gdiplus::GdiplusShutdown(token);
    }
    return 0;
}
