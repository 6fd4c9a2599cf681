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
#include "program/program.h"
#include "selector/pickkeys.h"
#include "selector/picklist.h"
#include "tests/support/keys.h"
#include "tests/support/temp_folder.h"
#include "tests/toolkit/toolkit_screen.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

// Gives a test a headless machine whose C: is a temporary folder, with the toolkit and the pick
// settings put back to their start. SetUp starts the machine before it touches the toolkit. Tests
// then lay out files with Make, queue key strokes with Keys and read results back with Read, all
// by paths relative to C:. TearDown closes the windows a test left open and returns the process to
// the directory it started in.
class SelectorTest : public ::testing::Test, public ToolkitScreen {
   protected:
    void SetUp() override {
        root_ = folder_.Path();
        // Taken before the machine starts, so that TearDown has a directory to return to; "/"
        // stands in when getcwd fails.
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
    // A missing file reads as an empty string, just like an empty one, so check existence
    // separately where the difference matters.
    std::string Read(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A key the buffer refuses ends this helper and fails the test, but the caller still runs on.
    static void Keys(std::initializer_list<uint16_t> keys) {
        for (uint16_t key : keys) ASSERT_TRUE(pc::BiosPushKey(key)) << std::hex << key;
    }
    TempFolder folder_{"tavsel"};
    std::string root_;

   private:
    std::string startCwd_;
};
