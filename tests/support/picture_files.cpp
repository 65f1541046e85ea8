/*
 * Builds whole picture files in memory and returns their bytes as strings, leaving it to the
 * caller to write them out. The BMP makers emit headers and any palette, then compose one row and
 * append it once per line, so bottom-up order makes no difference. The GDI+ makers start GDI+
 * first, draw or decode a bitmap, and hand it to Encode, which saves into a memory stream that
 * StreamBytes copies. The metafile maker records GDI fills and shares its geometry test with
 * callers. No state is kept here between calls.
 */
#include "tests/support/picture_files.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/support/gdiplus_setup.h"

namespace support {

// Both ranges are half-open and use integer division: a width of 10 gives columns 2 to 6.
bool InSquare(int x, int y, int width, int height) {
    return x >= width / 4 && x < width * 3 / 4 && y >= height / 4 && y < height * 3 / 4;
}

std::string SquareMetafile(int width, int height, COLORREF colour) {
    constexpr int LEFT = 100, TOP = 50;
    HDC hdcScreen = GetDC(nullptr);
    // Millimetres and pixels of the same screen give the scale for the frame: at 480 mm and 1920
    // pixels, LEFT = 100 becomes 100 * 480 * 100 / 1920 = 2500, or 25 mm.
    const int mmWide = GetDeviceCaps(hdcScreen, HORZSIZE), pxWide = GetDeviceCaps(hdcScreen, HORZRES);
    const int mmHigh = GetDeviceCaps(hdcScreen, VERTSIZE), pxHigh = GetDeviceCaps(hdcScreen, VERTRES);
    // The frame is in hundredths of a millimetre.
    const RECT frame = {LEFT * mmWide * 100 / pxWide, TOP * mmHigh * 100 / pxHigh,
                        (LEFT + width) * mmWide * 100 / pxWide,
                        (TOP + height) * mmHigh * 100 / pxHigh};
    // With no file name the metafile is kept in memory.
    HDC hdcMeta = CreateEnhMetaFileW(hdcScreen, nullptr, &frame, nullptr);
    ReleaseDC(nullptr, hdcScreen);
    if (hdcMeta == nullptr) {
        return "";
    }
    HBRUSH brush = CreateSolidBrush(colour);
    for (int y = 0; y < height; ++y) {
        // The column width / 2 is inside the square from width 3 up, so there only y decides: a
        // height of 8 records rows 2 to 5.
        if (InSquare(width / 2, y, width, height)) {
            // FillRect leaves out the right and bottom edges, so y + 1 makes the row one pixel
            // high.
            const RECT row = {LEFT + width / 4, TOP + y, LEFT + width * 3 / 4, TOP + y + 1};
            FillRect(hdcMeta, &row, brush);
        }
    }
    HENHMETAFILE metafile = CloseEnhMetaFile(hdcMeta);
    DeleteObject(brush);
    // The call without a buffer only returns the size; the next one copies the bits, which must
    // happen before the metafile is deleted.
    std::string bytes(GetEnhMetaFileBits(metafile, 0, nullptr), '\0');
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()),
                       reinterpret_cast<BYTE*>(bytes.data()));
    DeleteEnhMetaFile(metafile);
    return bytes;
}

