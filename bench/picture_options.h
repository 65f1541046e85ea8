#pragma once
// What the pictures cost at start-up: the start-up's steps in a still fresh
// process, and Game::Init's loads with the shipped pieces and with large ones.
#include <string>

namespace bench {

// What start-up costs beyond a program that only fills: GDI+'s start, its
// first fill and the first Game::Init (the 33 picture loads), in this still
// fresh process. Must run before anything else in the process has used GDI+.
void MeasureStartupSteps();

// Game::Init with the shipped pictures and with the large pieces in the
// folder (named so in the line), taking turns, the files cached.
void MeasureLoads(const std::wstring& largeFolder, const std::string& largeName, int rounds);

}  // namespace bench
