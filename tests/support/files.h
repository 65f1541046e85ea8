#pragma once
// Files and folders, for the tests, the end-to-end suite and the benchmark:
// a path's last element, reading and writing a file's bytes, whether a file
// is held open, and making a folder current for a while.
#include <windows.h>

#include <string>

namespace support {

// The whole content of a file, or an empty string if it cannot be read.
std::string ReadBytes(const std::wstring& path);

// The last element of a path such as the model's ".\ChessBoard2.bmp".
constexpr const wchar_t* FileNameOf(const wchar_t* path) {
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p != L'\0'; ++p) {
        if (*p == L'\\' || *p == L'/') {
            name = p + 1;
        }
    }
    return name;
}
std::wstring FileName(const std::wstring& path);

// Writes the bytes to a new file at `path`, or over the one there; false
// when it cannot.
bool WriteBytes(const std::wstring& path, const std::string& bytes);

// Whether the file can be deleted, and deletes it if it can: GDI+ holds a
// picture's file open for as long as the picture decoded from it lives, so
// a file that stays is one a picture still holds.
[[nodiscard]] bool FileIsFree(const std::wstring& path);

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
