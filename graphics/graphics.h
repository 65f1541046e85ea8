#pragma once
// The one place the program reaches GDI+ from, below the model: it starts
// GDI+, loads pictures, tells whether they loaded and readies them for the
// paint. <windows.h> must come before <gdiplus.h>: the GDI+ headers use
// Windows types without including them.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace graphics {

// Starts GDI+ with its own background thread, so no hook calls are needed.
// Nothing shuts it down: pictures are still released after the entry returns.
void Start(ULONG_PTR* pToken);

// Loads a picture without embedded colour management. The result is null only
// when no object could be allocated; a file that cannot be read still gives an
// object, which draws nothing (see IsLoaded).
Gdiplus::Image* LoadPicture(const wchar_t* path);

// True when the picture exists and decoded. It gives the same answer however
// often it is asked: GDI+ clears an image's last status once it is read, but
// a picture that did not decode has no type either.
bool IsLoaded(Gdiplus::Image* pImage);

// The picture the paint will draw at width × height, made once so that no
// paint scales or converts: a copy at that size, shrunk by averaging (or
// enlarged with GDI+'s best filter), premultiplied when the picture has
// transparency and opaque when it has none. The original is deleted once its
// copy exists. A picture already at that size and format is returned as it
// is; so is one that did not load, or one whose copy cannot be made.
Gdiplus::Image* PrepareForDrawing(Gdiplus::Image* pImage, int width, int height);

}  // namespace graphics
