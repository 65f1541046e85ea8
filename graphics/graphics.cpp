#include "graphics/graphics.h"

#include "graphics/resample.h"

namespace graphics {

namespace {

using Gdiplus::Bitmap;
using Gdiplus::Image;

// The paint draws a premultiplied picture with transparency fastest, and an
// opaque one fastest in an opaque format, where nothing is blended.
Gdiplus::PixelFormat DrawnFormat(Image& image) {
    const bool alpha = Gdiplus::IsAlphaPixelFormat(image.GetPixelFormat()) != FALSE ||
                       (image.GetFlags() & Gdiplus::ImageFlagsHasAlpha) != 0;
    return alpha ? PixelFormat32bppPARGB : PixelFormat32bppRGB;
}

// A new bitmap, or null when there is no memory for it. The null test after
// `new` stays in the code because the build keeps it (-fcheck-new): GDI+'s
// allocator answers null rather than throwing.
Bitmap* NewBitmap(int width, int height, Gdiplus::PixelFormat format) {
    Bitmap* pBitmap = new Bitmap(width, height, format);
    if (pBitmap != nullptr && pBitmap->GetLastStatus() != Gdiplus::Ok) {
        delete pBitmap;
        pBitmap = nullptr;
    }
    return pBitmap;
}

// Draws the whole of `image` into a new bitmap of the given size and format;
// null when that cannot be done. Edges are continued by mirroring, so that a
// scaled picture's border does not fade towards the transparent outside.
Bitmap* Redraw(Image& image, int width, int height, Gdiplus::PixelFormat format,
               Gdiplus::InterpolationMode interpolation) {
    Bitmap* pCopy = NewBitmap(width, height, format);
    if (pCopy == nullptr) {
        return nullptr;
    }
    Gdiplus::Status status;
    {
        Gdiplus::ImageAttributes attributes;
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        Gdiplus::Graphics g(pCopy);
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.SetInterpolationMode(interpolation);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        status = g.DrawImage(&image, Gdiplus::Rect(0, 0, width, height), 0, 0,
                             static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()),
                             Gdiplus::UnitPixel, &attributes);
    }
    if (status != Gdiplus::Ok) {
        delete pCopy;
        return nullptr;
    }
    return pCopy;
}

// The bitmap's pixels, locked as premultiplied 32-bit rows; false on failure.
bool LockPixels(Bitmap& bitmap, UINT mode, Gdiplus::BitmapData* pData) {
    Gdiplus::Rect whole(0, 0, static_cast<INT>(bitmap.GetWidth()),
                        static_cast<INT>(bitmap.GetHeight()));
    return bitmap.LockBits(&whole, mode, PixelFormat32bppPARGB, pData) == Gdiplus::Ok;
}

PixelRows RowsOf(const Gdiplus::BitmapData& data) {
    return {static_cast<std::uint8_t*>(data.Scan0), static_cast<int>(data.Width),
            static_cast<int>(data.Height), data.Stride};
}

// Averages `source` down into `target`; false when their pixels cannot be had.
bool ShrinkInto(Bitmap& source, Bitmap& target) {
    Gdiplus::BitmapData from;
    if (!LockPixels(source, Gdiplus::ImageLockModeRead, &from)) {
        return false;
    }
    Gdiplus::BitmapData to;
    const bool locked = LockPixels(target, Gdiplus::ImageLockModeWrite, &to);
    if (locked) {
        ShrinkByArea(RowsOf(from), RowsOf(to));
        target.UnlockBits(&to);
    }
    source.UnlockBits(&from);
    return locked;
}

// A picture larger than its drawn size: decoded once more at its own size as
// premultiplied pixels, then averaged down.
Bitmap* Shrink(Image& image, int width, int height, Gdiplus::PixelFormat format) {
    Bitmap* pFull = Redraw(image, static_cast<int>(image.GetWidth()),
                           static_cast<int>(image.GetHeight()), PixelFormat32bppPARGB,
                           Gdiplus::InterpolationModeNearestNeighbor);
    if (pFull == nullptr) {
        return nullptr;
    }
    Bitmap* pCopy = NewBitmap(width, height, format);
    if (pCopy != nullptr && !ShrinkInto(*pFull, *pCopy)) {
        delete pCopy;
        pCopy = nullptr;
    }
    delete pFull;
    return pCopy;
}

Bitmap* DrawnCopy(Image& image, int width, int height, Gdiplus::PixelFormat format) {
    const int imageWidth = static_cast<int>(image.GetWidth());
    const int imageHeight = static_cast<int>(image.GetHeight());
    if (imageWidth == width && imageHeight == height) {
        return Redraw(image, width, height, format, Gdiplus::InterpolationModeNearestNeighbor);
    }
    if (imageWidth >= width && imageHeight >= height) {
        return Shrink(image, width, height, format);
    }
    // Enlarging invents pixels whatever the filter; the best one GDI+ has
    // is good enough for a picture smaller than its square.
    return Redraw(image, width, height, format, Gdiplus::InterpolationModeHighQualityBicubic);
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
    if (!IsLoaded(pImage) || width < 1 || height < 1) {
        return pImage;
    }
    const Gdiplus::PixelFormat format = DrawnFormat(*pImage);
    if (static_cast<int>(pImage->GetWidth()) == width &&
        static_cast<int>(pImage->GetHeight()) == height && pImage->GetPixelFormat() == format) {
        return pImage;
    }
    Bitmap* pCopy = DrawnCopy(*pImage, width, height, format);
    if (pCopy == nullptr) {
        return pImage;
    }
    delete pImage;
    return pCopy;
}

}  // namespace graphics
