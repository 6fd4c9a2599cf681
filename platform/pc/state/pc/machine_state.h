// The machine's state as the platform keeps it in shared memory. Only the platform, the launcher
// (which owns the machine) and the tests see it; programs go through the services.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/settings.h"

namespace pc {

struct Settings {
    bool headless = false;              // no terminal: tests feed keys and read video memory back
    bool mono = false;                  // monochrome adapter, mode 7
    bool pace = true;                   // direct-video output paced by the virtual retrace clock
    bool plainOutput = false;           // stdout is no terminal: lines go out as plain text
    char wavPath[kHostPathMax] = {};    // speaker writes a WAV file here when set
    Speaker speaker = {};               // where the speaker sounds (pc/settings.h)
    char tracePath[kHostPathMax] = {};  // trace=: the trace file; empty: no trace
    bool resume = false;                // resume: the shell comes back to the menus it left
    bool locked = false;                // the administrator locked the menus (set by the launcher)
};

struct DriveState {
    bool mapped = false;
    char root[kHostPathMax] = {};  // host directory, no trailing slash except "/"
    char cwd[kDosPathMax] = {};    // DOS path below the root without drive, e.g. "\" or "\UTIL\BIN"
};

struct DosState {
    DriveState drive[kDrives];
    uint8_t currentDrive = 2;  // 0 = A:, 2 = C:
};

struct MouseState {
    bool available = false;  // the terminal reports the mouse
    int16_t x = 0, y = 0;    // driver units, 8 per cell
    uint16_t buttons = 0;    // bit 0 left, bit 1 right, bit 2 middle
    int16_t minX = 0, maxX = 632, minY = 0, maxY = 192;
    int16_t visible = -1;  // pointer shown when >= 0 (the driver's show/hide counter)
    uint16_t screenMask = kDefaultScreenMask, cursorMask = kDefaultPointerMask;
    int16_t hostCol = -1, hostRow = -1;  // last cell the real pointer was reported at (0-based)
    uint32_t reports = 0;                // mouse reports seen, for tests and the "moved" rule
    bool relative = false;  // since MouseMoveTo: follow the real pointer's movement, not its cell
    uint16_t pressed = 0;   // buttons pressed since the last read, so a quick click is not lost
};

// What the input pump took in from the terminal, in order, for the BIOS to take: key words, mouse
// reports and changes of the Shift bits. The pump (the terminal side) only appends, and reads no
// more from the terminal than there is room for here, so that nothing is ever lost; the BIOS
// readers take what came after each pump, before they look at the keyboard buffer or the mouse:
// mouse reports and Shift changes at once, key words into the keyboard buffer as far as it has
// room. Keys that do not fit wait here in order (typing or pasting faster than a program reads),
// where a child program finds them too.
enum class InputKind : uint8_t { Key, Mouse, Shift };
constexpr uint8_t kInputPress = 0x01, kInputMotion = 0x02;  // flags of a mouse report

struct InputEvent {
    InputKind kind = InputKind::Key;
    uint8_t flags = 0;         // Mouse: kInputPress, kInputMotion; Shift: the bits that change
    uint16_t word = 0;         // Key: the key word; Mouse: the terminal's button; Shift: the bits now
    int16_t col = 0, row = 0;  // Mouse: the cell, 0-based
};

constexpr int kInputQueueSize = 4096;

struct InputQueue {
    InputEvent events[kInputQueueSize] = {};  // a ring
    uint16_t head = 0;                        // index of the oldest
    uint16_t length = 0;
    uint16_t others = 0;   // events among them that are not keys
    uint16_t dropped = 0;  // events that found it full (the pump reads only what fits)

