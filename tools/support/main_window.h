#pragma once
// Starting the program's real main window from code that runs outside its
// entry: the shell's tests and the in-process benchmark.
#include <windows.h>

namespace support {

// What the entry does before its message loop: the title and the class name
// from the resources linked into the calling program, the class registered,
// GDI+ started (once per process), then the window created, the model set up
// with its pictures from the working directory, and the window shown with
// `showCommand` and painted. Null when the window could not be made.
HWND StartMainWindow(int showCommand);

}  // namespace support
