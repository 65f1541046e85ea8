#include "bench/large_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "graphics/graphics.h"
#include "tools/driver/driver.h"
#include "tools/support/pictures.h"

namespace bench {

namespace {

// A picture file decoded and its pixels locked for reading in one format;
// unlocked when it goes.
class LockedPixels {
public:
    LockedPixels(const std::wstring& path, Gdiplus::PixelFormat format)
        : bitmap_(Gdiplus::Bitmap::FromFile(path.c_str(), FALSE)), data_(), locked_(false) {
        if (bitmap_ && bitmap_->GetLastStatus() == Gdiplus::Ok) {
            Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap_->GetWidth()),
                              static_cast<INT>(bitmap_->GetHeight()));
            locked_ = bitmap_->LockBits(&all, Gdiplus::ImageLockModeRead, format, &data_) ==
                      Gdiplus::Ok;
        }
    }
    ~LockedPixels() {
        if (locked_) {
            bitmap_->UnlockBits(&data_);
        }
    }
    LockedPixels(const LockedPixels&) = delete;
    LockedPixels& operator=(const LockedPixels&) = delete;

    bool Locked() const { return locked_; }
    const Gdiplus::BitmapData& Data() const { return data_; }
    const BYTE* Row(int y) const {
        return static_cast<const BYTE*>(data_.Scan0) + static_cast<ptrdiff_t>(y) * data_.Stride;
    }

private:
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;
    Gdiplus::BitmapData data_;
    bool locked_;
};

// ---- Resampling ----
//
// GDI+ under Wine 8 draws every interpolation mode above bilinear as
// bilinear, which turns a 62-pixel outline into visible steps at 600 pixels.
// The pictures are scaled here instead, with a separable Catmull-Rom cubic on
// premultiplied colour: the transparent pixels around a figure are black, and
// without premultiplying that black would bleed into every edge.

// One pixel: alpha in 0..1, each colour channel premultiplied by it, 0..255.
struct Pixel {
    float a, r, g, b;
};

// A picture's pixels as premultiplied floats, rows top-down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
};

Pixel FromArgb(std::uint32_t argb) {
    float a = static_cast<float>(argb >> 24) / 255.0f;
    return {a, a * static_cast<float>((argb >> 16) & 0xFF),
            a * static_cast<float>((argb >> 8) & 0xFF), a * static_cast<float>(argb & 0xFF)};
}

std::uint32_t Channel(float premultiplied, float a) {
    float value = std::clamp(premultiplied / a, 0.0f, 255.0f);
    return static_cast<std::uint32_t>(std::lround(value));
}

// The cubic overshoots a little beside hard edges: alpha is clamped to 0..1
// and each colour to what that alpha allows.
std::uint32_t ToArgb(const Pixel& p) {
    float a = std::clamp(p.a, 0.0f, 1.0f);
    std::uint32_t alpha = static_cast<std::uint32_t>(std::lround(a * 255.0f));
    if (alpha == 0) {
        return 0;
    }
    return (alpha << 24) | (Channel(p.r, a) << 16) | (Channel(p.g, a) << 8) | Channel(p.b, a);
}

bool Read(const std::wstring& path, Picture* pPicture) {
    LockedPixels locked(path, PixelFormat32bppARGB);
    if (!locked.Locked()) {
        return false;
    }
    pPicture->width = static_cast<int>(locked.Data().Width);
    pPicture->height = static_cast<int>(locked.Data().Height);
    for (int y = 0; y < pPicture->height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(locked.Row(y));
        for (int x = 0; x < pPicture->width; ++x) {
            pPicture->pixels.push_back(FromArgb(row[x]));
        }
    }
    return true;
}

float CatmullRom(float x) {
    x = std::fabs(x);
    if (x < 1.0f) {
        return (1.5f * x - 2.5f) * x * x + 1.0f;
    }
    if (x < 2.0f) {
        return ((-0.5f * x + 2.5f) * x - 4.0f) * x + 2.0f;
    }
    return 0.0f;
}

// The source pixels that make one target pixel, with their weights.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Pixel centres map to pixel centres. When shrinking, the kernel widens to
// the source pixels that one target pixel covers. Taps beyond the edge are
// left out and the rest renormalised.
std::vector<Taps> TapsFor(int from, int to) {
    double scale = static_cast<double>(from) / to;
    double widen = std::max(1.0, scale);
    double reach = 2.0 * widen;
    std::vector<Taps> all(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        double centre = (i + 0.5) * scale - 0.5;
        int first = std::max(0, static_cast<int>(std::ceil(centre - reach)));
        int last = std::min(from - 1, static_cast<int>(std::floor(centre + reach)));
        float sum = 0.0f;
        for (int j = first; j <= last; ++j) {
            float w = CatmullRom(static_cast<float>((j - centre) / widen));
            all[i].weights.push_back(w);
            sum += w;
        }
        for (float& w : all[i].weights) {
            w /= sum;
        }
        all[i].first = first;
    }
    return all;
}

