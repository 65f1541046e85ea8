#include "tests/e2e/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/e2e/scene.h"
#include "tests/support/picture_names.h"
#include "tests/support/window_text.h"
#include "tests/support/files.h"

namespace e2e {

const wchar_t* const TITLE = L"Quendril";

namespace {

// Exists only between SetUp and TearDown of the environment below; SuiteDesktop dereferences it
// unchecked, so it must not be called during static initialisation.
std::unique_ptr<qdriver::Desktop> g_desktop;

// Made before any test runs: a thread may change its desktop only while it
// owns no windows.
class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The process id keeps the desktops of two test runs at the same time apart.
        std::wstring name = L"QuendrilE2E-" + std::to_wstring(GetCurrentProcessId());
        g_desktop = std::make_unique<qdriver::Desktop>(name, 1024, 768);
    }
    void TearDown() override { g_desktop.reset(); }
};

// Registered during static initialisation, before main runs the tests; GoogleTest takes ownership
// of the object. Environments are set up in the order they are registered, so the desktop comes
// before the listener.
const auto* const g_desktopEnvironment =
    ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

// The session of the running test, for the failure listener.
Session* g_current = nullptr;

// Saves the window as it is at the first failure of a test, not as it is
// once the test has gone on to close it.
class FailureScreenshots : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { saved_ = false; }
    // A failure while no session exists leaves saved_ false, so a later failure in the same test
    // can still get its screenshot.
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed() && !saved_ && g_current != nullptr) {
            saved_ = true;
            g_current->SaveFailureScreenshot();
        }
    }

private:
    bool saved_ = false;
};

class ListenerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::testing::UnitTest::GetInstance()->listeners().Append(new FailureScreenshots);
    }
};

const auto* const g_listenerEnvironment =
    ::testing::AddGlobalTestEnvironment(new ListenerEnvironment);

std::wstring ScratchFolderName() {
    return L"run-" + CurrentTestName();
}

// Fills the folder before the program is started in it.
const std::wstring& Prepared(qdriver::Folder& folder, const Prepare& prepare) {
    prepare(folder);
    return folder.Path();
}

// The point is the centre of the red disc, so it tells a painted scene from a window that is up
// but still blank.
bool FirstPaintShows(const qdriver::Capture& client) {
    return client.At(65, 40) == DISC;
}

}  // namespace

const std::wstring& ProgramPath() {
    static const std::wstring path = QUENDRIL_EXE;
    return path;
}

// The committed pictures, from the source tree's assets folder.
const std::vector<std::wstring>& PicturePaths() {
    static const std::vector<std::wstring> paths = [] {
        std::vector<std::wstring> all;
        for (const std::wstring& name : support::PictureNames()) {
            all.push_back(std::wstring(QUENDRIL_ASSETS) + L"\\" + name);
        }
        return all;
    }();
    return paths;
}

// Compares names exactly, including case. An unknown name marks the test as failed but does not
// stop it, and the caller goes on with an empty path.
std::wstring ShippedPicture(const std::wstring& name) {
    for (const std::wstring& path : PicturePaths()) {
        if (support::FileName(path) == name) {
            return path;
        }
    }
    ADD_FAILURE() << "no shipped picture of that name";
    return L"";
}

const qdriver::Desktop& SuiteDesktop() {
    return *g_desktop;
}

// Makes the test's name fit for a file or folder name. Parameterised tests have a slash in theirs,
// so "Suite.Case/0" becomes "Suite.Case_0".
std::wstring CurrentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info == nullptr ? "outside-a-test"
                                       : std::string(info->test_suite_name()) + "." + info->name();
    std::wstring safe;
    for (char c : name) {
        safe += (c == '/' || c == '\\' || c == ':' || c == ' ') ? L'_' : static_cast<wchar_t>(c);
    }
    return safe;
}

void CopyAllPictures(qdriver::Folder& folder) {
    for (const std::wstring& path : PicturePaths()) {
        folder.CopyIn(path);
    }
}

// ---- Session ----

Session::Session(const Prepare& prepare)
    : folder_(ScratchFolderName()),
      process_(ProgramPath(), Prepared(folder_, prepare), SuiteDesktop()) {
    // Set only after the folder and process members are built, so the failure listener cannot
    // reach a session that is half made.
    g_current = this;
    // Removes the picture an earlier run of this test may have left, which would otherwise look
    // like a failure of this run.
    DeleteFileW(FailureScreenshotPath().c_str());
}

