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
// Nothing shuts it down: pictures are still released after the entry returns.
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
// cannot. A raster picture's own pixels are read: averaged along an axis
// where it is larger, then enlarged by GDI+ (bilinear under Wine) along one
// where it is smaller, so no bitmap on the way is larger than the picture or
// the copy. A metafile is drawn straight at that size from its own bounds.
// The original is deleted once its copy exists, which also lets go of its
// file. One that did not load is returned as it is, and so is one whose copy
// cannot be made (no memory): drawn as loaded, it still shows.
Gdiplus::Image* PrepareForDrawing(Gdiplus::Image* pImage, int width, int height);

// The pictures read during one start-up, so that a file several pieces show
// is decoded and readied once: every later request for it gets a copy of its
// own (a clone of what the first request readied) instead of reading the
// file again. A file that did not load is read again for the next request,
// so it fails as it did. What the cache keeps for cloning is released when it
// goes. The paths it is given must outlive it.
class PictureCache {
public:
    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // A picture the caller owns, as PrepareForDrawing(LoadPicture(path),
    // width, height) gives it.
    Gdiplus::Image* Take(const wchar_t* path, int width, int height);

private:
    struct Entry {
        const wchar_t* path;
        int width;
        int height;
        Gdiplus::Bitmap* pReadied;  // owned
    };
    // More distinct pictures than this are simply read each time.
    static constexpr int CAPACITY = 16;

    Entry* Find(const wchar_t* path, int width, int height);
    void Keep(const wchar_t* path, int width, int height, Gdiplus::Bitmap& readied);

    Entry entries_[CAPACITY];
    int count_;
};

}  // namespace graphics
