#pragma once
// The start-up's cache of pictures, part of the GDI+ gateway (graphics.h).
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace graphics {

// The pictures read during one start-up, so that a file several pieces show
// is decoded once, whatever becomes of it: the cache keeps what
// PrepareForDrawing made of it (its copy, the original it kept, or nothing),
// and every request for it gets a clone of its own of that, or null. A kept
// original is readied again for the next request, from the picture in hand.
// A file that did not load is read again for the next request, so it fails
// as it did. What the cache keeps is released when it goes. The paths it is
// given must outlive it.
class PictureCache {
public:
    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // A picture the caller owns, as PrepareForDrawing(LoadPicture(path),
    // width, height) gives it.
    Gdiplus::Image* Prepared(const wchar_t* path, int width, int height);

private:
    struct Entry {
        const wchar_t* path;
        int width;
        int height;
        Gdiplus::Image* pShared;  // owned; null for a picture given up
        bool readied;             // pShared is the copy, not the original
    };
    // More distinct pictures than this are simply read each time.
    static constexpr int CAPACITY = 16;

    Entry* Find(const wchar_t* path, int width, int height);
    Gdiplus::Image* Share(Entry& entry);

    Entry entries_[CAPACITY];
    int count_;
};

}  // namespace graphics