    // A child that died while writing may leave anything here: the queue is then empty.
    void Mend() {
        if (head >= kInputQueueSize || length > kInputQueueSize || others > length)
            head = length = others = 0;
    }
    int Room() const { return length <= kInputQueueSize ? kInputQueueSize - length : 0; }
    InputEvent& At(int i) { return events[(head + i) % kInputQueueSize]; }
    bool Push(const InputEvent& e) {
        Mend();
        if (length >= kInputQueueSize) {
            ++dropped;
            return false;
        }
        At(length) = e;
        ++length;
        if (e.kind != InputKind::Key) ++others;
        return true;
    }
};

struct KeyboardState {
    InputQueue input;
    uint8_t pending[32] = {};  // bytes of a sequence not decoded yet
    uint8_t pendingLength = 0;
    uint64_t pendingSinceUs = 0;
    bool kittyProtocol = false;      // the terminal answered for the kitty keyboard protocol
    bool shiftFromTerminal = false;  // the Shift bits follow the terminal
};

constexpr size_t kKeyStringsSize = 2576;

struct DisplayState {
    uint16_t shown[kRows * kColumns] = {};  // cells the terminal shows now (char | attr << 8)
    bool shownValid = false;                // false: the next flush redraws every cell
    int16_t shownCursorCol = -1, shownCursorRow = -1;
    bool shownCursorVisible = false;
    uint16_t termCols = 80, termRows = 25;
    uint16_t colourDepth = 16;  // 16, 256 or 24 (direct)
    uint8_t border = 0;         // last value written to port 3D9h
    bool tooSmall = false;      // the notice is shown instead of the screen
    uint64_t lastFlushUs = 0;
    uint32_t frames = 0;  // frames presented by any program of the machine (or forgotten)
    // Whether the terminal repeats any glyph (CSI n b), not only single-byte ones: asked once per
    // machine with a position query, since terminfo cannot tell.
    uint8_t repeatProbe = 0;  // kProbeUnknown, kProbeAsked, kProbeRepeats or kProbeDoesNot
    uint64_t repeatAskedUs = 0;
    // The terminal's capabilities from terminfo, read by the first program that draws, so that
    // every start of the menus after it is spared the reading.
    bool capsRead = false;
    uint8_t caps = 0;         // kCap... bits
    char capsClear[16] = {};  // the whole-screen clear
    // Read with them: the key strings of the entry (the decoder's KeyStrings, kept as bytes: the
    // machine knows nothing of the terminal), its colours (-1: it names none), whether it can
    // place the cursor, and how its keypad's application mode is switched on and off.
    alignas(4) uint8_t keyStrings[kKeyStringsSize] = {};
    int16_t colours = -1;
    bool entryKnown = false;
    bool placesCursor = true;
    char keypadOn[16] = {};
    char keypadOff[16] = {};
};
constexpr uint8_t kProbeUnknown = 0, kProbeAsked = 1, kProbeRepeats = 2, kProbeDoesNot = 3;

struct PortState {
    uint8_t status = 0;        // the retrace bits handed out by 3DAh/3BAh
    uint64_t statusReads = 0;  // tests count them
    uint64_t scanLines = 0;    // horizontal retraces since the last animation frame (pacing)
    uint64_t lastFrameUs = 0;  // when the last animation frame was shown
    uint64_t pacedUs = 0;      // time animation frames waited in all, for tests and the trace
    uint64_t realStartUs = 0;
};

// One change of the speaker, as the sound server's player reads it.
struct SpeakerEvent {
    uint64_t atUs = 0;       // NowUs() of the change
    uint32_t frequency = 0;  // 0: off
    uint32_t reserved = 0;
};
constexpr uint32_t kSpeakerEvents = 1024;  // changes the player may lag behind by

struct SpeakerState {
    uint32_t frequency = 0;  // 0: silent
    uint64_t toneStartUs = 0;
    // The channel to the player that plays the speaker on the sound server (pc/speaker_channel.h):
    // every program of the machine writes its changes here.
    uint32_t sequence = 0;       // changes written so far; the player sleeps on this word
    uint32_t playerWaiting = 0;  // the player sleeps: a change must wake it
    uint32_t playerStatus = 0;   // PlayerStatus
    uint32_t playerOutput = 0;   // PlayerOutput
    int32_t playerPid = 0;
    int32_t writerPid = 0;    // the program that made the last change
    int32_t ownerPid = 0;     // the process that made the machine: the player ends with it
    uint32_t playerFrom = 0;  // the change the player was started for: it plays from there
    // The speaker's time as the programs have reached it: a row of short delays runs ahead of the
    // clock (the changes in it are stamped with their times), and the player knows that nothing
    // changes before this.
    uint64_t clockUs = 0;
    SpeakerEvent events[kSpeakerEvents];
};

// The launcher's two hand-off buffers in conventional memory; the shell writes only through
// addresses that fall inside these.
struct HandoffState {
    uint32_t linear[2] = {0, 0};  // 0: not provided
    // The shell's note of the menus it left for a program, kept across its runs (resume); 0
    // when the launcher keeps none.
    uint32_t resume = 0;
};

// The programs of the machine that run now, outermost first: Exec enters its child and, when the
// child has ended, cuts the chain back to where it was (so an entry left by a program that died
// goes too). Signal handlers read it: the owner passes an ending signal on to every program in
// it, and after a continue tells the one in front to draw its screen anew.
struct ProgramChain {
    static constexpr int kDepth = 8;
    int32_t pid[kDepth] = {};
    uint8_t depth = 0;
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
    ProgramChain programs;
    uint32_t generation;  // bumped by each program that attaches, for tests
    alignas(16) uint8_t memory[kMemorySize];
};

// Power-on: a fresh machine in a memory file of its own (headless: no terminal, for tests).
void CreateMachine(bool headless);
// Attaches to the machine a parent handed down in TAVPC_FD; false when there is none. A variable
// that names anything but a machine of this layout ends the program with a one-line reason.
bool AttachMachine();
// Maps the machine behind an inherited descriptor without attaching to it as a program (the
// speaker's player); null when it is no machine of this layout.
MachineState* MapMachine(int fd);
// Lets children inherit this machine: the descriptor survives exec, TAVPC_FD names it.
void ExportMachine();
void SetMono(MachineState& m, bool mono);
bool MachineStarted();

// The state; the program ends with a message when no machine was started.
MachineState& Machine();

// The chain of running programs (async-signal-safe). A parent takes the depth its child will have
// before starting it and enters the child there once started; the child, when it attaches, enters
// itself at the end unless it is there already (it may draw before its parent's start returns).
// LeavePrograms cuts the chain back to a depth.
uint8_t ProgramDepth();
void EnterProgram(uint8_t depth, int32_t pid);
void LeavePrograms(uint8_t depth);
// The program in front (the last of the chain), 0 when no child of the machine runs.
int32_t ProgramInFront();

}  // namespace pc
