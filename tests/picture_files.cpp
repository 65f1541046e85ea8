/*
 * Builds an enhanced metafile in memory whose only drawing is a square over its middle half, with
 * the rows picked by the same predicate that tells a caller which pixels are coloured.
 */
#include "tests/picture_files.h"

#include <vector>

namespace testing_support {

// Integer division truncates and the far edges are excluded: for a width of 62, x runs from 15 to
// 45.
bool InSquare(int x, int y, int width, int height) {
    return x >= width / 4 && x < width * 3 / 4 && y >= height / 4 && y < height * 3 / 4;
}

std::string SquareMetafile(int width, int height, COLORREF colour) {
    constexpr int LEFT = 100, TOP = 50;
    HDC hdcScreen = GetDC(nullptr);
    const int mmWide = GetDeviceCaps(hdcScreen, HORZSIZE), pxWide = GetDeviceCaps(hdcScreen, HORZRES);
    const int mmHigh = GetDeviceCaps(hdcScreen, VERTSIZE), pxHigh = GetDeviceCaps(hdcScreen, VERTRES);
    // The frame is in hundredths of a millimetre.
    const RECT frame = {LEFT * mmWide * 100 / pxWide, TOP * mmHigh * 100 / pxHigh,
                        (LEFT + width) * mmWide * 100 / pxWide,
                        (TOP + height) * mmHigh * 100 / pxHigh};
    HDC hdcMeta = CreateEnhMetaFileW(hdcScreen, nullptr, &frame, nullptr);
    ReleaseDC(nullptr, hdcScreen);
    if (hdcMeta == nullptr) {
        return "";
    }
    HBRUSH brush = CreateSolidBrush(colour);
    // Each row is a fill of its own, so 100 × 100 pixels give 50 fills, for y from 25 to 74.
    for (int y = 0; y < height; ++y) {
        if (InSquare(width / 2, y, width, height)) {
            const RECT row = {LEFT + width / 4, TOP + y, LEFT + width * 3 / 4, TOP + y + 1};
            FillRect(hdcMeta, &row, brush);
        }
    }
    HENHMETAFILE metafile = CloseEnhMetaFile(hdcMeta);
    DeleteObject(brush);
    // Without a buffer the call returns the size needed; the next one fills the string, which
    // outlives the metafile handle.
    std::string bytes(GetEnhMetaFileBits(metafile, 0, nullptr), '\0');
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()),
                       reinterpret_cast<BYTE*>(bytes.data()));
    DeleteEnhMetaFile(metafile);
    return bytes;
}

}  // namespace testing_support
