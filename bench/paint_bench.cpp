// The figures measured inside one process: the real window procedure's
// paint against its memcpy floor, where that paint's time goes, the same
// paint with 600-pixel piece pictures, and the model's press handling; and,
// to tell where start-up and paint time could be saved, what the start-up's
// steps cost and what other picture formats would cost to draw.
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "bench/large_pictures.h"
#include "bench/picture_options.h"
#include "bench/scene_host.h"
#include "tools/driver/driver.h"
#include "bench/timing.h"

namespace {

using bench::Now;
using bench::Samples;

struct Counts {
    int warmUp;
    int paints;
    int scaledEvery;  // one paint with large pieces after this many plain ones
    int breakdownPaints;
    int pressRuns;
    int pressesPerRun;
};

const Counts FULL = {100, 1000, 10, 1000, 41, 10000};
// For the smoke test: every line printed within a few seconds.
const Counts QUICK = {3, 20, 10, 10, 3, 1000};

constexpr int LARGE_PIECE_SIZE = 600;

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

// Lends g_game's pieces another set of pictures for a paint, and gives the
// shipped ones back; the lent set is released here, never by the pieces.
class PictureSwap {
public:
    explicit PictureSwap(std::vector<Gdiplus::Image*> other)
        : pieces_(bench::AllPieces()), other_(std::move(other)) {
        for (Piece* pPiece : pieces_) {
            own_.push_back(pPiece->pImage);
        }
    }

    ~PictureSwap() {
        UseOwn();
        for (Gdiplus::Image* pImage : other_) {
            delete pImage;
        }
    }

    PictureSwap(const PictureSwap&) = delete;
    PictureSwap& operator=(const PictureSwap&) = delete;

    void UseOther() { Use(other_); }
    void UseOwn() { Use(own_); }

private:
    void Use(const std::vector<Gdiplus::Image*>& pictures) {
        for (size_t i = 0; i < pieces_.size(); ++i) {
            pieces_[i]->pImage = pictures[i];
        }
    }

