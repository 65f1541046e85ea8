// Starts GDI+, loads pictures and readies each one, once at start-up, as the
// bitmap the paint draws: at its drawn size and in the format drawn fastest,
// so that a paint costs the same whatever the pictures people drop in.
// Nothing here throws, and every bitmap and buffer made on the way has one
// owner, so a failure at any step leaks nothing.
#include "graphics/graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "graphics/band_walk.h"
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
// behind a raster picture is a bitmap, the object that GDI+'s bitmap calls
// work on. Reading a decoded picture's pixels where they are spares drawing
// it once more at its own size, the dearest step of readying a large
// picture. The object is an Image, not a Bitmap, so Bitmap's calls cannot be
// made through it; GDI+'s own bitmap calls are made on the handle it holds.
//
// MinGW-w64's Image keeps that handle private, and its constructor from a
// handle too (Microsoft's header makes both protected), so neither a class
// derived from Image nor one wrapping a handle loaded by the flat API can
// reach them. What the language leaves is that names in an explicit
// instantiation are not checked for access: a pointer to the member is
// taken there, once, and the handle read through it. That works with either
// header, assumes nothing of the wrapper's layout, and keeps FromFile's
// single decode and its object for a file that does not load.
using ImageHandle = Gdiplus::GpImage* Image::*;

// Defined by the explicit instantiation below.
ImageHandle ImageHandleMember();

template <ImageHandle Member>
struct ImageHandleAccess {
    friend ImageHandle ImageHandleMember() { return Member; }
};
template struct ImageHandleAccess<&Image::nativeImage>;

// A raster picture's decoded pixels, locked and unlocked as Bitmap's calls
// of the same names do it.
class DecodedPixels {
public:
    explicit DecodedPixels(Gdiplus::GpBitmap* pHandle) : pHandle_(pHandle) {}

    Gdiplus::Status LockBits(const Gdiplus::Rect* pArea, UINT mode, Gdiplus::PixelFormat format,
                             Gdiplus::BitmapData* pData) {
        return Gdiplus::DllExports::GdipBitmapLockBits(pHandle_, pArea, mode, format, pData);
    }
    Gdiplus::Status UnlockBits(Gdiplus::BitmapData* pData) {
        return Gdiplus::DllExports::GdipBitmapUnlockBits(pHandle_, pData);
    }

private:
    Gdiplus::GpBitmap* pHandle_;
};

