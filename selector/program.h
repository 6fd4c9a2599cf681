// TAVREN.OV4, the file selector program: command line, start-up, help, PICKFILE.OP, exit.
#pragma once

#include "selector/picklist.h"

namespace selector {

// The colour set and the monochrome set (video mode 7).
constexpr PickColours kSelectorColours = {0x1E, 0x1F, 0x1F, 0x5F, 0x13, 0x5F};
constexpr PickColours kSelectorMonoColours = {0x07, 0x07, 0x0F, 0x70, 0x0F, 0x78};
// The text pointer: the cell's character kept, its colours black on red.
constexpr uint16_t kSelectorPointerScreenMask = 0x00FF, kSelectorPointerMask = 0x4000;

// The heap the selector asks for: room for the window of the list and the entry table at its
// full 500 entries.
constexpr size_t kSelectorHeap = 64 * 1024;

// Steps 1 to 10 of the program; returns the exit code (0) or stops through the run-time error
// stop when PICKFILE.OP cannot be written.
int RunSelector();

}  // namespace selector
