// One temporary folder for one test: made under $TMPDIR (or /tmp) under its real path, and removed
// with everything in it when the test ends, read-only folders inside included. Every fixture that
// lays out host files stands on it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TempFolder {
   public:
    explicit TempFolder(const char* prefix = "tavtest") {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        if (!made) {
            ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
            return;
        }
        char real[PATH_MAX];
        path_ = realpath(made, real) ? real : made;
    }
    ~TempFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        namespace fs = std::filesystem;
        for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied,
                                                        ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string Host(const std::string& relative) const { return path_ + "/" + relative; }
    // Writes a file, making the folders on the way.
    void Write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
        std::ofstream(Host(relative), std::ios::binary) << bytes;
    }
    void MakeFolder(const std::string& relative) const {
        std::filesystem::create_directories(Host(relative));
    }
    // A host program: executable, with no dot in its name it shows as NAME.EXE.
    void MakeProgram(const std::string& relative, const std::string& script = "#!/bin/sh\n") const {
        Write(relative, script);
        chmod(Host(relative).c_str(), 0755);
    }

   private:
    std::string path_;
};
