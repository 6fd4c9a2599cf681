// Fixture trees for the generator: folders mapped as drives C: and D:, and a working folder
// (mapped as W:, which the generator never searches) holding TAVGEN.TBL and the menu files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "dos/dos.h"
#include "generator/generator.h"
#include "pc/machine_state.h"
#include "program/program.h"
#include "tests/support/temp_folder.h"

using namespace console;

class GeneratorTest : public ::testing::Test {
   protected:
    void SetUp() override {
        root_ = folder_.Path();
        for (const char* d : {"c", "d", "inst", "outside"})
            std::filesystem::create_directories(root_ + "/" + d);
        pc::StartHeadlessMachine((root_ + "/c").c_str());
        ASSERT_TRUE(pc::MapDrive('D', (root_ + "/d").c_str()));
        ASSERT_TRUE(pc::MapDrive('W', (root_ + "/inst").c_str()));
        ASSERT_EQ(pc::SetCurrentDrive('W'), pc::kErrNone);
        InitConsole();
    }

    // A host path below the fixture root: "c/UTIL/LS.EXE".
    std::string Host(const std::string& relative) const { return root_ + "/" + relative; }

    void WriteFile(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
        std::ofstream(Host(relative), std::ios::binary) << bytes;
    }
    void Program(const std::string& relative) const {
        WriteFile(relative, "#!/bin/sh\n");
        chmod(Host(relative).c_str(), 0755);
    }
    void Table(const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        WriteFile("inst/TAVGEN.TBL", text);
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The contents of a file in the working folder, "<none>" when it is not there.
    std::string Work(const std::string& name) const {
        std::ifstream in(Host("inst/" + name), std::ios::binary);
        if (!in) return "<none>";
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> MenuFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Host("inst"))) {
            std::string name = e.path().filename().string();
            if (name != "TAVGEN.TBL") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Screen row 1..25 as text, trailing blanks removed.
    static std::string Row(int row) {
        const uint8_t* video = pc::MemoryAt(pc::kColourVideo);
        std::string text;
        for (int col = 0; col < 80; ++col) text += char(video[2 * ((row - 1) * 80 + col)]);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // Rows joined without trimming each one, for text that wraps.
    static std::string Rows(int first, int last) {
        const uint8_t* video = pc::MemoryAt(pc::kColourVideo);
        std::string text;
        for (int row = first; row <= last; ++row)
            for (int col = 0; col < 80; ++col) text += char(video[2 * ((row - 1) * 80 + col)]);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    TempFolder folder_{"tavgen"};
    std::string root_;
};
