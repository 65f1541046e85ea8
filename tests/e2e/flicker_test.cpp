// No flicker: the window class's background colour never reaches the client
// area, from the first showing through quick presses and the About box
// opening and closing over the board. A second thread captures the client
// area over and over while the test drives the program.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/e2e/scene.h"
#include "tests/e2e/session.h"

namespace e2e {
namespace {

// COLOR_WINDOW + 1 is the class brush. No pixel of the scene has that colour
// (the white pieces stop short of pure white).
Rgb ClassBrushColour() {
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Whether a point on the screen lies inside one of the dialogs' rectangles.
// A patch of the class brush's colour whose corner lies there may be the
// dialog's own pixels, not an erased client area, so the watcher skips it.
bool CoveredByDialog(const std::vector<RECT>& dialogs, POINT screen) {
    for (const RECT& r : dialogs) {
        if (PtInRect(&r, screen)) {
            return true;
        }
    }
    return false;
}

BOOL CALLBACK CollectDialogRect(HWND window, LPARAM lParam) {
    if (IsWindowVisible(window) && qdriver::WindowClass(window) == L"#32770") {
        reinterpret_cast<std::vector<RECT>*>(lParam)->push_back(qdriver::WindowRectOnScreen(window));
    }
    return TRUE;
}

// Only the program runs on the suite's desktop, so every dialog there is its own.
std::vector<RECT> DialogRects() {
    std::vector<RECT> rects;
    EnumWindows(CollectDialogRect, reinterpret_cast<LPARAM>(&rects));
    return rects;
}

class Watcher {
public:
    Watcher() : colour_(ClassBrushColour()), thread_([this] { Run(); }) {}
    ~Watcher() { Stop(); }

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool Entered() const { return entered_; }
    int Frames() const { return frames_; }
    int BadFrames() const { return badFrames_; }
    const Capture& FirstBadFrame() const { return firstBad_; }

private:
    void Run() {
        entered_ = SuiteDesktop().Enter();
        while (!stop_) {
            Look();
        }
    }

    void Look() {
        HWND window = FindWindowW(nullptr, TITLE);
        if (window == nullptr || !IsWindowVisible(window)) {
            Sleep(1);
            return;
        }
        // A box that opens or closes during the capture is left out either way.
        std::vector<RECT> dialogs = DialogRects();
        const RECT client = qdriver::ClientRectOnScreen(window);
        Capture frame = Capture::Of(client);
        for (const RECT& r : DialogRects()) {
            dialogs.push_back(r);
        }
        ++frames_;
        if (ShowsClassBrush(frame, client, dialogs)) {
            if (badFrames_++ == 0) {
                firstBad_ = frame;
            }
        }
    }

    // An erase fills a whole update region, at least the size of a box that
    // closed over the board. Smaller specks of the colour are the box's own
    // pixels, left on the screen for the moment between the box hiding and
    // the board repainting under it.
    bool ShowsClassBrush(const Capture& frame, const RECT& client, const std::vector<RECT>& dialogs) const {
        for (int y = 0; y + PATCH <= frame.Height(); y += PATCH) {
            for (int x = 0; x + PATCH <= frame.Width(); x += PATCH) {
                if (frame.Count(colour_, x, y, x + PATCH, y + PATCH) == PATCH * PATCH &&
                    !CoveredByDialog(dialogs, {client.left + x, client.top + y})) {
                    return true;
                }
            }
        }
        return false;
    }

    static constexpr int PATCH = 12;
    const Rgb colour_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> entered_{false};
    std::atomic<int> frames_{0};
    std::atomic<int> badFrames_{0};
    Capture firstBad_;
    std::thread thread_;
};

TEST(NoFlicker, ClassBackgroundNeverShowsInTheClientArea) {
    const std::wstring badFramePath = L"flicker-" + CurrentTestName() + L".png";
    DeleteFileW(badFramePath.c_str());
    Watcher watcher;
    Session session;
    ASSERT_NE(session.WaitForMainWindow(), nullptr);
    ASSERT_TRUE(session.Settle());

    // 50 quick presses: selections, moves and deselections, each painted.
    for (int i = 0; i < 50; ++i) {
        session.PressBlock((i * 3) % GRID, (i * 5) % GRID);
        ASSERT_TRUE(session.Settle());
    }

    qdriver::PressKeys({VK_MENU, VK_OEM_2});
    ASSERT_NE(WaitForDialog(session.Program(), L"About Quendril"), nullptr);
    ASSERT_TRUE(session.Settle());
    qdriver::PressKeys({VK_ESCAPE});
    ASSERT_TRUE(qdriver::WaitFor([&] { return VisibleDialogs(session.Program()).empty(); }, WAIT_MS));
    ASSERT_TRUE(session.Settle());
    watcher.Stop();

    // The watcher must have looked, and often enough to have had a chance to see it.
    EXPECT_TRUE(watcher.Entered());
    EXPECT_GE(watcher.Frames(), 20);
    EXPECT_EQ(watcher.BadFrames(), 0) << "of " << watcher.Frames() << " frames";
    if (watcher.BadFrames() > 0) {
        watcher.FirstBadFrame().SavePng(badFramePath);
    }
}

}  // namespace
}  // namespace e2e
