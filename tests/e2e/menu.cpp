#include "tests/e2e/menu.h"

#include <vector>

#include "tests/e2e/session.h"

namespace e2e {

namespace {

// A column of the menu bar holds a letter when one of its pixels differs
// clearly from the bar's own colour.
constexpr int INK_DISTANCE = 64;
// Letters of one label lie closer together than this; labels lie further apart.
constexpr int WORD_GAP = 5;

struct Span {
    int left;
    int right;  // exclusive
};

// The menu bar lies between the caption and the client area, as wide as the client.
RECT MenuBarOnScreen(HWND window) {
    RECT client = qdriver::ClientRectOnScreen(window);
    return {client.left, client.top - GetSystemMetrics(SM_CYMENU), client.right, client.top};
}

std::vector<bool> InkColumns(const qdriver::Capture& bar) {
    const qdriver::Rgb paper = bar.At(bar.Width() - 2, bar.Height() / 2);
    std::vector<bool> ink(bar.Width(), false);
    for (int x = 0; x < bar.Width(); ++x) {
        for (int y = 2; y < bar.Height() - 2 && !ink[x]; ++y) {
            ink[x] = qdriver::Distance(bar.At(x, y), paper) >= INK_DISTANCE;
        }
    }
    return ink;
}

std::vector<Span> Labels(const std::vector<bool>& ink) {
    std::vector<Span> labels;
    int gap = WORD_GAP;
    for (int x = 0; x < static_cast<int>(ink.size()); ++x) {
        if (!ink[x]) {
            ++gap;
            continue;
        }
        if (gap >= WORD_GAP || labels.empty()) {
            labels.push_back({x, x + 1});
        } else {
            labels.back().right = x + 1;
        }
        gap = 0;
    }
    return labels;
}

// Where the platform can tell us (Windows), ask it; under Wine another
// process's menu cannot be read, so find the label on the screen.
bool MenuLabelCentre(HWND window, int index, POINT* centre) {
    RECT item;
    if (GetMenuItemRect(window, GetMenu(window), index, &item) && !IsRectEmpty(&item)) {
        *centre = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        return true;
    }
    const RECT barRect = MenuBarOnScreen(window);
    std::vector<Span> labels = Labels(InkColumns(qdriver::Capture::Of(barRect)));
    if (index >= static_cast<int>(labels.size())) {
        return false;
    }
    *centre = {barRect.left + (labels[index].left + labels[index].right) / 2,
               (barRect.top + barRect.bottom) / 2};
    return true;
}

HWND WaitForDropDown(const qdriver::Process& process) {
    HWND found = nullptr;
    qdriver::WaitFor(
        [&] {
            for (HWND window : process.VisibleWindows()) {
                if (qdriver::WindowClass(window) == L"#32768") {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        WAIT_MS);
    return found;
}

}  // namespace

bool ChooseFirstItemOfMenu(const qdriver::Process& process, HWND window, int index) {
    POINT label;
    if (!MenuLabelCentre(window, index, &label)) {
        return false;
    }
    qdriver::Click(label);
    HWND dropDown = WaitForDropDown(process);
    if (dropDown == nullptr) {
        return false;
    }
    // Each drop-down holds a single item, so its middle is that item.
    ClickCentre(dropDown);
    return true;
}

POINT CloseButtonCentre(HWND window) {
    RECT outer = qdriver::WindowRectOnScreen(window);
    RECT client = qdriver::ClientRectOnScreen(window);
    const int frame = client.left - outer.left;
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int button = GetSystemMetrics(SM_CXSIZE);
    return {outer.right - frame - button / 2, outer.top + frame + caption / 2};
}

}  // namespace e2e
