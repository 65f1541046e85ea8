#pragma once
// What the model's and the scene's cases do with a game, shared by their
// programs: a game started as the program starts it, a press in the middle
// of a block, the invariants every press must keep, and a picture as the
// paint draws it.
#include <memory>
#include <vector>

#include "model/game.h"

namespace testing_support {

// Started from the pictures of the working directory.
std::unique_ptr<Game> StartedGame();

// The centre of a block, with the board at (0, 80).
int CentreX(int col);
int CentreY(int row);

// A press in the middle of block (row, col).
void Press(Game& game, int row, int col);

// One selection at most, flag and pointer agree, 32 occupied blocks, each
// naming a piece that stands on it.
void ExpectConsistent(Game& game);

// The picture as the paint draws it at 62 x 62, over an opaque ground,
// pixel by pixel.
std::vector<Gdiplus::ARGB> Drawn(Gdiplus::Image* pImage);

}  // namespace testing_support
