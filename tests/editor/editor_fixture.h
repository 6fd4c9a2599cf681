// The editor on a headless machine, its menu files in a temporary folder mapped as C: (the
// current directory), keys put in the BIOS buffer beforehand.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "dos/dos.h"
#include "editor/editor.h"
#include "editor/state.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "pc/speaker.h"
#include "program/program.h"
#include "screen/windows.h"
#include "tests/editor/keyscript.h"
#include "tests/support/keys.h"
#include "tests/support/temp_folder.h"

namespace edtest {

using namespace keys;

// The dialogs open at row 6, column 44: a position inside one on the screen.
inline int DialogCol(int col) {
    return 43 + col;
}
inline int DialogRow(int row) {
    return 5 + row;
}

// The screen as the stand-in viewer found it when "?" ran it, and the tail it was given.
struct Snapshot {
    std::string tail;
    uint8_t ch[25][80] = {};
    uint8_t attr[25][80] = {};
    std::string Text(int col, int row, int length) const {
        std::string s;
        for (int i = 0; i < length; ++i) s += char(ch[row - 1][col - 1 + i]);
        return s;
    }
    uint8_t At(int col, int row) const { return attr[row - 1][col - 1]; }
};

class EditorTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dir_ = folder_.Path();
        pc::StartHeadlessMachine(dir_.c_str());
        Editor() = EditorState();
        InitConsole();
        InitWindows();
        pc::SpeakerClearRecord();
    }
    void TearDown() override {
        while (WindowCount() > 0) RemoveWindow();
        std::error_code ec;
        std::filesystem::remove(Probe(), ec);
        unsetenv("VIEWER_PROBE");
    }

    // TAVREN.OV3 in the menu folder becomes a stand-in that notes the screen each time "?" runs it.
    std::string Probe() const { return dir_.string() + ".probe"; }
    void UseViewerProbe() const {
        std::filesystem::create_symlink(TAV_BIN_DIR "/../test-programs/viewer_probe", Host("TAVREN.OV3"));
        setenv("VIEWER_PROBE", Probe().c_str(), 1);
    }
    std::vector<Snapshot> Snapshots() const {
        std::vector<Snapshot> shots;
        std::ifstream in(Probe());
        std::string line;
        auto hex = [](const std::string& text, uint8_t* out) {
            for (size_t i = 0; i + 1 < text.size() && i / 2 < 80; i += 2)
                out[i / 2] = uint8_t(std::stoi(text.substr(i, 2), nullptr, 16));
        };
        while (std::getline(in, line)) {
            Snapshot s;
            s.tail = line.substr(line.size() >= 5 ? 5 : line.size());
            for (int row = 0; row < 25 && std::getline(in, line); ++row) hex(line, s.ch[row]);
            for (int row = 0; row < 25 && std::getline(in, line); ++row) hex(line, s.attr[row]);
            shots.push_back(s);
        }
        return shots;
    }

    std::string Host(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Host(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const {
        struct stat st;
        return lstat(Host(name).c_str(), &st) == 0;
    }
    // The names in the folder, sorted: a temporary file left behind shows here.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().filename() != "TAVREN.OV3") names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    ino_t Inode(const std::string& name) const {
        struct stat st;
        return lstat(Host(name).c_str(), &st) == 0 ? st.st_ino : 0;
    }

    static void Keys(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) EXPECT_TRUE(pc::BiosPushKey(k)) << "more keys than the buffer holds";
    }
    // Keys as a script (keyscript.h): "ab<Down*2><Enter>".
    static void Keys(std::string_view script) {
        for (uint16_t k : keyscript::Script(script))
            EXPECT_TRUE(pc::BiosPushKey(k)) << "more keys than the buffer holds";
    }
    static bool KeysLeft() { return KeyWaiting(); }

    // One command on TAVREN.TMU (or `menu`) with the keys waiting, the menu shown as the shell
    // would show it now; gives the changed flag and keeps the message in message_.
    bool Edit(char command, int slot, const std::string& menu = "TAVREN.TMU") {
        MenuView shown;
        LoadMenuView(menu.c_str(), shown);
        return EditShown(command, slot, shown, menu);
    }
    bool EditShown(char command, int slot, const MenuView& shown, const std::string& menu = "TAVREN.TMU") {
        bool changed = false;
        EditMenu(command, String255(menu), int16_t(slot), shown, changed, message_);
        return changed;
    }

    // Video memory of the colour adapter, screen columns and rows from 1.
    static uint8_t Ch(int col, int row) {
        return pc::MemoryAt(pc::VideoBase())[2 * ((row - 1) * 80 + (col - 1))];
    }
    static uint8_t At(int col, int row) {
        return pc::MemoryAt(pc::VideoBase())[2 * ((row - 1) * 80 + (col - 1)) + 1];
    }
    static std::string Text(int col, int row, int length) {
        std::string s;
        for (int i = 0; i < length; ++i) s += char(Ch(col + i, row));
        return s;
    }
    // Beeps of 856 Hz since the test began.
    static int Beeps() {
        int n = 0;
        for (const pc::ToneEvent& e : pc::SpeakerRecord()) n += e.frequency == 856;
        return n;
    }

    String80 message_;  // what the last command had to tell the user
    TempFolder folder_{"taveditor"};
    std::filesystem::path dir_;
};

}  // namespace edtest
