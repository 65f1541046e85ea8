// The figures measured inside one process: the real window procedure's
// paint against its memcpy floor, the same paint with the pictures people
// drop in (large piece pictures, a 24-bit board), where the paint's time
// goes, and the model's press handling; and what the start-up's steps and
// its picture loads cost.
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "bench/large_pictures.h"
#include "bench/picture_options.h"
#include "bench/scene_host.h"
#include "tools/driver/driver.h"
#include "bench/timing.h"
#include "tools/support/gdi.h"
#include "tools/support/pictures.h"

namespace {

using bench::Now;
using bench::Samples;

struct Counts {
    int warmUp;
    int paints;
    int largeEvery;      // a paint with each large-piece set in every this many rounds
    double largeBudget;  // seconds that one large-piece set's paints may take in all
    int breakdownPaints;
    int pressRuns;
    int pressesPerRun;
    int loadRounds;
    int hugePieceSize;
};

const Counts FULL = {100, 1000, 10, 30.0, 1000, 41, 10000, 20, 4096};
// For the smoke test: every line printed within a few seconds, so the huge
// pieces are smaller.
const Counts QUICK = {3, 20, 10, 5.0, 10, 3, 1000, 2, 1024};

constexpr int LARGE_PIECE_SIZE = 600;

// A ratio to the shipped set's paint meets its goal at or below these.
constexpr double LARGE_PIECES_GOAL = 1.10;
// "Not slower": within what the run's noise lets one tell apart.
constexpr double NOT_SLOWER_GOAL = 1.05;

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
// has exactly one owner, so each game releases what it holds. A set that was
// never loaded lends nothing: g_game then draws no pictures. A set of no
// parts lends nothing either, so g_game keeps its own.
class PictureSet {
public:
    enum Parts { NONE = 0, PIECES = 1, BOARD = 2, ALL = 3 };

    explicit PictureSet(Parts parts) : parts_(parts) {}
    PictureSet(const PictureSet&) = delete;
    PictureSet& operator=(const PictureSet&) = delete;

    bool Load(const std::wstring& folder) { return bench::InitGameIn(game_, folder); }

    // The pictures of the working directory just as GDI+ decodes them, which
    // every paint then scales and converts: how the paint drew them before
    // Game::Init made copies for drawing.
    bool LoadDecoded() {
        if (!Load(L".")) {
            return false;
        }
        bool loaded = Reload(game_.board.pImage, BOARD_PICTURE);
        for (int i = 0; i < PIECES_PER_SIDE; ++i) {
            Piece& black = game_.blackPieces[i];
            Piece& white = game_.whitePieces[i];
            loaded = Reload(black.pImage, PiecePicture(SideBlack, black.kind)) && loaded;
            loaded = Reload(white.pImage, PiecePicture(SideWhite, white.kind)) && loaded;
        }
        return loaded;
    }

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
    static bool Reload(Gdiplus::Image*& pImage, const wchar_t* file) {
        delete pImage;
        pImage = graphics::LoadPicture(file);
        return graphics::IsLoaded(pImage);
    }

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
    PictureSet* pSet;
    int every;      // a paint in every this many rounds
    double budget;  // seconds in all
    Samples microseconds;
    double seconds = 0;

    // When every paint scales the pictures, one paint with 4096-pixel pieces
    // takes over a second: a budget keeps the run short.
    bool Due(int round) const { return round % every == 0 && seconds < budget; }

