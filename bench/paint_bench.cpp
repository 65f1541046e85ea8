// The figures measured inside one process: the real window procedure's
// paint against its memcpy floor, and the same paint with the pictures
// people drop in (large piece pictures, a 24-bit board) against the shipped
// set; and start-up's picture loads against the same loads made bare.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "bench/picture_loads.h"
#include "bench/picture_sets.h"
#include "bench/scene_host.h"
#include "bench/timing.h"
#include "tests/support/picture_names.h"

namespace {

using bench::Now;
using bench::Samples;

struct Counts {
    bool quick;
    int warmUp;
    int paints;
    int largeEvery;      // a paint with each large-piece set in every this many rounds
    double largeBudget;  // seconds that one large-piece set's paints may take in all
    int loadRounds;
};

const Counts FULL = {false, 100, 1000, 10, 30.0, 20};
const Counts QUICK = {true, 3, 20, 10, 5.0, 2};

// The paint with the shipped set must not get slower than it is: 3.6 ms on
// the benchmark's machine under Wine 8, a bound that holds there only.
constexpr double PAINT_GOAL_MS = 3.6;
// A ratio to the shipped set's paint meets its goal at or below these.
constexpr double LARGE_PIECES_GOAL = 1.10;
// "As fast": within what the run's noise lets one tell apart.
constexpr double AS_FAST_GOAL = 1.05;

RECT ClientRect(HWND window) {
    RECT rc;
    GetClientRect(window, &rc);
    return rc;
}

size_t PictureBytes(Gdiplus::Image* pImage) {
    if (pImage == nullptr) {
        return 0;
    }
    size_t bitsPerPixel = Gdiplus::GetPixelFormatSize(pImage->GetPixelFormat());
    return static_cast<size_t>(pImage->GetWidth()) * pImage->GetHeight() * bitsPerPixel / 8;
}

std::string Megabytes(size_t bytes) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.2f MB", bytes / 1e6);
    return buffer;
}

// The least a paint must do to memory: write the client-size 32-bit bitmap
// (the scene), read the board picture and the 32 piece pictures once into
// it, and write the client-size bitmap again (the copy to the window).
class MemoryFloor {
public:
    explicit MemoryFloor(HWND window) {
        RECT rc = ClientRect(window);
        clientBytes_ = static_cast<size_t>(rc.right) * rc.bottom * 4;
        back_.assign(clientBytes_, 0);
        front_.assign(clientBytes_, 0);
        board_.assign(PictureBytes(g_game.board.pImage), 1);
        for (Piece* pPiece : bench::AllPieces()) {
            pieces_.emplace_back(PictureBytes(pPiece->pImage), 2);
        }
    }

    size_t Bytes() const {
        size_t bytes = 2 * clientBytes_ + board_.size();
        for (const std::vector<unsigned char>& piece : pieces_) {
            bytes += piece.size();
        }
        return bytes;
    }

    void Run() {
        std::memset(back_.data(), 0xE8, clientBytes_);
        CopyInto(board_, 0);
        size_t offset = board_.size();
        for (const std::vector<unsigned char>& piece : pieces_) {
            CopyInto(piece, offset);
            offset += piece.size();
        }
        std::memcpy(front_.data(), back_.data(), clientBytes_);
    }

private:
    // Wraps around the back buffer, so every byte lands somewhere real.
    void CopyInto(const std::vector<unsigned char>& from, size_t offset) {
        offset %= clientBytes_;
        size_t first = std::min(from.size(), clientBytes_ - offset);
        std::memcpy(back_.data() + offset, from.data(), first);
        std::memcpy(back_.data(), from.data() + first, from.size() - first);
    }

    size_t clientBytes_;
    std::vector<unsigned char> back_;
    std::vector<unsigned char> front_;
    std::vector<unsigned char> board_;
    std::vector<std::vector<unsigned char>> pieces_;
};

// A set of pictures for g_game: a second game that Game::Init loaded from a
// folder, as the program loads its own. Swap() trades the chosen pictures
// with g_game's and trades them back when called again; every picture always
// has exactly one owner, so each game releases what it holds. A set of no
// parts lends nothing, so g_game keeps its own.
class PictureSet {
public:
    enum Parts { NONE = 0, PIECES = 1, BOARD = 2 };

