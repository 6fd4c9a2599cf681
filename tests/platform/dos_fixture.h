// A fresh headless machine with a temporary folder as C:, and small helpers to lay out host files
// and read DOS listings back.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "pc/machine_state.h"
#include "program/program.h"
#include "tests/support/temp_folder.h"

// Tests lay out files on the host side with File, Dir and Link, run DOS calls, then check the
// outcome from either side: Read looks at the host bytes, List and its two wrappers at what the
// DOS search calls report. Host paths are relative to root_, which SetUp fills before it starts
// the machine. The listing helpers are static because they reach the machine through pc calls
// alone.
struct Listed {
    std::string name;
    uint8_t attr;
    uint32_t size;
};

class DosTest : public ::testing::Test {
   protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        // Taken before the machine starts, since pc::ChangeDir moves the working directory of the
        // whole test process.
        startCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        root_ = MakeTemp();
        pc::StartHeadlessMachine(root_.c_str());
    }
    void TearDown() override {
        // Runs before temps_ is destroyed, so the process no longer stands in a folder about to be
        // removed.
        if (chdir(startCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << startCwd_;
    }

    // A further temporary folder, removed with the test.
    std::string MakeTemp() {
        temps_.push_back(std::make_unique<TempFolder>("tavdos"));
        return temps_.back()->Path();
    }

    std::string Host(const std::string& relative) const { return root_ + "/" + relative; }

    // Missing parent folders are made first, and an existing file is truncated.
    void File(const std::string& relative, const std::string& bytes = "", mode_t mode = 0644) const {
        std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
        std::ofstream(Host(relative), std::ios::binary) << bytes;
        // The stream creates the file under the umask, so the exact mode has to be set afterwards.
        chmod(Host(relative).c_str(), mode);
    }
    void Dir(const std::string& relative) const { std::filesystem::create_directories(Host(relative)); }
    void Link(const std::string& target, const std::string& relative) const {
        // A relative target is stored as given and resolves from the link's own folder, not from
        // root_. A failed assertion leaves only this helper, not the calling test.
        ASSERT_EQ(symlink(target.c_str(), Host(relative).c_str()), 0) << relative;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        // A file that cannot be opened reads as "", the same as an empty one.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Every entry find-first/find-next gives for mask, in order; error gets the first result.
    static std::vector<Listed> List(const std::string& mask, uint8_t attr, int* error = nullptr) {
        std::vector<Listed> out;
        pc::SearchRec rec;
        int result = pc::FindFirst(mask.c_str(), attr, rec);
        if (error) *error = result;
        while (result == pc::kErrNone) {
            out.push_back(Listed{rec.name, rec.attr, rec.size});
            result = pc::FindNext(rec);
        }
        EXPECT_TRUE(result == pc::kErrNoMoreFiles || result == pc::kErrFileNotFound ||
                    result == pc::kErrPathNotFound)
            << mask << " ended with " << result;
        return out;
    }
    static std::vector<std::string> Names(const std::string& mask, uint8_t attr, int* error = nullptr) {
        std::vector<std::string> names;
        for (const Listed& e : List(mask, attr, error)) names.push_back(e.name);
        return names;
    }
    static std::map<std::string, uint8_t> Attrs(const std::string& mask, uint8_t attr = pc::kAttrAny) {
        std::map<std::string, uint8_t> attrs;
        for (const Listed& e : List(mask, attr)) attrs[e.name] = e.attr;
        return attrs;
    }

    std::string root_;

   private:
    std::string startCwd_;
    std::vector<std::unique_ptr<TempFolder>> temps_;
};
