/*
 * Starts GDI+ once per process through a function-local static, and looks encoders up by exact
 * MIME type, starting GDI+ first because the encoder list needs it.
 */
#include "tests/support/gdiplus_setup.h"

#include <vector>

namespace support {

void StartGraphics() {
    static const ULONG_PTR token = [] {
        ULONG_PTR started = 0;
        const Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&started, &input, nullptr);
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
    // The byte size covers more than the structures: the strings that MimeType points to lie in
    // this buffer too, so it must outlive the comparison.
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

}  // namespace support