    std::vector<Piece*> pieces_;
    std::vector<Gdiplus::Image*> own_;
    std::vector<Gdiplus::Image*> other_;
};

double TimedPaint(HWND window) {
    double start = Now();
    bench::PaintNow(window);
    return Now() - start;
}

double TimedScaledPaint(HWND window, PictureSwap& swap) {
    swap.UseOther();
    double seconds = TimedPaint(window);
    swap.UseOwn();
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

bool LoadLargePieces(bench::ScratchFolder& folder, std::vector<Gdiplus::Image*>* pPictures) {
    if (!bench::MakeScaledPieces(folder, LARGE_PIECE_SIZE)) {
        return false;
    }
    *pPictures = bench::LoadPiecePictures(folder);
    for (Gdiplus::Image* pImage : *pPictures) {
        if (!graphics::IsLoaded(pImage)) {
            return false;
        }
    }
    return true;
}

// Plain paints, floors and large-piece paints alternate in one loop, so a
// change in the machine's load touches all three alike.
void MeasurePaint(HWND window, const Counts& counts, PictureSwap& swap) {
    MemoryFloor floor(window);
    for (int i = 0; i < counts.warmUp; ++i) {
        TimedPaint(window);
        TimedFloor(floor);
    }
    TimedScaledPaint(window, swap);
    Samples paint, memory, scaled;
    long paintsBefore = bench::PaintCount();
    int expected = 0;
    for (int i = 0; i < counts.paints; ++i) {
        paint.Add(TimedPaint(window) * 1e6);
        memory.Add(TimedFloor(floor) * 1e6);
        expected += 1;
        if (i % counts.scaledEvery == 0) {
            scaled.Add(TimedScaledPaint(window, swap) * 1e6);
            expected += 1;
        }
    }
    if (bench::PaintCount() - paintsBefore != expected) {
        bench::PrintFailure("Paint: the window procedure answered " +
                            std::to_string(bench::PaintCount() - paintsBefore) + " of " +
                            std::to_string(expected) + " paints");
        return;
    }
    bench::PrintLine("Paint: " + bench::Summary(paint, "µs", "paints", 0) + ", client " +
                     ClientSize(window) + "; floor (memset/memcpy " + Megabytes(floor.Bytes()) +
                     ") " + bench::Summary(memory, "µs", "runs", 0) + "; paint/floor " +
                     bench::Ratio(paint.Median(), memory.Median()));
    bench::PrintLine("Scaling cost: 600x600 piece pictures drawn at 62x62: " +
                     bench::Summary(scaled, "µs", "paints", 0) + "; vs 62-px pictures " +
                     bench::Ratio(scaled.Median(), paint.Median()));
}

// The paint's own steps, on the same window and surface, each timed alone.
struct Breakdown {
    Samples surface, fills, board, pieces, copy, release;
};

void DrawFills(Gdiplus::Graphics& g) {
    Gdiplus::SolidBrush backBrush(Gdiplus::Color(232, 227, 244));
    Gdiplus::SolidBrush greenBrush(Gdiplus::Color(30, 153, 67));
    Gdiplus::SolidBrush redBrush(Gdiplus::Color(255, 0, 0));
    g.FillRectangle(&backBrush, 0, 0, 560, 674);
    g.FillRectangle(&greenBrush, 20, 10, 100, 60);
    g.FillEllipse(&redBrush, 45, 20, 40, 40);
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

void TimedStepsOnce(HWND window, Breakdown& steps) {
    RECT rc = ClientRect(window);
    HDC hdc = GetDC(window);
    double mark = Now();
    HDC hdcMem = CreateCompatibleDC(hdc);
    HBITMAP hbmMem = CreateCompatibleBitmap(hdc, rc.right, rc.bottom);
    HGDIOBJ hbmOld = SelectObject(hdcMem, hbmMem);
    auto g = std::make_unique<Gdiplus::Graphics>(hdcMem);
    Lap(steps.surface, &mark);
    DrawFills(*g);
    Lap(steps.fills, &mark);
    g_game.board.Draw(*g);
    Lap(steps.board, &mark);
    DrawPieces(*g);
    Lap(steps.pieces, &mark);
    BitBlt(hdc, 0, 0, rc.right, rc.bottom, hdcMem, 0, 0, SRCCOPY);
    Lap(steps.copy, &mark);
    g.reset();
    SelectObject(hdcMem, hbmOld);
    DeleteDC(hdcMem);
    DeleteObject(hbmMem);
    Lap(steps.release, &mark);
    ReleaseDC(window, hdc);
}

std::string Part(const char* name, const Samples& samples) {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "%s %.0f µs", name, samples.Median());
    return buffer;
}

void MeasureBreakdown(HWND window, const Counts& counts) {
    Breakdown steps;
    for (int i = 0; i < counts.warmUp; ++i) {
        Breakdown ignored;
        TimedStepsOnce(window, ignored);
    }
    for (int i = 0; i < counts.breakdownPaints; ++i) {
        TimedStepsOnce(window, steps);
    }
    char perPiece[64];
    std::snprintf(perPiece, sizeof(perPiece), " (%.1f µs each)", steps.pieces.Median() / 32);
    double sum = steps.surface.Median() + steps.fills.Median() + steps.board.Median() +
                 steps.pieces.Median() + steps.copy.Median() + steps.release.Median();
    bench::PrintLine("Paint breakdown (medians of " + std::to_string(steps.pieces.Count()) +
                     "): " + Part("surface", steps.surface) + ", " +
                     Part("fills", steps.fills) + ", " + Part("board DrawImage", steps.board) +
                     ", " + Part("32 piece DrawImage", steps.pieces) + perPiece + ", " +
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
    for (const Press& press : presses) {
        const int left = BOARD_X + BOARD_BORDER;
        const int top = BOARD_Y + BOARD_BORDER;
        bool inGrid = press.x >= left && press.x < left + GRID_SIZE * BLOCK_SIZE &&
                      press.y >= top && press.y < top + GRID_SIZE * BLOCK_SIZE;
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
    const wchar_t* const names[] = {
        L"ChessBoard2.bmp", L"Pawn.png",         L"Knight.png",       L"Bishop.png",
        L"Rook.png",        L"Queen.png",        L"King.png",         L"Pawn White.png",
        L"Knight White.png", L"Bishop White.png", L"Rook White.png",  L"Queen White.png",
        L"King White.png",
    };
    for (const wchar_t* name : names) {
        if (GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES) {
            return false;
        }
    }
    return true;
}

int RunAll(const Counts& counts) {
    if (!PicturesPresent()) {
        bench::PrintFailure("the 13 pictures are not all in the working directory");
        return 1;
    }
    bench::MeasureStartupSteps();
    HWND window = bench::StartMainWindow();
    if (window == nullptr) {
        bench::PrintFailure("the main window could not be created");
        return 1;
    }
    int result = 0;
    {
        bench::ScratchFolder folder;
        std::vector<Gdiplus::Image*> large;
        if (!LoadLargePieces(folder, &large)) {
            bench::PrintFailure("Scaling cost: the 600-pixel pictures could not be made");
            result = 1;
        }
        PictureSwap swap(large);
        if (result == 0) {
            MeasurePaint(window, counts, swap);
            MeasureBreakdown(window, counts);
            bench::MeasurePictureOptions(window, counts.warmUp, counts.breakdownPaints / 5);
        }
    }
    MeasurePresses(counts);
    bench::StopMainWindow(window);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    return RunAll(quick ? QUICK : FULL);
}
