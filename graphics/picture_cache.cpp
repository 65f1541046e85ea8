// The start-up's cache: each picture file read and readied once, and every
// request for it given a clone of its own of what became of it.
#include "graphics/picture_cache.h"

#include <cwchar>

#include "graphics/graphics.h"

namespace graphics {

using Gdiplus::Image;

PictureCache::PictureCache() : entries_(), count_(0) {}

PictureCache::~PictureCache() {
    for (int i = 0; i < count_; ++i) {
        delete entries_[i].pShared;
        entries_[i].pShared = nullptr;
    }
}

Image* PictureCache::Prepared(const wchar_t* path, int width, int height) {
    Entry* pEntry = Find(path, width, height);
    if (pEntry != nullptr) {
        return Share(*pEntry);
    }
    Image* pLoaded = LoadPicture(path);
    if (!IsLoaded(pLoaded)) {
        return pLoaded;
    }
    Image* pPrepared = PrepareForDrawing(pLoaded, width, height);
    if (count_ == CAPACITY) {
        return pPrepared;
    }
    Entry& entry = entries_[count_++];
    entry = {path, width, height, pPrepared, pPrepared != pLoaded};
    return Share(entry);
}

PictureCache::Entry* PictureCache::Find(const wchar_t* path, int width, int height) {
    for (int i = 0; i < count_; ++i) {
        Entry& entry = entries_[i];
        if (entry.width == width && entry.height == height && std::wcscmp(entry.path, path) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

Image* PictureCache::Share(Entry& entry) {
    if (entry.pShared == nullptr) {
        return nullptr;
    }
    if (!entry.readied) {
        // The original was kept because no copy could be made then, for
        // want of memory: it may be made now, from the picture in hand.
        // Kept once, it is kept again where no copy comes of it.
        Image* pOriginal = entry.pShared;
        entry.pShared = PrepareForDrawing(pOriginal, entry.width, entry.height);
        entry.readied = entry.pShared != pOriginal;
        if (entry.pShared == nullptr) {
            return nullptr;
        }
    }
    // A clone takes the last status of what it was cloned from, which a
    // refused lock may have set: only a null one is no clone.
    Image* pClone = entry.pShared->Clone();
    if (pClone != nullptr) {
        return pClone;
    }
    // No memory for a clone: the caller gets the cache's own, and the file
    // is read again for the next request, as if for the first time.
    Image* pOwn = entry.pShared;
    entry = entries_[--count_];
    return pOwn;
}

}  // namespace graphics
