// The one PC that every program of a run shares.
//
// On DOS, video memory, the BIOS data area, the keyboard buffer and the current directories belong
// to the machine, not to a program. So the whole state lives in one block of shared memory: the
// first program of a run creates it, every child it starts inherits it through a descriptor named
// in the environment (TAVPC_FD). Only one program runs at a time (a parent waits for its child),
// so nothing here needs a lock. The layout is ours alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

constexpr uint32_t kMemorySize = 0x100000;  // the real-mode address space, 1 MiB
constexpr uint32_t kBiosData = 0x400;       // 0040:0000
constexpr uint32_t kMonoVideo = 0xB0000;    // B000:0000
constexpr uint32_t kColourVideo = 0xB8000;  // B800:0000 (= B000:8000)
constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kDrives = 26;
constexpr int kHostPathMax = 1024;
constexpr int kDosPathMax = 260;

// BIOS data area offsets (from 0040:0000).
constexpr uint16_t kBdaEquipment = 0x10;    // word; bits 4-5 initial video mode
constexpr uint16_t kBdaKeyFlags = 0x17;     // byte; bit 0 right Shift, bit 1 left Shift
constexpr uint16_t kBdaKeyHead = 0x1A;      // word; offset into segment 0040 of the next key
constexpr uint16_t kBdaKeyTail = 0x1C;      // word; offset of the next free slot
constexpr uint16_t kBdaKeyBuffer = 0x1E;    // 16 words 0x1E..0x3D: room for 15 keys
constexpr uint16_t kBdaKeyBufferEnd = 0x3E;
constexpr uint16_t kBdaVideoMode = 0x49;    // byte
constexpr uint16_t kBdaColumns = 0x4A;      // word
constexpr uint16_t kBdaCursorPos = 0x50;    // page 0: byte column (0-based), byte row (0-based)
constexpr uint16_t kBdaCursorShape = 0x60;  // word: low byte end line (CL), high byte start (CH)

struct Settings {
    bool headless = false;  // no terminal: tests feed keys and read video memory back
    bool mono = false;      // monochrome adapter, mode 7
    bool pace = true;       // direct-video output paced by the virtual retrace clock
    bool plainOutput = false;  // stdout is no terminal: lines go out as plain text
    char wavPath[kHostPathMax] = {};  // speaker writes a WAV file here when set
    char speaker[16] = {};    // "record", "wav", "bell", "off"
};

struct DriveState {
    bool mapped = false;
    char root[kHostPathMax] = {};   // host directory, no trailing slash except "/"
    char cwd[kDosPathMax] = {};     // DOS path below the root without drive, e.g. "\" or "\UTIL\BIN"
};

struct DosState {
    DriveState drive[kDrives];
    uint8_t currentDrive = 2;  // 0 = A:, 2 = C:
};

struct MouseState {
    bool available = false;   // the terminal reports the mouse
    int16_t x = 0, y = 0;     // driver units, 8 per cell
    uint16_t buttons = 0;     // bit 0 left, bit 1 right, bit 2 middle
    int16_t minX = 0, maxX = 632, minY = 0, maxY = 192;
    int16_t visible = -1;     // pointer shown when >= 0 (the driver's show/hide counter)
    uint16_t screenMask = 0x77FF, cursorMask = 0x7700;
    int16_t hostCol = -1, hostRow = -1;  // last cell the real pointer was reported at (0-based)
    uint32_t reports = 0;     // mouse reports seen, for tests and the "moved" rule
    bool relative = false;    // since MouseMoveTo: follow the real pointer's movement, not its cell
    uint16_t pressed = 0;     // buttons pressed since the last read, so a quick click is not lost
};

struct KeyboardState {
    uint8_t pending[32] = {};  // bytes of a sequence not decoded yet
    uint8_t pendingLength = 0;
    uint64_t pendingSinceUs = 0;
    bool kittyProtocol = false;  // the terminal answered for the kitty keyboard protocol
    bool shiftFromTerminal = false;  // the Shift bits follow the terminal
};

struct DisplayState {
    uint16_t shown[kRows * kColumns] = {};  // cells the terminal shows now (char | attr << 8)
    bool shownValid = false;    // false: the next flush redraws every cell
    int16_t shownCursorCol = -1, shownCursorRow = -1;
    bool shownCursorVisible = false;
    uint16_t termCols = 80, termRows = 25;
    uint8_t colourDepth = 16;   // 16, 256 or 24 (direct)
    uint8_t border = 0;         // last value written to port 3D9h
    bool tooSmall = false;      // the notice is shown instead of the screen
    uint64_t lastFlushUs = 0;
};

struct PortState {
    uint8_t status = 0;          // the retrace bits handed out by 3DAh/3BAh
    uint64_t statusReads = 0;    // tests count them
    uint64_t virtualClockUs = 0; // advanced by retrace waits (pacing)
    uint64_t realStartUs = 0;
};

struct SpeakerState {
    uint32_t frequency = 0;   // 0: silent
    uint64_t toneStartUs = 0;
};

// The launcher's two hand-off buffers in conventional memory; the shell writes only through
// addresses that fall inside these.
struct HandoffState {
    uint32_t linear[2] = {0, 0};  // 0: not provided
};

struct MachineState {
    uint32_t magic;
    uint32_t version;
    Settings settings;
    DosState dos;
    MouseState mouse;
    KeyboardState keyboard;
    DisplayState display;
    PortState ports;
    SpeakerState speaker;
    HandoffState handoff;
    uint32_t generation;  // bumped by each program that attaches, for tests
    alignas(16) uint8_t memory[kMemorySize];
};

// Creates this program's machine, or attaches to the one named in the environment. Settings come
// from TAVPC ("C=/srv/dos;D=/data;mono;pace=off") when the machine is created here. Idempotent.
// Called by every entry point before anything else (the programs' main and the tests).
void StartMachine();

// A fresh headless machine for tests: no terminal, pacing off, C: mapped to cRoot when given.
void StartHeadlessMachine(const char* cRoot = nullptr);

// Applies one TAVPC-style settings list to the machine (used by StartMachine and the launcher).
// Returns false and names the bad item when it cannot be understood.
bool ApplySettings(const char* list, char* error, size_t errorSize);

MachineState& Machine();
bool MachineOwner();  // this process created the machine (and owns the terminal)

// The descriptor of the shared state, so that a child started by Exec inherits it.
int MachineDescriptor();

// Real-mode memory access by segment:offset, wrapping at 1 MiB as on the PC.
inline uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t(segment) << 4) + offset) & (kMemorySize - 1);
}
uint8_t PeekByte(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
uint8_t* MemoryAt(uint32_t linear);  // direct pointer; callers keep inside kMemorySize

// Monotonic microseconds since an arbitrary start.
uint64_t NowUs();

}  // namespace pc
