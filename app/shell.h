#pragma once
// The application shell: the window class, the main window, its procedure,
// the message loop and the About box.
#include <windows.h>

// Window title and class name, the terminating zero included.
constexpr int TEXT_MAX = 100;

// The main window's style and its outer size, frame, caption and menu bar
// included. No sizing border and no maximise box, so the size never changes.
constexpr DWORD MAIN_WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int MAIN_WINDOW_WIDTH = 552;
constexpr int MAIN_WINDOW_HEIGHT = 674;

extern HINSTANCE g_hInstance;
extern ULONG_PTR g_gdiplusToken;
extern WCHAR g_titleText[TEXT_MAX];
extern WCHAR g_className[TEXT_MAX];

BOOL CreateMainWindow(HINSTANCE instance, int showCommand);

// What wWinMain does before its message loop: the title and the class name
// loaded from the resources linked into the program, the class registered,
// GDI+ started (once per process; it is never shut down, since pictures are
// still released after wWinMain returns), and the main window created, the
// model set up and the window shown with `showCommand` and painted. FALSE
// when the window could not be made. The tests and the benchmark start the
// real window through it too.
BOOL StartMainWindow(HINSTANCE instance, int showCommand);

// Runs until the quit message and returns its code, or 1 when the loop could
// not fetch a message.
int RunMessageLoop(HACCEL hAccelTable);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