// None for a metafile. GDI+'s handles are opaque pointers to its own
// objects, and GetType says this one is a bitmap: the image handle is
// converted to a bitmap handle by address, as Bitmap's own calls convert
// theirs, and only ever handed back to GDI+.
std::optional<DecodedPixels> DecodedBitmap(Image& image) {
    if (image.GetType() != Gdiplus::ImageTypeBitmap) {
        return std::nullopt;
    }
    return DecodedPixels(reinterpret_cast<Gdiplus::GpBitmap*>(image.*ImageHandleMember()));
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
template <typename Pixels, typename Use>
bool WithLockedPixels(Pixels& bitmap, Gdiplus::Rect area, UINT mode, Gdiplus::PixelFormat format,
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
BitmapOwner CopiedInPlace(Image& image, DecodedPixels& decoded, Gdiplus::PixelFormat format) {
    BitmapOwner copy = NewBitmap(static_cast<int>(image.GetWidth()),
                                 static_cast<int>(image.GetHeight()), format);
    if (!copy) {
        return copy;
    }
    const bool done = WithLockedPixels(
        decoded, Whole(image), Gdiplus::ImageLockModeRead, format, [&](const PixelRows& from) {
            return WithLockedPixels(*copy, Whole(*copy), Gdiplus::ImageLockModeWrite, format,
                                    [&](const PixelRows& to) { return CopyRows(from, to); });
        });
    if (!done) {
        copy.reset();
    }
    return copy;
}

// ---- Reading a picture's pixels in bands ----

// A raster picture's pixels, a band at a time (see band_walk.h), as straight
// ARGB: read from its decoded pixels where they can be, and otherwise drawn
// at its own size into a bitmap of a band's size, drawn again for each band,
// and read from that. From the first band the decoded pixels do not give
// (the lock refused, or no memory to convert them), every band is drawn:
// the walk goes on from that band, so no band is read twice, and a refusal
// is met once, not at every band.
class PictureBands {
public:
    // `pDecoded` is null where the picture's pixels cannot be read at all.
    PictureBands(Image& image, DecodedPixels* pDecoded, BandShape shape)
        : image_(image), pDecoded_(pDecoded), shape_(shape) {}

    // Hands the band's rows to `use`; false, having handed nothing over,
    // when it can be neither read nor drawn.
    template <typename Use>
    bool Read(const Gdiplus::Rect& area, Use use) {
        const auto useAll = [&](const PixelRows& rows) {
            use(rows);
            return true;
        };
        if (pDecoded_ != nullptr) {
            if (WithLockedPixels(*pDecoded_, area, Gdiplus::ImageLockModeRead,
                                 PixelFormat32bppARGB, useAll)) {
                return true;
            }
            pDecoded_ = nullptr;
        }
        return Draw(area) &&
               WithLockedPixels(*band_, Gdiplus::Rect(0, 0, area.Width, area.Height),
                                Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, useAll);
    }

private:
    // The picture's `area` drawn at its own size into the band's bitmap,
    // made the first time it is needed.
    bool Draw(const Gdiplus::Rect& area) {
        if (!band_) {
            band_ = NewBitmap(shape_.width, shape_.rows, PixelFormat32bppARGB);
            if (!band_) {
                return false;
            }
        }
        Gdiplus::Graphics g(band_.get());
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        const Gdiplus::Rect to(0, 0, area.Width, area.Height);
        return g.DrawImage(&image_, to, area.X, area.Y, area.Width, area.Height,
                           Gdiplus::UnitPixel) == Gdiplus::Ok;
    }

    Image& image_;
    DecodedPixels* pDecoded_;
    BandShape shape_;
    BitmapOwner band_;
};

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

// The picture's pixels as `bands` reads them, averaged into `averaged`
// along each axis where the picture is larger; false when there is no
// memory for the sums or a band can be neither read nor drawn.
template <typename Bands>
bool Average(Bands& bands, int sourceWidth, int sourceHeight, const PixelRows& averaged) {
    AreaAverager averager(sourceWidth, sourceHeight, averaged);
    if (!averager.Valid() || !WalkInBands(bands, sourceWidth, sourceHeight, averager)) {
        return false;
    }
    averager.Finish();
    return true;
}

// A raster picture's copy, from its decoded pixels where they can be read
// and otherwise from the picture drawn band by band at its own size:
// averaged along each axis where the picture is larger than the copy, then
// enlarged along one where it is smaller. So no bitmap or buffer on the way
// is larger than a band or the copy, and the picture is read once. A copy
// that cannot be made from the averaged pixels (no memory for its bitmap or
// its lock, at that moment) is asked for once more from the same pixels:
// that costs a copy's size, where reading the picture again would cost its
// every pixel and meet the same refusal. Null when no copy can be made.
BitmapOwner FromRaster(Image& image, int width, int height, Gdiplus::PixelFormat format) {
    if (!SidesFitInInt(image.GetWidth(), image.GetHeight())) {
        return nullptr;
    }
    const int imageWidth = static_cast<int>(image.GetWidth());
    const int imageHeight = static_cast<int>(image.GetHeight());
    std::optional<DecodedPixels> decoded = DecodedBitmap(image);
    DecodedPixels* pDecoded = decoded ? &*decoded : nullptr;
    if (pDecoded != nullptr && imageWidth == width && imageHeight == height) {
        BitmapOwner copy = CopiedInPlace(image, *pDecoded, format);
        if (copy) {
            return copy;
        }
    }
    PixelBuffer averaged(std::min(imageWidth, width), std::min(imageHeight, height));
    PictureBands bands(image, pDecoded, BandFor(imageWidth, imageHeight));
    if (!averaged.Valid() || !Average(bands, imageWidth, imageHeight, averaged.Rows())) {
        return nullptr;
    }
    BitmapOwner copy = CopyOfAveraged(averaged.Rows(), width, height, format);
    return copy ? std::move(copy) : CopyOfAveraged(averaged.Rows(), width, height, format);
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

}  // namespace graphics
