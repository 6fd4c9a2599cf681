// Starting the machine: attach to the one a parent handed down, or make one from the settings.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/dos.h"
#include "host/terminal.h"
#include "pc/machine_state.h"
#include "pc/trace.h"
#include "program/program.h"

namespace pc {
namespace {

// Why a drive's directory could not be mapped.
const char* UnmappedWhy(const char* dir) {
    struct stat st;
    if (stat(dir, &st) != 0) return "no such directory";
    return S_ISDIR(st.st_mode) ? "path too long" : "not a directory";
}

bool SetSpeaker(Settings& s, const std::string& value) {
    static const char* const kBackEnds[] = {"server", "record", "wav", "bell", "off"};
    for (const char* known : kBackEnds) {
        if (value == known) {
            std::snprintf(s.speaker, sizeof s.speaker, "%s", known);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ApplySettings(const char* list, char* error, size_t errorSize) {
    MachineState& m = Machine();
    std::string text = list ? list : "";
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty()) continue;
        auto bad = [&](const char* why) {
            // A long item is shown by its start, so that the reason still fits the line.
            constexpr size_t kShown = 60;
            std::string shown = item.size() > kShown ? item.substr(0, kShown) + "..." : item;
            std::snprintf(error, errorSize, "%s: %s", shown.c_str(), why);
            return false;
        };
        if (item.size() >= 2 && item[1] == '=' && std::isalpha(static_cast<unsigned char>(item[0]))) {
            char letter = char(std::toupper(static_cast<unsigned char>(item[0])));
            if (!MapDrive(letter, item.c_str() + 2)) return bad(UnmappedWhy(item.c_str() + 2));
        } else if (item == "mono") {
            SetMono(m, true);
        } else if (item == "colour" || item == "color") {
            SetMono(m, false);
        } else if (item == "pace=off") {
            m.settings.pace = false;
        } else if (item == "pace=on") {
            m.settings.pace = true;
        } else if (item.rfind("wav=", 0) == 0) {
            if (item.size() - 4 >= sizeof m.settings.wavPath) return bad("path too long");
            if (item.size() == 4) return bad("no path");
            std::snprintf(m.settings.wavPath, sizeof m.settings.wavPath, "%s", item.c_str() + 4);
            SetSpeaker(m.settings, "wav");
        } else if (item.rfind("speaker=", 0) == 0) {
            if (!SetSpeaker(m.settings, item.substr(8)))
                return bad("unknown speaker back end (server, bell, off, wav or record)");
        } else if (item.rfind("trace=", 0) == 0) {
            if (item.size() - 6 >= sizeof m.settings.tracePath) return bad("path too long");
            std::snprintf(m.settings.tracePath, sizeof m.settings.tracePath, "%s", item.c_str() + 6);
        } else if (item == "resume") {
            m.settings.resume = true;
        } else if (item.rfind("cd=", 0) == 0) {
            if (ChangeDir(item.c_str() + 3) != kErrNone) return bad("no such DOS directory");
        } else {
            return bad("unknown setting");
        }
        if (end == text.size()) break;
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
    char error[256];
    if (!ApplySettings(std::getenv("TAVPC"), error, sizeof error)) {
        std::fprintf(stderr, "%s: TAVPC: %s\n", program_invocation_short_name, error);
        std::exit(1);
    }
    // The DOS current directory starts where the host working directory is, when a drive holds it
    // and its DOS path leads there (else at the drive's root); the trace says which.
    char cwd[kHostPathMax];
    std::string dos;
    if (getcwd(cwd, sizeof cwd) && HostToDos(cwd, dos)) {
        int dosError = ChangeDir(dos.c_str());
        if (dosError != kErrNone && TraceOn())
            TraceLine("start: %s not entered (DOS error %d)", dos.c_str(), dosError);
    }
    ExportMachine();
}

void StartHeadlessMachine(const char* cRoot) {
    ConnectTerminal();  // it stays quiet on a headless machine; tests may lend it a terminal
    CreateMachine(true);
    MachineState& m = Machine();
    m.settings.pace = false;
    SetSpeaker(m.settings, "record");
    // A test whose C: is not its folder would work on the host's root.
    if (cRoot && (!MapDrive('C', cRoot) || SetCurrentDrive('C') != kErrNone)) {
        std::fprintf(stderr, "headless machine: C: cannot be %s\n", cRoot);
        std::abort();
    }
    ExportMachine();
}

}  // namespace pc
