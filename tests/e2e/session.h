#pragma once
// One run of the real program for one test: a folder of its own with the
// pictures the case chooses, the process, its window, presses and captures.
// A failing test leaves a screenshot of the window beside the test output.
#include <functional>
#include <string>
#include <vector>

#include "tests/driver/driver.h"

namespace e2e {

extern const wchar_t* const TITLE;  // "Quendril"

// Long enough for a slow, cold Wine; a passing case never waits this long.
constexpr DWORD WAIT_MS = 10000;

// The built program and the 13 shipped pictures, as Windows paths.
const std::wstring& ProgramPath();
const std::vector<std::wstring>& PicturePaths();
std::wstring ShippedPicture(const std::wstring& name);

// The desktop the suite's programs run on, made once per test process.
const qdriver::Desktop& SuiteDesktop();

// "Suite.Name" of the running test, usable in a file name.
std::wstring CurrentTestName();

// Where a failing test's screenshot goes: beside the test output.
std::wstring FailureScreenshotPath();

// Fills the program's folder before it starts.
using Prepare = std::function<void(qdriver::Folder&)>;
// All 13 pictures.
void CopyAllPictures(qdriver::Folder& folder);

class Session {
public:
    explicit Session(const Prepare& prepare = CopyAllPictures);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    qdriver::Process& Program() { return process_; }
    const qdriver::Folder& Folder() const { return folder_; }

    // Waits until the main window is visible and its first paint is on the
    // screen; null on timeout.
    HWND WaitForMainWindow(DWORD timeoutMs = WAIT_MS);
    HWND Window() const { return window_; }

    qdriver::Capture Client() const;
    // Captures the client area until `condition` holds or time runs out.
    bool WaitForClient(const std::function<bool(const qdriver::Capture&)>& condition,
                       DWORD timeoutMs = WAIT_MS);
    const qdriver::Capture& LastClient() const { return last_; }

    void Press(int x, int y);
    void PressBlock(int row, int col);
    // Returns once the program has handled the input so far and painted.
    bool Settle();

    // Waits for the process to end and returns its exit code (STILL_ACTIVE on timeout).
    DWORD WaitForExitCode(DWORD timeoutMs = WAIT_MS);

    // What became of the program, for a failure message: whether it still
    // runs, with its exit code if not, and whether its main window is there.
    std::string State() const;

    // Saves the window (the screen if there is none) beside the test output.
    void SaveFailureScreenshot() const;

private:
    qdriver::Folder folder_;
    qdriver::Process process_;
    HWND window_ = nullptr;
    qdriver::Capture last_;
};

// A visible dialog of the process with this caption, waited for; null on timeout.
HWND WaitForDialog(const qdriver::Process& process, const std::wstring& caption,
                   DWORD timeoutMs = WAIT_MS);
// The visible dialogs (#32770) of the process.
std::vector<HWND> VisibleDialogs(const qdriver::Process& process);
// A child control of `dialog` with this text, or null.
HWND FindChild(HWND dialog, const std::wstring& text);
// Clicks in the middle of a window (a button, a menu item).
void ClickCentre(HWND window);

}  // namespace e2e
