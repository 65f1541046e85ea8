#pragma once
// Files and folders, for the tests, the end-to-end suite and the benchmark:
// writing a file's bytes, and making a folder current for a while.
#include <windows.h>

#include <string>

namespace support {

// Writes the bytes to a new file at `path`, or over the one there; false
// when it cannot.
bool WriteBytes(const std::wstring& path, const std::string& bytes);

// While it lives, `folder` is the working directory; the one before is
// current again when it goes. The program finds its pictures in the working
// directory, so this is where a test or a measurement puts it.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    // False when the folder could not be made current.
    bool Entered() const { return entered_; }
    const std::wstring& Previous() const { return previous_; }

private:
    std::wstring previous_;
    bool entered_;
};

}  // namespace support
