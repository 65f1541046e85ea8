/*
 * Serves tools that work with the game's pictures: it starts GDI+, finds image encoders, lists the
 * picture files and builds plain BMP data in memory. FindEncoder starts GDI+ itself, so callers
 * need no set-up. The name lists are built on first use and returned by reference, valid until the
 * process exits.
 */
#include "tools/support/pictures.h"

#include <cstdint>

#include "graphics/graphics.h"

namespace support {

void StartGraphics() {
    // The initialiser of a local static runs once, even with concurrent first calls, so repeated
    // calls do not start GDI+ again.
    static const ULONG_PTR token = [] {
        ULONG_PTR started = 0;
        graphics::Start(&started);
        return started;
    }();
    static_cast<void>(token);
}

bool FindEncoder(const wchar_t* mimeType, CLSID* pClsid) {
    StartGraphics();
    UINT count = 0;
    UINT bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    if (bytes == 0) {
        return false;
    }
    // The size in bytes exceeds count structures, because the strings they point to are stored
    // behind them. The buffer must therefore outlive the MimeType comparisons.
    std::vector<BYTE> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, bytes, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (lstrcmpW(encoders[i].MimeType, mimeType) == 0) {
            *pClsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

std::wstring PictureName(Side side, PieceKind kind) {
    return FileNameOf(PiecePicture(side, kind));
}

const std::vector<std::wstring>& PiecePictureNames() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> all;
        // Black comes before white, each side in PieceKind order.
        for (Side side : {SideBlack, SideWhite}) {
            for (int kind = 0; kind < PIECE_KINDS; ++kind) {
                all.push_back(PictureName(side, static_cast<PieceKind>(kind)));
            }
        }
        return all;
    }();
    return names;
}

const std::vector<std::wstring>& PictureNames() {
    static const std::vector<std::wstring> names = [] {
        // The board comes first, then the pieces.
        std::vector<std::wstring> all = {BOARD_FILE};
        all.insert(all.end(), PiecePictureNames().begin(), PiecePictureNames().end());
        return all;
    }();
    return names;
}

namespace {

void PutLittleEndian(std::string& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        // Lowest byte first: 54 in four bytes becomes 36 00 00 00 in hex.
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

std::string OneColourBmp(int width, int height, COLORREF colour) {
    constexpr std::uint32_t HEADERS = 14 + 40;
    // Rows are padded to four bytes.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
    // A width of 5 takes 15 bytes, rounded up to 16; a width of 4 stays at 12.
    const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(height);
    std::string bytes = "BM";
    PutLittleEndian(bytes, static_cast<std::uint32_t>(HEADERS + pixelBytes), 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, HEADERS, 4);
    PutLittleEndian(bytes, 40, 4);  // BITMAPINFOHEADER
    PutLittleEndian(bytes, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(height), 4);
    PutLittleEndian(bytes, 1, 2);   // planes
    PutLittleEndian(bytes, 24, 2);  // bits a pixel
    PutLittleEndian(bytes, BI_RGB, 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(pixelBytes), 4);
    PutLittleEndian(bytes, 2835, 4);  // 72 dpi, in pixels a metre
    PutLittleEndian(bytes, 2835, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, 0, 4);
    // Starting from zeros leaves the padding bytes zero, as the loop sets only width * 3 bytes, in
    // the blue, green, red order of 24-bit pixels.
    std::string row(static_cast<size_t>(rowBytes), '\0');
    for (int x = 0; x < width; ++x) {
        row[static_cast<size_t>(x) * 3] = static_cast<char>(GetBValue(colour));
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>(GetGValue(colour));
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>(GetRValue(colour));
    }
    bytes.reserve(bytes.size() + static_cast<size_t>(pixelBytes));
    // A positive height means rows are stored bottom-up, which makes no difference here as they
    // are identical.
    for (int y = 0; y < height; ++y) {
        bytes += row;
    }
    return bytes;
}

}  // namespace support
