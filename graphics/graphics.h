#pragma once
// The GDI+ gateway, below the model: where GDI+ is started, and where
// pictures are loaded, checked and readied for the paint. The scene and the
// paint draw with GDI+'s own classes. <windows.h> must come before
// <gdiplus.h>: the GDI+ headers use Windows types without including them.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace graphics {

// Starts GDI+ with its own background thread, so no hook calls are needed.
// Nothing shuts it down: pictures are still released after wWinMain returns.
void Start(ULONG_PTR* pToken);

// Loads a picture without embedded colour management. The result is null only
// when no object could be allocated; a file that cannot be read still gives an
// object, which draws nothing (see IsLoaded).
Gdiplus::Image* LoadPicture(const wchar_t* path);

// True when the picture exists and decoded. It asks only the picture's type,
// which a picture that did not decode lacks, and never its last status: that
// is cleared once read, and set again by any call on the picture that fails
// (a refused pixel lock among them), so it would answer differently from one
// question to the next.
bool IsLoaded(Gdiplus::Image* pImage);

// The picture the paint will draw at width × height, made once so that no
// paint scales or converts: a bitmap of that size, premultiplied when the
// picture may have transparency (metafiles always may) and opaque when it
// cannot. A raster picture's own pixels are read in bands of a few MB,
// averaged along an axis where it is larger, and enlarged by this gateway's
// own filter (centre-aligned bilinear) along one where it is smaller, so no
// lock, bitmap or buffer on the way is larger than a band or the copy, and
// the copy is the same under every GDI+. A metafile is drawn straight at
// that size from its own bounds. The original is deleted once its copy
// exists, which also lets go of its file.
//
// One that did not load, or with no size to be drawn at, is returned as it
// is. One whose copy cannot be made (no memory) is kept as it is where
// drawing it at every paint stays cheap, and otherwise deleted: null then
// stands for a picture that did not load, which the paint leaves out.
Gdiplus::Image* PrepareForDrawing(Gdiplus::Image* pImage, int width, int height);

}  // namespace graphics

// The start-up's cache, which readies what it reads as PrepareForDrawing
// does, is part of the gateway too.
#include "graphics/picture_cache.h"
