#include "tests/driver/driver.h"

#include <objidl.h>
#include <gdiplus.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>

#include "tests/support/pictures.h"
#include "tests/support/screen.h"
#include "tests/support/window_text.h"

namespace qdriver {

namespace {

// Short enough that a wait ends within a frame of its condition, long enough
// not to starve the program we are waiting for.
constexpr DWORD POLL_INTERVAL_MS = 1;

struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window)) {
        search->found.push_back(window);
    }
    return TRUE;
}

BOOL CALLBACK CollectChildText(HWND child, LPARAM lParam) {
    reinterpret_cast<std::vector<std::wstring>*>(lParam)->push_back(support::WindowText(child));
    return TRUE;
}

// The size that a Wine virtual desktop of this name gets is read from the
// registry when Wine's explorer creates it.
void RegisterVirtualDesktopSize(const std::wstring& name, int width, int height) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    std::wstring size = std::to_wstring(width) + L"x" + std::to_wstring(height);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(size.c_str()),
                   static_cast<DWORD>((size.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    return input;
}

INPUT KeyInput(WORD vk, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Absolute coordinates run 0..65535 over the primary screen; rounding up
// makes the system's own mapping back land on exactly this pixel.
LONG ToAbsolute(LONG pixel, int extent) {
    return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + extent - 1) / extent);
}

void Send(std::vector<INPUT> inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace

// ---- Waiting ----

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(POLL_INTERVAL_MS);
    }
}

// ---- Files ----

std::wstring FileName(const std::wstring& path) {
    return support::FileNameOf(path.c_str());
}

std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

// ---- Where the program's windows live ----

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

Desktop::Desktop(const std::wstring& name, int width, int height) {
    if (!RunningUnderWine()) {
        return;
    }
    RegisterVirtualDesktopSize(name, width, height);
    desktop_ = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (desktop_ == nullptr) {
        return;
    }
    previous_ = GetThreadDesktop(GetCurrentThreadId());
    // This thread must see the same screen and send input to the same
    // desktop as the programs it starts there.
    if (!SetThreadDesktop(desktop_)) {
        CloseDesktop(desktop_);
        desktop_ = nullptr;
        return;
    }
    startupName_ = L"WinSta0\\" + name;
}

bool Desktop::Enter() const {
    return desktop_ == nullptr || SetThreadDesktop(desktop_);
}

Desktop::~Desktop() {
    if (desktop_ != nullptr) {
        SetThreadDesktop(previous_);
        CloseDesktop(desktop_);
    }
}

// ---- The program ----

Process::Process(const std::wstring& exe, const std::wstring& folder, const Desktop& desktop) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    std::wstring desktopName = desktop.StartupName();
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!desktopName.empty()) {
        startup.lpDesktop = desktopName.data();
    }
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        id_ = info.dwProcessId;
    }
}

Process::~Process() {
    Kill();
    if (process_ != nullptr) {
        CloseHandle(process_);
    }
}

