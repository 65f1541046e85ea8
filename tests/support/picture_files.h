#pragma once
// Picture files that the tests and the benchmark make for themselves, in
// formats and shapes the shipped pictures do not have: written byte by byte,
// recorded as a metafile, or encoded by GDI+.
#include <windows.h>

#include <string>
#include <vector>

namespace support {

// Whether (x, y) lies in the middle half of width × height: the square the
// square metafiles draw.
bool InSquare(int x, int y, int width, int height);

// The bytes of an enhanced metafile of width × height pixels that draws a
// square of `colour` over its middle half, one row at a time (many records),
// and nothing at all on the ground around it. Its frame does not start at
// (0, 0). Empty when it cannot be made.
std::string SquareMetafile(int width, int height, COLORREF colour);

// The bytes of an uncompressed 24-bit BMP of width × height pixels, all of
// one colour. Written byte by byte, so that shapes of millions of pixels
// along one axis cost only their size to make.
std::string OneColourBmp(int width, int height, COLORREF colour);

// The bytes of a width × height picture of one opaque colour, encoded by
// GDI+'s encoder for `mime` (PNG_MIME, BMP_MIME). Empty when it cannot be
// made.
std::string UniformPicture(int width, int height, COLORREF colour, const wchar_t* mime);

// The bytes of a picture file decoded and encoded again by GDI+'s encoder
// for `mime`. Empty when it cannot be made.
std::string Reencoded(const std::wstring& sourceFile, const wchar_t* mime);

// The bytes of an uncompressed 1-bit BMP of width × height pixels, its left
// half (the first width / 2 columns) of colour `left` and the rest of
// `right`; a picture one pixel wide is all `right`. Written a row at a time
// as well: a 1-bit picture millions of pixels long is a few MB on disk and
// 32 times that when GDI+ converts it to 32 bits.
std::string TwoColourOneBitBmp(int width, int height, COLORREF left, COLORREF right);

// The bytes of a PNG of width × height pixels in columns of equal shares,
// left to right in the given colours, opaque; empty when it cannot be made.
// Starts GDI+ if need be.
std::string ColumnsPng(int width, int height, const std::vector<COLORREF>& colours);

}  // namespace support
