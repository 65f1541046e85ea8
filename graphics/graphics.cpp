#include "graphics/graphics.h"

namespace graphics {

void Start(ULONG_PTR* pToken) {
    Gdiplus::GdiplusStartupInput gdiplusStartupInput;
    Gdiplus::GdiplusStartup(pToken, &gdiplusStartupInput, nullptr);
}

Gdiplus::Image* LoadPicture(const wchar_t* path) {
    return Gdiplus::Image::FromFile(path, FALSE);
}

bool IsLoaded(Gdiplus::Image* pImage) {
    if (pImage == nullptr || pImage->GetLastStatus() != Gdiplus::Ok) {
        return false;
    }
    return pImage->GetType() != Gdiplus::ImageTypeUnknown;
}

}  // namespace graphics
