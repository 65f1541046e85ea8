/*
 * Makes a directory, resolves names against it and deletes the whole tree on destruction. Both
 * constructors leave the directory's path in path_, which the other methods build on through
 * PathOf.
 */
#include "tests/support/scratch_folder.h"

#include "tests/support/files.h"

namespace support {

namespace {

// Deletes a file, or a folder from the inside out; a path that does not exist is left alone.
void RemoveTree(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // DeleteFileW refuses read-only files, so the attributes are reset first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            // Following these two entries would recurse into the folder itself and its parent.
            if (name != L"." && name != L"..") {
                RemoveTree(path + L"\\" + name);
            }
        } while (FindNextFileW(find, &entry));
        // Closed before the folder is removed, because an open search handle keeps the directory
        // in use.
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

// Numbered within the process, so that folders made one after another, or
// left behind by an earlier process of the same id, never clash.
std::wstring MakeFreshFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static unsigned counter = 0;
    for (;;) {
        // GetTempPathW's result ends in a backslash, so none is added. A name already taken makes
        // CreateDirectoryW fail, and the next number is tried.
        std::wstring path = std::wstring(base) + L"quendril-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++counter);
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            return path;
        }
    }
}

}  // namespace

ScratchFolder::ScratchFolder() : path_(MakeFreshFolder()) {}

// Whatever stands at `path` is deleted here, not only at the end.
ScratchFolder::ScratchFolder(const std::wstring& path) : path_(path) {
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    RemoveTree(path_);
}

std::wstring ScratchFolder::PathOf(const std::wstring& name) const {
    return path_ + L"\\" + name;
}

bool ScratchFolder::CopyIn(const std::wstring& sourceFile) {
    return CopyIn(sourceFile, FileNameOf(sourceFile.c_str()));
}

bool ScratchFolder::CopyIn(const std::wstring& sourceFile, const std::wstring& name) {
    // FALSE lets the copy replace an existing file of that name.
    return CopyFileW(sourceFile.c_str(), PathOf(name).c_str(), FALSE) != 0;
}

bool ScratchFolder::Write(const std::wstring& name, const std::string& bytes) {
    return WriteBytes(PathOf(name), bytes);
}

void ScratchFolder::MakeDirectory(const std::wstring& name) {
    CreateDirectoryW(PathOf(name).c_str(), nullptr);
}

void ScratchFolder::Remove(const std::wstring& name) {
    RemoveTree(PathOf(name));
}

}  // namespace support
