#include "bench/picture_options.h"

#include <memory>
#include <string>
#include <vector>

#include "bench/scene_host.h"
#include "bench/timing.h"
#include "tools/support/gdi.h"
#include "tools/support/pictures.h"

namespace bench {

namespace {

// A set of pictures for the 32 pieces (or the board alone), drawn with one
// interpolation mode. The set owns what it made itself.
struct Option {
    std::string name;
    std::vector<Gdiplus::Image*> pictures;
    bool owned;
    Gdiplus::InterpolationMode interpolation;
    Samples microseconds;
};

std::string FormatName(Gdiplus::PixelFormat format) {
    switch (format) {
    case PixelFormat24bppRGB:   return "24bppRGB";
    case PixelFormat32bppRGB:   return "32bppRGB";
    case PixelFormat32bppARGB:  return "32bppARGB";
    case PixelFormat32bppPARGB: return "32bppPARGB";
    default: {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "format %#x", static_cast<unsigned>(format));
        return buffer;
    }
    }
}

// "as shipped (PNG, 32bppARGB)": the file's kind and the format it decodes to.
std::string AsShipped(const char* kind, Gdiplus::Image* pImage) {
    return std::string("as shipped (") + kind + ", " + FormatName(pImage->GetPixelFormat()) + ")";
}

void Release(Option& option) {
    if (option.owned) {
        for (Gdiplus::Image* pImage : option.pictures) {
            delete pImage;
        }
    }
}

// The picture as GDI+ decodes it, converted once to another pixel format.
Gdiplus::Image* LoadAs(const std::wstring& path, Gdiplus::PixelFormat format) {
    std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromFile(path.c_str(), FALSE));
    return decoded->Clone(0, 0, static_cast<INT>(decoded->GetWidth()),
                          static_cast<INT>(decoded->GetHeight()), format);
}

std::vector<Gdiplus::Image*> ShippedPieces() {
    std::vector<Gdiplus::Image*> pictures;
    for (Piece* pPiece : AllPieces()) {
        pictures.push_back(pPiece->pImage);
    }
    return pictures;
}

std::vector<Gdiplus::Image*> PiecesAs(Gdiplus::PixelFormat format) {
    std::vector<Gdiplus::Image*> pictures;
    std::vector<Piece*> pieces = AllPieces();
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::wstring path = L".\\" + PictureName(*pieces[i], i >= PIECES_PER_SIDE);
        pictures.push_back(LoadAs(path, format));
    }
    return pictures;
}

// Microseconds for one picture of the option, averaged over its set.
double TimedPieces(const support::PaintSurface& surface, Option& option) {
    Gdiplus::Graphics g(surface.Get());
    g.SetInterpolationMode(option.interpolation);
    std::vector<Piece*> pieces = AllPieces();
    double start = Now();
    for (size_t i = 0; i < pieces.size(); ++i) {
        g.DrawImage(option.pictures[i], pieces[i]->x, pieces[i]->y, BLOCK_SIZE, BLOCK_SIZE);
    }
    return (Now() - start) * 1e6 / pieces.size();
}

double TimedBoard(const support::PaintSurface& surface, Option& option) {
    Gdiplus::Graphics g(surface.Get());
    g.SetInterpolationMode(option.interpolation);
    const Board& board = g_game.board;
    double start = Now();
    g.DrawImage(option.pictures[0], board.x, board.y, board.width, board.height);
    return (Now() - start) * 1e6;
}

// The options take turns, so each sees the same state of the machine. They
// draw on the paint's kind of surface, of the window's client size.
void RunOptions(HWND window, std::vector<Option>& options, int warmUp, int rounds,
                double (*timed)(const support::PaintSurface&, Option&)) {
    RECT rc;
    GetClientRect(window, &rc);
    const support::WindowDc hdc(window);
    const support::PaintSurface surface(hdc.Get(), rc.right, rc.bottom);
    for (int i = 0; i < warmUp + rounds; ++i) {
        for (Option& option : options) {
            double us = timed(surface, option);
            if (i >= warmUp) {
                option.microseconds.Add(us);
            }
        }
    }
}

std::string Describe(const std::vector<Option>& options) {
    std::string text;
    for (const Option& option : options) {
        char buffer[160];
        std::snprintf(buffer, sizeof(buffer), "%s%s %.1f µs", text.empty() ? "" : "; ",
                      option.name.c_str(), option.microseconds.Median());
        text += buffer;
    }
    return text;
}

void MeasurePieceOptions(HWND window, int warmUp, int rounds) {
    const auto bilinear = Gdiplus::InterpolationModeBilinear;
    const auto nearest = Gdiplus::InterpolationModeNearestNeighbor;
    std::vector<Option> options;
    options.push_back({AsShipped("PNG", AllPieces()[0]->pImage), ShippedPieces(), false, bilinear,
                       {}});
    options.push_back({"same, nearest-neighbour", ShippedPieces(), false, nearest, {}});
    options.push_back({"converted at load to 32bppPARGB", PiecesAs(PixelFormat32bppPARGB), true,
                       bilinear, {}});
    RunOptions(window, options, warmUp, rounds, TimedPieces);
    PrintLine("Piece DrawImage by picture format (median µs per 62x62 piece, " +
              std::to_string(rounds) + " rounds of 32): " + Describe(options));
    for (Option& option : options) {
        Release(option);
    }
}

