#include "tests/unit/gdiplus_log.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "tests/unit/import_entry.h"

namespace testing_support {

namespace {

using Gdiplus::GpStatus;

constexpr int KINDS = static_cast<int>(GdiplusCall::Kinds);

struct LogState {
    int calls[KINDS] = {};
    int failFrom[KINDS] = {};   // the first call number that fails; 0: none
    int failUntil[KINDS] = {};  // the first that no longer does
    std::set<const void*> live;
    long long largestBitmap = 0;
    long long largestLock = 0;
    int widestLock = 0;
};

LogState* g_pState = nullptr;

// Counts the call; true when it is to fail.
bool Refuses(GdiplusCall kind) {
    const int k = static_cast<int>(kind);
    const int number = ++g_pState->calls[k];
    return number >= g_pState->failFrom[k] && number < g_pState->failUntil[k];
}

// What a call does to the images the log knows of, besides being counted.
enum class Effect { None, Makes, Deletes };

// One import entry and the recorder it points at while a log lives.
template <GdiplusCall Kind, Effect What, auto* Entry>
struct Hook;

template <GdiplusCall Kind, Effect What, typename... Args, GpStatus (**Entry)(Args...)>
struct Hook<Kind, What, Entry> {
    static inline GpStatus (*real)(Args...) = nullptr;

    static GpStatus WINGDIPAPI Call(Args... args) {
        if (Refuses(Kind)) {
            return Gdiplus::OutOfMemory;
        }
        const GpStatus status = real(args...);
        if constexpr (What == Effect::Makes) {
            // Every call that makes an image hands it back through its last
            // argument.
            const auto made = *std::get<sizeof...(Args) - 1>(std::tie(args...));
            if (status == Gdiplus::Ok && made != nullptr) {
                g_pState->live.insert(made);
            }
        } else if constexpr (What == Effect::Deletes) {
            g_pState->live.erase(std::get<0>(std::tie(args...)));
        }
        return status;
    }

    static void Install() { real = PointImportAt(Entry, &Call); }
    static void Remove() { PointImportAt(Entry, real); }
};

}  // namespace

}  // namespace testing_support

// The import entries, as this program's import table holds them.
#define GDIPLUS_ENTRY(name) extern "C" decltype(&Gdiplus::DllExports::name) __imp_##name;
GDIPLUS_ENTRY(GdipLoadImageFromFile)
GDIPLUS_ENTRY(GdipLoadImageFromFileICM)
GDIPLUS_ENTRY(GdipCreateBitmapFromScan0)
GDIPLUS_ENTRY(GdipCloneImage)
GDIPLUS_ENTRY(GdipCloneBitmapArea)
GDIPLUS_ENTRY(GdipCloneBitmapAreaI)
GDIPLUS_ENTRY(GdipBitmapLockBits)
GDIPLUS_ENTRY(GdipDrawImage)
GDIPLUS_ENTRY(GdipDrawImageI)
GDIPLUS_ENTRY(GdipDrawImageRect)
GDIPLUS_ENTRY(GdipDrawImageRectI)
GDIPLUS_ENTRY(GdipDrawImageRectRect)
GDIPLUS_ENTRY(GdipDrawImageRectRectI)
GDIPLUS_ENTRY(GdipDisposeImage)
#undef GDIPLUS_ENTRY

