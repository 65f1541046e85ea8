/*
 * Times start-up's picture work with Now() and prints each result as one line. MeasureStartupSteps
 * runs its three steps once and in order, since the fill needs GDI+ started and each step leaves
 * its first-use costs paid for the next. MeasureLoads instead repeats Game::Init on two folders in
 * turn and compares medians. Both go through TimedInit, whose negative result makes them print a
 * failure in place of figures.
 */
#include "bench/picture_options.h"

#include <cstdio>
#include <string>

#include "bench/scene_host.h"
#include "bench/timing.h"
#include "tools/support/gdi.h"
#include "tools/support/pictures.h"

namespace bench {

namespace {

// Milliseconds for one Game::Init from the folder; the pictures are released
// after the clock stops. Negative when a picture did not load.
double TimedInit(const std::wstring& folder) {
    Game game;
    double start = Now();
    // The timed span also holds InitGameIn's change of folder and its check of the pictures, not
    // Init alone.
    bool loaded = InitGameIn(game, folder);
    double ms = (Now() - start) * 1e3;
    return loaded ? ms : -1;
}

// GDI+'s first fill on a surface like the paint's: the yardstick program
// pays this too.
void FirstFill() {
    const support::WindowDc screen(nullptr);
    const support::PaintSurface surface(screen.Get(), 16, 16);
    Gdiplus::Graphics g(surface.Get());
    Gdiplus::SolidBrush brush(Gdiplus::Color(40, 90, 200));
    g.FillRectangle(&brush, 0, 0, 16, 16);
}

// Takes seconds, so 0.0123 gives "12.3 ms" after the label; a time already in milliseconds must be
// divided by 1e3 first.
std::string Ms(const char* what, double seconds) {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "%s %.1f ms", what, seconds * 1e3);
    return buffer;
}

}  // namespace

void MeasureStartupSteps() {
    double t0 = Now();
    support::StartGraphics();
    double t1 = Now();
    FirstFill();
    double t2 = Now();
    double initMs = TimedInit(L".");
    if (initMs < 0) {
        PrintFailure("Start-up steps: a shipped picture did not load");
        return;
    }
    PrintLine("Start-up steps (this fresh process, once): " + Ms("GDI+ start", t1 - t0) + ", " +
              Ms("first fill", t2 - t1) + ", " +
              Ms("first Game::Init (33 picture loads)", initMs / 1e3));
}

void MeasureLoads(const std::wstring& largeFolder, const std::string& largeName, int rounds) {
    Samples shipped, large;
    // The result is dropped: this load brings the large files into the cache before the first
    // timed round.
    TimedInit(largeFolder);
    for (int i = 0; i < rounds; ++i) {
        shipped.Add(TimedInit(L"."));
        large.Add(TimedInit(largeFolder));
    }
    // A single -1 pulls the minimum below zero, so one failed load in any round stops the report.
    if (shipped.Min() < 0 || large.Min() < 0) {
        PrintFailure("Picture loading: a picture did not load");
        return;
    }
    char difference[48];
    std::snprintf(difference, sizeof(difference), "%+.1f ms", large.Median() - shipped.Median());
    PrintLine("Picture loading (Game::Init, files cached): shipped set " +
              Summary(shipped, "ms", "inits", 1) + "; " + largeName + " pieces " +
              Summary(large, "ms", "inits", 1) + "; " + difference + ", " +
              Ratio(large.Median(), shipped.Median()));
}

}  // namespace bench
