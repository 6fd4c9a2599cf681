// Adapter detection and snow-free block moves.
#pragma once

#include <cstdint>

#include "textui/cells.h"

extern int16_t VideoMode;      // 0, 1, 3 or 7
extern int16_t ScreenColumns;  // 40 or 80
extern uint32_t VideoBuffer;   // segment << 16 | offset

void SetupVideo();
// The page SetupVideo found, for direct writes beside the block moves.
textui::Page VideoPage();
void MoveBlock(int16_t left, int16_t top, int16_t right, int16_t bottom, void* buffer, bool toScreen);
bool ScreenIsBlank();

// Vertical-retrace waits of MoveBlock since the program started, so tests can see the grouping.
uint64_t RetraceWaitCount();