    void Time(HWND window) {
        double paint = TimedPaintWith(window, *pSet);
        seconds += paint;
        microseconds.Add(paint * 1e6);
    }
};

// The sets, in the order MeasureWithWindow lists them.
enum SetIndex : size_t { SHIPPED, LARGE, HUGE_PIECES, BOARD_24, DECODED };

std::string AgainstShipped(const PaintSet& set, const PaintSet& shipped, double goal) {
    double median = set.microseconds.Median();
    double base = shipped.microseconds.Median();
    return set.name + " " + bench::Summary(set.microseconds, "µs", "paints", 0) +
           ", vs the shipped set " + bench::Ratio(median, base) + ", " +
           bench::RatioGoal(median, base, goal);
}

void ReportPaint(HWND window, const std::vector<PaintSet>& sets, const Samples& memory,
                 size_t floorBytes) {
    const PaintSet& shipped = sets[SHIPPED];
    const PaintSet& decoded = sets[DECODED];
    double paint = shipped.microseconds.Median();
    bench::PrintLine("Paint: " + bench::Summary(shipped.microseconds, "µs", "paints", 0) +
                     ", client " + ClientSize(window) + "; floor (memset/memcpy " +
                     Megabytes(floorBytes) + ") " + bench::Summary(memory, "µs", "runs", 0) +
                     "; paint/floor " + bench::Ratio(paint, memory.Median()));
    bench::PrintLine("Paint with the shipped set as decoded (each paint scaling and converting "
                     "it): " + bench::Summary(decoded.microseconds, "µs", "paints", 0) +
                     "; the shipped set as Game::Init readies it against that " +
                     bench::Ratio(paint, decoded.microseconds.Median()) + ", " +
                     bench::RatioGoal(paint, decoded.microseconds.Median(), NOT_SLOWER_GOAL));
    bench::PrintLine("Paint with large piece pictures, drawn at 62x62: " +
                     AgainstShipped(sets[LARGE], shipped, LARGE_PIECES_GOAL) + "; " +
                     AgainstShipped(sets[HUGE_PIECES], shipped, LARGE_PIECES_GOAL));
    bench::PrintLine("Paint with the board as a 24-bit BMP: " +
                     AgainstShipped(sets[BOARD_24], shipped, NOT_SLOWER_GOAL));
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
        TimedPaintWith(window, *set.pSet);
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

// The paint's own steps, on the same window and surface, each timed alone.
struct Breakdown {
    Samples surface, fills, board, board24, pieces, copy, release;
};

// The scene's own fills: Game::Draw while every picture is lent to a set
// that was never loaded.
void DrawFills(Gdiplus::Graphics& g, PictureSet& none) {
    none.Swap();
    g_game.Draw(g);
    none.Swap();
}

void DrawPieces(Gdiplus::Graphics& g) {
    for (Piece* pPiece : bench::AllPieces()) {
        pPiece->Draw(g);
    }
}

// Adds the time since *pMark to samples in microseconds and moves the mark.
void Lap(Samples& samples, double* pMark) {
    double now = Now();
    samples.Add((now - *pMark) * 1e6);
    *pMark = now;
}

void TimedStepsOnce(HWND window, PictureSet& none, PictureSet& board24, Breakdown& steps) {
    RECT rc = ClientRect(window);
    const support::WindowDc hdc(window);
    double mark = Now();
    {
        const support::PaintSurface surface(hdc.Get(), rc.right, rc.bottom);
        Gdiplus::Graphics g(surface.Get());
        Lap(steps.surface, &mark);
        DrawFills(g, none);
        Lap(steps.fills, &mark);
        g_game.board.Draw(g);
        Lap(steps.board, &mark);
        // Not a step of the paint: the same board from a 24-bit BMP, drawn over it.
        board24.Swap();
        g_game.board.Draw(g);
        board24.Swap();
        Lap(steps.board24, &mark);
        DrawPieces(g);
        Lap(steps.pieces, &mark);
        BitBlt(hdc.Get(), 0, 0, rc.right, rc.bottom, surface.Get(), 0, 0, SRCCOPY);
        Lap(steps.copy, &mark);
    }  // the graphics, then the surface, go here
    Lap(steps.release, &mark);
}

std::string Part(const char* name, const Samples& samples) {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "%s %.0f µs", name, samples.Median());
    return buffer;
}

void MeasureBreakdown(HWND window, const Counts& counts, PictureSet& board24) {
    Breakdown steps;
    PictureSet none(PictureSet::ALL);
    for (int i = 0; i < counts.warmUp; ++i) {
        Breakdown ignored;
        TimedStepsOnce(window, none, board24, ignored);
    }
    for (int i = 0; i < counts.breakdownPaints; ++i) {
        TimedStepsOnce(window, none, board24, steps);
    }
    char perPiece[64];
    std::snprintf(perPiece, sizeof(perPiece), " (%.1f µs each)", steps.pieces.Median() / 32);
    double sum = steps.surface.Median() + steps.fills.Median() + steps.board.Median() +
                 steps.pieces.Median() + steps.copy.Median() + steps.release.Median();
    bench::PrintLine("Paint breakdown (medians of " + std::to_string(steps.pieces.Count()) +
                     "): " + Part("surface", steps.surface) + ", " +
                     Part("fills", steps.fills) + ", " + Part("board DrawImage", steps.board) +
                     " (" + Part("from a 24-bit BMP", steps.board24) + ", not in the sum), " +
                     Part("32 piece DrawImage", steps.pieces) + perPiece + ", " +
                     Part("BitBlt copy", steps.copy) + ", " + Part("release", steps.release) +
                     "; sum " + std::to_string(static_cast<int>(sum)) + " µs");
}

struct Press {
    int x;
    int y;
};

// A fixed sequence over the whole client area and a little beyond it, so
// that presses on blocks, on the border and outside the grid all occur.
std::vector<Press> PressSequence(int count) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> xs(0, 559);
    std::uniform_int_distribution<int> ys(0, 679);
    std::vector<Press> presses;
    for (int i = 0; i < count; ++i) {
        int x = xs(random);
        presses.push_back({x, ys(random)});
    }
    return presses;
}

double TimedPresses(const std::vector<Press>& presses) {
    double start = Now();
    for (const Press& press : presses) {
        g_game.OnLButtonDown(press.x, press.y);
    }
    return Now() - start;
}

