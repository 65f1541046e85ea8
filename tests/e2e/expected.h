#pragma once
// What a person expects the board to show after any press: the selection and
// move rule as the README tells it, with squares counted half-open (a press
// on the line between two blocks belongs to the block right of or below it).
// Long press sequences are checked against it.
#include "tests/e2e/scene.h"

namespace e2e {

class ExpectedBoard {
public:
    ExpectedBoard();

    // A press at a client pixel.
    void Press(int x, int y);
    // As ReadPosition reads it from the screen.
    Position View() const;

private:
    Position position_;
};

// The block under a client pixel; false when there is none.
bool BlockAt(int x, int y, int* row, int* col);

}  // namespace e2e
