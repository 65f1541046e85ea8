// The yardstick for the press-to-screen, start-up and memory figures: a
// Win32 + GDI+ program with Quendril's window style, size, place and menu
// bar, and nothing else. Each press in the client area repaints one fill of
// the other colour; there is no model and there are no pictures.
//
// Built a second time with MINIMAL_LOADS_PICTURES, it also makes the picture
// loads of Quendril's start-up, as the yardstick for that start-up: the same
// 33 Image::FromFile calls on the same files, each picture kept, and nothing
// done with them. Built a third time with MINIMAL_DECODES_EACH_FILE_ONCE as
// well, it makes only the first load of each file, 13 in all, each picture
// kept: the least any start-up that shows the 13 files can decode.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int WINDOW_X = 300;
constexpr int WINDOW_Y = 20;
constexpr int WINDOW_WIDTH = 552;
constexpr int WINDOW_HEIGHT = 674;
constexpr UINT CMD_EXIT = 105;
constexpr UINT CMD_ABOUT = 104;

// Colours no Quendril picture starts with, so an outside watcher can tell
// this window's first paint from whatever was on the screen before.
const Gdiplus::Color FILL_COLOURS[2] = {Gdiplus::Color(40, 90, 200), Gdiplus::Color(200, 120, 40)};

int g_colour = 0;

#ifdef MINIMAL_LOADS_PICTURES
// Quendril's 33 loads from its working directory, in its order: the board,
// then for each side its eight pawns, which share one file, and its back rank
// from column 0 to 7. The black side's files have no suffix. Each file once,
// where it is first loaded, in the build that decodes each file once.
std::vector<std::wstring> StartupPictures() {
    const wchar_t* const backRank[] = {L"Rook", L"Knight", L"Bishop", L"King",
                                       L"Queen", L"Bishop", L"Knight", L"Rook"};
    std::vector<std::wstring> files = {L".\\ChessBoard2.bmp"};
    for (const wchar_t* suffix : {L"", L" White"}) {
        for (int i = 0; i < 16; ++i) {
            const wchar_t* kind = i < 8 ? L"Pawn" : backRank[i - 8];
            const std::wstring file = std::wstring(L".\\") + kind + suffix + L".png";
#ifdef MINIMAL_DECODES_EACH_FILE_ONCE
            if (std::find(files.begin(), files.end(), file) != files.end()) {
                continue;
            }
#endif
            files.push_back(file);
        }
    }
    return files;
}

// Kept until the process ends, as Quendril keeps its pictures.
std::vector<std::unique_ptr<Gdiplus::Image>> g_pictures;

// False when a picture did not load: the yardstick would then be cheaper than
// the start-up it stands for, so it does not start at all.
bool LoadPictures() {
    const std::vector<std::wstring> files = StartupPictures();
#ifdef MINIMAL_DECODES_EACH_FILE_ONCE
    if (files.size() != 13) {
        return false;
    }
#endif
    for (const std::wstring& file : files) {
        g_pictures.emplace_back(Gdiplus::Image::FromFile(file.c_str(), FALSE));
        if (!g_pictures.back() || g_pictures.back()->GetLastStatus() != Gdiplus::Ok) {
            return false;
        }
    }
    return true;
}
#endif

// The same two drop-downs as Quendril's, so the menu bar and thus the client
// area have the same height.
HMENU MakeMenu() {
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, CMD_EXIT, L"E&xit");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, CMD_ABOUT, L"&About ...");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    return bar;
}

LRESULT OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(window, &ps);
    RECT rc;
    GetClientRect(window, &rc);
    {
        Gdiplus::Graphics g(hdc);
        Gdiplus::SolidBrush brush(FILL_COLOURS[g_colour]);
        g.FillRectangle(&brush, 0, 0, rc.right, rc.bottom);
    }
    EndPaint(window, &ps);
    return 0;
}

LRESULT OnPress(HWND window) {
    g_colour = 1 - g_colour;
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:       return OnPaint(window);
    case WM_ERASEBKGND:  return 1;
    case WM_LBUTTONDOWN: return OnPress(window);
    case WM_COMMAND:
        if (LOWORD(wParam) == CMD_EXIT) {
            DestroyWindow(window);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wcex = {};
    wcex.cbSize = sizeof(wcex);
    wcex.style = CS_HREDRAW | CS_VREDRAW;
    wcex.lpfnWndProc = WindowProc;
    wcex.hInstance = instance;
    wcex.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wcex.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wcex.lpszClassName = L"QUENDRIL_MINIMAL";
    RegisterClassExW(&wcex);
}

int RunMessageLoop() {
    MSG msg;
    BOOL result;
    while ((result = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return result == 0 ? static_cast<int>(msg.wParam) : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    RegisterWindowClass(instance);
    HWND window = CreateWindowExW(0, L"QUENDRIL_MINIMAL", L"Quendril minimal", WINDOW_STYLE,
                                  WINDOW_X, WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT, nullptr,
                                  MakeMenu(), instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
#ifdef MINIMAL_LOADS_PICTURES
    // Where Quendril loads them: after the window is made, before it shows.
    if (!LoadPictures()) {
        return 1;
    }
#endif
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return RunMessageLoop();
}
