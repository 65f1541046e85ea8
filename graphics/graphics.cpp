// Starts GDI+, loads pictures and readies each one, once at start-up, as the
// bitmap the paint draws: at its drawn size and in the format drawn fastest,
// so that a paint costs the same whatever the pictures people drop in.
// Nothing here throws, and every bitmap made on the way has one owner, so a
// failure at any step keeps the picture as it was loaded and leaks nothing.
#include "graphics/graphics.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>

#include "graphics/resample.h"

namespace graphics {

namespace {

using Gdiplus::Bitmap;
using Gdiplus::Image;

// Deletes through GdiplusBase, which frees with GDI+'s own allocator.
using BitmapOwner = std::unique_ptr<Bitmap>;

bool IsMetafile(Image& image) {
    return image.GetType() == Gdiplus::ImageTypeMetafile;
}

// Image::FromFile hands every picture back as an Image, but what GDI+ holds
// behind a raster picture is a bitmap, the object that Bitmap's own calls
// work on, and Bitmap adds nothing to what an Image holds. Reading a decoded
// picture's pixels where they are spares drawing it once more at its own
// size, the dearest step of readying a large picture. Null for a metafile.
static_assert(sizeof(Bitmap) == sizeof(Image), "Bitmap is Image's calls and nothing more");
Bitmap* DecodedBitmap(Image& image) {
    return image.GetType() == Gdiplus::ImageTypeBitmap ? static_cast<Bitmap*>(&image) : nullptr;
}

// Whether the copy needs an alpha channel. Wine reports a metafile as 24-bit
// RGB with no alpha flag, yet it draws nothing where it records nothing, and
// what lies beneath must show there; a palette picture with a transparent
// colour says so only in its flags.
bool MayBeTransparent(Image& image) {
    return IsMetafile(image) || Gdiplus::IsAlphaPixelFormat(image.GetPixelFormat()) != FALSE ||
           (image.GetFlags() & Gdiplus::ImageFlagsHasAlpha) != 0;
}

// The paint draws a premultiplied picture with transparency fastest, and an
// opaque one fastest in an opaque format, where nothing is blended.
Gdiplus::PixelFormat DrawnFormat(Image& image) {
    return MayBeTransparent(image) ? PixelFormat32bppPARGB : PixelFormat32bppRGB;
}

// A new bitmap, or null when there is no memory for it. The null test after
// `new` stays in the code because the build keeps it (-fcheck-new): GDI+'s
// allocator answers null rather than throwing.
BitmapOwner NewBitmap(int width, int height, Gdiplus::PixelFormat format) {
    BitmapOwner bitmap(new Bitmap(width, height, format));
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) {
        bitmap.reset();
    }
    return bitmap;
}

// Draws the whole of `image`, from its own bounds, into a new bitmap of the
// given size and format; null when that cannot be done. A metafile's bounds
// need not start at (0, 0), and they need not be whole pixels. Edges are
// continued by mirroring, so that a scaled picture's border does not fade
// towards the transparent outside.
BitmapOwner Redraw(Image& image, int width, int height, Gdiplus::PixelFormat format,
                   Gdiplus::InterpolationMode interpolation) {
    BitmapOwner copy = NewBitmap(width, height, format);
    if (!copy) {
        return copy;
    }
    Gdiplus::RectF bounds;
    Gdiplus::Unit unit = Gdiplus::UnitPixel;
    image.GetBounds(&bounds, &unit);
    Gdiplus::Status status;
    {
        Gdiplus::ImageAttributes attributes;
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        Gdiplus::Graphics g(copy.get());
        if (IsMetafile(image)) {
            // A metafile draws its records over what is there: start clear.
            g.Clear(Gdiplus::Color(0, 0, 0, 0));
        } else {
            g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        }
        g.SetInterpolationMode(interpolation);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        const Gdiplus::RectF whole(0.0f, 0.0f, static_cast<Gdiplus::REAL>(width),
                                   static_cast<Gdiplus::REAL>(height));
        status = g.DrawImage(&image, whole, bounds.X, bounds.Y, bounds.Width, bounds.Height,
                             unit, &attributes);
    }
    if (status != Gdiplus::Ok) {
        copy.reset();
    }
    return copy;
}

// The bitmap's pixels, locked in `format`; false on failure.
bool LockPixels(Bitmap& bitmap, UINT mode, Gdiplus::PixelFormat format,
                Gdiplus::BitmapData* pData) {
    Gdiplus::Rect whole(0, 0, static_cast<INT>(bitmap.GetWidth()),
                        static_cast<INT>(bitmap.GetHeight()));
    return bitmap.LockBits(&whole, mode, format, pData) == Gdiplus::Ok;
}

PixelRows RowsOf(const Gdiplus::BitmapData& data) {
    return {static_cast<std::uint8_t*>(data.Scan0), static_cast<int>(data.Width),
            static_cast<int>(data.Height), data.Stride};
}

// Same-sized rows copied as they are. Both formats a copy is made in have
// four bytes a pixel.
bool CopyRows(const PixelRows& source, const PixelRows& target) {
    const size_t rowBytes = static_cast<size_t>(source.width) * 4;
    for (int y = 0; y < source.height; ++y) {
        std::memcpy(target.pBits + static_cast<ptrdiff_t>(y) * target.stride,
                    source.pBits + static_cast<ptrdiff_t>(y) * source.stride, rowBytes);
    }
    return true;
}

// Hands `source`'s pixels, read as `sourceFormat`, and `target`'s, to be
// written in its own format, to `transfer`; false when either cannot be
// locked or `transfer` fails.
bool TransferPixels(Bitmap& source, Gdiplus::PixelFormat sourceFormat, Bitmap& target,
                    bool (*transfer)(const PixelRows&, const PixelRows&)) {
    Gdiplus::BitmapData from;
    if (!LockPixels(source, Gdiplus::ImageLockModeRead, sourceFormat, &from)) {
        return false;
    }
    Gdiplus::BitmapData to;
    bool done = LockPixels(target, Gdiplus::ImageLockModeWrite, target.GetPixelFormat(), &to);
    if (done) {
        done = transfer(RowsOf(from), RowsOf(to));
        target.UnlockBits(&to);
    }
    source.UnlockBits(&from);
    return done;
}

// Averages `source`, read as straight ARGB, down into `target`, whose own
// format holds the premultiplied result; false when their pixels or the sums
// cannot be had.
bool ShrinkInto(Bitmap& source, Bitmap& target) {
    return TransferPixels(source, PixelFormat32bppARGB, target, ShrinkByArea);
}

// Copies `source`'s pixels into `target`, which has the same size, in the
// target's own format; false when their pixels cannot be had.
bool CopyInto(Bitmap& source, Bitmap& target) {
    return TransferPixels(source, target.GetPixelFormat(), target, CopyRows);
}

// A decoded picture's own pixels made into the copy, for a picture at least
// as large as its drawn size along both axes: copied as they are when it has
// that size, averaged when it is larger. Null when they cannot be had in the
// format needed (or there is no memory), and then the picture is drawn.
BitmapOwner FromDecodedPixels(Image& image, int width, int height, Gdiplus::PixelFormat format) {
    Bitmap* pDecoded = DecodedBitmap(image);
    if (pDecoded == nullptr) {
        return nullptr;
    }
    BitmapOwner copy = NewBitmap(width, height, format);
    const bool atSize = static_cast<int>(image.GetWidth()) == width &&
                        static_cast<int>(image.GetHeight()) == height;
    if (copy && !(atSize ? CopyInto(*pDecoded, *copy) : ShrinkInto(*pDecoded, *copy))) {
        copy.reset();
    }
    return copy;
}

// A picture larger than its drawn size along at least one axis. It is drawn
// first at its own size along an axis where it is larger and at the drawn
// size along one where it is smaller, as straight ARGB: the format GDI+
// draws a decoded picture into fastest, and hands back its pixels in without
// converting them. Then the larger axes are averaged down.
BitmapOwner Shrink(Image& image, int width, int height, Gdiplus::PixelFormat format) {
    const int imageWidth = static_cast<int>(image.GetWidth());
    const int imageHeight = static_cast<int>(image.GetHeight());
    const int fullWidth = imageWidth > width ? imageWidth : width;
    const int fullHeight = imageHeight > height ? imageHeight : height;
    const bool ownSize = fullWidth == imageWidth && fullHeight == imageHeight;
    BitmapOwner full = Redraw(image, fullWidth, fullHeight, PixelFormat32bppARGB,
                              ownSize ? Gdiplus::InterpolationModeNearestNeighbor
                                      : Gdiplus::InterpolationModeHighQualityBicubic);
    if (!full) {
        return full;
    }
    BitmapOwner copy = NewBitmap(width, height, format);
    if (copy && !ShrinkInto(*full, *copy)) {
        copy.reset();
    }
    return copy;
}

BitmapOwner DrawnCopy(Image& image, int width, int height, Gdiplus::PixelFormat format) {
    const int imageWidth = static_cast<int>(image.GetWidth());
    const int imageHeight = static_cast<int>(image.GetHeight());
    if (IsMetafile(image)) {
        // Records, not pixels: drawn at the drawn size, nothing is sampled.
        return Redraw(image, width, height, format, Gdiplus::InterpolationModeHighQualityBicubic);
    }
    if (imageWidth >= width && imageHeight >= height) {
        BitmapOwner copy = FromDecodedPixels(image, width, height, format);
        if (copy) {
            return copy;
        }
    }
    if (imageWidth == width && imageHeight == height) {
        return Redraw(image, width, height, format, Gdiplus::InterpolationModeNearestNeighbor);
    }
    if (imageWidth > width || imageHeight > height) {
        return Shrink(image, width, height, format);
    }
    // Enlarging invents pixels whatever the filter. GDI+'s high-quality
    // bicubic blends neighbours; Wine draws it as bilinear, which still does.
    return Redraw(image, width, height, format, Gdiplus::InterpolationModeHighQualityBicubic);
}

// The copy the paint draws, or null when the picture did not load or no copy
// can be made.
Bitmap* ReadiedCopy(Image* pImage, int width, int height) {
    if (!IsLoaded(pImage) || width < 1 || height < 1) {
        return nullptr;
    }
    return DrawnCopy(*pImage, width, height, DrawnFormat(*pImage)).release();
}

// A bitmap of its own with the same pixels, or null when there is no memory.
Bitmap* Clone(Bitmap& bitmap) {
    return bitmap.Clone(0, 0, static_cast<INT>(bitmap.GetWidth()),
                        static_cast<INT>(bitmap.GetHeight()), bitmap.GetPixelFormat());
}

}  // namespace

