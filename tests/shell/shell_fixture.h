// A shell on a headless machine, with its menu files in a temporary folder mapped as C:.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "pc/bios.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "program/program.h"
#include "screen/windows.h"
#include "shell/menus.h"
#include "shell/shell.h"
#include "tests/support/keys.h"
#include "tests/support/temp_folder.h"

namespace shelltest {

using namespace keys;

class ShellTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // A folder of its own: tests of this fixture run in parallel processes.
        dir_ = folder_.Path();
        pc::StartHeadlessMachine(dir_.c_str());
    }
    void TearDown() override {
        while (WindowCount() > 0) RemoveWindow();
    }

    // Menu files are written with CR LF line ends, as DOS text files.
    void WriteMenu(const std::string& name, std::initializer_list<std::string> lines) {
        std::ofstream out(dir_ / name, std::ios::binary);
        for (const std::string& line : lines) out << line << "\r\n";
    }

    // Starts the shell outside launcher mode and draws the root menu.
    void Start() {
        StartShell(0, "", "");
        Run();
    }
    bool Run() { return MainLoop(true); }
    bool Press(uint16_t key) {
        EXPECT_TRUE(pc::BiosPushKey(key));
        return Run();
    }
    void SetShift(bool held) {
        uint8_t flags = pc::PeekByte(0x40, pc::kBdaKeyFlags);
        pc::PokeByte(0x40, pc::kBdaKeyFlags, uint8_t(held ? flags | 0x02 : flags & ~0x03));
    }

    // Video memory of the active adapter, screen columns and rows from 1.
    static uint8_t* Cells() { return pc::MemoryAt(pc::VideoBase()); }
    static uint8_t Ch(int col, int row) { return Cells()[2 * ((row - 1) * 80 + (col - 1))]; }
    static uint8_t At(int col, int row) { return Cells()[2 * ((row - 1) * 80 + (col - 1)) + 1]; }
    static std::string Text(int col, int row, int length) {
        std::string s;
        for (int i = 0; i < length; ++i) s += char(Ch(col + i, row));
        return s;
    }
    // The first inside cell of the level-L menu window is (L's left + 1, L's top + 1).
    static int InCol(int level, int col) { return MenuWindowCorners(level).left + col; }
    static int InRow(int level, int row) { return MenuWindowCorners(level).top + row; }

    TempFolder folder_{"tavshell"};
    std::filesystem::path dir_;
};

}  // namespace shelltest
