/*
 * Makes picture files as byte strings: a bitmap is filled with one colour or loaded from a file,
 * then encoded into a memory stream whose contents are copied out.
 */
#include "tests/e2e/pictures.h"

#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <vector>

#include "tests/support/gdiplus_setup.h"

namespace e2e {

const wchar_t* const PNG = L"image/png";
const wchar_t* const BMP = L"image/bmp";

namespace {

std::string StreamBytes(IStream* stream) {
    HGLOBAL memory = nullptr;
    // The handle still belongs to the stream, which was created to free its memory on release, so
    // the bytes must be copied before Encode calls Release.
    GetHGlobalFromStream(stream, &memory);
    // The memory block can be larger than what was written to it, so the length comes from the
    // stream.
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    const char* data = static_cast<const char*>(GlobalLock(memory));
    std::string bytes(data, static_cast<size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(memory);
    return bytes;
}

std::string Encode(Gdiplus::Image& image, const wchar_t* mime) {
    CLSID encoder;
    if (!support::FindEncoder(mime, &encoder)) {
        ADD_FAILURE_AT(__FILE__, __LINE__);
        return {};
    }
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    image.Save(stream, &encoder, nullptr);
    std::string bytes = StreamBytes(stream);
    stream->Release();
    return bytes;
}

}  // namespace

std::string UniformPicture(int width, int height, const qdriver::Rgb& colour, const wchar_t* mime) {
    support::StartGraphics();
    Gdiplus::Bitmap bitmap(width, height, PixelFormat24bppRGB);
    {
        Gdiplus::Graphics g(&bitmap);
        g.Clear(Gdiplus::Color(colour.r, colour.g, colour.b));
    }
    return Encode(bitmap, mime);
}

std::string Reencoded(const std::wstring& sourceFile, const wchar_t* mime) {
    support::StartGraphics();
    Gdiplus::Bitmap bitmap(sourceFile.c_str(), FALSE);
    return Encode(bitmap, mime);
}

}  // namespace e2e