void Start(ULONG_PTR* pToken) {
    Gdiplus::GdiplusStartupInput gdiplusStartupInput;
    Gdiplus::GdiplusStartup(pToken, &gdiplusStartupInput, nullptr);
}

Image* LoadPicture(const wchar_t* path) {
    return Image::FromFile(path, FALSE);
}

bool IsLoaded(Image* pImage) {
    if (pImage == nullptr || pImage->GetLastStatus() != Gdiplus::Ok) {
        return false;
    }
    return pImage->GetType() != Gdiplus::ImageTypeUnknown;
}

Image* PrepareForDrawing(Image* pImage, int width, int height) {
    Bitmap* pCopy = ReadiedCopy(pImage, width, height);
    if (pCopy == nullptr) {
        return pImage;
    }
    delete pImage;
    return pCopy;
}

// ---- PictureCache ----

PictureCache::PictureCache() : entries_(), count_(0) {}

PictureCache::~PictureCache() {
    for (int i = 0; i < count_; ++i) {
        delete entries_[i].pReadied;
        entries_[i].pReadied = nullptr;
    }
}

Image* PictureCache::Take(const wchar_t* path, int width, int height) {
    Entry* pEntry = Find(path, width, height);
    if (pEntry != nullptr) {
        Bitmap* pClone = Clone(*pEntry->pReadied);
        if (pClone != nullptr) {
            return pClone;
        }
        // No memory for a clone: the file is read as if for the first time.
    }
    Image* pLoaded = LoadPicture(path);
    Bitmap* pCopy = ReadiedCopy(pLoaded, width, height);
    if (pCopy == nullptr) {
        return pLoaded;
    }
    delete pLoaded;
    if (pEntry == nullptr) {
        Keep(path, width, height, *pCopy);
    }
    return pCopy;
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

void PictureCache::Keep(const wchar_t* path, int width, int height, Bitmap& readied) {
    if (count_ == CAPACITY) {
        return;
    }
    Bitmap* pClone = Clone(readied);
    if (pClone != nullptr) {
        entries_[count_++] = {path, width, height, pClone};
    }
}

}  // namespace graphics