    explicit PictureSet(Parts parts) : parts_(parts) {}
    PictureSet(const PictureSet&) = delete;
    PictureSet& operator=(const PictureSet&) = delete;

    bool Load(const std::wstring& folder) { return bench::InitGameIn(game_, folder); }

    void Swap() {
        if ((parts_ & BOARD) != 0) {
            std::swap(g_game.board.pImage, game_.board.pImage);
        }
        if ((parts_ & PIECES) != 0) {
            for (int i = 0; i < PIECES_PER_SIDE; ++i) {
                std::swap(g_game.blackPieces[i].pImage, game_.blackPieces[i].pImage);
                std::swap(g_game.whitePieces[i].pImage, game_.whitePieces[i].pImage);
            }
        }
    }

private:
    Parts parts_;
    Game game_;
};

double TimedPaint(HWND window) {
    double start = Now();
    bench::PaintNow(window);
    return Now() - start;
}

double TimedPaintWith(HWND window, PictureSet& set) {
    set.Swap();
    double seconds = TimedPaint(window);
    set.Swap();
    return seconds;
}

double TimedFloor(MemoryFloor& floor) {
    double start = Now();
    floor.Run();
    return Now() - start;
}

std::string ClientSize(HWND window) {
    RECT rc = ClientRect(window);
    return std::to_string(rc.right) + "x" + std::to_string(rc.bottom);
}

// A set the paint is measured with, and its paints' times.
struct PaintSet {
    std::string name;
    std::unique_ptr<PictureSet> pictures;
    int every;      // a paint in every this many rounds
    double budget;  // seconds in all
    Samples microseconds;
    double seconds = 0;

    // Should a change make every paint scale the pictures again, one paint
    // with 4096-pixel pieces would take over a second: a budget keeps the run
    // short.
    bool Due(int round) const { return round % every == 0 && seconds < budget; }

    void Time(HWND window) {
        double paint = TimedPaintWith(window, *pictures);
        seconds += paint;
        microseconds.Add(paint * 1e6);
    }
};

std::string AgainstShipped(const PaintSet& set, const PaintSet& shipped, double goal) {
    double median = set.microseconds.Median();
    double base = shipped.microseconds.Median();
    return set.name + " " + bench::Summary(set.microseconds, "µs", "paints", 0) +
           ", vs the shipped set " + bench::Ratio(median, base) + ", " +
           bench::RatioGoal(median, base, goal);
}

// The sets are the shipped one, the large piece sets, then the 24-bit board.
void ReportPaint(HWND window, const std::vector<PaintSet>& sets, const Samples& memory,
                 size_t floorBytes) {
    const PaintSet& shipped = sets.front();
    double paintMs = shipped.microseconds.Median() / 1e3;
    bench::PrintLine("Paint: " + bench::Summary(shipped.microseconds, "µs", "paints", 0) +
                     ", client " + ClientSize(window) + "; floor (memset/memcpy " +
                     Megabytes(floorBytes) + ") " + bench::Summary(memory, "µs", "runs", 0) +
                     "; paint/floor " +
                     bench::Ratio(shipped.microseconds.Median(), memory.Median()) + "; " +
                     bench::ValueGoal(paintMs, PAINT_GOAL_MS, "ms", 1));
    std::string large;
    for (size_t i = 1; i + 1 < sets.size(); ++i) {
        large += (i > 1 ? "; " : "") + AgainstShipped(sets[i], shipped, LARGE_PIECES_GOAL);
    }
    bench::PrintLine("Paint with large piece pictures, drawn at 62x62: " + large);
    bench::PrintLine("Paint with the board as a 24-bit BMP: " +
                     AgainstShipped(sets.back(), shipped, AS_FAST_GOAL));
}

