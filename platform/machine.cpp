/*
 * Creates the shared block that holds the PC, or joins the one a parent program made, and gives
 * access to it. Machine() is the way in: with nothing mapped yet it runs StartMachine, which tries
 * Attach first and otherwise calls Create, applies the environment's settings and publishes the
 * descriptor for child programs. The file-local `state` holds this process's own view of the
 * block. It must be filled in before any code that calls Machine(), which would otherwise start a
 * machine again.
 */
#include "platform/machine.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "platform/dos.h"
#include "platform/terminal.h"

namespace pc {
namespace {

constexpr uint32_t kMagic = 0x54415650;  // "TAVP"
// Attach refuses a block with another number. Programs that disagree on the layout of MachineState
// need different numbers, or they would read fields at the wrong offsets.
constexpr uint32_t kVersion = 1;
constexpr const char* kFdVariable = "TAVPC_FD";

struct ModuleState {
    MachineState* machine = nullptr;
    int fd = -1;
    bool owner = false;
};
ModuleState state;

// Reports errno, so call it directly after the failing call. It does not return, and Create relies
// on that.
void Fail(const char* what) {
    std::fprintf(stderr, "tavren: cannot set up the machine: %s (%s)\n", what, std::strerror(errno));
    std::exit(1);
}

// MAP_SHARED makes one process's writes visible to the others; a private mapping would give each
// program its own PC.
MachineState* MapState(int fd) {
    void* p = mmap(nullptr, sizeof(MachineState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<MachineState*>(p);
}

// The PC as it is after power-on: BIOS data filled in, colour screen blank, keyboard buffer empty.
// The state is a fresh memfd, which reads as zeros: the megabyte of memory is left as it is, so
// that only the pages written below are ever touched (faulting in all 256 slowed every start).
void PowerOn(MachineState& m) {
    new (&m) MachineState;  // default-initialised: the members with initialisers, not `memory`
    m.magic = kMagic;
    m.version = kVersion;
    m.generation = 0;
    uint8_t* bda = m.memory + kBiosData;
    // Stores the low byte first, the order PeekWord reads.
    auto word = [&](uint16_t off, uint16_t v) { bda[off] = uint8_t(v); bda[off + 1] = uint8_t(v >> 8); };
    word(kBdaEquipment, 0x0020 | 0x0001);  // 80 x 25 colour, a floppy drive
    word(kBdaKeyHead, kBdaKeyBuffer);
    word(kBdaKeyTail, kBdaKeyBuffer);
    bda[kBdaVideoMode] = 3;
    word(kBdaColumns, 80);
    word(kBdaCursorShape, 0x0607);
    // Blanks both adapters' memory, so a later SetMono, which clears no cells, still shows an
    // empty screen.
    for (uint32_t i = 0; i < uint32_t(kRows * kColumns); ++i) {
        m.memory[kColourVideo + 2 * i] = ' ';
        m.memory[kColourVideo + 2 * i + 1] = 0x07;
        m.memory[kMonoVideo + 2 * i] = ' ';
        m.memory[kMonoVideo + 2 * i + 1] = 0x07;
    }
    m.ports.realStartUs = NowUs();
}

void SetMono(MachineState& m, bool mono) {
    m.settings.mono = mono;
    uint8_t* bda = m.memory + kBiosData;
    uint16_t equip = uint16_t(bda[kBdaEquipment] | bda[kBdaEquipment + 1] << 8);
    // Bits 4-5 hold the initial video mode and the rest is kept: 0x0021 becomes 0x0031 for mono
    // and returns to 0x0021 for colour.
    equip = uint16_t((equip & ~0x0030) | (mono ? 0x0030 : 0x0020));
    bda[kBdaEquipment] = uint8_t(equip);
    bda[kBdaEquipment + 1] = uint8_t(equip >> 8);
    bda[kBdaVideoMode] = mono ? 7 : 3;
}

void Create(bool headless) {
    int fd = memfd_create("tavpc", 0);
    if (fd < 0) Fail("memfd_create");
    // A new memfd has length zero, and touching a mapped page beyond the end of the file raises
    // SIGBUS.
    if (ftruncate(fd, sizeof(MachineState)) != 0) Fail("ftruncate");
    MachineState* m = MapState(fd);
    if (!m) Fail("mmap");
    PowerOn(*m);
    // A repeated call replaces the machine only once the new one is complete. References obtained
    // from Machine() before this point become invalid.
    if (state.machine) munmap(state.machine, sizeof(MachineState));
    if (state.fd >= 0) close(state.fd);
    state.machine = m;
    state.fd = fd;
    state.owner = true;
    m->settings.headless = headless;
    // Z: is the host root whatever else is mapped, so every host path has a DOS name; C: is the
    // host root until the settings say otherwise.
    MapDrive('Z', "/");
    MapDrive('C', "/");
    SetCurrentDrive('C');
}

// Returns false when the variable is missing, is not a plain number in range or names no matching
// block; StartMachine then creates a machine instead.
bool Attach() {
    const char* text = std::getenv(kFdVariable);
    if (!text || !*text) return false;
    char* end = nullptr;
    long fd = std::strtol(text, &end, 10);
    if (*end != '\0' || fd < 0 || fd > 65535) return false;
    MachineState* m = MapState(int(fd));
    if (!m || m->magic != kMagic || m->version != kVersion) {
        if (m) munmap(m, sizeof(MachineState));
        return false;
    }
    state.machine = m;
    state.fd = int(fd);
    state.owner = false;
    // The creator leaves this at 0, so the first program to attach makes it 1.
    ++m->generation;
    return true;
}

}  // namespace

// Children can compare their readings with times stored in the shared block, since the monotonic
// clock is system-wide and ignores changes of the wall clock. 2 s and 500000 ns give 2000500.
uint64_t NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

// Items take effect from left to right, and those before a bad one stay applied. A null list
// counts as empty, and `error` is written only on failure.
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
            std::snprintf(error, errorSize, "%s: %s", item.c_str(), why);
            return false;
        };
        // A single letter before '=' means a drive, in either case; "cd=" does not match because
        // its second character is 'd'.
        if (item.size() >= 2 && item[1] == '=' && std::isalpha(static_cast<unsigned char>(item[0]))) {
            char letter = char(std::toupper(static_cast<unsigned char>(item[0])));
            if (!MapDrive(letter, item.c_str() + 2)) return bad("no such directory");
        } else if (item == "mono") {
            SetMono(m, true);
        } else if (item == "colour" || item == "color") {
            SetMono(m, false);
        } else if (item == "pace=off") {
            m.settings.pace = false;
        } else if (item == "pace=on") {
            m.settings.pace = true;
        } else if (item.rfind("wav=", 0) == 0) {
            // Also selects the "wav" speaker, so a later "speaker=" item can change the mode while
            // the path stays.
            std::snprintf(m.settings.wavPath, sizeof m.settings.wavPath, "%s", item.c_str() + 4);
            std::snprintf(m.settings.speaker, sizeof m.settings.speaker, "wav");
        } else if (item.rfind("speaker=", 0) == 0) {
            std::snprintf(m.settings.speaker, sizeof m.settings.speaker, "%s", item.c_str() + 8);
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
    if (state.machine) return;
    if (Attach()) return;
    Create(false);
    MachineState& m = *state.machine;
    // Comes before the settings list, so "colour" in TAVPC overrides NO_COLOR.
    if (const char* noColour = std::getenv("NO_COLOR"); noColour && *noColour) SetMono(m, true);
    m.settings.plainOutput = !StdoutIsTerminal();
    char error[256];
    if (!ApplySettings(std::getenv("TAVPC"), error, sizeof error)) {
        std::fprintf(stderr, "tavren: TAVPC: %s\n", error);
        std::exit(1);
    }
    // The DOS current directory starts where the host working directory is, when a drive holds it.
    char cwd[kHostPathMax];
    std::string dos;
    // Follows the settings because they decide which drives are mapped.
    if (getcwd(cwd, sizeof cwd) && HostToDos(cwd, dos)) ChangeDir(dos.c_str());
    // Children inherit the machine through this descriptor.
    int flags = fcntl(state.fd, F_GETFD);
    if (flags >= 0) fcntl(state.fd, F_SETFD, flags & ~FD_CLOEXEC);
    // Overwrites an existing value, such as one Attach has just refused.
    setenv(kFdVariable, std::to_string(state.fd).c_str(), 1);
}

// Never attaches and does not read TAVPC, so each call gives a new machine whatever the
// environment holds. Without `cRoot`, C: stays at the host root set by Create.
void StartHeadlessMachine(const char* cRoot) {
    Create(true);
    MachineState& m = *state.machine;
    m.settings.pace = false;
    std::snprintf(m.settings.speaker, sizeof m.settings.speaker, "record");
    if (cRoot) {
        MapDrive('C', cRoot);
        SetCurrentDrive('C');
    }
    int flags = fcntl(state.fd, F_GETFD);
    if (flags >= 0) fcntl(state.fd, F_SETFD, flags & ~FD_CLOEXEC);
    setenv(kFdVariable, std::to_string(state.fd).c_str(), 1);
}

MachineState& Machine() {
    if (!state.machine) StartMachine();
    return *state.machine;
}

// Neither of these starts a machine: before one exists they return false and -1.
bool MachineOwner() { return state.owner; }
int MachineDescriptor() { return state.fd; }

// Only the start address wraps, so 0x100010 gives byte 0x10; a longer run from the pointer does
// not wrap at the end of memory.
uint8_t* MemoryAt(uint32_t linear) { return Machine().memory + (linear & (kMemorySize - 1)); }

uint8_t PeekByte(uint16_t segment, uint16_t offset) { return Machine().memory[Linear(segment, offset)]; }

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    Machine().memory[Linear(segment, offset)] = value;
}

// The offset wraps within the segment: at offset 0xFFFF the high byte comes from offset 0 of the
// same segment. PokeWord splits words the same way.
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
    return uint16_t(PeekByte(segment, offset) | PeekByte(segment, uint16_t(offset + 1)) << 8);
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    PokeByte(segment, offset, uint8_t(value));
    PokeByte(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

}  // namespace pc
