#pragma once
// The application shell: the window class, the main window, its procedure,
// the message loop and the About box.
#include <windows.h>

// Window title and class name, the terminating zero included.
constexpr int TEXT_MAX = 100;

extern HINSTANCE g_hInstance;
extern ULONG_PTR g_gdiplusToken;
extern WCHAR g_titleText[TEXT_MAX];
extern WCHAR g_className[TEXT_MAX];

void RegisterMainWindowClass(HINSTANCE instance);
BOOL CreateMainWindow(HINSTANCE instance, int showCommand);

// Runs until the quit message and returns its code, or 1 when the loop could
// not fetch a message.
int RunMessageLoop(HACCEL hAccelTable);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
