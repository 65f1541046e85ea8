#pragma once
// The program's pictures by the names the model loads them under, for the
// tests, the end-to-end suite and the benchmark.
#include <string>
#include <vector>

#include "model/game.h"
#include "tests/support/files.h"

namespace support {

// "ChessBoard2.bmp": the board picture the model loads.
inline constexpr const wchar_t* BOARD_FILE = FileNameOf(BOARD_PICTURE);

// The file a piece of this side and kind loads, e.g. "Rook White.png".
std::wstring PictureName(Side side, PieceKind kind);

// The twelve piece pictures: the black side's by kind, then the white side's.
const std::vector<std::wstring>& PiecePictureNames();

// All 13 pictures the program loads from its working directory: the board
// first, then the twelve piece pictures.
const std::vector<std::wstring>& PictureNames();

}  // namespace support
