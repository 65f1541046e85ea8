#pragma once
// A log of the GDI+ calls this test program makes for pictures: how many of
// each kind, which images they made that are still alive, how large a bitmap
// was asked for, and calls made to fail on demand, so that a test sees what
// a picture's readying costs and walks every way it can fail.
#include "graphics/graphics.h"

namespace testing_support {

enum class GdiplusCall {
    Decode,     // a picture loaded from a file
    NewBitmap,  // a bitmap of a given size and format
    Clone,      // a copy of an image or of part of a bitmap
    LockBits,   // a bitmap's pixels locked for reading or writing
    Draw,       // an image drawn, in any of the ways GDI+ draws one
    Dispose,    // an image deleted
    Kinds
};

// While it lives, every such call goes through this program's import table
// to the log, which counts it and passes it on to GDI+, or answers
// OutOfMemory itself where a test asked for that. One log at a time; the
// entries point at GDI+ again when it goes.
class GdiplusLog {
public:
    GdiplusLog();
    ~GdiplusLog();
    GdiplusLog(const GdiplusLog&) = delete;
    GdiplusLog& operator=(const GdiplusLog&) = delete;

    // Calls of that kind made so far, failed ones included.
    int Calls(GdiplusCall kind) const;
    // Images made while the log lives and not yet deleted.
    int LiveImages() const;
    // The most pixels any bitmap was asked for with, in 64 bits; 0 for none.
    long long LargestBitmap() const;
    // The most pixels any lock of pixels asked for (the whole bitmap where
    // no area is given), and the widest such area; 0 for none.
    long long LargestLock() const;
    int WidestLock() const;
    // Calls of that kind from the `first` on (1: the next one), `count` of
    // them, fail with OutOfMemory without reaching GDI+.
    void Fail(GdiplusCall kind, int first = 1, int count = 1 << 30);
};

}  // namespace testing_support
