#pragma once
// What other picture formats would cost: the same pieces and board drawn on
// the paint's kind of surface in the formats GDI+ could hold them in, and
// the time the program's 33 picture loads take at start-up.
#include <windows.h>

namespace bench {

// Prints one line for the pieces, one for the board, one for the loads.
void MeasurePictureOptions(HWND window, int warmUp, int rounds);

}  // namespace bench
