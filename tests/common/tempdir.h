// A temporary folder for one test, mapped as drive C: of a fresh headless machine.
#pragma once

#include <string>

#include "program/program.h"
#include "tests/support/temp_folder.h"

class TempDrive {
   public:
    TempDrive() : folder_("tavtest") { pc::StartHeadlessMachine(folder_.Path().c_str()); }
    const std::string& Root() const { return folder_.Path(); }
    std::string Host(const std::string& relative) const { return folder_.Host(relative); }
    void Write(const std::string& relative, const std::string& bytes) const {
        folder_.Write(relative, bytes);
    }

   private:
    TempFolder folder_;
};
