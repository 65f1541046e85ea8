#pragma once
// GDI+ for the apparatus: started once per process, and its encoders found
// by MIME type. Nothing of the program's own is needed for either, so the
// driver, which saves screenshots, links none of it.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace support {

// The MIME types of the encoders the apparatus writes pictures with.
inline constexpr const wchar_t* PNG_MIME = L"image/png";
inline constexpr const wchar_t* BMP_MIME = L"image/bmp";

// Starts GDI+ on the first call in this process, as the program starts it:
// with GDI+'s own background thread. Later calls do nothing. Nothing shuts
// it down, as in the program: pictures may still be released during static
// destruction.
void StartGraphics();

// The GDI+ encoder for a MIME type such as "image/png" (GDI+ is started if it
// is not yet); false if there is none.
bool FindEncoder(const wchar_t* mimeType, CLSID* pClsid);

}  // namespace support
