#pragma once
// The Windows-side driver. Mostly it drives the built quendril.exe from
// outside, as a person would, for the end-to-end suite and the benchmark's
// figures measured from outside: it starts the program as a separate process
// in a folder of its own, finds its windows, moves the mouse and presses keys
// through SendInput, and reads the pixels on the screen; nothing is posted
// into the program's window. It runs under Wine and on Windows alike; what it
// shares with the tests and the benchmark below that (GDI owners, scratch
// folders, reading the screen, GDI+ start-up and its encoders) is in
// tests/support.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/pixels.h"
#include "tests/support/scratch_folder.h"

namespace qdriver {

// ---- Waiting ----

// Polls `condition` every few milliseconds until it holds or `timeoutMs`
// passes; returns whether it held. The only sleeps are the poll intervals.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);

// ---- The program's folder ----

// The folder the program is started in: emptied at the path a case names,
// filled with whatever pictures the case needs, deleted with the object.
using Folder = support::ScratchFolder;

// The last path element of a Windows path ("C:\x\Pawn.png" gives "Pawn.png").
std::wstring FileName(const std::wstring& path);
// The whole content of a file, or an empty string if it cannot be read.
std::string ReadFileBytes(const std::wstring& path);

// ---- Where the program's windows live ----

// Under Wine, bare Xvfb has no window manager, so windows get no caption. A
// Wine virtual desktop draws Wine's own frame and caption; the driver puts the
// calling thread and every program it starts on such a desktop. On Windows the
// current desktop is used as it is.
class Desktop {
public:
    // `name` names the virtual desktop (Wine only); width and height its size.
    Desktop(const std::wstring& name, int width, int height);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The desktop to start programs on ("WinSta0\\name"), or empty for the current one.
    const std::wstring& StartupName() const { return startupName_; }
    bool IsVirtual() const { return !startupName_.empty(); }
    // Puts the calling thread (one that owns no windows yet) on this desktop,
    // so it sees the same screen; threads do not inherit it.
    bool Enter() const;

private:
    HDESK desktop_ = nullptr;
    HDESK previous_ = nullptr;
    std::wstring startupName_;
};

bool RunningUnderWine();

// ---- The program ----

// The program's process. The destructor ends it if it still runs, so no case
// leaves a process behind.
class Process {
public:
    // Starts `exe` with the working directory `folder`, on `desktop`.
    Process(const std::wstring& exe, const std::wstring& folder, const Desktop& desktop);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return process_ != nullptr; }

    bool Running() const;
    // Waits for the process to end; false if it still runs after `timeoutMs`.
    bool WaitForExit(DWORD timeoutMs) const;
    // The exit code, or STILL_ACTIVE while it runs.
    DWORD ExitCode() const;
    void Kill();

    // A visible top-level window of this process with exactly this title;
    // null when there is none.
    HWND VisibleWindow(const std::wstring& title) const;
    // The same, waited for; null on timeout.
    HWND WaitForWindow(const std::wstring& title, DWORD timeoutMs) const;
    // Every visible top-level window of this process.
    std::vector<HWND> VisibleWindows() const;

    // Private bytes and working set, from GetProcessMemoryInfo.
    SIZE_T PrivateBytes() const;
    SIZE_T WorkingSet() const;
    // GDI objects of the process, or 0 where the platform does not count them
    // (Wine answers 0).
    DWORD GdiObjects() const;

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// ---- Windows ----

std::wstring WindowClass(HWND window);
// The texts of a window's child controls, in creation order.
std::vector<std::wstring> ChildTexts(HWND window);
RECT WindowRectOnScreen(HWND window);
// The client area in screen coordinates, from GetClientRect and ClientToScreen.
RECT ClientRectOnScreen(HWND window);
POINT ClientToScreenPoint(HWND window, int x, int y);
// A rectangle of the client area in screen coordinates.
RECT ClientToScreenRect(HWND window, const RECT& client);
// A cheap synchronisation: returns once the window's thread has handled all
// messages sent before this one (SendMessageTimeout with WM_NULL).
bool Sync(HWND window, DWORD timeoutMs);
// Returns once the window's thread has handled the input sent before the call
// and painted whatever that input asked for: sent messages are handled ahead
// of input, so it takes a few round trips, then an empty update region.
bool Settle(HWND window, DWORD timeoutMs);

// ---- Input (SendInput only) ----

// Moves the pointer to a screen pixel (absolute move over the virtual screen).
void MoveTo(POINT screen);
// Moves there, then presses and releases the left button.
void Click(POINT screen);
// Clicks at a client position of `window`.
void ClickClient(HWND window, int x, int y);
// Presses the keys in order and releases them in reverse order, e.g.
// {VK_MENU, VK_OEM_2} for Alt+/ or {VK_MENU, VK_F4} for Alt+F4. First the
// foreground window and the window under the pointer handle what has been
// sent to them, so that under Wine no word of an earlier pointer move or
// focus change comes between the keys (see driver.cpp).
void PressKeys(const std::vector<WORD>& virtualKeys);

// ---- Pixels ----

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::string ToString(const Rgb& c);

// Largest difference of one channel.
int Distance(const Rgb& a, const Rgb& b);

// A copy of a screen rectangle, taken with GetDC(NULL) and BitBlt.
class Capture {
public:
    Capture() = default;
    static Capture Of(const RECT& screenRect);
    // The client area of `window`: pixels are then addressed in client coordinates.
    static Capture OfClient(HWND window);
    static Capture OfWindow(HWND window);

    int Width() const { return pixels_.Width(); }
    int Height() const { return pixels_.Height(); }
    bool Empty() const { return pixels_.Empty(); }
    Rgb At(int x, int y) const;
    bool Contains(int x, int y) const { return pixels_.Contains(x, y); }
    bool SameAs(const Capture& other) const { return pixels_ == other.pixels_; }
    // How many pixels differ from `other`; all of them when the sizes differ.
    int CountDifferences(const Capture& other) const {
        return pixels_.CountDifferences(other.pixels_);
    }
    // Pixels of exactly this colour in the rectangle [x0, x1) × [y0, y1).
    int Count(const Rgb& colour, int x0, int y0, int x1, int y1) const;
    // Saves it as a PNG with GDI+'s encoder; false on failure.
    bool SavePng(const std::wstring& path) const;

private:
    support::Pixels pixels_;
};

}  // namespace qdriver
