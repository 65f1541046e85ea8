#pragma once
// A folder for one run's files, removed with everything in it when it goes:
// the end-to-end suite starts the program in one, the unit tests load
// pictures from one and the benchmark gathers its picture sets in them.
#include <windows.h>

#include <string>

namespace support {

class ScratchFolder {
public:
    // A fresh, empty folder below the temp directory, named after this process.
    ScratchFolder();
    // The folder at `path` (full, or relative to the working directory),
    // emptied of whatever an earlier run left there.
    explicit ScratchFolder(const std::wstring& path);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring PathOf(const std::wstring& name) const;

    // Copies a file in, under its own name or under `name`; false on failure.
    bool CopyIn(const std::wstring& sourceFile);
    bool CopyIn(const std::wstring& sourceFile, const std::wstring& name);
    bool Write(const std::wstring& name, const std::string& bytes);
    void MakeDirectory(const std::wstring& name);
    // Removes a file or a folder of it, with everything in it.
    void Remove(const std::wstring& name);

private:
    std::wstring path_;
};

}  // namespace support