void AddScaled(Pixel& sum, const Pixel& p, float w) {
    sum.a += w * p.a;
    sum.r += w * p.r;
    sum.g += w * p.g;
    sum.b += w * p.b;
}

// Across first, on the source's few rows; then down, one target row at a
// time, so that a 4096-pixel target never exists as floats.
std::vector<std::uint32_t> Resample(const Picture& source, int width, int height) {
    std::vector<Taps> across = TapsFor(source.width, width);
    std::vector<Pixel> wide(static_cast<size_t>(width) * source.height, Pixel{0, 0, 0, 0});
    for (int y = 0; y < source.height; ++y) {
        const Pixel* row = &source.pixels[static_cast<size_t>(y) * source.width];
        for (int x = 0; x < width; ++x) {
            Pixel& out = wide[static_cast<size_t>(y) * width + x];
            for (size_t k = 0; k < across[x].weights.size(); ++k) {
                AddScaled(out, row[across[x].first + k], across[x].weights[k]);
            }
        }
    }
    std::vector<Taps> down = TapsFor(source.height, height);
    std::vector<std::uint32_t> argb(static_cast<size_t>(width) * height);
    std::vector<Pixel> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), Pixel{0, 0, 0, 0});
        for (size_t k = 0; k < down[y].weights.size(); ++k) {
            const Pixel* row = &wide[static_cast<size_t>(down[y].first + k) * width];
            for (int x = 0; x < width; ++x) {
                AddScaled(line[x], row[x], down[y].weights[k]);
            }
        }
        for (int x = 0; x < width; ++x) {
            argb[static_cast<size_t>(y) * width + x] = ToArgb(line[x]);
        }
    }
    return argb;
}

bool SavePng(std::vector<std::uint32_t>& argb, int width, int height, const std::wstring& to) {
    CLSID png;
    if (!qdriver::FindEncoder(L"image/png", &png)) {
        return false;
    }
    Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(argb.data()));
    return bitmap.Save(to.c_str(), &png, nullptr) == Gdiplus::Ok;
}

bool SaveScaled(const std::wstring& from, const std::wstring& to, int size) {
    Picture source;
    if (!Read(from, &source)) {
        return false;
    }
    std::vector<std::uint32_t> argb = Resample(source, size, size);
    return SavePng(argb, size, size, to);
}

// ---- A 24-bit BMP ----

template <typename T>
void Append(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// BI_RGB, bottom-up rows padded to four bytes, as most painting programs
// write a picture without alpha.
std::string Bmp24(const LockedPixels& pixels) {
    const int width = static_cast<int>(pixels.Data().Width);
    const int height = static_cast<int>(pixels.Data().Height);
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + rowBytes * height;
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = rowBytes * height;
    std::string bytes;
    Append(bytes, file);
    Append(bytes, info);
    for (int y = height - 1; y >= 0; --y) {
        bytes.append(reinterpret_cast<const char*>(pixels.Row(y)), static_cast<size_t>(width) * 3);
        bytes.append(rowBytes - static_cast<size_t>(width) * 3, '\0');
    }
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool SaveBoard24(const std::wstring& from, const std::wstring& to) {
    LockedPixels pixels(from, PixelFormat24bppRGB);
    return pixels.Locked() && WriteFileBytes(to, Bmp24(pixels));
}

std::wstring Shipped(const std::wstring& name) {
    return L".\\" + name;
}

bool CopyShipped(ScratchFolder& folder, const std::wstring& name) {
    return CopyFileW(Shipped(name).c_str(), folder.File(name).c_str(), FALSE) != 0;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    for (unsigned n = 0;; ++n) {
        path_ = std::wstring(base) + L"quendril-bench-" + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(n);
        if (CreateDirectoryW(path_.c_str(), nullptr)) {
            return;
        }
    }
}

ScratchFolder::~ScratchFolder() {
    for (const std::wstring& file : files_) {
        DeleteFileW(file.c_str());
    }
    RemoveDirectoryW(path_.c_str());
}

std::wstring ScratchFolder::File(const std::wstring& name) {
    std::wstring full = path_ + L"\\" + name;
    files_.push_back(full);
    return full;
}

bool MakeLargePieceFolder(ScratchFolder& folder, int size) {
    if (!CopyShipped(folder, support::BOARD_FILE)) {
        return false;
    }
    for (const std::wstring& name : support::PiecePictureNames()) {
        if (!SaveScaled(Shipped(name), folder.File(name), size)) {
            return false;
        }
    }
    return true;
}

bool MakeBoard24Folder(ScratchFolder& folder) {
    if (!SaveBoard24(Shipped(support::BOARD_FILE), folder.File(support::BOARD_FILE))) {
        return false;
    }
    for (const std::wstring& name : support::PiecePictureNames()) {
        if (!CopyShipped(folder, name)) {
            return false;
        }
    }
    return true;
}

}  // namespace bench