// How many presses of the sequence ask for a repaint: those on a block.
size_t RepaintRequests(const std::vector<Press>& presses) {
    size_t count = 0;
    const int left = BOARD_X + BOARD_BORDER;
    const int top = BOARD_Y + BOARD_BORDER;
    const int extent = GRID_SIZE * BLOCK_SIZE;
    for (const Press& press : presses) {
        bool inGrid = press.x >= left && press.x < left + extent && press.y >= top &&
                      press.y < top + extent;
        count += inGrid ? 1 : 0;
    }
    return count;
}

// The repaint requests alone, as many as the sequence makes, on the same window.
double TimedRepaintRequests(HWND target, size_t count) {
    double start = Now();
    for (size_t i = 0; i < count; ++i) {
        InvalidateRect(target, nullptr, TRUE);
    }
    return Now() - start;
}

void MeasurePresses(const Counts& counts) {
    qdriver::OffScreenWindow target;
    HWND mainWindow = g_hMainWnd;
    g_hMainWnd = target.Handle();
    std::vector<Press> presses = PressSequence(counts.pressesPerRun);
    size_t requests = RepaintRequests(presses);
    TimedPresses(presses);
    bool repainted = target.TakeRepaintRequest();
    Samples nsPerPress, nsPerRequest;
    for (int run = 0; run < counts.pressRuns; ++run) {
        nsPerPress.Add(TimedPresses(presses) * 1e9 / presses.size());
        nsPerRequest.Add(TimedRepaintRequests(target.Handle(), requests) * 1e9 / requests);
    }
    g_hMainWnd = mainWindow;
    if (!repainted) {
        bench::PrintFailure("Press handling: the presses asked for no repaint");
        return;
    }
    double share = nsPerRequest.Median() * requests / presses.size() / nsPerPress.Median();
    bench::PrintLine("Press handling: Game::OnLButtonDown " +
                     bench::Summary(nsPerPress, "ns", "runs", 0) + " per press, " +
                     std::to_string(presses.size()) + " random presses a run, " +
                     std::to_string(requests) + " of them on a block; InvalidateRect alone " +
                     std::to_string(static_cast<int>(nsPerRequest.Median())) +
                     " ns per repaint request, " + std::to_string(static_cast<int>(share * 100)) +
                     "% of the press time");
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

// The folders of other pictures, made at bench time.
struct Folders {
    bench::ScratchFolder large;
    bench::ScratchFolder huge;
    bench::ScratchFolder board24;
};

bool MakeFolders(Folders& folders, const Counts& counts) {
    return bench::MakeLargePieceFolder(folders.large, LARGE_PIECE_SIZE) &&
           bench::MakeLargePieceFolder(folders.huge, counts.hugePieceSize) &&
           bench::MakeBoard24Folder(folders.board24);
}

std::string Square(int size) {
    return std::to_string(size) + "x" + std::to_string(size);
}

// Every figure that needs the real main window, with the other sets loaded
// by Game::Init as the program would load them.
int MeasureWithWindow(HWND window, const Counts& counts, const Folders& folders) {
    PictureSet own(PictureSet::NONE), large(PictureSet::PIECES), huge(PictureSet::PIECES),
        board24(PictureSet::BOARD), decoded(PictureSet::ALL);
    if (!large.Load(folders.large.Path()) || !huge.Load(folders.huge.Path()) ||
        !board24.Load(folders.board24.Path()) || !decoded.LoadDecoded()) {
        bench::PrintFailure("Paint: a picture of the other sets did not load");
        return 1;
    }
    // The board's format and the shipped set's preparation change the paint
    // by a few per cent: they paint in every round, to be told from the noise.
    const double always = 1e9;
    std::vector<PaintSet> sets = {
        {"shipped", &own, 1, always, {}},
        {Square(LARGE_PIECE_SIZE), &large, counts.largeEvery, counts.largeBudget, {}},
        {Square(counts.hugePieceSize), &huge, counts.largeEvery, counts.largeBudget, {}},
        {"24-bit board", &board24, 1, always, {}},
        {"as decoded", &decoded, 1, always, {}},
    };
    MeasurePaint(window, counts, sets);
    MeasureBreakdown(window, counts, board24);
    return 0;
}

int RunAll(const Counts& counts) {
    if (!PicturesPresent()) {
        bench::PrintFailure("the 13 pictures are not all in the working directory");
        return 1;
    }
    bench::MeasureStartupSteps();
    Folders folders;
    if (!MakeFolders(folders, counts)) {
        bench::PrintFailure("the large piece pictures or the 24-bit board could not be made");
        return 1;
    }
    bench::MeasureLoads(folders.large.Path(), Square(LARGE_PIECE_SIZE), counts.loadRounds);
    HWND window = bench::StartMainWindow();
    if (window == nullptr) {
        bench::PrintFailure("the main window could not be created");
        return 1;
    }
    int result = MeasureWithWindow(window, counts, folders);
    MeasurePresses(counts);
    bench::StopMainWindow(window);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    return RunAll(quick ? QUICK : FULL);
}
