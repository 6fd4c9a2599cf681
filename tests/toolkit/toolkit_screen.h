// What the toolkit's tests and the file selector's tests share: reading the cells of the PC's text
// screen in the current video mode, and the terminal's mouse reports played into the machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/machine.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"

struct ToolkitScreen {
    static uint32_t Base() { return tk::ScreenMode() == pc::kModeMono ? pc::kMonoVideo : pc::kColourVideo; }
    static uint8_t Char(int col, int row) { return pc::MemoryAt(Base())[2 * ((row - 1) * 80 + col - 1)]; }
    static uint8_t Attr(int col, int row) { return pc::MemoryAt(Base())[2 * ((row - 1) * 80 + col - 1) + 1]; }
    static std::string Text(int col, int row, int length) {
        std::string text;
        for (int i = 0; i < length; ++i) text += char(Char(col + i, row));
        return text;
    }
    static std::vector<uint8_t> Snapshot() {
        const uint8_t* p = pc::MemoryAt(Base());
        return std::vector<uint8_t>(p, p + 80 * 25 * 2);
    }
    static void Scramble(uint32_t seed) {
        std::mt19937 rng(seed);
        uint8_t* p = pc::MemoryAt(Base());
        for (int i = 0; i < 80 * 25 * 2; ++i) p[i] = uint8_t(rng());
    }

    // A mouse on the headless machine, reset as a program would at start.
    static void AttachMouse() {
        pc::MouseAttachHeadless();
        ASSERT_TRUE(tk::InitMouse());
    }
    // The terminal's report of a button (0 left, 1 middle, 2 right) that puts the pointer on a
    // screen cell from 1. Once a program has moved the pointer, the driver follows the real
    // pointer's movement rather than its cell, so the report is made where that movement ends
    // on the cell.
    static void HostCell(int col, int row, int16_t& hostCol, int16_t& hostRow) {
        pc::MouseState& m = pc::Machine().mouse;
        if (!m.relative) {
            hostCol = int16_t(col - 1);
            hostRow = int16_t(row - 1);
            return;
        }
        if (m.hostCol < 0 || m.hostRow < 0) pc::MouseReport(0, 0, 3, false, true);  // no button, no move
        hostCol = int16_t(m.hostCol + (col - 1) - m.x / 8);
        hostRow = int16_t(m.hostRow + (row - 1) - m.y / 8);
    }
    static void Press(int col, int row, uint16_t button) {
        int16_t c = 0, r = 0;
        HostCell(col, row, c, r);
        pc::MouseReport(c, r, button, true, false);
    }
    static void Release(int col, int row, uint16_t button) {
        int16_t c = 0, r = 0;
        HostCell(col, row, c, r);
        pc::MouseReport(c, r, button, false, false);
    }
    static void Click(int col, int row, uint16_t button = 0) {
        Press(col, row, button);
        Release(col, row, button);
    }
};
