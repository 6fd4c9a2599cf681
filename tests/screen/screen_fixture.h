// A fresh headless PC per test, and helpers to read and scribble on its video memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "console/console.h"
#include "pc/bios.h"
#include "pc/machine_state.h"
#include "program/program.h"

using namespace console;

constexpr int kScreenBytes = 80 * 25 * 2;

class ScreenTest : public ::testing::Test {
   protected:
    void SetUp() override {
        pc::StartHeadlessMachine();
        InitConsole();
    }

    // The machine's equipment word and BIOS mode switched to the monochrome adapter.
    static void UseMono() {
        uint16_t equipment = pc::PeekWord(0x40, pc::kBdaEquipment);
        pc::PokeWord(0x40, pc::kBdaEquipment, uint16_t(equipment | 0x30));
        pc::PokeByte(0x40, pc::kBdaVideoMode, pc::kModeMono);
    }

    static uint8_t* Cell(int column, int row, uint32_t base = pc::kColourVideo) {
        return pc::MemoryAt(base + uint32_t(((row - 1) * 80 + (column - 1)) * 2));
    }
    static uint8_t CharAt(int column, int row, uint32_t base = pc::kColourVideo) {
        return Cell(column, row, base)[0];
    }
    static uint8_t AttrAt(int column, int row, uint32_t base = pc::kColourVideo) {
        return Cell(column, row, base)[1];
    }
    // The characters of one screen row from `column` on, as text.
    static std::string TextAt(int column, int row, int length, uint32_t base = pc::kColourVideo) {
        std::string text;
        for (int i = 0; i < length; ++i) text += char(CharAt(column + i, row, base));
        return text;
    }

    static std::vector<uint8_t> Snapshot(uint32_t base = pc::kColourVideo) {
        const uint8_t* p = pc::MemoryAt(base);
        return std::vector<uint8_t>(p, p + kScreenBytes);
    }
    // Every byte of the screen random, characters and attributes alike.
    static void Scramble(uint32_t seed, uint32_t base = pc::kColourVideo) {
        std::mt19937 rng(seed);
        uint8_t* p = pc::MemoryAt(base);
        for (int i = 0; i < kScreenBytes; ++i) p[i] = uint8_t(rng());
    }
};
