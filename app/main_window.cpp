#include "app/shell.h"
#include "graphics/graphics.h"
#include "model/game.h"
#include "resources/resource.h"

HINSTANCE g_hInstance = nullptr;
ULONG_PTR g_gdiplusToken = 0;
WCHAR g_titleText[TEXT_MAX];
WCHAR g_className[TEXT_MAX];

namespace {

// Where the main window opens, on the screen.
constexpr int MAIN_WINDOW_X = 300;
constexpr int MAIN_WINDOW_Y = 20;

void RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wcex = {};
    wcex.cbSize = sizeof(wcex);
    // No CS_DBLCLKS: a double click reaches the model as two presses.
    wcex.style = CS_HREDRAW | CS_VREDRAW;
    wcex.lpfnWndProc = MainWindowProc;
    wcex.cbClsExtra = 0;
    wcex.cbWndExtra = 0;
    wcex.hInstance = instance;
    wcex.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(RES_ICON));
    wcex.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wcex.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wcex.lpszMenuName = MAKEINTRESOURCEW(RES_MAIN);
    wcex.lpszClassName = g_className;
    wcex.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(RES_ICON_SMALL));
    RegisterClassExW(&wcex);
}

}  // namespace

BOOL CreateMainWindow(HINSTANCE instance, int showCommand) {
    g_hInstance = instance;
    // Created hidden: nothing may paint or press before the model is set up.
    g_hMainWnd = CreateWindowExW(0, g_className, g_titleText, MAIN_WINDOW_STYLE, MAIN_WINDOW_X,
                                 MAIN_WINDOW_Y, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, nullptr,
                                 nullptr, instance, nullptr);
    if (g_hMainWnd == nullptr) {
        return FALSE;
    }
    // May show the missing-board box, owned by the still hidden window.
    g_game.Init();
    ShowWindow(g_hMainWnd, showCommand);
    UpdateWindow(g_hMainWnd);
    return TRUE;
}

BOOL StartMainWindow(HINSTANCE instance, int showCommand) {
    LoadStringW(instance, RES_TITLE, g_titleText, TEXT_MAX);
    LoadStringW(instance, RES_MAIN, g_className, TEXT_MAX);
    RegisterMainWindowClass(instance);
    if (g_gdiplusToken == 0) {
        graphics::Start(&g_gdiplusToken);
    }
    return CreateMainWindow(instance, showCommand);
}

int RunMessageLoop(HACCEL hAccelTable) {
    MSG msg = {};
    for (;;) {
        BOOL result = GetMessageW(&msg, nullptr, 0, 0);
        if (result == 0) {
            return static_cast<int>(msg.wParam);
        }
        // An error would repeat on every call; looping on it would spin for ever.
        if (result == -1) {
            return 1;
        }
        if (TranslateAcceleratorW(msg.hwnd, hAccelTable, &msg) != 0) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