void MeasureBoardOptions(HWND window, int warmUp, int rounds) {
    const auto bilinear = Gdiplus::InterpolationModeBilinear;
    const wchar_t* board = BOARD_PICTURE;
    std::vector<Option> options;
    options.push_back({AsShipped("BMP", g_game.board.pImage), {g_game.board.pImage}, false,
                       bilinear, {}});
    options.push_back({"converted at load to 32bppRGB", {LoadAs(board, PixelFormat32bppRGB)}, true,
                       bilinear, {}});
    options.push_back({"converted at load to 32bppPARGB", {LoadAs(board, PixelFormat32bppPARGB)},
                       true, bilinear, {}});
    RunOptions(window, options, warmUp, rounds, TimedBoard);
    PrintLine("Board DrawImage by picture format (median µs, " + std::to_string(rounds) +
              " rounds): " + Describe(options));
    for (Option& option : options) {
        Release(option);
    }
}

double TimedLoad(const std::wstring& path) {
    double start = Now();
    Gdiplus::Image* pImage = graphics::LoadPicture(path.c_str());
    double seconds = Now() - start;
    delete pImage;
    return seconds;
}

// The loads Game::Init does: the board once, a piece picture 32 times.
void MeasureLoads(int warmUp, int rounds) {
    Samples board, piece, all;
    std::vector<Piece*> pieces = AllPieces();
    for (int i = 0; i < warmUp + rounds; ++i) {
        double boardMs = TimedLoad(BOARD_PICTURE) * 1e3;
        double piecesMs = 0;
        for (size_t p = 0; p < pieces.size(); ++p) {
            double ms = TimedLoad(L".\\" + PictureName(*pieces[p], p >= PIECES_PER_SIDE)) * 1e3;
            piecesMs += ms;
            if (i >= warmUp) {
                piece.Add(ms);
            }
        }
        if (i >= warmUp) {
            board.Add(boardMs);
            all.Add(boardMs + piecesMs);
        }
    }
    PrintLine("Picture loading (as at start-up, files cached): 33 loads " +
              Summary(all, "ms", "rounds", 2) + "; board BMP " + Summary(board, "ms", "loads", 2) +
              "; piece PNG " + Summary(piece, "ms", "loads", 2));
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

// The 33 files in the order Game::Init loads them: the board, then each side
// with its eight pawns before its back rank from column 0 to 7. The pieces
// cannot say it themselves yet: this runs before Game::Init.
std::vector<std::wstring> StartupFiles() {
    std::vector<std::wstring> files = {BOARD_PICTURE};
    for (Side side : {SideBlack, SideWhite}) {
        for (int i = 0; i < GRID_SIZE; ++i) {
            files.push_back(PiecePicture(side, KindPawn));
        }
        for (PieceKind kind : BACK_RANK) {
            files.push_back(PiecePicture(side, kind));
        }
    }
    return files;
}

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
    std::vector<std::wstring> files = StartupFiles();
    std::vector<Gdiplus::Image*> loaded = {graphics::LoadPicture(files[0].c_str())};
    double t3 = Now();
    for (size_t i = 1; i < files.size(); ++i) {
        loaded.push_back(graphics::LoadPicture(files[i].c_str()));
    }
    double t4 = Now();
    // A file already decoded once could be cloned from its first picture.
    double cloning = 0;
    for (size_t i = 1; i < files.size(); ++i) {
        for (size_t j = 1; j < i; ++j) {
            if (files[j] == files[i]) {
                double start = Now();
                delete loaded[j]->Clone();
                cloning += Now() - start;
                break;
            }
        }
    }
    for (Gdiplus::Image* pImage : loaded) {
        delete pImage;
    }
    PrintLine("Start-up steps (this fresh process, once): " + Ms("GDI+ start", t1 - t0) + ", " +
              Ms("first fill", t2 - t1) + ", " + Ms("first picture load (board)", t3 - t2) + ", " +
              Ms("other 32 loads", t4 - t3) +
              "; cloning the 20 repeated pictures from their first copies would take " +
              Ms("", cloning).substr(1) + " (the program decodes each piece's file itself)");
}

void MeasurePictureOptions(HWND window, int warmUp, int rounds) {
    MeasurePieceOptions(window, warmUp, rounds);
    MeasureBoardOptions(window, warmUp, rounds);
    MeasureLoads(warmUp > 3 ? 3 : warmUp, rounds > 20 ? 20 : rounds);
}

}  // namespace bench
