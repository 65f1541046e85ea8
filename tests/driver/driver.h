#pragma once
// The Windows-side driver. Mostly it drives the built quendril.exe from
// outside, as a person would, for the end-to-end suite and the benchmark's
// figures measured from outside: it starts the program as a separate process
// in a folder of its own, finds its windows, moves the mouse and presses keys
// through SendInput, and reads the pixels on the screen; nothing is posted
// into the program's window. It runs under Wine and on Windows alike; what it
// shares with the tests and the benchmark below that (GDI owners, scratch
// folders, reading the screen, GDI+ start-up and its encoders) is in
// tests/support. Each concern has a header of its own, which this one
// gathers.
#include "tests/driver/capture.h"
#include "tests/driver/desktop.h"
#include "tests/driver/input.h"
#include "tests/driver/process.h"
#include "tests/driver/wait.h"
#include "tests/driver/window_queries.h"
