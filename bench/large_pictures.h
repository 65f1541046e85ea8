#pragma once
// Piece pictures far larger than their drawn size, made at bench time from
// the shipped 62-pixel ones, to show what drawing scaled pictures costs.
#include <string>
#include <vector>

#include "bench/scene_host.h"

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

// Writes the twelve piece pictures of the working directory into the folder
// as PNGs of size x size pixels. False when one could not be made.
bool MakeScaledPieces(ScratchFolder& folder, int size);

// One picture per piece from the folder, in the order of AllPieces().
std::vector<Gdiplus::Image*> LoadPiecePictures(ScratchFolder& folder);

}  // namespace bench