bool Process::Running() const {
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool Process::WaitForExit(DWORD timeoutMs) const {
    return process_ != nullptr && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (process_ != nullptr) {
        GetExitCodeProcess(process_, &code);
    }
    return code;
}

void Process::Kill() {
    if (Running()) {
        TerminateProcess(process_, 255);
        WaitForSingleObject(process_, 10000);
    }
}

std::vector<HWND> Process::VisibleWindows() const {
    WindowSearch search{id_, {}};
    EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Process::VisibleWindow(const std::wstring& title) const {
    for (HWND window : VisibleWindows()) {
        if (support::WindowText(window) == title) {
            return window;
        }
    }
    return nullptr;
}

HWND Process::WaitForWindow(const std::wstring& title, DWORD timeoutMs) const {
    HWND result = nullptr;
    WaitFor(
        [&] {
            result = VisibleWindow(title);
            return result != nullptr || !Running();
        },
        timeoutMs);
    return result;
}

SIZE_T Process::PrivateBytes() const {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(process_, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    // Windows fills both with the same commit charge; Wine 8 leaves
    // PrivateUsage at 0 for another process.
    return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

SIZE_T Process::WorkingSet() const {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(process_, &counters, sizeof(counters));
    return counters.WorkingSetSize;
}

DWORD Process::GdiObjects() const {
    return GetGuiResources(process_, GR_GDIOBJECTS);
}

// ---- Windows ----

std::wstring WindowClass(HWND window) {
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, 256);
    return buffer;
}

std::vector<std::wstring> ChildTexts(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(window, CollectChildText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

RECT WindowRectOnScreen(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

RECT ClientRectOnScreen(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&client, origin.x, origin.y);
    return client;
}

POINT ClientToScreenPoint(HWND window, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(window, &point);
    return point;
}

RECT ClientToScreenRect(HWND window, const RECT& client) {
    const POINT origin = ClientToScreenPoint(window, 0, 0);
    RECT rect = client;
    OffsetRect(&rect, origin.x, origin.y);
    return rect;
}

bool Sync(HWND window, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

bool Settle(HWND window, DWORD timeoutMs) {
    // The first round trip may be answered before the queued input is
    // fetched; the next ones only after it has been dispatched.
    for (int i = 0; i < 3; ++i) {
        if (!Sync(window, timeoutMs)) {
            return false;
        }
    }
    bool painted = WaitFor(
        [&] {
            RECT update;
            return !GetUpdateRect(window, &update, FALSE);
        },
        timeoutMs);
    // One more, so the paint's copy has reached the screen.
    return painted && Sync(window, timeoutMs);
}

// ---- Input ----

INPUT AbsoluteMouseInput(POINT screen, DWORD flags) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    return MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags,
                      ToAbsolute(screen.x, width), ToAbsolute(screen.y, height));
}

void MoveTo(POINT screen) {
    Send({AbsoluteMouseInput(screen, 0)});
}

// The button events carry the position too. Under Wine the pointer's own
// echo of an earlier move can otherwise arrive between the move and the
// press, and the press lands where the pointer was before.
void Click(POINT screen) {
    Send({AbsoluteMouseInput(screen, 0), AbsoluteMouseInput(screen, MOUSEEVENTF_LEFTDOWN),
          AbsoluteMouseInput(screen, MOUSEEVENTF_LEFTUP)});
}

void ClickClient(HWND window, int x, int y) {
    Click(ClientToScreenPoint(window, x, y));
}

// Under Wine, each time the pointer enters one of a program's windows (any
// pointer move through SendInput does: Wine warps the X pointer, under a
// grab of its own) and each time one of its windows gets the focus, the X
// server sends that program the keyboard's state as X sees it, and Wine 10
// then releases every key that X does not hold. X never sees the keys that
// SendInput presses. A program that reads that state between the press of
// Alt and the next key of a chord gets an Alt release there: Alt pressed and
// released alone, which opens its window's system menu, and the rest of the
// chord goes to that menu. So before a key goes down, the threads that the
// keys and the pointer reach handle whatever is already on its way to them:
// each handles the X events that are waiting whenever it looks for messages.
namespace {

void CatchUpBeforeKeys() {
    constexpr DWORD SYNC_TIMEOUT_MS = 2000;
    POINT pointer = {};
    GetCursorPos(&pointer);
    HWND targets[] = {GetForegroundWindow(), WindowFromPoint(pointer)};
    for (HWND target : targets) {
        if (target == nullptr) {
            continue;
        }
        // As in Settle: the first round trip may be answered before the
        // waiting events are looked at.
        for (int i = 0; i < 3; ++i) {
            Sync(target, SYNC_TIMEOUT_MS);
        }
    }
}

}  // namespace

void PressKeys(const std::vector<WORD>& virtualKeys) {
    CatchUpBeforeKeys();
    std::vector<INPUT> inputs;
    for (WORD vk : virtualKeys) {
        inputs.push_back(KeyInput(vk, false));
    }
    for (auto it = virtualKeys.rbegin(); it != virtualKeys.rend(); ++it) {
        inputs.push_back(KeyInput(*it, true));
    }
    Send(inputs);
}

// ---- Pixels ----

std::string ToString(const Rgb& c) {
    char text[32];
    std::snprintf(text, sizeof(text), "(%d, %d, %d)", c.r, c.g, c.b);
    return text;
}

int Distance(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Capture Capture::Of(const RECT& screenRect) {
    Capture capture;
    support::ScreenArea area(screenRect);
    if (!area.Read()) {
        return capture;
    }
    capture.pixels_ = area.Pixels();
    return capture;
}

Capture Capture::OfClient(HWND window) {
    return Of(ClientRectOnScreen(window));
}

Capture Capture::OfWindow(HWND window) {
    return Of(WindowRectOnScreen(window));
}

Rgb Capture::At(int x, int y) const {
    Rgb c;
    if (!Contains(x, y)) {
        return c;
    }
    const std::uint32_t pixel = pixels_.At(x, y);
    c.r = static_cast<std::uint8_t>(pixel >> 16);
    c.g = static_cast<std::uint8_t>(pixel >> 8);
    c.b = static_cast<std::uint8_t>(pixel);
    return c;
}

int Capture::Count(const Rgb& colour, int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(Height(), y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(Width(), x1); ++x) {
            count += At(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

bool Capture::SavePng(const std::wstring& path) const {
    if (Empty()) {
        return false;
    }
    CLSID png;
    if (!support::FindEncoder(L"image/png", &png)) {
        return false;
    }
    std::vector<std::uint32_t> copy = pixels_.Values();
    Gdiplus::Bitmap bitmap(Width(), Height(), Width() * 4, PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(copy.data()));
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace qdriver
