// The program: start, arguments, environment, heap budget, end and the run-time error stop.
#include "program/program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "host/terminal.h"
#include "pc/bios.h"
#include "pc/cp437.h"
#include "pc/host_link.h"
#include "pc/machine_state.h"
#include "pc/speaker.h"
#include "pc/trace.h"

extern char** environ;

namespace pc {
namespace {

constexpr size_t kDefaultHeap = 640 * 1024;  // what a program has before it names its budget

struct ModuleState {
    std::string programHost;  // the running program's host path (or argv[0])
    std::string programPath;  // ParamStr(0), worked out when first asked for
    bool programPathKnown = false;
    std::vector<std::string> params;  // ParamStr(1..n)
    std::vector<const char*> environment;
    size_t heapBudget = kDefaultHeap;
    size_t heapUsed = 0;
    std::string name;      // as the program calls itself in a refusal or a stop
    std::string stopLine;  // the run-time error line, for standard error once the terminal is back
};
ModuleState state;

// The host file of the running program. Its DOS name is only worked out when asked for: that
// lists every directory on the way, and most programs never ask.
std::string ProgramHost(const char* argv0) {
    char host[kHostPathMax];
    ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
    if (n > 0) return std::string(host, size_t(n));
    return argv0 ? argv0 : "";
}

// The DOS name of the running program, as DOS hands it to a program; the host name when no drive
// holds it.
const std::string& ProgramPath() {
    if (!state.programPathKnown) {
        std::string dos;
        state.programPath = !state.programHost.empty() && state.programHost[0] == '/' &&
                                    HostToDos(state.programHost.c_str(), dos)
                                ? dos
                                : state.programHost;
        state.programPathKnown = true;
    }
    return state.programPath;
}

}  // namespace

void StartProgram(int argc, char** argv, const char* name, size_t heapBudget) {
    state.name = name ? name : "";
    StartMachine();
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    state.params = SplitCommandTail(tail);
    state.programHost = ProgramHost(argc > 0 ? argv[0] : nullptr);
    state.programPathKnown = false;
    SetHeapBudget(heapBudget);
}

void StartInteractiveProgram(int argc, char** argv, const char* name, size_t heapBudget) {
    StartProgram(argc, argv, name, heapBudget);
    TakeOverTerminal();
}

void TakeOverTerminal() {
    const char* name = state.name.c_str();
    if (Machine().settings.headless) return;
    if (!StdoutIsTerminal()) {
        std::fprintf(stderr, "%s: needs a terminal, and standard output is not one\n", name);
        std::exit(1);
    }
    if (const char* why = MachineOwner() ? TerminalUnfit() : nullptr) {
        std::fprintf(stderr, "%s: %s\n", name, why);
        std::exit(1);
    }
    if (MachineOwner() && !OpenTerminal()) {
        std::fprintf(stderr, "%s: cannot take over the terminal\n", name);
        std::exit(1);
    }
}

int ParamCount() {
    return int(state.params.size());
}

std::string ParamStr(int n) {
    if (n == 0) return ProgramPath();
    if (n < 0 || n > ParamCount()) return {};
    return state.params[size_t(n - 1)];
}

const char* const* EnvironmentBlock() {
    state.environment.clear();
    for (char** e = environ; e && *e; ++e) state.environment.push_back(*e);
    state.environment.push_back("");
    return state.environment.data();
}

namespace {

// Plain lines collected while a program writes many in a row (BatchPlainLines): they go out at
// most 60 times a second, as a screen would show them, and whenever the batch ends.
constexpr uint64_t kPlainFrameUs = 16667;
constexpr size_t kPlainBufferMax = 65536;

struct PlainState {
    bool batching = false;
    bool exitHook = false;
    std::string pending;
    uint64_t lastWriteUs = 0;
};
PlainState plain;

void WriteOut(const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a closed pipe: the lines have nobody to read them
        p += n;
        left -= size_t(n);
    }
}

void FlushPlainLines() {
    if (plain.pending.empty()) return;
    WriteOut(plain.pending);
    plain.pending.clear();
    plain.lastWriteUs = NowUs();
}

void EndPlainLine() {
    plain.pending += '\n';
    if (!plain.batching || plain.pending.size() >= kPlainBufferMax ||
        NowUs() - plain.lastWriteUs >= kPlainFrameUs)
        FlushPlainLines();
}

}  // namespace

