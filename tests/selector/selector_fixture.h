// A fresh headless PC per test with a temporary folder as C:, the toolkit and the pick list's
// settings at their start, and helpers to lay out host files and read the screen.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "program/program.h"
#include "selector/pickkeys.h"
#include "selector/picklist.h"
#include "tests/support/temp_folder.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

class SelectorTest : public ::testing::Test {
   protected:
    void SetUp() override {
        root_ = folder_.Path();
        char cwd[PATH_MAX];
        startCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        pc::StartHeadlessMachine(root_.c_str());
        pc::SetHeapBudget(0);
        tk::InitScreen();
        tk::InitMouse();
        tk::SetQueuedInput(true);
        tk::SetBreakCheck(true);
        tk::SetTwoButtonDetection(false);
        ResetPickKeys();
        ResetPickSettings();
    }
    void TearDown() override {
        tk::SetQueuedInput(false);
        while (tk::WindowCount() > 0) tk::CloseWindow();
        if (chdir(startCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << startCwd_;
    }

    std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
    // A file below C: ("DOCS/A.TXT"); a trailing "/" makes a directory.
    void Make(const std::string& relative, const std::string& bytes = "") const {
        std::string path = Host(relative);
        if (path.back() == '/') {
            std::filesystem::create_directories(path);
            return;
        }
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static void Keys(std::initializer_list<uint16_t> keys) {
        for (uint16_t key : keys) ASSERT_TRUE(pc::BiosPushKey(key)) << std::hex << key;
    }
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

    TempFolder folder_{"tavsel"};
    std::string root_;

   private:
    std::string startCwd_;
};

// Key words as the BIOS gives them.
namespace keys {
constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr uint16_t kPgUp = 0x4900, kPgDn = 0x5100, kHome = 0x4700, kEnd = 0x4F00;
constexpr uint16_t kF1 = 0x3B00, kF2 = 0x3C00, kDel = 0x5300;
constexpr uint16_t kEsc = 0x011B, kEnter = 0x1C0D;
constexpr uint16_t kCtrlQ = 0x1011, kCtrlR = 0x1312, kCtrlC = 0x2E03, kCtrlE = 0x1205, kCtrlW = 0x1117;
constexpr uint16_t kCtrlX = 0x2D18, kCtrlZ = 0x2C1A, kCtrlS = 0x1F13, kCtrlD = 0x2004;
constexpr uint16_t kCtrlBackspace = 0x0E7F;
// A printable key: the character with a plausible scan code (the pick keys look at the character).
constexpr uint16_t Key(char c) {
    return uint16_t(0x1000 | uint8_t(c));
}
}  // namespace keys
