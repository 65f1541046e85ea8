#pragma once
// Pictures made for the bad-picture cases, with GDI+ in the test process.
#include <string>

#include "tests/driver/driver.h"

namespace e2e {

// Encoders by MIME type, as GDI+ names them.
extern const wchar_t* const PNG;
extern const wchar_t* const BMP;

// The bytes of a width × height picture of one opaque colour.
std::string UniformPicture(int width, int height, const qdriver::Rgb& colour, const wchar_t* mime);
// The bytes of a picture file written again in another format.
std::string Reencoded(const std::wstring& sourceFile, const wchar_t* mime);

}  // namespace e2e
