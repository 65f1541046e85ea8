/*
 * Brings up GDI+ through the graphics module, finds encoders by MIME type and lists the picture
 * files. FindEncoder calls StartGraphics itself, so callers need no set order. The name lists are
 * function-local statics built on first use; the full list is built from the piece list.
 */
#include "tests/support/pictures.h"

#include "graphics/graphics.h"

namespace support {

void StartGraphics() {
    // The static's initializer runs once even if several threads arrive together.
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
    // Sized in bytes, not entries, since the strings the entries point to follow in the same
    // buffer.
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
        std::vector<std::wstring> all = {BOARD_FILE};
        // Both iterators come from the same static vector, so they form a valid range.
        all.insert(all.end(), PiecePictureNames().begin(), PiecePictureNames().end());
        return all;
    }();
    return names;
}

}  // namespace support
