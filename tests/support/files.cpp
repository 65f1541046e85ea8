/*
 * Reads, writes and deletes files through Win32 calls, turning a failed open into an empty string
 * or false, and switches the process's working directory for the lifetime of an object.
 */
#include "tests/support/files.h"

namespace support {

namespace {

std::wstring WorkingDirectory() {
    // Without a buffer the length counts the terminating null, while the second call's result does
    // not, so the resize drops it: 5, then 4 for C:\a.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring path(length, L'\0');
    path.resize(GetCurrentDirectoryW(length, path.data()));
    return path;
}

}  // namespace

std::wstring FileName(const std::wstring& path) {
    return FileNameOf(path.c_str());
}

std::string ReadBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with zero bytes read, which ends the loop.
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as a failure too.
    return ok && written == bytes.size();
}

bool FileIsFree(const std::wstring& path) {
    return DeleteFileW(path.c_str()) != FALSE;
}

// previous_ is declared before entered_, so the old folder is saved before the switch.
CurrentFolder::CurrentFolder(const std::wstring& folder)
    : previous_(WorkingDirectory()), entered_(SetCurrentDirectoryW(folder.c_str()) != FALSE) {}

CurrentFolder::~CurrentFolder() {
    if (entered_) {
        SetCurrentDirectoryW(previous_.c_str());
    }
}

}  // namespace support
