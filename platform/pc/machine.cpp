// The machine's shared memory: created at power-on, or attached to when a parent handed it down.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <type_traits>

#include "pc/bios.h"
#include "pc/machine_state.h"

namespace pc {
namespace {

constexpr uint32_t kMagic = 0x54415650;  // "TAVP"
constexpr const char* kFdVariable = "TAVPC_FD";
constexpr uint16_t kEquipmentColour80 = 0x0020, kEquipmentMono = 0x0030, kEquipmentFloppy = 0x0001;
constexpr uint16_t kEquipmentVideoBits = 0x0030;

// Bumped by hand when the meaning of a field changes without its size or place changing.
constexpr uint32_t kStateRevision = 2;

// One FNV-1a step for each of the eight bytes, lowest first. The result depends on the order of
// the values mixed in, and the multiplication wraps at 32 bits by design.
constexpr uint32_t Mix(uint32_t hash, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        hash ^= uint8_t(value >> (8 * i));
        hash *= 16777619u;
    }
    return hash;
}

// The version a machine carries is its layout: a program built from another revision of the state
// sees another number and refuses the machine instead of reading it wrongly.
constexpr uint32_t LayoutVersion() {
    uint32_t h = Mix(2166136261u, kStateRevision);
    // Sizes catch fields added or widened, offsets catch members of MachineState that moved.
    // Swapping two fields of equal size inside one of the nested structs changes none of these
    // numbers, so that calls for a new kStateRevision. A new part of the state belongs in this
    // list too.
    const uint64_t parts[] = {sizeof(MachineState),
                              sizeof(Settings),
                              sizeof(DosState),
                              sizeof(DriveState),
                              sizeof(MouseState),
                              sizeof(KeyboardState),
                              sizeof(DisplayState),
                              sizeof(PortState),
                              sizeof(SpeakerState),
                              sizeof(HandoffState),
                              sizeof(ProgramChain),
                              offsetof(MachineState, settings),
                              offsetof(MachineState, dos),
                              offsetof(MachineState, mouse),
                              offsetof(MachineState, keyboard),
                              offsetof(MachineState, display),
                              offsetof(MachineState, ports),
                              offsetof(MachineState, speaker),
                              offsetof(MachineState, handoff),
                              offsetof(MachineState, programs),
                              offsetof(MachineState, generation),
                              offsetof(MachineState, memory),
                              kMemorySize};
    for (uint64_t p : parts) h = Mix(h, p);
    return h;
}
constexpr uint32_t kVersion = LayoutVersion();

// Private to each process, unlike the MachineState it points to. The descriptor stays open beside
// the mapping because ExportMachine passes it on to children.
struct ModuleState {
    MachineState* machine = nullptr;
    int fd = -1;
    bool owner = false;
};
ModuleState state;

const char* ProgramName() {
    return program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name
                                                                           : "tavren";
}

[[noreturn]] void Fail(const char* what, int error) {
    std::fprintf(stderr, "%s: cannot set up the machine: %s (%s)\n", ProgramName(), what,
                 std::strerror(error));
    std::exit(1);
}

[[noreturn]] void Refuse(const char* text, const char* why) {
    std::fprintf(stderr,
                 "%s: %s=%s does not name a machine of this build (%s); unset %s to start on a machine of "
                 "its own\n",
                 ProgramName(), kFdVariable, text, why, kFdVariable);
    std::exit(1);
}

// MAP_SHARED makes writes visible to every process that maps the same file; a private mapping
// would split the machine into copies. MAP_FAILED is not a null pointer, so it is converted for
// the callers.
MachineState* MapState(int fd) {
    void* p = mmap(nullptr, sizeof(MachineState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<MachineState*>(p);
}

// Sizes the memory file. Under a file-size limit smaller than the machine the kernel would kill the
// program with SIGXFSZ before it could say why; with the signal ignored the call fails instead.
void SizeStateFile(int fd) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous);
    int result = ftruncate(fd, sizeof(MachineState));
    // Saved at once, because restoring the signal handler below may overwrite errno.
    int error = errno;
    sigaction(SIGXFSZ, &previous, nullptr);
    if (result == 0) return;
    if (error == EFBIG) {
        std::fprintf(stderr,
                     "%s: cannot set up the machine: it needs %zu KiB of memory file, and the file size "
                     "limit (ulimit -f) is lower\n",
                     ProgramName(), sizeof(MachineState) / 1024 + 1);
        std::exit(1);
    }
    Fail("ftruncate", error);
}

// Stores the low byte first, as the PC does, whatever the host's byte order or the alignment of
// the address.
void PutWord(uint8_t* at, uint16_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

// A part of the state as default-initialised, written where it is not zero: the state is a fresh
// memfd, which reads as zeros, so a page of it that holds only zeros is never touched (a start
// faulted in the sixteen pages of these parts only to write zeros into them).
template <typename Part>
void InitialiseInPlace(Part& shared) {
    static_assert(std::is_trivially_copyable_v<Part>);
    const Part fresh = Part();  // value-initialised: zeros (padding included), then the initialisers
    const uint8_t* from = reinterpret_cast<const uint8_t*>(&fresh);
    uint8_t* to = reinterpret_cast<uint8_t*>(&shared);
    for (size_t i = 0; i < sizeof(Part); ++i)
        if (from[i] != 0) to[i] = from[i];
}

// The PC as it is after power-on: BIOS data filled in, colour screen blank, keyboard buffer empty,
// C: and Z: the host root. The state is a fresh memfd, which reads as zeros: the megabyte of
// memory is left as it is, so that only the pages written below are ever touched (faulting in all
// 256 slowed every start).
void PowerOn(MachineState& m) {
    InitialiseInPlace(m.settings);
    InitialiseInPlace(m.dos);
    InitialiseInPlace(m.mouse);
    InitialiseInPlace(m.keyboard);
    InitialiseInPlace(m.display);
    InitialiseInPlace(m.ports);
    InitialiseInPlace(m.speaker);
    InitialiseInPlace(m.handoff);
    InitialiseInPlace(m.programs);
    m.magic = kMagic;
    m.version = kVersion;
    m.generation = 0;
    uint8_t* bda = m.memory + kBiosData;
    PutWord(bda + kBdaEquipment, kEquipmentColour80 | kEquipmentFloppy);
    PutWord(bda + kBdaKeyHead, kBdaKeyBuffer);
    PutWord(bda + kBdaKeyTail, kBdaKeyBuffer);
    bda[kBdaVideoMode] = kModeColour;
    PutWord(bda + kBdaColumns, kColumns);
    PutWord(bda + kBdaCursorShape, kCursorShapeColour);
    for (uint32_t i = 0; i < uint32_t(kRows * kColumns); ++i) {
        m.memory[kColourVideo + 2 * i] = ' ';
        m.memory[kColourVideo + 2 * i + 1] = 0x07;
        m.memory[kMonoVideo + 2 * i] = ' ';
        m.memory[kMonoVideo + 2 * i + 1] = 0x07;
    }
    for (char letter : {'C', 'Z'}) {
        DriveState& d = m.dos.drive[letter - 'A'];
        d.mapped = true;
        std::snprintf(d.root, sizeof d.root, "/");
        std::snprintf(d.cwd, sizeof d.cwd, "\\");
    }
    m.dos.currentDrive = 'C' - 'A';
    m.ports.realStartUs = NowUs();
    m.speaker.ownerPid = int32_t(getpid());
}

}  // namespace

// Makes a new machine and installs it as this process's own, replacing one it had before. Any
// failure ends the program, so on return Machine() is usable.
void CreateMachine(bool headless) {
    // Close-on-exec keeps the descriptor out of started programs until ExportMachine clears the
    // flag.
    int fd = memfd_create("tavpc", MFD_CLOEXEC);
    if (fd < 0) Fail("memfd_create", errno);
    SizeStateFile(fd);
    MachineState* m = MapState(fd);
    if (!m) Fail("mmap", errno);
    PowerOn(*m);
    // The old mapping and descriptor are released only after the new machine is complete.
    if (state.machine) munmap(state.machine, sizeof(MachineState));
    if (state.fd >= 0) close(state.fd);
    state.machine = m;
    state.fd = fd;
    state.owner = true;
    // Set after PowerOn, which constructs the whole state, settings included.
    m->settings.headless = headless;
}

// Returns false only when the variable is unset or empty, which leaves the caller free to create a
// machine. A value that is present but unusable ends the program through Refuse.
bool AttachMachine() {
    const char* text = std::getenv(kFdVariable);
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    long fd = std::strtol(text, &end, 10);
    // A nonzero *end rejects trailing text such as "5x" as well as a value with no digits.
    if (*end != '\0' || errno != 0 || fd < 0 || fd > 65535) Refuse(text, "not a descriptor number");
    struct stat st {};
    if (fstat(int(fd), &st) != 0) Refuse(text, "no open descriptor");
    // The size must be checked before mapping: touching a mapped page beyond the end of the file
    // would raise SIGBUS. A memfd counts as a regular file here.
    if (!S_ISREG(st.st_mode) || st.st_size != off_t(sizeof(MachineState))) Refuse(text, "wrong size");
    MachineState* m = MapState(int(fd));
    if (!m) Refuse(text, "cannot be mapped");
    if (m->magic != kMagic || m->version != kVersion) {
        munmap(m, sizeof(MachineState));
        Refuse(text, "another layout");
    }
    state.machine = m;
    state.fd = int(fd);
    state.owner = false;
    ++m->generation;
    // The parent may already have entered this process in the chain; a second entry would make it
    // its own parent. Otherwise it goes on top: with depth 1 it takes slot 1 and the depth becomes
    // 2.
    if (ProgramInFront() != getpid()) EnterProgram(ProgramDepth(), getpid());
    return true;
}

// Applies the same tests as AttachMachine but answers null instead of exiting, and leaves this
// process's own machine, the generation and the program chain alone. The caller owns the mapping
// and has to unmap it.
MachineState* MapMachine(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != off_t(sizeof(MachineState)))
        return nullptr;
    MachineState* m = MapState(fd);
    if (m && (m->magic != kMagic || m->version != kVersion)) {
        munmap(m, sizeof(MachineState));
        m = nullptr;
    }
    return m;
}

