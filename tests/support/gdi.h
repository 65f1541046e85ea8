#pragma once
// Owners of GDI handles, one type per release function. Each handle is given
// back once, by the scope that made it, and declaring the owners in the order
// they are made releases them in the order GDI needs: the memory context
// first (it selects back the bitmap it had before, then is deleted), then the
// bitmap, then the window's context.
#include <windows.h>

#include <cstdint>

namespace support {

// A window's device context from GetDC, given back with ReleaseDC. A null
// window gives the context of the whole screen.
class WindowDc {
public:
    explicit WindowDc(HWND window);
    ~WindowDc();
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC Get() const { return hdc_; }

private:
    HWND window_;
    HDC hdc_;
};

// A bitmap, deleted with DeleteObject. It must not be selected into a context
// when it goes, so it is declared before the MemoryDc that selects it.
class Bitmap {
public:
    // As the paint makes it: in the format of `hdc`'s device. (One made from
    // a fresh memory context would be monochrome.)
    static Bitmap CompatibleWith(HDC hdc, int width, int height);
    // A 32-bit DIB section with top-down rows whose pixels are read in place.
    static Bitmap TopDown(HDC hdc, int width, int height);

    ~Bitmap();
    Bitmap(Bitmap&& other) noexcept;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    Bitmap& operator=(Bitmap&&) = delete;

    HBITMAP Get() const { return bitmap_; }
    // A TopDown bitmap's pixels, 0xXXRRGGBB, row after row; null for a
    // compatible one or when the bitmap could not be made. GdiFlush before
    // reading what GDI drew.
    std::uint32_t* Pixels() const { return pixels_; }

private:
    Bitmap(HBITMAP bitmap, std::uint32_t* pixels) : bitmap_(bitmap), pixels_(pixels) {}

    HBITMAP bitmap_;
    std::uint32_t* pixels_;
};

// A memory device context compatible with `like` (null: the screen) holding
// `bitmap`. When it goes it selects back the bitmap it had before, then it is
// deleted with DeleteDC.
class MemoryDc {
public:
    MemoryDc(HDC like, const Bitmap& bitmap);
    ~MemoryDc();
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    HDC Get() const { return hdc_; }

private:
    HDC hdc_;
    HGDIOBJ previous_;
};

// The surface a paint draws on off screen: a memory context holding a bitmap
// compatible with `like`, the context the result is copied to.
class PaintSurface {
public:
    PaintSurface(HDC like, int width, int height);

    HDC Get() const { return memory_.Get(); }

private:
    Bitmap bitmap_;
    MemoryDc memory_;  // after the bitmap: it goes first and gives the bitmap back
};

}  // namespace support
