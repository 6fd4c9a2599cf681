// Starting the machine: attach to the one a parent handed down, or make one from the settings.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dos/dos.h"
#include "host/terminal.h"
#include "pc/machine_state.h"
#include "program/program.h"

namespace pc {
namespace {

// Why a drive's directory could not be mapped.
const char* UnmappedWhy(const char* dir) {
    struct stat st;
    if (stat(dir, &st) != 0) return "no such directory";
    return S_ISDIR(st.st_mode) ? "path too long" : "not a directory";
}

// False with "ITEM: why" when the value cannot be held in `room` bytes of the machine.
bool Fits(std::string_view name, const std::string& value, size_t room, std::string& error) {
    const char* problem = PathProblem(value, room);
    if (problem) error = ShownItem(name, value) + ": " + problem;
    return !problem;
}

}  // namespace

bool ApplySettings(const PcSettings& s, std::string& error) {
    MachineState& m = Machine();
    for (int d = 0; d < kDrives; ++d) {
        const std::string& root = s.drives[size_t(d)];
        const char letter[2] = {char('A' + d), '\0'};
        if (root.empty()) continue;
        if (!Fits(letter, root, kHostPathMax, error)) return false;
        if (!MapDrive(letter[0], root.c_str())) {
            error = ShownItem(letter, root) + ": " + UnmappedWhy(root.c_str());
            return false;
        }
    }
    if (s.adapter != Adapter::Default) SetMono(m, s.adapter == Adapter::Mono);
    if (s.pace != Pace::Default) m.settings.pace = s.pace == Pace::On;
    if (!s.wav.empty()) {
        if (!Fits("wav", s.wav, sizeof m.settings.wavPath, error)) return false;
        std::snprintf(m.settings.wavPath, sizeof m.settings.wavPath, "%s", s.wav.c_str());
    }
    // A WAV file named alone is where the speaker sounds, as "wav=" says.
    if (s.speaker != Speaker::Default || !s.wav.empty())
        m.settings.speaker = s.speaker == Speaker::Default ? Speaker::Wav : s.speaker;
    if (!s.trace.empty()) {
        if (!Fits("trace", s.trace, sizeof m.settings.tracePath, error)) return false;
        std::snprintf(m.settings.tracePath, sizeof m.settings.tracePath, "%s", s.trace.c_str());
    }
    if (s.resume) m.settings.resume = true;
    // After the drives: the directory may be on one just mapped.
    if (!s.cd.empty() && ChangeDir(s.cd.c_str()) != kErrNone) {
        error = ShownItem("cd", s.cd) + ": no such DOS directory";
        return false;
    }
    return true;
}

void StartMachine() {
    if (MachineStarted()) return;
    ConnectTerminal();
    if (AttachMachine()) return;
    CreateMachine(false);
    MachineState& m = Machine();
    if (const char* noColour = std::getenv("NO_COLOR"); noColour && *noColour) SetMono(m, true);
    m.settings.plainOutput = !isatty(STDOUT_FILENO);
    const char* text = std::getenv("TAVPC");
    PcSettings settings;
    std::string error;
    if (!ParseSettings(text ? text : "", settings, error) || !ApplySettings(settings, error)) {
        std::fprintf(stderr, "%s: TAVPC: %s\n", program_invocation_short_name, error.c_str());
        std::exit(1);
    }
    // The DOS current directory starts where the host working directory is, when a drive holds it.
    char cwd[kHostPathMax];
    std::string dos;
    if (getcwd(cwd, sizeof cwd) && HostToDos(cwd, dos)) ChangeDir(dos.c_str());
    ExportMachine();
}

void StartHeadlessMachine(const char* cRoot) {
    ConnectTerminal();  // it stays quiet on a headless machine; tests may lend it a terminal
    CreateMachine(true);
    MachineState& m = Machine();
    m.settings.pace = false;
    m.settings.speaker = Speaker::Record;
    if (cRoot) {
        MapDrive('C', cRoot);
        SetCurrentDrive('C');
    }
    ExportMachine();
}

}  // namespace pc
