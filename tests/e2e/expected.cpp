/*
 * Replays presses on a model position; View derives the outline and fill counts from it, so Press
 * keeps only pieces and selection current.
 */
#include "tests/e2e/expected.h"

namespace e2e {

bool BlockAt(int x, int y, int* row, int* col) {
    // Checked before dividing, because integer division truncates toward zero and would put
    // GRID_LEFT - 1 in column 0.
    if (x < GRID_LEFT || x >= GRID_RIGHT || y < GRID_TOP || y >= GRID_BOTTOM) {
        return false;
    }
    *col = (x - GRID_LEFT) / SQUARE;
    *row = (y - GRID_TOP) / SQUARE;
    return true;
}

ExpectedBoard::ExpectedBoard() : position_(StartingPosition()) {}

void ExpectedBoard::Press(int x, int y) {
    int row = 0;
    int col = 0;
    if (!BlockAt(x, y, &row, &col)) {
        return;
    }
    Position& p = position_;
    const bool hasSelection = p.selectedRow >= 0;
    if (hasSelection && p.selectedRow == row && p.selectedCol == col) {
        p.selectedRow = p.selectedCol = -1;
        return;
    }
    std::wstring& target = p.pieces[row][col];
    if (hasSelection && target.empty()) {
        std::wstring& source = p.pieces[p.selectedRow][p.selectedCol];
        // An empty selected block has nothing to move, so control falls through and the pressed
        // block takes the selection.
        if (!source.empty()) {
            target = source;
            source.clear();
            p.selectedRow = p.selectedCol = -1;
            return;
        }
    }
    p.selectedRow = row;
    p.selectedCol = col;
}

Position ExpectedBoard::View() const {
    Position view = position_;
    const bool hasSelection = view.selectedRow >= 0;
    view.outlines = hasSelection ? 1 : 0;
    // hasSelection must be tested first: without a selection the indices are -1.
    view.fills = hasSelection && !view.pieces[view.selectedRow][view.selectedCol].empty() ? 1 : 0;
    return view;
}

}  // namespace e2e