// Needs a machine already created or attached. The descriptor keeps its number across exec, so the
// number in the environment still names it in the child. The flag stays cleared afterwards, so
// later children inherit it too.
void ExportMachine() {
    int flags = fcntl(state.fd, F_GETFD);
    if (flags >= 0) fcntl(state.fd, F_SETFD, flags & ~FD_CLOEXEC);
    setenv(kFdVariable, std::to_string(state.fd).c_str(), 1);
}

void SetMono(MachineState& m, bool mono) {
    m.settings.mono = mono;
    uint8_t* bda = m.memory + kBiosData;
    uint16_t equip = uint16_t(bda[kBdaEquipment] | bda[kBdaEquipment + 1] << 8);
    equip = uint16_t((equip & ~kEquipmentVideoBits) | (mono ? kEquipmentMono : kEquipmentColour80));
    PutWord(bda + kBdaEquipment, equip);
    bda[kBdaVideoMode] = mono ? kModeMono : kModeColour;
}

// The monotonic clock does not jump when the wall clock is set, and processes on the same system
// read the same clock, so times kept in the shared state can be compared between programs.
uint64_t NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

bool MachineStarted() {
    return state.machine != nullptr;
}

MachineState& Machine() {
    if (!state.machine) {
        std::fprintf(stderr, "%s: the machine was used before it was started\n", ProgramName());
        std::abort();
    }
    return *state.machine;
}

