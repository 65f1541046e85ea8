#pragma once
// The pictures the benchmark measures the program with: its own, the twelve
// figures drawn by the project's generator at the sizes people drop in, the
// shipped figures enlarged by Pillow as people enlarge a set they have, and
// the board drawn as a 24-bit BMP. The build draws the others; each set is
// gathered in a scratch folder as the program finds its pictures, all 13
// under their own names.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace bench {

// A set of piece pictures, and how fast start-up with it must be against
// its yardstick: the minimal program making the same 33 picture loads.
struct PieceSet {
    std::string name;        // as the lines name it: "shipped", "600x600"
    const wchar_t* figures;  // the folder of its twelve figures; null for the shipped ones
    double startUpGoal;      // start-up / yardstick, at most
    // The shipped figures, but the black pawns' picture is one of one colour,
    // one pixel wide and 17,318,417 high (a 69 MB file): a bitmap of that
    // height and a square's width has a byte size that wraps in 32 bits.
    bool longPawns;
};

// The shipped pieces first, then the large ones, drawn at 600 and at 4096
// pixels, then the shipped ones resized to 4096 pixels, then the long
// pawns. The quick run only checks that every line is printed: it leaves
// out the 4096-px sets and the long pawns, whose every start takes seconds.
std::vector<PieceSet> PieceSets(bool quick);

// A piece set gathered in a scratch folder of its own, beside the shipped
// board: all 13 pictures under the names the program loads.
struct GatheredSet {
    PieceSet pieces;
    support::ScratchFolder folder;
};

// Every set of PieceSets(quick), in that order. False when a picture could
// not be copied.
bool GatherPieceSets(bool quick, std::vector<std::unique_ptr<GatheredSet>>& sets);

// The shipped pieces with the board drawn as a 24-bit BMP; false when a
// picture could not be copied.
bool GatherBoard24(support::ScratchFolder& folder);

}  // namespace bench
