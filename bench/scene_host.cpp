/*
 * Hosts the program's own window and game inside the benchmark's process. ShowMainWindow puts
 * CountingProc in front of MainWindowProc, so a repaint forced by PaintNow passes through the
 * counter that PaintCount reads. The window functions work on the shared g_hMainWnd and AllPieces
 * on g_game, while InitGameIn and AllLoaded use the game they are given.
 */
#include "bench/scene_host.h"

#include "app/shell.h"
#include "tests/support/files.h"

namespace bench {

namespace {

long g_paints = 0;

// Sits in front of the real procedure only to count the paints it answers,
// so the benchmark can tell a timed paint from one that never happened.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++g_paints;
    }
    return MainWindowProc(window, message, wParam, lParam);
}

}  // namespace

HWND ShowMainWindow() {
    if (!StartMainWindow(GetModuleHandleW(nullptr), SW_SHOWNOACTIVATE)) {
        return nullptr;
    }
    HWND window = g_hMainWnd;
    // Paints answered inside StartMainWindow are not counted; one still pending is, when the pump
    // below dispatches it.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc));
    PumpMessages();
    return window;
}

void StopMainWindow(HWND window) {
    DestroyWindow(window);
    MSG msg;
    // Blocks until WM_QUIT, for which GetMessageW returns 0; the test against 0 also ends the loop
    // on its error value, -1.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PaintNow(HWND window) {
    // RDW_UPDATENOW has the paint done before the call returns, so a caller can time it and
    // compare PaintCount before and after.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

long PaintCount() {
    return g_paints;
}

std::vector<Piece*> AllPieces() {
    std::vector<Piece*> pieces;
    for (Piece& piece : g_game.blackPieces) {
        pieces.push_back(&piece);
    }
    for (Piece& piece : g_game.whitePieces) {
        pieces.push_back(&piece);
    }
    return pieces;
}

bool AllLoaded(const Game& game) {
    bool loaded = graphics::IsLoaded(game.board.pImage);
    for (const Piece* pieces : {game.blackPieces, game.whitePieces}) {
        for (int i = 0; i < PIECES_PER_SIDE; ++i) {
            loaded = loaded && graphics::IsLoaded(pieces[i].pImage);
        }
    }
    return loaded;
}

bool InitGameIn(Game& game, const std::wstring& folder) {
    const support::CurrentFolder here(folder);
    // False here means that Init did not run at all and the game is untouched.
    if (!here.Entered()) {
        return false;
    }
    game.Init();
    return AllLoaded(game);
}

}  // namespace bench
