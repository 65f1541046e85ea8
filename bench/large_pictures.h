#pragma once
// Folders of the 13 pictures in the forms people drop in, made at bench time
// from the shipped ones: piece pictures far larger than their drawn size,
// and the board as a 24-bit BMP. The program (or a Game in this process)
// loads them from such a folder exactly as it loads the shipped ones.
#include <windows.h>

#include <string>
#include <vector>

namespace bench {

// A fresh folder below the temp directory; it and its files go with it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    // The full name of a file in the folder, remembered for removal.
    std::wstring File(const std::wstring& name);

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

// Fills the folder with the shipped board and the twelve piece pictures of
// the working directory scaled to size x size pixels. False when one could
// not be made.
bool MakeLargePieceFolder(ScratchFolder& folder, int size);

// Fills the folder with the shipped pieces and the board written as a 24-bit
// BMP. False when one could not be made.
bool MakeBoard24Folder(ScratchFolder& folder);

}  // namespace bench
