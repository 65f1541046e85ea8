// Starts GDI+, loads pictures and readies each one, once at start-up, as the
// bitmap the paint draws: at its drawn size and in the format drawn fastest,
// so that a paint costs the same whatever the pictures people drop in.
// Nothing here throws, and every bitmap and buffer made on the way has one
// owner, so a failure at any step leaks nothing.
#include "graphics/graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>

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
// bitmap made here has four bytes a pixel, and one whose size reaches 2^31
// is treated as one there is no memory for.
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

// A metafile's records drawn at width × height, from its own bounds, into a
// new bitmap; null when that cannot be done. Its bounds need not start at
// (0, 0), nor be whole pixels. Only the raster records a metafile may hold
// are scaled, by GDI+'s filter (its high-quality bicubic, which Wine draws
// as bilinear), and their edges are continued by mirroring so that they do
// not fade towards the transparent outside.
BitmapOwner DrawnMetafile(Image& metafile, int width, int height, Gdiplus::PixelFormat format) {
    BitmapOwner copy = NewBitmap(width, height, format);
    if (!copy) {
        return copy;
    }
    Gdiplus::RectF bounds;
    Gdiplus::Unit unit = Gdiplus::UnitPixel;
    metafile.GetBounds(&bounds, &unit);
    Gdiplus::Status status;
    {
        Gdiplus::ImageAttributes attributes;
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        Gdiplus::Graphics g(copy.get());
        // A metafile draws its records over what is there: start clear.
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        const Gdiplus::RectF whole(0.0f, 0.0f, static_cast<Gdiplus::REAL>(width),
                                   static_cast<Gdiplus::REAL>(height));
        status = g.DrawImage(&metafile, whole, bounds.X, bounds.Y, bounds.Width, bounds.Height,
                             unit, &attributes);
    }
    if (status != Gdiplus::Ok) {
        copy.reset();
    }
    return copy;
}

PixelRows RowsOf(const Gdiplus::BitmapData& data) {
    return {static_cast<std::uint8_t*>(data.Scan0), static_cast<int>(data.Width),
            static_cast<int>(data.Height), data.Stride};
}

// Locks `area` of the bitmap in `format`, hands its rows to `use` and
// unlocks it; false when it cannot be locked or `use` fails. A lock in
// another format than the bitmap's own makes GDI+ convert that area into a
// buffer of its own, four bytes a pixel in every format asked for here.
template <typename Use>
bool WithLockedPixels(Bitmap& bitmap, Gdiplus::Rect area, UINT mode, Gdiplus::PixelFormat format,
                      Use use) {
    Gdiplus::BitmapData data;
    if (bitmap.LockBits(&area, mode, format, &data) != Gdiplus::Ok) {
        return false;
    }
    const bool done = use(RowsOf(data));
    bitmap.UnlockBits(&data);
    return done;
}

Gdiplus::Rect Whole(Image& image) {
    return {0, 0, static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight())};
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

// A picture at its drawn size: its pixels locked in the copy's format and
// copied as they are, GDI+ premultiplying them where the copy is. Such a
// lock is no larger than the copy.
BitmapOwner CopiedInPlace(Bitmap& decoded, Gdiplus::PixelFormat format) {
    BitmapOwner copy = NewBitmap(static_cast<int>(decoded.GetWidth()),
                                 static_cast<int>(decoded.GetHeight()), format);
    if (!copy) {
        return copy;
    }
    const bool done = WithLockedPixels(
        decoded, Whole(decoded), Gdiplus::ImageLockModeRead, format, [&](const PixelRows& from) {
            return WithLockedPixels(*copy, Whole(*copy), Gdiplus::ImageLockModeWrite, format,
                                    [&](const PixelRows& to) { return CopyRows(from, to); });
        });
    if (!done) {
        copy.reset();
    }
    return copy;
}

// ---- Reading a picture's pixels in bands ----

// A picture's pixels are read a band at a time, as straight ARGB, and no
// band is larger than this: locking one in another format than the
// picture's own makes GDI+ convert it into a buffer of four bytes a pixel,
// which for a picture stored in one bit a pixel is 32 times what it takes
// in memory, and which GDI+ sizes in 32 bits (a row of width × 32 bits
// too). A band is as many whole rows as fit, or one piece of a row that is
// longer than that on its own.
constexpr int BAND_PIXELS = 1 << 20;  // 4 MB as ARGB

