#pragma once
// What other picture formats would cost: the same pieces and board drawn on
// the paint's kind of surface in the formats GDI+ could hold them in, and
// the time the program's 33 picture loads take at start-up.
#include <windows.h>

namespace bench {

// Prints one line for the pieces, one for the board, one for the loads.
void MeasurePictureOptions(HWND window, int warmUp, int rounds);

// What start-up costs beyond a program that only fills: GDI+'s first fill,
// the first picture load and the other 32, in this still fresh process, and
// what cloning the 20 repeated pictures would cost instead of decoding them.
// Must run before anything else in the process has used GDI+.
void MeasureStartupSteps();

}  // namespace bench
