#include "bench/picture_sets.h"

#include "tests/support/picture_files.h"
#include "tests/support/picture_names.h"

namespace bench {

namespace {

// Drawn by the build (cmake/pictures.cmake) before this is compiled.
const wchar_t* const BOARD_24BIT = QUENDRIL_BOARD_24BIT;

constexpr int LONG_PAWN_HEIGHT = 17318417;
constexpr COLORREF LONG_PAWN_COLOUR = RGB(40, 90, 200);

std::wstring From(const wchar_t* folder, const std::wstring& name) {
    return (folder != nullptr ? std::wstring(folder) : std::wstring(L".")) + L"\\" + name;
}

// The 13 pictures of the working directory, the twelve figures taken from
// `figures` and the board from `board` instead where they are given.
bool Gather(support::ScratchFolder& folder, const wchar_t* figures, const wchar_t* board) {
    bool copied = folder.CopyIn(From(board, support::BOARD_FILE));
    for (const std::wstring& name : support::PiecePictureNames()) {
        copied = folder.CopyIn(From(figures, name)) && copied;
    }
    return copied;
}

}  // namespace

std::vector<PieceSet> PieceSets(bool quick) {
    // The 32 pieces show 12 pictures, so a start-up that decodes each file
    // once makes 13 decodes where the yardstick makes 33. The larger the
    // pictures, the more of start-up is decoding, and the more that saves.
    std::vector<PieceSet> sets = {
        {"shipped", nullptr, 0.95, false},
        {"600x600", QUENDRIL_FIGURES_600, 0.80, false},
    };
    if (!quick) {
        sets.push_back({"4096x4096", QUENDRIL_FIGURES_4096, 0.70, false});
        // The shipped figures enlarged by Pillow's Lanczos filter: pictures
        // of the same size that decode otherwise, files ten times larger
        // with soft edges (an eighth of their pixels partly clear, where
        // the drawn ones have none).
        sets.push_back({"4096x4096 resized", QUENDRIL_FIGURES_RESIZED_4096, 0.70, false});
        // The yardstick decodes the 69 MB file eight times, Quendril once.
        sets.push_back({"1x17318417 black pawns", nullptr, 0.70, true});
    }
    return sets;
}

bool GatherPieceSets(bool quick, std::vector<std::unique_ptr<GatheredSet>>& sets) {
    bool gathered = true;
    for (const PieceSet& pieces : PieceSets(quick)) {
        sets.push_back(std::make_unique<GatheredSet>());
        sets.back()->pieces = pieces;
        support::ScratchFolder& folder = sets.back()->folder;
        gathered = Gather(folder, pieces.figures, nullptr) && gathered;
        if (pieces.longPawns) {
            gathered = folder.Write(support::PictureName(SideBlack, KindPawn),
                                    support::OneColourBmp(1, LONG_PAWN_HEIGHT, LONG_PAWN_COLOUR)) &&
                       gathered;
        }
    }
    return gathered;
}

bool GatherBoard24(support::ScratchFolder& folder) {
    return Gather(folder, nullptr, BOARD_24BIT);
}

}  // namespace bench
