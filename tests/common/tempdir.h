// A temporary folder for one test, mapped as drive C: of a fresh headless machine.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/machine_state.h"
#include "program/program.h"

class TempDrive {
   public:
    TempDrive() {
        char pattern[] = "/tmp/tavtest.XXXXXX";
        root_ = mkdtemp(pattern);
        pc::StartHeadlessMachine(root_.c_str());
    }
    ~TempDrive() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::string& Root() const { return root_; }
    std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
    void Write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
        std::ofstream(Host(relative), std::ios::binary) << bytes;
    }

   private:
    std::string root_;
};
