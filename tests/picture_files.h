#pragma once
// Picture files that the tests write for themselves, in formats the shipped
// pictures do not use.
#include <string>

namespace testing_support {

// Whether (x, y) lies in the middle half of width × height: the square the
// blue-square pictures draw.
bool InBlueSquare(int x, int y, int width, int height);

// An enhanced metafile of width × height pixels that draws a blue square over
// its middle half, one row at a time (many records), and nothing at all on
// the ground around it. Its frame does not start at (0, 0). False when it
// cannot be written.
bool WriteBlueSquareMetafile(const std::wstring& path, int width, int height);

}  // namespace testing_support
