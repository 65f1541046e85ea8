#include "tests/picture_files.h"

#include <windows.h>

namespace testing_support {

bool InBlueSquare(int x, int y, int width, int height) {
    return x >= width / 4 && x < width * 3 / 4 && y >= height / 4 && y < height * 3 / 4;
}

bool WriteBlueSquareMetafile(const std::wstring& path, int width, int height) {
    constexpr int LEFT = 100, TOP = 50;
    HDC hdcScreen = GetDC(nullptr);
    const int mmWide = GetDeviceCaps(hdcScreen, HORZSIZE), pxWide = GetDeviceCaps(hdcScreen, HORZRES);
    const int mmHigh = GetDeviceCaps(hdcScreen, VERTSIZE), pxHigh = GetDeviceCaps(hdcScreen, VERTRES);
    // The frame is in hundredths of a millimetre.
    const RECT frame = {LEFT * mmWide * 100 / pxWide, TOP * mmHigh * 100 / pxHigh,
                        (LEFT + width) * mmWide * 100 / pxWide,
                        (TOP + height) * mmHigh * 100 / pxHigh};
    HDC hdcMeta = CreateEnhMetaFileW(hdcScreen, path.c_str(), &frame, nullptr);
    ReleaseDC(nullptr, hdcScreen);
    if (hdcMeta == nullptr) {
        return false;
    }
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    for (int y = 0; y < height; ++y) {
        if (InBlueSquare(width / 2, y, width, height)) {
            const RECT row = {LEFT + width / 4, TOP + y, LEFT + width * 3 / 4, TOP + y + 1};
            FillRect(hdcMeta, &row, blue);
        }
    }
    HENHMETAFILE metafile = CloseEnhMetaFile(hdcMeta);
    DeleteObject(blue);
    DeleteEnhMetaFile(metafile);
    return metafile != nullptr;
}

}  // namespace testing_support