namespace {

// Lowest byte first: 2835 (0x0B13) in four bytes is 13 0B 00 00. The count may be at most 4, as
// the shift must stay below 32.
void PutLittleEndian(std::string& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// The file and info headers of an uncompressed BMP, bottom-up.
std::string BmpHeaders(int width, int height, int bitsAPixel, std::uint64_t pixelBytes,
                       std::uint32_t paletteColours) {
    // Also the offset of the pixels: 54 without a palette, 62 with two colours.
    const std::uint32_t headers = 14 + 40 + 4 * paletteColours;
    std::string bytes = "BM";
    PutLittleEndian(bytes, static_cast<std::uint32_t>(headers + pixelBytes), 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, headers, 4);
    PutLittleEndian(bytes, 40, 4);  // BITMAPINFOHEADER
    PutLittleEndian(bytes, static_cast<std::uint32_t>(width), 4);
    // A positive height is what marks the rows as bottom-up.
    PutLittleEndian(bytes, static_cast<std::uint32_t>(height), 4);
    PutLittleEndian(bytes, 1, 2);  // planes
    PutLittleEndian(bytes, static_cast<std::uint32_t>(bitsAPixel), 2);
    PutLittleEndian(bytes, BI_RGB, 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(pixelBytes), 4);
    PutLittleEndian(bytes, 2835, 4);  // 72 dpi, in pixels a metre
    PutLittleEndian(bytes, 2835, 4);
    PutLittleEndian(bytes, paletteColours, 4);
    PutLittleEndian(bytes, 0, 4);
    return bytes;
}

// Palette entries are stored blue, green, red and a reserved zero, the reverse of COLORREF's byte
// order.
void PutPaletteColour(std::string& bytes, COLORREF colour) {
    bytes.push_back(static_cast<char>(GetBValue(colour)));
    bytes.push_back(static_cast<char>(GetGValue(colour)));
    bytes.push_back(static_cast<char>(GetRValue(colour)));
    bytes.push_back('\0');
}

}  // namespace

std::string TwoColourOneBitBmp(int width, int height, COLORREF left, COLORREF right) {
    // Rows are padded to four bytes.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(height);
    std::string bytes = BmpHeaders(width, height, 1, pixelBytes, 2);
    // The order fixes the indices: a 0 bit shows `left`, a 1 bit `right`.
    PutPaletteColour(bytes, left);
    PutPaletteColour(bytes, right);
    // The most significant bit is the leftmost pixel. The right half's
    // whole bytes are filled at once: a row may be 2^31 pixels long.
    std::string row(static_cast<size_t>(rowBytes), '\0');
    // For width 45, half is 22: bits 22 and 23 make byte 2 0x03, bytes 3 and 4 become 0xFF, and
    // bits 40 to 44 make byte 5 0xF8.
    const int half = width / 2;
    const int wholeFrom = (half + 7) / 8;
    const int wholeTo = width / 8;
    for (int x = half; x < width && x < wholeFrom * 8; ++x) {
        row[static_cast<size_t>(x) / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    // In a narrow row wholeTo can be below wholeFrom, and the difference would turn into a huge
    // size_t.
    if (wholeTo > wholeFrom) {
        row.replace(static_cast<size_t>(wholeFrom), static_cast<size_t>(wholeTo - wholeFrom),
                    static_cast<size_t>(wholeTo - wholeFrom), '\xFF');
    }
    // Starting no earlier than half keeps the left half's bits clear. In a narrow row this repeats
    // bits already set, which OR leaves unchanged.
    for (int x = std::max(half, wholeTo * 8); x < width; ++x) {
        row[static_cast<size_t>(x) / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    bytes.reserve(bytes.size() + static_cast<size_t>(pixelBytes));
    for (int y = 0; y < height; ++y) {
        bytes += row;
    }
    return bytes;
}

std::string OneColourBmp(int width, int height, COLORREF colour) {
    // Rows are padded to four bytes.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
    // Computed in 64 bits, since the product can exceed an int.
    const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(height);
    std::string bytes = BmpHeaders(width, height, 24, pixelBytes, 0);
    // Zeros also serve as the padding: 5 pixels take 15 bytes of a 16-byte row.
    std::string row(static_cast<size_t>(rowBytes), '\0');
    for (int x = 0; x < width; ++x) {
        row[static_cast<size_t>(x) * 3] = static_cast<char>(GetBValue(colour));
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>(GetGValue(colour));
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>(GetRValue(colour));
    }
    bytes.reserve(bytes.size() + static_cast<size_t>(pixelBytes));
    for (int y = 0; y < height; ++y) {
        bytes += row;
    }
    return bytes;
}

namespace {

// The memory still belongs to the stream, so the bytes are copied out and the handle is not freed
// here.
std::string StreamBytes(IStream* stream) {
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    STATSTG stat = {};
    // The length comes from the stream, because the memory block may be larger than what was
    // written.
    stream->Stat(&stat, STATFLAG_NONAME);
    const char* data = static_cast<const char*>(GlobalLock(memory));
    std::string bytes(data, static_cast<size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(memory);
    return bytes;
}

std::string Encode(Gdiplus::Image& image, const wchar_t* mime) {
    CLSID encoder;
    if (!FindEncoder(mime, &encoder)) {
        return {};
    }
    IStream* stream = nullptr;
    // TRUE makes the final Release free the memory as well.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) {
        return {};
    }
    std::string bytes;
    if (image.Save(stream, &encoder, nullptr) == Gdiplus::Ok) {
        bytes = StreamBytes(stream);
    }
    stream->Release();
    return bytes;
}

}  // namespace

std::string UniformPicture(int width, int height, COLORREF colour, const wchar_t* mime) {
    StartGraphics();
    Gdiplus::Bitmap bitmap(width, height, PixelFormat24bppRGB);
    {
        // The inner scope ends the Graphics before the bitmap is encoded.
        Gdiplus::Graphics g(&bitmap);
        g.Clear(Gdiplus::Color(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    }
    return Encode(bitmap, mime);
}

std::string Reencoded(const std::wstring& sourceFile, const wchar_t* mime) {
    StartGraphics();
    // FALSE turns off embedded colour correction.
    Gdiplus::Bitmap bitmap(sourceFile.c_str(), FALSE);
    return Encode(bitmap, mime);
}

std::string ColumnsPng(int width, int height, const std::vector<COLORREF>& colours) {
    if (colours.empty()) {
        return {};
    }
    StartGraphics();
    Gdiplus::Bitmap bitmap(width, height, PixelFormat24bppRGB);
    {
        Gdiplus::Graphics g(&bitmap);
        const int count = static_cast<int>(colours.size());
        for (int i = 0; i < count; ++i) {
            const COLORREF c = colours[static_cast<size_t>(i)];
            Gdiplus::SolidBrush brush(Gdiplus::Color(GetRValue(c), GetGValue(c), GetBValue(c)));
            // Each column's right edge is the next one's left, so rounding leaves no gaps: width
            // 10 in three colours gives 3, 3 and 4 pixels. The 64-bit product avoids overflow.
            const int left = static_cast<int>(static_cast<long long>(width) * i / count);
            const int right = static_cast<int>(static_cast<long long>(width) * (i + 1) / count);
            g.FillRectangle(&brush, left, 0, right - left, height);
        }
    }
    return Encode(bitmap, PNG_MIME);
}

}  // namespace support
