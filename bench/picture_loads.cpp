#include "bench/picture_loads.h"

#include <memory>
#include <vector>

#include "bench/scene_host.h"
#include "bench/timing.h"
#include "tests/support/files.h"

namespace bench {

namespace {

// The files Game::Init loads, in its order: the board, then each side's
// pieces by index (pawns first, then the back rank from column 0).
std::vector<const wchar_t*> StartupFiles() {
    std::vector<const wchar_t*> files = {BOARD_PICTURE};
    for (Side side : {SideBlack, SideWhite}) {
        for (int i = 0; i < PIECES_PER_SIDE; ++i) {
            files.push_back(PiecePicture(side, StartingKind(i)));
        }
    }
    return files;
}

// Milliseconds for one Game::Init in the folder; the pictures are released
// after the clock stops. Negative when a picture did not load.
double TimedInit(const std::wstring& folder) {
    const support::CurrentFolder here(folder);
    if (!here.Entered()) {
        return -1;  // elsewhere a missing board would open the message box
    }
    Game game;
    double start = Now();
    game.Init();
    double ms = (Now() - start) * 1e3;
    return AllLoaded(game) ? ms : -1;
}

// The same for the bare loads: straight from GDI+, not through the
// program's gateway, so that a change there cannot move the yardstick.
double TimedBareLoads(const std::wstring& folder) {
    const support::CurrentFolder here(folder);
    std::vector<std::unique_ptr<Gdiplus::Image>> pictures;
    double start = Now();
    for (const wchar_t* file : StartupFiles()) {
        pictures.emplace_back(Gdiplus::Image::FromFile(file, FALSE));
    }
    double ms = (Now() - start) * 1e3;
    bool loaded = here.Entered();
    for (const std::unique_ptr<Gdiplus::Image>& picture : pictures) {
        loaded = loaded && picture && picture->GetLastStatus() == Gdiplus::Ok;
    }
    return loaded ? ms : -1;
}

}  // namespace

void MeasureLoads(const std::string& name, const std::wstring& folder, double goal, int rounds) {
    TimedInit(folder);
    TimedBareLoads(folder);
    Samples init, bare;
    for (int i = 0; i < rounds; ++i) {
        init.Add(TimedInit(folder));
        bare.Add(TimedBareLoads(folder));
    }
    const std::string what = "Picture loading with the " + name + " pieces";
    if (init.Min() < 0 || bare.Min() < 0) {
        PrintFailure(what + ": a picture did not load");
        return;
    }
    PrintLine(what + " (files cached): Game::Init " + Summary(init, "ms", "inits", 1) +
              "; the same 33 Image::FromFile loads " + Summary(bare, "ms", "rounds", 1) +
              "; Game::Init/loads " + Ratio(init.Median(), bare.Median()) + ", " +
              RatioGoal(init.Median(), bare.Median(), goal));
}

}  // namespace bench
