#pragma once
// The program under test as a process of its own: started in its folder on
// the driver's desktop, its windows found, its memory and exit code read.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/driver/desktop.h"
#include "tests/support/scratch_folder.h"

namespace qdriver {

// The folder the program is started in: emptied at the path a case names,
// filled with whatever pictures the case needs, deleted with the object.
using Folder = support::ScratchFolder;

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

}  // namespace qdriver
