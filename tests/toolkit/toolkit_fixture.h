// A fresh headless PC per test with the toolkit set up over it, and helpers to read video memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "program/program.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"

class ToolkitTest : public ::testing::Test {
   protected:
    void SetUp() override {
        pc::StartHeadlessMachine();
        pc::SetHeapBudget(0);
        tk::InitScreen();
        tk::InitMouse();
        tk::SetQueuedInput(true);
        tk::SetBreakCheck(true);
    }
    void TearDown() override { tk::SetQueuedInput(false); }

    // A mouse on the headless machine, reset as a program would at start.
    static void AttachMouse() {
        pc::MouseAttachHeadless();
        ASSERT_TRUE(tk::InitMouse());
    }
    // The terminal's report of the left (0), middle (1) or right (2) button at a cell from 1.
    static void Press(int col, int row, uint16_t button) {
        pc::MouseReport(int16_t(col - 1), int16_t(row - 1), button, true, false);
    }
    static void Release(int col, int row, uint16_t button) {
        pc::MouseReport(int16_t(col - 1), int16_t(row - 1), button, false, false);
    }
    static void Click(int col, int row, uint16_t button = 0) {
        Press(col, row, button);
        Release(col, row, button);
    }

    static void UseMode(uint8_t mode) {
        pc::PokeByte(0x40, pc::kBdaVideoMode, mode);
        tk::InitScreen();
    }
    static uint32_t Base() { return tk::ScreenMode() == 7 ? pc::kMonoVideo : pc::kColourVideo; }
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
};