// The listener is cut off first. The program is killed before the members are destroyed, so it no
// longer runs in the folder when that object goes.
Session::~Session() {
    g_current = nullptr;
    process_.Kill();
}

std::wstring FailureScreenshotPath() {
    return L"failure-" + CurrentTestName() + L".png";
}

// Falls back to the whole screen when the main window never appeared or is already gone. The state
// is printed even if the picture could not be saved.
void Session::SaveFailureScreenshot() const {
    std::wstring path = FailureScreenshotPath();
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    qdriver::Capture shot =
        window_ != nullptr && IsWindow(window_) ? qdriver::Capture::OfWindow(window_)
                                                 : qdriver::Capture::Of(screen);
    if (shot.SavePng(path)) {
        std::printf("screenshot of the failure: %ls\n", path.c_str());
    }
    std::printf("at the failure, %s\n", State().c_str());
}

HWND Session::WaitForMainWindow(DWORD timeoutMs) {
    window_ = process_.WaitForWindow(TITLE, timeoutMs);
    if (window_ == nullptr) {
        return nullptr;
    }
    return WaitForClient(FirstPaintShows) ? window_ : nullptr;
}

qdriver::Capture Session::Client() const {
    return qdriver::Capture::OfClient(window_);
}

// Takes a fresh capture for each try and keeps it in last_, so after a time-out the capture that
// failed the condition is still at hand.
bool Session::WaitForClient(const std::function<bool(const qdriver::Capture&)>& condition,
                            DWORD timeoutMs) {
    return qdriver::WaitFor(
        [&] {
            last_ = Client();
            return condition(last_);
        },
        timeoutMs);
}

void Session::Press(int x, int y) {
    qdriver::ClickClient(window_, x, y);
}

void Session::PressBlock(int row, int col) {
    POINT centre = BlockCentre(row, col);
    Press(centre.x, centre.y);
}

bool Session::Settle() {
    return qdriver::Settle(window_, WAIT_MS);
}

DWORD Session::WaitForExitCode(DWORD timeoutMs) {
    process_.WaitForExit(timeoutMs);
    return process_.ExitCode();
}

// Asks about the process first, because the window says nothing useful once the program has ended.
// The exit code is printed as eight hex digits, the usual form of Windows exception codes: an
// access violation reads 0xC0000005.
std::string Session::State() const {
    char text[96];
    if (!process_.Running()) {
        std::snprintf(text, sizeof(text), "the program has ended with exit code 0x%08lX",
                      static_cast<unsigned long>(process_.ExitCode()));
        return text;
    }
    if (window_ == nullptr || !IsWindow(window_)) {
        return "the program runs without its main window";
    }
    return IsWindowVisible(window_) ? "the program runs with its main window shown"
                                    : "the program runs with its main window hidden";
}

// ---- Dialogs ----

std::vector<HWND> VisibleDialogs(const qdriver::Process& process) {
    std::vector<HWND> dialogs;
    for (HWND window : process.VisibleWindows()) {
        // The class Windows gives its standard dialog boxes, message boxes included.
        if (qdriver::WindowClass(window) == L"#32770") {
            dialogs.push_back(window);
        }
    }
    return dialogs;
}

HWND WaitForDialog(const qdriver::Process& process, const std::wstring& caption,
                   DWORD timeoutMs) {
    HWND found = nullptr;
    qdriver::WaitFor(
        [&] {
            // The list is fetched anew on each try, so a dialog that opens during the wait is
            // found. Only an exact caption counts, and found stays null if none turns up.
            for (HWND dialog : VisibleDialogs(process)) {
                if (support::WindowText(dialog) == caption) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

HWND FindChild(HWND dialog, const std::wstring& text) {
    HWND child = nullptr;
    // Passing the previous child continues the search after it, and null starts at the first. Only
    // direct children are visited, so a control nested inside another is not found.
    while ((child = FindWindowExW(dialog, child, nullptr, nullptr)) != nullptr) {
        if (support::WindowText(child) == text) {
            return child;
        }
    }
    return nullptr;
}

void ClickCentre(HWND window) {
    RECT rect = qdriver::WindowRectOnScreen(window);
    qdriver::Click({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

}  // namespace e2e
