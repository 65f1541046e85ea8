#pragma once
// Shared fixtures for the tests: GDI+ started once per test program, a
// scratch folder with chosen pictures, and a watcher that answers message
// boxes so that no test waits for a person.
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "tests/support/files.h"
#include "tests/support/gdiplus_setup.h"
#include "tests/support/picture_names.h"
#include "tests/support/scratch_folder.h"

namespace testing_support {

// A fresh scratch folder below the temp directory, made current while the
// object lives, holding copies of the pictures in the starting folder
// (support::PictureNames) except those left out. It goes with whatever a
// case wrote into it.
class PictureFolder {
public:
    explicit PictureFolder(const std::vector<std::wstring>& leftOut = {});
    ~PictureFolder();
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    const std::wstring& Path() const { return folder_.Path(); }

private:
    support::ScratchFolder folder_;
    support::CurrentFolder current_;  // after the folder: gone, and left, before it
};

// A message box seen on this thread: its caption and its text.
struct SeenBox {
    std::wstring caption;
    std::wstring text;
    bool ownerEnabled;  // a modal box disables its owner while it is open
    // Every static text is on one line, in the font the box gives it, within
    // its control: a text wider than its control wraps, and the dialog
    // manager hides the lines past the control's height.
    bool textsFit;
};

// While it lives, every message box that this thread opens is read and
// closed with OK by a thread timer, which the box's own modal loop runs.
class MessageBoxWatcher {
public:
    MessageBoxWatcher();
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    const std::vector<SeenBox>& Seen() const;

private:
    UINT_PTR timer_;
};

}  // namespace testing_support
