// Runs the terminal test program in a pseudo-terminal whose screen a terminal emulator keeps.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/platform/display_vterm.h"
#include "tests/support/pty_program.h"

namespace displaytest {

inline std::string ChildProgram() {
    return std::string(TAV_BIN_DIR) + "/../test-programs/terminal_child";
}

// The terminal test program in `mode` on a terminal of cols x rows, with the machine settings
// given, true colour, and the sanitizers leaving the program's own crash handling alone.
class PtyChild : public ptytest::PtyProgram {
   public:
    PtyChild(const char* mode, int cols = 80, int rows = 25, const char* settings = "pace=off")
        : PtyProgram({ChildProgram(), mode}, Options(cols, rows, settings, {})) {}
    // Any program (argv[0] a path) on 80 x 25, with these variables set over the ones the test
    // program gets.
    PtyChild(const std::vector<std::string>& argv,
             const std::vector<std::pair<std::string, std::string>>& env)
        : PtyProgram(argv, Options(80, 25, "pace=off", env)) {}

    void Send(const std::string& bytes) { PtyProgram::Send(bytes); }

    // Reads output into the emulator (which answers queries back) until `marker` has appeared in
    // the output since the last call, or the child has ended; false on timeout.
    bool ReadUntil(const std::string& marker, int timeoutMs = 5000) {
        if (!WaitForOutput(marker, searchFrom_, timeoutMs)) return false;
        searchFrom_ = output.find(marker, searchFrom_) + marker.size();
        return true;
    }
    // Bytes the child wrote from `since` on.
    std::string OutputSince(size_t since) const { return output.substr(since); }

   private:
    static ptytest::PtyOptions Options(int cols, int rows, const char* settings,
                                       const std::vector<std::pair<std::string, std::string>>& more) {
        ptytest::PtyOptions options;
        options.cols = cols;
        options.rows = rows;
        options.env = {{"TAVPC", settings},
                       {"COLORTERM", "truecolor"},
                       {"ASAN_OPTIONS",
                        "detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:"
                        "handle_sigill=0:allow_user_segv_handler=1"}};
        options.env.insert(options.env.end(), more.begin(), more.end());
        return options;
    }

    size_t searchFrom_ = 0;
};

}  // namespace displaytest