struct BandShape {
    int width;  // the picture's width, or a piece of a row
    int rows;
};

BandShape BandFor(int width, int height) {
    if (width > BAND_PIXELS) {
        return {BAND_PIXELS, 1};
    }
    return {width, std::min(height, BAND_PIXELS / width)};
}

// A band read from the decoded pixels themselves.
class DecodedBands {
public:
    explicit DecodedBands(Bitmap& decoded) : decoded_(decoded) {}

    template <typename Use>
    bool Read(const Gdiplus::Rect& area, Use use) {
        return WithLockedPixels(decoded_, area, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB,
                                use);
    }

private:
    Bitmap& decoded_;
};

// A band the picture is drawn into at its own size, where its pixels cannot
// be read (or there is no memory to convert them): one bitmap of a band's
// size, drawn again for each band.
class RedrawnBands {
public:
    RedrawnBands(Image& image, BandShape shape)
        : image_(image), band_(NewBitmap(shape.width, shape.rows, PixelFormat32bppARGB)) {}

    bool Valid() const { return band_ != nullptr; }

    template <typename Use>
    bool Read(const Gdiplus::Rect& area, Use use) {
        Gdiplus::Status status;
        {
            Gdiplus::Graphics g(band_.get());
            g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
            g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
            const Gdiplus::Rect to(0, 0, area.Width, area.Height);
            status = g.DrawImage(&image_, to, area.X, area.Y, area.Width, area.Height,
                                 Gdiplus::UnitPixel);
        }
        return status == Gdiplus::Ok &&
               WithLockedPixels(*band_, Gdiplus::Rect(0, 0, area.Width, area.Height),
                                Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, use);
    }

private:
    Image& image_;
    BitmapOwner band_;
};

// Hands every pixel of a width × height picture to `averager`, band by band
// from the top, each row's pieces left to right; false when a band cannot
// be read.
template <typename Bands>
bool AverageInBands(Bands& bands, int width, int height, AreaAverager& averager) {
    const BandShape shape = BandFor(width, height);
    for (int y = 0; y < height; y += shape.rows) {
        const int rows = std::min(shape.rows, height - y);
        if (shape.width == width) {
            const bool read =
                bands.Read(Gdiplus::Rect(0, y, width, rows), [&](const PixelRows& band) {
                    for (int r = 0; r < rows; ++r) {
                        averager.Add(band.pBits + static_cast<ptrdiff_t>(r) * band.stride, 0,
                                     width);
                        averager.EndRow();
                    }
                    return true;
                });
            if (!read) {
                return false;
            }
            continue;
        }
        for (int x = 0; x < width; x += shape.width) {
            const int pieceWidth = std::min(shape.width, width - x);
            const bool read =
                bands.Read(Gdiplus::Rect(x, y, pieceWidth, 1), [&](const PixelRows& piece) {
                    averager.Add(piece.pBits, x, pieceWidth);
                    return true;
                });
            if (!read) {
                return false;
            }
        }
        averager.EndRow();
    }
    return true;
}

// Premultiplied pixels in memory of this program's own, no more of them
// than the copy has.
class PixelBuffer {
public:
    PixelBuffer(int width, int height)
        : width_(width),
          height_(height),
          bits_(new (std::nothrow) std::uint8_t[static_cast<size_t>(width) * height * 4]) {}

    bool Valid() const { return bits_ != nullptr; }
    PixelRows Rows() const { return {bits_.get(), width_, height_, width_ * 4}; }

private:
    int width_;
    int height_;
    std::unique_ptr<std::uint8_t[]> bits_;
};

// The copy made from averaged premultiplied pixels: those themselves where
// they are at the drawn size, and enlarged by the program's own filter
// along an axis where they are smaller.
BitmapOwner CopyOfAveraged(const PixelRows& averaged, int width, int height,
                           Gdiplus::PixelFormat format) {
    BitmapOwner copy = NewBitmap(width, height, format);
    if (!copy) {
        return copy;
    }
    const bool sameSize = averaged.width == width && averaged.height == height;
    const bool done = WithLockedPixels(
        *copy, Whole(*copy), Gdiplus::ImageLockModeWrite, format, [&](const PixelRows& to) {
            return sameSize ? CopyRows(averaged, to) : EnlargeBilinear(averaged, to);
        });
    if (!done) {
        copy.reset();
    }
    return copy;
}