namespace testing_support {

namespace {

// A bitmap's size is known only from the call that asks for it.
GpStatus (*g_realNewBitmap)(INT, INT, INT, Gdiplus::PixelFormat, BYTE*, Gdiplus::GpBitmap**) =
    nullptr;
GpStatus (*g_realLockBits)(Gdiplus::GpBitmap*, GDIPCONST Gdiplus::GpRect*, UINT,
                           Gdiplus::PixelFormat, Gdiplus::BitmapData*) = nullptr;

using C = GdiplusCall;
using Hooks = std::tuple<
    Hook<C::Decode, Effect::Makes, &__imp_GdipLoadImageFromFile>,
    Hook<C::Decode, Effect::Makes, &__imp_GdipLoadImageFromFileICM>,
    Hook<C::NewBitmap, Effect::Makes, &__imp_GdipCreateBitmapFromScan0>,
    Hook<C::Clone, Effect::Makes, &__imp_GdipCloneImage>,
    Hook<C::Clone, Effect::Makes, &__imp_GdipCloneBitmapArea>,
    Hook<C::Clone, Effect::Makes, &__imp_GdipCloneBitmapAreaI>,
    Hook<C::LockBits, Effect::None, &__imp_GdipBitmapLockBits>,
    Hook<C::Draw, Effect::None, &__imp_GdipDrawImage>,
    Hook<C::Draw, Effect::None, &__imp_GdipDrawImageI>,
    Hook<C::Draw, Effect::None, &__imp_GdipDrawImageRect>,
    Hook<C::Draw, Effect::None, &__imp_GdipDrawImageRectI>,
    Hook<C::Draw, Effect::None, &__imp_GdipDrawImageRectRect>,
    Hook<C::Draw, Effect::None, &__imp_GdipDrawImageRectRectI>,
    Hook<C::Dispose, Effect::Deletes, &__imp_GdipDisposeImage>>;

// Sits in front of the new-bitmap hook to note the size asked for, refused
// or not.
GpStatus WINGDIPAPI NoteBitmapSize(INT width, INT height, INT stride, Gdiplus::PixelFormat format,
                                   BYTE* pBits, Gdiplus::GpBitmap** ppBitmap) {
    const long long pixels = static_cast<long long>(width) * height;
    g_pState->largestBitmap = std::max(g_pState->largestBitmap, pixels);
    return g_realNewBitmap(width, height, stride, format, pBits, ppBitmap);
}

// Sits in front of the lock hook to note the area asked for, refused or not.
GpStatus WINGDIPAPI NoteLockSize(Gdiplus::GpBitmap* pBitmap, GDIPCONST Gdiplus::GpRect* pArea,
                                 UINT mode, Gdiplus::PixelFormat format,
                                 Gdiplus::BitmapData* pData) {
    long long width = 0, height = 0;
    if (pArea != nullptr) {
        width = pArea->Width;
        height = pArea->Height;
    } else {
        UINT w = 0, h = 0;
        Gdiplus::DllExports::GdipGetImageWidth(pBitmap, &w);
        Gdiplus::DllExports::GdipGetImageHeight(pBitmap, &h);
        width = w;
        height = h;
    }
    g_pState->largestLock = std::max(g_pState->largestLock, width * height);
    g_pState->widestLock = std::max(g_pState->widestLock, static_cast<int>(width));
    return g_realLockBits(pBitmap, pArea, mode, format, pData);
}

}  // namespace

GdiplusLog::GdiplusLog() {
    g_pState = new LogState;
    std::apply([](auto... hook) { (decltype(hook)::Install(), ...); }, Hooks{});
    g_realNewBitmap = PointImportAt(&__imp_GdipCreateBitmapFromScan0, &NoteBitmapSize);
    g_realLockBits = PointImportAt(&__imp_GdipBitmapLockBits, &NoteLockSize);
}

GdiplusLog::~GdiplusLog() {
    PointImportAt(&__imp_GdipBitmapLockBits, g_realLockBits);
    PointImportAt(&__imp_GdipCreateBitmapFromScan0, g_realNewBitmap);
    std::apply([](auto... hook) { (decltype(hook)::Remove(), ...); }, Hooks{});
    delete g_pState;
    g_pState = nullptr;
}

int GdiplusLog::Calls(GdiplusCall kind) const {
    return g_pState->calls[static_cast<int>(kind)];
}

int GdiplusLog::LiveImages() const {
    return static_cast<int>(g_pState->live.size());
}

long long GdiplusLog::LargestBitmap() const {
    return g_pState->largestBitmap;
}

long long GdiplusLog::LargestLock() const {
    return g_pState->largestLock;
}

int GdiplusLog::WidestLock() const {
    return g_pState->widestLock;
}

void GdiplusLog::Fail(GdiplusCall kind, int first, int count) {
    const int k = static_cast<int>(kind);
    g_pState->failFrom[k] = g_pState->calls[k] + first;
    g_pState->failUntil[k] = g_pState->failFrom[k] + count;
}

}  // namespace testing_support
