/*
 * Starts a program and observes it from outside, by process handle and id. Waiting, exit code and
 * resource figures go through the handle, while window searches match top-level windows by id. A
 * null handle stands for no process, which the state queries test for. Destroying the object ends
 * the program if it still runs.
 */
#include "tests/driver/process.h"

#include <psapi.h>

#include "tests/driver/wait.h"
#include "tests/support/window_text.h"

namespace qdriver {

namespace {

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
    // TRUE continues the enumeration, so every matching window is collected.
    return TRUE;
}

}  // namespace

Process::Process(const std::wstring& exe, const std::wstring& folder, const Desktop& desktop) {
    // The quotes keep a path with spaces together as one argument. CreateProcessW may write to
    // this buffer, so it cannot be a constant.
    std::wstring commandLine = L"\"" + exe + L"\"";
    std::wstring desktopName = desktop.StartupName();
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!desktopName.empty()) {
        // This points into desktopName, which must therefore live until CreateProcessW returns.
        startup.lpDesktop = desktopName.data();
    }
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.c_str(), &startup, &info)) {
        // Only the process handle is kept; while it is open, the system does not reuse the id that
        // the window search relies on.
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        id_ = info.dwProcessId;
    }
}

Process::~Process() {
    // Kill needs the handle, so it comes before the close.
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
    // A running process reports STILL_ACTIVE too, so this value alone does not tell a missing
    // process from a live one.
    DWORD code = STILL_ACTIVE;
    if (process_ != nullptr) {
        GetExitCodeProcess(process_, &code);
    }
    return code;
}

void Process::Kill() {
    if (Running()) {
        TerminateProcess(process_, 255);
        // TerminateProcess returns before the process is gone, hence the wait of up to ten
        // seconds.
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
            // An ended process also stops the wait, so a crash at start-up does not use up the
            // timeout; the result is then null, as on timeout.
            return result != nullptr || !Running();
        },
        timeoutMs);
    return result;
}

SIZE_T Process::PrivateBytes() const {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    // The size passed here tells the call that the longer structure is meant despite the cast.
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

}  // namespace qdriver
