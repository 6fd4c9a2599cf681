// The launcher's life: machine, buffers, the menu directory, and the loop that starts the shell
// and runs what it hands over.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/handoff.h"
#include "dos/dos.h"
#include "host/display.h"
#include "host/terminal.h"
#include "launcher/launcher.h"
#include "pc/cp437.h"
#include "pc/machine_state.h"
#include "program/program.h"

namespace tavrun {
namespace {

constexpr const char* kShell = "TAVREN.EXE";  // the host file TAVREN, as the DOS view shows it

// The segment goes in the high 16 bits and the offset in the low ones: segment 1234h with offset
// 0010h gives 12340010h. The shift is done unsigned, so a segment of 8000h or more does not
// overflow it; the result is then negative.
int32_t FarAddress(int k) {
    return int32_t(uint32_t(kBufferSegment) << 16 | kBufferOffset[k]);
}

// The drive is selected first, because in DOS changing the directory on another drive does not
// make that drive current.
void ChangeToDos(const std::string& dos) {
    if (dos.size() >= 2 && dos[1] == ':') pc::SetCurrentDrive(dos[0]);
    pc::ChangeDir(dos.c_str());
}

constexpr uint16_t kResumeNoteOffset = 0x0200;  // after the two hand-off buffers

// The machine with TAVPC's settings and the options' over them. False with a one-line reason.
bool StartLaunchersMachine(const RunSettings& run, std::string& error) {
    // tavrun always makes its own machine, even when started from a program inside another one.
    unsetenv("TAVPC_FD");
    // In locked menus the user's settings count for nothing.
    if (!run.userSettings) unsetenv("TAVPC");
    pc::StartMachine();
    if (!pc::ApplySettings(run.settings, error)) return false;
    pc::MachineState& m = pc::Machine();
    // TAVPC's resume counts unless the system file decided.
    m.settings.resume = run.resumeFixed ? run.resume : run.resume || m.settings.resume;
    m.settings.locked = run.locked;
    if (m.settings.resume) {
        // The shell's note of where it was lives in the launcher's memory, across its runs.
        m.handoff.resume = pc::Linear(kBufferSegment, kResumeNoteOffset);
        std::memset(pc::MemoryAt(m.handoff.resume), 0, pc::kResumeNoteSize);
    }
    return true;
}

MenuDirectoryKind KindOf(const RunSettings& run) {
    if (run.systemMenus) return MenuDirectoryKind::System;
    return run.menusNamed ? MenuDirectoryKind::Named : MenuDirectoryKind::Default;
}

// The menu directory as the shell's start directory. False with a one-line reason.
bool EnterMenuDirectory(const std::string& menus, std::string& startDirectory, std::string& error) {
    if (!pc::HostToDos(menus.c_str(), startDirectory)) {
        error = "the menu directory " + menus + " is on no DOS drive";
        return false;
    }
    if (startDirectory.size() > kStartDirectoryMax) {
        error = "the menu directory is " + pc::Cp437TextToUtf8(startDirectory) + " as a DOS path, " +
                std::to_string(startDirectory.size()) + " characters, and the shell holds " +
                std::to_string(kStartDirectoryMax) + ": choose a shorter one or map a drive to it (--drive)";
        return false;
    }
    ChangeToDos(startDirectory);
    // The directory is read back from the machine, and RunLauncher returns to this form of it
    // after each program.
    startDirectory = pc::GetCurrentDir();
    return true;
}

// Does not return when a signal is pending: EndBySignal restores the terminal and ends the
// process. The handler only notes the signal, so the loop has to call this between its steps.
void EndIfSignalled() {
    if (int sig = PendingEndSignal()) EndBySignal(sig);
}

}  // namespace

// Clears both buffers, 256 bytes each for a length byte and up to 255 characters, so nothing from
// an earlier round can be read as a new handover. The result is the shell's command line: the two
// far addresses in decimal with a space between.
std::string ProvideHandoffBuffers() {
    pc::HandoffState& handoff = pc::Machine().handoff;
    for (int k = 0; k < 2; ++k) {
        handoff.linear[k] = pc::Linear(kBufferSegment, kBufferOffset[k]);
        std::memset(pc::MemoryAt(handoff.linear[k]), 0, 256);
    }
    return std::to_string(FarAddress(0)) + " " + std::to_string(FarAddress(1));
}

// The first byte is the length and the text follows: 3, F, O, O reads as "FOO", and a cleared
// buffer reads as empty. A length byte cannot exceed 255, so the read stays inside the buffer.
std::string ReadHandoffBuffer(int k) {
    const uint8_t* buffer = pc::MemoryAt(pc::Linear(kBufferSegment, kBufferOffset[k]));
    return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

// Returns an empty string when there is nothing to report. A tail that TailError rejects keeps the
// program from being started at all.
std::string RunOnMachine(std::string_view dosProgram, std::string_view tail, bool direct) {
    std::string program(dosProgram);
    std::string message = TailError(tail);
    if (message.empty()) {
        int code = 0;
        int error = pc::Exec(program.c_str(), std::string(tail).c_str(), code);
        // Codes 129 to 192 count as death by signal, so 137 is reported as signal 9. Any other
        // exit code, 193 included, gives no message.
        if (error != pc::kErrNone) {
            message =
                "Cannot run " + pc::Cp437TextToUtf8(program) + " (DOS error " + std::to_string(error) + ").";
        } else if (code > 128 && code < 128 + 65) {
            // Killed half-way through a frame: its modes may still be in force.
            message = pc::Cp437TextToUtf8(program) + " ended on signal " + std::to_string(code - 128) + ".";
            if (pc::TerminalOpen()) pc::ResetTerminalModes();
            pc::Machine().display.shownValid = false;
        }
    }
    // Clearing comes before the message, which would otherwise be wiped with the screen. It also
    // happens when the program could not be started.
    if (direct) ClearScreenMemory();
    if (!message.empty()) ScreenMessage(message);
    return message;
}

std::string RunHandedOver(bool direct) {
    std::string program = ReadHandoffBuffer(0);
    std::string tail = ReadHandoffBuffer(1);
    if (pc::Machine().settings.locked) {
        // The shell refuses these itself; a shell that did not is no way out either.
        if (std::string message = LockedRefusal(program, tail); !message.empty()) {
            if (direct) ClearScreenMemory();
            ScreenMessage(message);
            return message;
        }
    }
    if (IsProgramOfOurs(program)) return RunOnMachine(program, tail, direct);
    if (std::string entry; IsDesktopEntry(program, entry)) return RunDesktopEntry(entry, tail, direct);
    HostCommand command;
    std::string message = BuildHostCommand(program, tail, command);
    if (!message.empty()) {
        ScreenMessage(message);
        return message;
    }
    return direct ? RunDirect(command) : RunPassThrough(command);
}

int RunLauncher(const Options& options, const RunSettings& run) {
    if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "tavrun: needs a terminal, and standard input or output is not one\n");
        return 1;
    }
    if (const char* why = pc::TerminalUnfit()) {
        std::fprintf(stderr, "tavrun: %s\n", why);
        return 1;
    }
    std::string menus = run.menus;
    std::string error;
    // The machine first: the default menus offer only the items whose programs its drives hold.
    if (!StartLaunchersMachine(run, error) ||
        !PrepareMenuDirectory(menus, ProgramDirectory(), DataDirectory(), error, KindOf(run))) {
        std::fprintf(stderr, "tavrun: %s\n", error.c_str());
        return 1;
    }
    char real[4096];
    if (realpath(menus.c_str(), real)) menus = real;
    // Locked menus in a directory the user may write are no lock: a generated menu, or one
    // written by any program of the menus, would offer a shell.
    if (run.locked && getuid() != 0 && access(menus.c_str(), W_OK) == 0) {
        std::fprintf(stderr,
                     "tavrun: the menus are locked, but you may change the menu directory %s: it must be "
                     "the administrator's alone\n",
                     menus.c_str());
        return 1;
    }
    std::string startDirectory;
    if (!EnterMenuDirectory(menus, startDirectory, error)) {
        std::fprintf(stderr, "tavrun: %s\n", error.c_str());
        return 1;
    }
    if (run.locked) LockEnvironment();
    SetCommandInterpreter();
    std::string arguments = ProvideHandoffBuffers();

    if (!pc::OpenTerminal()) {
        std::fprintf(stderr, "tavrun: cannot take over the terminal\n");
        return 1;
    }
    InstallEndSignals();
    // A login shell has no shell behind it to stop into: a stop is ignored (a hang-up still
    // ends everything).
    SetLoginShell(options.login);
    if (options.login) signal(SIGTSTP, SIG_IGN);

    for (;;) {
        ProvideHandoffBuffers();
        EndIfSignalled();
        int code = 0;
        // The menus draw over the screen the last program left at once (the continue prompt
        // judges video memory, not the terminal).
        pc::LeaveFrameToNextProgram();
        int dosError = pc::Exec(kShell, arguments.c_str(), code);
        EndIfSignalled();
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
        RunHandedOver(code == kExitRunDirect);
        ChangeToDos(startDirectory);
        EndIfSignalled();
    }
}

}  // namespace tavrun
