/*
 * Builds the lists of picture file names once, on first use, and hands out references to those
 * static lists, which callers can keep.
 */
#include "tests/support/picture_names.h"

namespace support {

std::wstring PictureName(Side side, PieceKind kind) {
    return FileNameOf(PiecePicture(side, kind));
}

const std::vector<std::wstring>& PiecePictureNames() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> all;
        for (Side side : {SideBlack, SideWhite}) {
            // Kinds are walked as numbers, so PieceKind has to run from 0 to PIECE_KINDS - 1
            // without gaps.
            for (int kind = 0; kind < PIECE_KINDS; ++kind) {
                all.push_back(PictureName(side, static_cast<PieceKind>(kind)));
            }
        }
        return all;
    }();
    return names;
}

const std::vector<std::wstring>& PictureNames() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> all = {BOARD_FILE};
        all.insert(all.end(), PiecePictureNames().begin(), PiecePictureNames().end());
        return all;
    }();
    return names;
}

}  // namespace support
