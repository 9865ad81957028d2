#pragma once

#include <cstdint>

namespace classic {

// How the system menu was left.
enum systemResult : std::uint8_t { systemBack = 0, systemLoaded = 1, systemQuit = 2 };

// Turns a chooser's page code into a move of first, the index of the first entry shown, by step over
// total entries; returns the place the cursor had, so that it stays there on the new page.
int turnPage(int result, int& first, int step, int total);

}  // namespace classic