// The floor and every set's paints alternate in one loop, so that a change in
// the machine's load touches them all alike. The floor leaves the caches
// cold, so the paint right after it is slower: the sets take that turn in
// rotation.
void MeasurePaint(HWND window, const Counts& counts, std::vector<PaintSet>& sets) {
    MemoryFloor floor(window);
    for (int i = 0; i < counts.warmUp; ++i) {
        TimedPaint(window);
        TimedFloor(floor);
    }
    for (PaintSet& set : sets) {
        TimedPaintWith(window, *set.pictures);
    }
    Samples memory;
    std::vector<size_t> turns(sets.size() + 1, 0);
    long paintsBefore = bench::PaintCount();
    for (int round = 0; round < counts.paints; ++round) {
        memory.Add(TimedFloor(floor) * 1e6);
        std::vector<PaintSet*> due;
        for (PaintSet& set : sets) {
            if (set.Due(round)) {
                due.push_back(&set);
            }
        }
        std::rotate(due.begin(), due.begin() + turns[due.size()]++ % due.size(), due.end());
        for (PaintSet* pSet : due) {
            pSet->Time(window);
        }
    }
    size_t expected = 0;
    for (const PaintSet& set : sets) {
        expected += set.microseconds.Count();
    }
    if (static_cast<size_t>(bench::PaintCount() - paintsBefore) != expected) {
        bench::PrintFailure("Paint: the window procedure answered " +
                            std::to_string(bench::PaintCount() - paintsBefore) + " of " +
                            std::to_string(expected) + " paints");
        return;
    }
    ReportPaint(window, sets, memory, floor.Bytes());
}

// The program's 13 pictures in the working directory. Without the board the
// program opens a message box, which would wait for a person.
bool PicturesPresent() {
    for (const std::wstring& name : support::PictureNames()) {
        if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
            return false;
        }
    }
    return true;
}

// The shipped set, one with the pieces of each large set and one with the
// 24-bit board, each loaded by Game::Init as the program would load it.
using GatheredSets = std::vector<std::unique_ptr<bench::GatheredSet>>;

bool LoadPaintSets(const Counts& counts, const GatheredSets& large,
                   const support::ScratchFolder& board24Folder, std::vector<PaintSet>& sets) {
    // The board's format changes the paint by a few per cent: it paints in
    // every round, to be told from the noise.
    const double always = 1e9;
    sets.push_back({"shipped", std::make_unique<PictureSet>(PictureSet::NONE), 1, always, {}});
    bool loaded = true;
    for (const std::unique_ptr<bench::GatheredSet>& set : large) {
        auto pictures = std::make_unique<PictureSet>(PictureSet::PIECES);
        loaded = pictures->Load(set->folder.Path()) && loaded;
        sets.push_back({set->pieces.name, std::move(pictures), counts.largeEvery,
                        counts.largeBudget, {}});
    }
    auto board24 = std::make_unique<PictureSet>(PictureSet::BOARD);
    loaded = board24->Load(board24Folder.Path()) && loaded;
    sets.push_back({"24-bit board", std::move(board24), 1, always, {}});
    return loaded;
}

int MeasureWithWindow(const Counts& counts, const GatheredSets& large,
                      const support::ScratchFolder& board24) {
    HWND window = bench::ShowMainWindow();
    if (window == nullptr) {
        bench::PrintFailure("the main window could not be created");
        return 1;
    }
    int result = 0;
    {
        std::vector<PaintSet> sets;
        if (LoadPaintSets(counts, large, board24, sets)) {
            MeasurePaint(window, counts, sets);
        } else {
            bench::PrintFailure("Paint: a picture of the other sets did not load");
            result = 1;
        }
    }  // the other sets' pictures go while GDI+ and the window still live
    bench::StopMainWindow(window);
    return result;
}

int RunAll(const Counts& counts) {
    if (!PicturesPresent()) {
        bench::PrintFailure("the 13 pictures are not all in the working directory");
        return 1;
    }
    GatheredSets sets;
    support::ScratchFolder board24;
    if (!bench::GatherPieceSets(counts.quick, sets) || !bench::GatherBoard24(board24)) {
        bench::PrintFailure("the generator's pictures are not all in the build folder");
        return 1;
    }
    // Game::Init with 4096-px pieces takes seconds: the loads are measured
    // with the shipped and the 600-px pieces.
    for (size_t i = 0; i < 2; ++i) {
        bench::MeasureLoads(sets[i]->pieces.name, sets[i]->folder.Path(),
                            sets[i]->pieces.startUpGoal, counts.loadRounds);
    }
    sets.erase(sets.begin());  // the shipped set is the main window's own
    return MeasureWithWindow(counts, sets, board24);
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    return RunAll(quick ? QUICK : FULL);
}