// The copy made from a picture's pixels as `bands` reads them: averaged
// along each axis where the picture is larger than the copy, then enlarged
// along one where it is smaller. So no bitmap or buffer on the way is larger
// than a band or the copy. Null when no copy can be made.
template <typename Bands>
BitmapOwner AveragedCopy(Bands& bands, int sourceWidth, int sourceHeight, int width, int height,
                         Gdiplus::PixelFormat format) {
    PixelBuffer averaged(std::min(sourceWidth, width), std::min(sourceHeight, height));
    if (!averaged.Valid()) {
        return nullptr;
    }
    AreaAverager averager(sourceWidth, sourceHeight, averaged.Rows());
    if (!averager.Valid() || !AverageInBands(bands, sourceWidth, sourceHeight, averager)) {
        return nullptr;
    }
    averager.Finish();
    return CopyOfAveraged(averaged.Rows(), width, height, format);
}

// A raster picture's copy, from its decoded pixels where they can be read
// and otherwise from the picture drawn band by band at its own size.
BitmapOwner FromRaster(Image& image, int width, int height, Gdiplus::PixelFormat format) {
    const int imageWidth = static_cast<int>(image.GetWidth());
    const int imageHeight = static_cast<int>(image.GetHeight());
    Bitmap* pDecoded = DecodedBitmap(image);
    if (pDecoded != nullptr) {
        if (imageWidth == width && imageHeight == height) {
            BitmapOwner copy = CopiedInPlace(*pDecoded, format);
            if (copy) {
                return copy;
            }
        }
        DecodedBands decoded(*pDecoded);
        BitmapOwner copy = AveragedCopy(decoded, imageWidth, imageHeight, width, height, format);
        if (copy) {
            return copy;
        }
    }
    RedrawnBands redrawn(image, BandFor(imageWidth, imageHeight));
    if (!redrawn.Valid()) {
        return nullptr;
    }
    return AveragedCopy(redrawn, imageWidth, imageHeight, width, height, format);
}

// The copy the paint draws; null when none can be made.
BitmapOwner CopyAtDrawnSize(Image& image, int width, int height) {
    if (!FitsInGdiplus(width, height)) {
        return nullptr;
    }
    const Gdiplus::PixelFormat format = DrawnFormat(image);
    return IsMetafile(image) ? DrawnMetafile(image, width, height, format)
                             : FromRaster(image, width, height, format);
}

// Whether a loaded picture that got no copy may be kept and drawn as it is at
// every paint: a metafile, whose copy fails only where there is no memory
// for a bitmap of the drawn size, or a raster picture of at most four times
// the copy's pixels. Anything larger costs each paint its scaling, and a
// picture of millions of pixels makes the paint crawl or fail under Wine.
bool CheapToKeep(Image& image, int width, int height) {
    const std::int64_t pixels =
        static_cast<std::int64_t>(image.GetWidth()) * static_cast<std::int64_t>(image.GetHeight());
    return IsMetafile(image) || pixels <= 4 * static_cast<std::int64_t>(width) * height;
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
    if (!IsLoaded(pImage) || width < 1 || height < 1) {
        return pImage;
    }
    BitmapOwner copy = CopyAtDrawnSize(*pImage, width, height);
    if (copy) {
        delete pImage;
        return copy.release();
    }
    if (CheapToKeep(*pImage, width, height)) {
        return pImage;
    }
    delete pImage;
    return nullptr;
}

// ---- PictureCache ----

PictureCache::PictureCache() : entries_(), count_(0) {}

PictureCache::~PictureCache() {
    for (int i = 0; i < count_; ++i) {
        delete entries_[i].pShared;
        entries_[i].pShared = nullptr;
    }
}

Image* PictureCache::Take(const wchar_t* path, int width, int height) {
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
        BitmapOwner copy = CopyAtDrawnSize(*entry.pShared, entry.width, entry.height);
        if (copy) {
            delete entry.pShared;
            entry.pShared = copy.release();
            entry.readied = true;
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