void WritePlainLine(const char* text, size_t length) {
    std::string& line = plain.pending;
    line.reserve(line.size() + length + 1);
    // Printable ASCII stands for itself and goes in runs; only the other glyphs are looked up (a
    // walk writes a line for every directory).
    for (size_t i = 0; i < length;) {
        size_t run = i;
        while (run < length && uint8_t(text[run]) >= 0x20 && uint8_t(text[run]) < 0x7F) ++run;
        line.append(text + i, run - i);
        if (run < length) line += Cp437ToUtf8(uint8_t(text[run++]));
        i = run;
    }
    EndPlainLine();
}

void WritePlainUtf8Line(const char* text, size_t length) {
    // Control codes show as their glyphs here too: none reaches a terminal the output is piped to.
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = uint8_t(text[i]);
        if (c < 0x20 || c == 0x7F)
            plain.pending += Cp437ToUtf8(c);
        else
            plain.pending += char(c);
    }
    EndPlainLine();
}

void BatchPlainLines(bool on) {
    if (on && !plain.exitHook) plain.exitHook = std::atexit(FlushPlainLines) == 0;
    plain.batching = on && plain.exitHook;
    if (!plain.batching) FlushPlainLines();
}

namespace {

[[noreturn]] void Exit(int code, bool present) {
    FlushPlainLines();
    if (present) PresentScreen();
    SpeakerOff();
    SpeakerFinish();
    bool ownTerminal = TerminalOpen();
    if (MachineOwner()) RestoreTerminal();
    // The line on the PC's screen went with the alternate screen; a program that took over the
    // terminal itself (started on its own, not as a child of ours) repeats it where it stays.
    if (ownTerminal && !state.stopLine.empty())
        std::fprintf(stderr, "%s: %s\n", state.name.c_str(), state.stopLine.c_str());
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace

void ExitProgram(int code) {
    Exit(code, true);
}

void ExitLeavingScreen(int code) {
    Exit(code, false);
}

void RunError(int code) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %03d at 0000:0000.", code % 1000);
    for (const char* p = text; *p; ++p) BiosTeletype(uint8_t(*p));
    BiosTeletype('\r');
    BiosTeletype('\n');
    // With no terminal to show the screen, the stop must still be seen.
    if (Machine().settings.plainOutput) WritePlainLine(text, std::char_traits<char>::length(text));
    state.stopLine = text;
    ExitProgram(code);
}

void StopWithLine(int code, std::string_view line) {
    state.stopLine = line;
    if (TraceOn()) TraceLine("stop %d: %s", code, state.stopLine.c_str());
    // Before the terminal is set up there is no screen to present: a frame now would land on the
    // user's own screen.
    if (MachineOwner() && !TerminalOpen() && !Machine().settings.headless) {
        std::fprintf(stderr, "%s: %s\n", state.name.c_str(), state.stopLine.c_str());
        ExitBeforeDrawing(code);
    }
    ExitProgram(code);
}

void ExitBeforeDrawing(int code) {
    FlushPlainLines();
    std::fflush(nullptr);
    std::exit(code);
}

void SetHeapBudget(size_t bytes) {
    state.heapBudget = bytes ? bytes : kDefaultHeap;
}

size_t HeapFree() {
    return state.heapUsed < state.heapBudget ? state.heapBudget - state.heapUsed : 0;
}

void* HeapAlloc(size_t size) {
    if (size > HeapFree()) RunError(203);
    void* block = std::malloc(size ? size : 1);
    if (!block) RunError(203);
    state.heapUsed += size;
    return block;
}

void HeapRelease(void* block, size_t size) {
    if (!block) return;
    std::free(block);
    state.heapUsed = size < state.heapUsed ? state.heapUsed - size : 0;
}

}  // namespace pc
