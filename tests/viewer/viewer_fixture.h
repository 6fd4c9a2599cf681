// The help viewer on a headless machine, its help files in a temporary folder mapped as C:.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "pc/bios.h"
#include "pc/keycodes.h"
#include "pc/machine_state.h"
#include "pc/mouse.h"
#include "program/program.h"
#include "tests/support/keys.h"
#include "tests/support/temp_folder.h"
#include "viewer/viewer.h"

namespace viewertest {

using namespace keys;

class ViewerTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dir_ = folder_.Path();
        pc::StartHeadlessMachine(dir_.c_str());
        InitConsole();
    }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    static std::string Lines(int count, const char* prefix = "line ") {
        std::string text;
        for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\r\n";
        return text;
    }
    // The command line the viewer sees.
    static void Arguments(std::vector<std::string> words) {
        std::vector<char*> argv;
        static std::string self = "TAVREN.OV3";
        argv.push_back(self.data());
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pc::StartProgram(int(argv.size()) - 1, argv.data(), "TAVREN.OV3", 0);
    }
    // Starts the viewer on a help file holding `text`, and draws the first page.
    void Open(const std::string& text) {
        Write("T.HLP", text);
        Arguments({"T.HLP"});
        ASSERT_TRUE(StartViewer());
        EXPECT_FALSE(Run());
    }
    bool Run() { return HelpLoop(true); }
    bool Press(uint16_t key) {
        EXPECT_TRUE(pc::BiosPushKey(key));
        return Run();
    }

    // Video memory, screen columns and rows from 1.
    static uint8_t* Cells() { return pc::MemoryAt(pc::VideoBase()); }
    static uint8_t Ch(int col, int row) { return Cells()[2 * ((row - 1) * 80 + (col - 1))]; }
    static uint8_t At(int col, int row) { return Cells()[2 * ((row - 1) * 80 + (col - 1)) + 1]; }
    static std::string Text(int col, int row, int length) {
        std::string s;
        for (int i = 0; i < length; ++i) s += char(Ch(col + i, row));
        return s;
    }
    static std::string Screen() { return std::string(reinterpret_cast<char*>(Cells()), 4000); }
    // A screen of every character in changing attributes, as a parent might leave it.
    static void Pattern() {
        for (int i = 0; i < 2000; ++i) {
            Cells()[2 * i] = uint8_t(i * 7 + 1);
            Cells()[2 * i + 1] = uint8_t(i * 13 + 5);
        }
    }
    static int KeysWaiting() {
        int head = pc::PeekWord(0x40, pc::kBdaKeyHead), tail = pc::PeekWord(0x40, pc::kBdaKeyTail);
        return ((tail - head + 32) % 32) / 2;
    }

    TempFolder folder_{"tavviewer"};
    std::filesystem::path dir_;
};

}  // namespace viewertest
