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
// work on. Reading a decoded picture's pixels where they are spares drawing
// it once more at its own size, the dearest step of readying a large
// picture. The cast leans on the C++ wrapper being a handle and the calls
// made through it: Bitmap declares no data of its own, and only its
// non-virtual calls (LockBits, UnlockBits) are made through the result. A
// virtual one, Clone among them, would reach Image's, since the object is an
// Image. Null for a metafile.
static_assert(sizeof(Bitmap) == sizeof(Image), "Bitmap declares no data of its own");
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

// GDI+ works a bitmap's byte size out in 32 bits: past 2^31 it refuses the
// bitmap, and where the size wraps to a small number it answers Ok with a
// buffer far too small, which drawing then reads and writes past. Every
// bitmap made or locked here has four bytes a pixel, and one whose size
// reaches 2^31 is treated as one there is no memory for.
bool FitsInGdiplus(std::int64_t width, std::int64_t height) {
    constexpr std::int64_t LIMIT = std::int64_t{1} << 31;
    return width >= 1 && height >= 1 && width * height * 4 < LIMIT;
}

// A new bitmap, or null when there is no memory for it. The null test after
// `new` stays in the code because the build keeps it (-fcheck-new): GDI+'s
// allocator answers null rather than throwing.
BitmapOwner NewBitmap(int width, int height, Gdiplus::PixelFormat format) {
    if (!FitsInGdiplus(width, height)) {
        return nullptr;
    }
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

// The whole picture drawn at width × height by a filter that blends
// neighbours: enlarging invents pixels whatever the filter, and GDI+'s
// high-quality bicubic, which Wine draws as bilinear, still blends them.
BitmapOwner Scaled(Image& image, int width, int height, Gdiplus::PixelFormat format) {
    return Redraw(image, width, height, format, Gdiplus::InterpolationModeHighQualityBicubic);
}

// The bitmap's pixels, locked in `format`; false on failure. A lock in
// another format than the bitmap's own makes GDI+ convert into a buffer of
// its own, four bytes a pixel in every format asked for here.
bool LockPixels(Bitmap& bitmap, UINT mode, Gdiplus::PixelFormat format,
                Gdiplus::BitmapData* pData) {
    const UINT width = bitmap.GetWidth();
    const UINT height = bitmap.GetHeight();
    if (!FitsInGdiplus(width, height)) {
        return false;
    }
    Gdiplus::Rect whole(0, 0, static_cast<INT>(width), static_cast<INT>(height));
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

// A new bitmap of width × height in `format` that `source`'s pixels are
// transferred into; null when there is no memory or the transfer fails.
BitmapOwner TransferredCopy(Bitmap& source, int width, int height, Gdiplus::PixelFormat format,
                            bool average) {
    BitmapOwner copy = NewBitmap(width, height, format);
    if (!copy) {
        return copy;
    }
    const bool done = average ? TransferPixels(source, PixelFormat32bppARGB, *copy, ShrinkByArea)
                             : TransferPixels(source, format, *copy, CopyRows);
    if (!done) {
        copy.reset();
    }
    return copy;
}

// The copy made from pixels that can be read: copied as they are at the drawn
// size; averaged down along each axis where `source` is larger; and along an
// axis where it is smaller, enlarged last, from the averaged picture. So no
// bitmap is ever larger than `source` or the copy: a picture of a few pixels
// by millions is averaged to a few pixels by 62 before anything is drawn.
// Null when no copy can be made.
BitmapOwner FromPixels(Bitmap& source, int width, int height, Gdiplus::PixelFormat format) {
    const int sourceWidth = static_cast<int>(source.GetWidth());
    const int sourceHeight = static_cast<int>(source.GetHeight());
    if (sourceWidth == width && sourceHeight == height) {
        return TransferredCopy(source, width, height, format, false);
    }
    const int averagedWidth = sourceWidth < width ? sourceWidth : width;
    const int averagedHeight = sourceHeight < height ? sourceHeight : height;
    if (averagedWidth == width && averagedHeight == height) {
        return TransferredCopy(source, width, height, format, true);
    }
    // The averaged pixels are premultiplied, as ShrinkByArea writes them.
    BitmapOwner averaged = TransferredCopy(source, averagedWidth, averagedHeight,
                                           PixelFormat32bppPARGB, true);
    if (!averaged) {
        return averaged;
    }
    return Scaled(*averaged, width, height, format);
}

// A raster picture larger than its drawn size along at least one axis, or
// at it. Its decoded pixels are read where they are; when they cannot be had
// as straight ARGB (or there is no memory for that), the picture is first
// drawn at its own size, which is no larger than the decoded picture needs.
BitmapOwner FromRaster(Image& image, int width, int height, Gdiplus::PixelFormat format) {
    Bitmap* pDecoded = DecodedBitmap(image);
    if (pDecoded != nullptr) {
        BitmapOwner copy = FromPixels(*pDecoded, width, height, format);
        if (copy) {
            return copy;
        }
    }
    BitmapOwner drawn =
        Redraw(image, static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()),
               PixelFormat32bppARGB, Gdiplus::InterpolationModeNearestNeighbor);
    if (!drawn) {
        return drawn;
    }
    return FromPixels(*drawn, width, height, format);
}

// The copy the paint draws, made from the picture's pixels wherever it can be.
BitmapOwner CopyAtDrawnSize(Image& image, int width, int height, Gdiplus::PixelFormat format) {
    if (IsMetafile(image)) {
        // Records, not pixels: drawn straight at the drawn size. Only the
        // raster records a metafile may hold are scaled, by GDI+'s filter.
        return Scaled(image, width, height, format);
    }
    const int imageWidth = static_cast<int>(image.GetWidth());
    const int imageHeight = static_cast<int>(image.GetHeight());
    if (imageWidth > width || imageHeight > height ||
        (imageWidth == width && imageHeight == height)) {
        return FromRaster(image, width, height, format);
    }
    return Scaled(image, width, height, format);
}

// The copy the paint draws, or null when the picture did not load or no copy
// can be made.
Bitmap* ReadiedCopy(Image* pImage, int width, int height) {
    if (!IsLoaded(pImage) || width < 1 || height < 1) {
        return nullptr;
    }
    return CopyAtDrawnSize(*pImage, width, height, DrawnFormat(*pImage)).release();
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
    return pImage != nullptr && pImage->GetType() != Gdiplus::ImageTypeUnknown;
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