// Clamped to kDepth because the count comes from shared memory and callers use it as a slot
// number.
uint8_t ProgramDepth() {
    if (!state.machine) return 0;
    uint8_t depth = state.machine->programs.depth;
    return depth < ProgramChain::kDepth ? depth : uint8_t(ProgramChain::kDepth);
}

// Puts pid in slot `depth` and makes it the front program, dropping anything recorded above it.
// Does nothing without a machine or when the chain is full.
void EnterProgram(uint8_t depth, int32_t pid) {
    if (!state.machine || depth >= ProgramChain::kDepth) return;
    ProgramChain& chain = state.machine->programs;
    // By now the program may have started children of its own; resetting the depth would cut them
    // off the chain.
    if (chain.depth > depth && chain.pid[depth] == pid) return;  // it entered itself already
    chain.pid[depth] = pid;
    chain.depth = uint8_t(depth + 1);
}

// Only ever shortens the chain. The old process numbers stay in their slots but no longer count,
// since readers stop at the depth.
void LeavePrograms(uint8_t depth) {
    if (state.machine && depth < state.machine->programs.depth) state.machine->programs.depth = depth;
}

// Answers 0 for no machine, an empty chain or a depth out of range; 0 is never the number of an
// ordinary process.
int32_t ProgramInFront() {
    if (!state.machine) return 0;
    const ProgramChain& chain = state.machine->programs;
    uint8_t depth = chain.depth;
    return depth > 0 && depth <= ProgramChain::kDepth ? chain.pid[depth - 1] : 0;
}

bool MachineOwner() {
    return state.owner;
}
int MachineDescriptor() {
    return state.fd;
}

bool PlainOutput() {
    return Machine().settings.plainOutput;
}

uint32_t HandoffBuffer(int k) {
    return k == 0 || k == 1 ? Machine().handoff.linear[k] : 0;
}

uint32_t ResumeNote() {
    return Machine().handoff.resume;
}

bool MenusLocked() {
    return Machine().settings.locked;
}

// The mask wraps only the starting address, so 100000h gives the byte at 0. A caller that walks on
// from the pointer must stop at the end of memory itself.
uint8_t* MemoryAt(uint32_t linear) {
    return Machine().memory + (linear & (kMemorySize - 1));
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
    return Machine().memory[Linear(segment, offset)];
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    Machine().memory[Linear(segment, offset)] = value;
}

uint16_t PeekWord(uint16_t segment, uint16_t offset) {
    // The offset wraps within its segment: at FFFFh the high byte comes from offset 0 of the same
    // segment, not from the next linear address.
    return uint16_t(PeekByte(segment, offset) | PeekByte(segment, uint16_t(offset + 1)) << 8);
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    PokeByte(segment, offset, uint8_t(value));
    // Wraps like PeekWord, so a word written at offset FFFFh reads back unchanged.
    PokeByte(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

}  // namespace pc
