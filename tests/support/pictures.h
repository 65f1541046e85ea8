#pragma once
// GDI+ and the program's pictures, for the tests, the end-to-end suite, the
// benchmark and the driver: GDI+ started once per process, and the picture
// files by the names the model loads them under.
#include <string>
#include <vector>

#include "model/game.h"
#include "tests/support/files.h"

namespace support {

// Starts GDI+ through the program's own gateway on the first call in this
// process; later calls do nothing. Nothing shuts it down, as in the program:
// pictures may still be released during static destruction.
void StartGraphics();

// The GDI+ encoder for a MIME type such as "image/png" (GDI+ is started if it
// is not yet); false if there is none.
bool FindEncoder(const wchar_t* mimeType, CLSID* pClsid);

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
