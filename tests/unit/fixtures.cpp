/*
 * Starts GDI+ for the test program, fills picture folders and answers message boxes. A watcher's
 * timer ticks inside a box's modal loop; each tick enumerates the thread's windows, records every
 * visible dialog with its static texts in g_seenBoxes, then presses OK. That list is shared and
 * emptied by each new watcher, so watchers should not overlap.
 */
#include "tests/unit/fixtures.h"

#include <gtest/gtest.h>

#include "tests/support/gdiplus_setup.h"
#include "tests/support/picture_names.h"
#include "tests/support/window_text.h"

namespace testing_support {

namespace {

// googletest owns the registered object and calls SetUp before the first test runs.
class GraphicsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { support::StartGraphics(); }
};

// GDI+ stays started until the process ends, as in the program: test models
// may still release pictures during static destruction.
const auto* const g_graphicsEnvironment =
    ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment);

bool IsLeftOut(const std::wstring& name, const std::vector<std::wstring>& leftOut) {
    for (const std::wstring& other : leftOut) {
        if (other == name) {
            return true;
        }
    }
    return false;
}

std::vector<SeenBox> g_seenBoxes;

// Whether the control's text, drawn in the control's own font on one line,
// is no wider than the control.
bool FitsOnOneLine(HWND control, const std::wstring& text) {
    RECT client = {};
    GetClientRect(control, &client);
    HDC hdc = GetDC(control);
    // A DC from GetDC starts with the system font, so measuring without this would give the wrong
    // width.
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(hdc, font);
    RECT needed = {0, 0, 0, 0};
    // DT_CALCRECT draws nothing and sizes the rectangle from left 0, so its right edge is the
    // text's width.
    DrawTextW(hdc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, previous);
    ReleaseDC(control, hdc);
    return needed.right <= client.right;
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM lParam) {
    auto* pBox = reinterpret_cast<SeenBox*>(lParam);
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    // A box's icon is a Static control too, told apart only by its style bits.
    const bool icon = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    if (lstrcmpiW(className, L"Static") == 0 && !icon) {
        std::wstring text = support::WindowText(child);
        if (!text.empty()) {
            pBox->text += text;
            // Once one text is too wide the flag stays false, and later texts are not measured.
            pBox->textsFit = pBox->textsFit && FitsOnOneLine(child, text);
        }
    }
    return TRUE;
}

BOOL CALLBACK CloseDialog(HWND hwnd, LPARAM) {
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    // #32770 is the system's dialog class. A box not yet visible is left for a later tick.
    if (lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(hwnd)) {
        SeenBox box;
        box.textsFit = true;
        box.caption = support::WindowText(hwnd);
        HWND owner = GetWindow(hwnd, GW_OWNER);
        // Read while the box is open, because closing it enables the owner again; false when there
        // is no owner.
        box.ownerEnabled = owner != nullptr && IsWindowEnabled(owner);
        EnumChildWindows(hwnd, CollectStaticText, reinterpret_cast<LPARAM>(&box));
        g_seenBoxes.push_back(box);
        // Sent last, since OK closes the dialog and its texts could no longer be read.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return TRUE;
}

void CALLBACK OnWatchTimer(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), CloseDialog, 0);
}

}  // namespace

PictureFolder::PictureFolder(const std::vector<std::wstring>& leftOut)
    : folder_(), current_(folder_.Path()) {
    for (const std::wstring& name : support::PictureNames()) {
        if (!IsLeftOut(name, leftOut)) {
            // The scratch folder is already current here, so the pictures come from the folder
            // that was current before it.
            folder_.CopyIn(current_.Previous() + L"\\" + name);
        }
    }
}

PictureFolder::~PictureFolder() = default;

// With no window, SetTimer picks the id itself, and KillTimer needs that returned value.
MessageBoxWatcher::MessageBoxWatcher() : timer_(SetTimer(nullptr, 0, 20, OnWatchTimer)) {
    g_seenBoxes.clear();
}

MessageBoxWatcher::~MessageBoxWatcher() {
    KillTimer(nullptr, timer_);
}

const std::vector<SeenBox>& MessageBoxWatcher::Seen() const {
    return g_seenBoxes;
}

}  // namespace testing_support
