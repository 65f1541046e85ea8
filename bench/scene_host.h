#pragma once
// The real main window, created in this process through the shell library
// with the real pictures, so that its own window procedure does the paints.
#include <string>
#include <vector>

#include "model/game.h"

namespace bench {

// Starts the main window as the program's wWinMain does, without taking the
// focus from anyone, and counts the paints its procedure answers. Null when
// the window could not be created.
HWND ShowMainWindow();

// Destroys the main window and takes its messages, the quit message included.
void StopMainWindow(HWND window);

// Dispatches whatever is queued, without waiting.
void PumpMessages();

// Paints the whole window now through its window procedure.
void PaintNow(HWND window);

// How many paint messages the window procedure has answered so far.
long PaintCount();

// The 32 pieces of g_game, black ones first, as Game::Draw draws them.
std::vector<Piece*> AllPieces();

// True when the board and all 32 pieces of the game loaded.
bool AllLoaded(const Game& game);

// Runs game.Init() in the folder; true when every picture loaded. The folder
// must hold the board: without it Init would open its message box and wait
// for a person.
bool InitGameIn(Game& game, const std::wstring& folder);

}  // namespace bench
