#pragma once
// What start-up's picture loads cost, measured in this process where no
// process start blurs them: Game::Init against its yardstick, the same 33
// loads made bare, each a Gdiplus::Image::FromFile and nothing more, on the
// same files, cached, taking turns.
#include <string>

namespace bench {

// Prints one line for the pictures in the folder (named so in the line):
// both medians and their ratio against the goal.
void MeasureLoads(const std::string& name, const std::wstring& folder, double goal, int rounds);

}  // namespace bench
