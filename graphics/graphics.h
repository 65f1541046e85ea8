#pragma once
// The one place the program reaches GDI+ from. <windows.h> must come before
// <gdiplus.h>: the GDI+ headers use Windows types without including them.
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

}  // namespace graphics
