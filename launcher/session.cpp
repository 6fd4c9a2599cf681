// The launcher's life: machine, buffers, the menu directory, and the loop that starts the shell
// and runs what it hands over.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/handoff.h"
#include "dos/dos.h"
#include "host/terminal.h"
#include "launcher/launcher.h"
#include "pc/machine_state.h"
#include "program/program.h"

namespace tavrun {
namespace {

constexpr const char* kShell = "TAVREN.EXE";  // the host file TAVREN, as the DOS view shows it

int32_t FarAddress(int k) {
    return int32_t(uint32_t(kBufferSegment) << 16 | kBufferOffset[k]);
}

void ChangeToDos(const std::string& dos) {
    if (dos.size() >= 2 && dos[1] == ':') pc::SetCurrentDrive(dos[0]);
    pc::ChangeDir(dos.c_str());
}

// The shell's run-time error stop leaves its line on the PC's screen; that line is the report.
std::string RunTimeErrorLine() {
    const uint8_t* video = VideoMemory();
    for (int row = pc::kRows - 1; row >= 0; --row) {
        std::string text;
        for (int col = 0; col < pc::kColumns; ++col) text += char(video[2 * (row * pc::kColumns + col)]);
        size_t at = text.find("Runtime error ");
        if (at == std::string::npos) continue;
        text = text.substr(at);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
        return text;
    }
    return {};
}

}  // namespace

std::string ProvideHandoffBuffers() {
    pc::HandoffState& handoff = pc::Machine().handoff;
    for (int k = 0; k < 2; ++k) {
        handoff.linear[k] = pc::Linear(kBufferSegment, kBufferOffset[k]);
        std::memset(pc::MemoryAt(handoff.linear[k]), 0, 256);
    }
    return std::to_string(FarAddress(0)) + " " + std::to_string(FarAddress(1));
}

std::string ReadHandoffBuffer(int k) {
    const uint8_t* buffer = pc::MemoryAt(pc::Linear(kBufferSegment, kBufferOffset[k]));
    return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

int RunLauncher(const Options& options) {
    if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "tavrun: needs a terminal, and standard input or output is not one\n");
        return 1;
    }
    std::string menus = options.menus.empty() ? DefaultMenuDirectory() : options.menus;
    if (menus.empty()) {
        std::fprintf(stderr, "tavrun: no menu directory: HOME is not set; name one with --menus DIR\n");
        return 1;
    }
    std::string error;
    if (!PrepareMenuDirectory(menus, ProgramDirectory(), DataDirectory(), error)) {
        std::fprintf(stderr, "tavrun: %s\n", error.c_str());
        return 1;
    }
    char real[4096];
    if (realpath(menus.c_str(), real)) menus = real;

    // tavrun always makes its own machine, even when started from a program inside another one.
    unsetenv("TAVPC_FD");
    pc::StartMachine();
    char settingsError[256];
    for (const auto& [letter, root] : options.drives) {
        if (!pc::MapDrive(letter, root.c_str())) {
            std::fprintf(stderr, "tavrun: --drive %c=%s: cannot map it\n", letter, root.c_str());
            return 1;
        }
    }
    if ((options.mono && !pc::ApplySettings("mono", settingsError, sizeof settingsError)) ||
        (options.pace == 0 && !pc::ApplySettings("pace=off", settingsError, sizeof settingsError)) ||
        (options.pace == 1 && !pc::ApplySettings("pace=on", settingsError, sizeof settingsError))) {
        std::fprintf(stderr, "tavrun: %s\n", settingsError);
        return 1;
    }
    std::string startDirectory;
    if (!pc::HostToDos(menus.c_str(), startDirectory)) {
        std::fprintf(stderr, "tavrun: the menu directory %s is on no DOS drive\n", menus.c_str());
        return 1;
    }
    ChangeToDos(startDirectory);
    startDirectory = pc::GetCurrentDir();
    SetCommandInterpreter();
    std::string arguments = ProvideHandoffBuffers();

    if (!pc::OpenTerminal()) {
        std::fprintf(stderr, "tavrun: cannot take over the terminal\n");
        return 1;
    }

    for (;;) {
        ProvideHandoffBuffers();
        int code = 0;
        int dosError = pc::Exec(kShell, arguments.c_str(), code);
        if (dosError != pc::kErrNone) {
            pc::RestoreTerminal();
            std::fprintf(stderr, "tavrun: cannot start TAVREN in %s (DOS error %d)\n", menus.c_str(),
                         dosError);
            return 1;
        }
        if (code == 0) {
            pc::RestoreTerminal();
            return 0;
        }
        if (code != kExitRunProgram && code != kExitRunDirect) {
            std::string line = RunTimeErrorLine();
            pc::RestoreTerminal();
            if (line.empty()) {
                std::fprintf(stderr, "tavrun: TAVREN ended with exit code %d\n", code);
            } else {
                std::fprintf(stderr, "tavrun: TAVREN stopped: %s\n", line.c_str());
            }
            return code;
        }
        HostCommand command;
        std::string message = BuildHostCommand(ReadHandoffBuffer(0), ReadHandoffBuffer(1), command);
        if (!message.empty()) {
            ScreenMessage(message);
        } else if (code == kExitRunDirect) {
            RunDirect(command);
        } else {
            RunPassThrough(command);
        }
        ChangeToDos(startDirectory);
    }
}

}  // namespace tavrun
