#include "bench/large_pictures.h"

#include <memory>

#include "tools/driver/driver.h"
#include "tools/support/pictures.h"

namespace bench {

namespace {

bool SaveScaled(const std::wstring& from, const std::wstring& to, int size, const CLSID& png) {
    std::unique_ptr<Gdiplus::Image> source(Gdiplus::Image::FromFile(from.c_str(), FALSE));
    if (!source || source->GetLastStatus() != Gdiplus::Ok) {
        return false;
    }
    Gdiplus::Bitmap target(size, size, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&target);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        g.DrawImage(source.get(), 0, 0, size, size);
    }
    return target.Save(to.c_str(), &png, nullptr) == Gdiplus::Ok;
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

bool MakeScaledPieces(ScratchFolder& folder, int size) {
    CLSID png;
    if (!qdriver::FindEncoder(L"image/png", &png)) {
        return false;
    }
    for (const std::wstring& name : support::PiecePictureNames()) {
        if (!SaveScaled(L".\\" + name, folder.File(name), size, png)) {
            return false;
        }
    }
    return true;
}

std::vector<Gdiplus::Image*> LoadPiecePictures(ScratchFolder& folder) {
    std::vector<Gdiplus::Image*> pictures;
    std::vector<Piece*> pieces = AllPieces();
    for (size_t i = 0; i < pieces.size(); ++i) {
        bool white = i >= PIECES_PER_SIDE;
        std::wstring path = folder.Path() + L"\\" + PictureName(*pieces[i], white);
        pictures.push_back(graphics::LoadPicture(path.c_str()));
    }
    return pictures;
}

}  // namespace bench
