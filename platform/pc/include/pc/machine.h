// The one PC that every program of a run shares: what programs may see of it.
//
// On DOS, video memory, the BIOS data area, the keyboard buffer and the current directories belong
// to the machine, not to a program. So the whole state lives in one block of shared memory: the
// first program of a run creates it, every child it starts inherits it through a descriptor named
// in the environment (TAVPC_FD). Programs reach it as the PC's memory (segment:offset) and through
// the BIOS, DOS and device services; the rest of the state is the platform's (machine_state.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
constexpr uint16_t kBdaEquipment = 0x10;  // word; bits 4-5 initial video mode
constexpr uint16_t kBdaKeyFlags = 0x17;   // byte; bit 0 right Shift, bit 1 left Shift
constexpr uint16_t kBdaKeyHead = 0x1A;    // word; offset into segment 0040 of the next key
constexpr uint16_t kBdaKeyTail = 0x1C;    // word; offset of the next free slot
constexpr uint16_t kBdaKeyBuffer = 0x1E;  // 16 words 0x1E..0x3D: room for 15 keys
constexpr uint16_t kBdaKeyBufferEnd = 0x3E;
constexpr uint16_t kBdaVideoMode = 0x49;    // byte
constexpr uint16_t kBdaColumns = 0x4A;      // word
constexpr uint16_t kBdaCursorPos = 0x50;    // page 0: byte column (0-based), byte row (0-based)
constexpr uint16_t kBdaCursorShape = 0x60;  // word: low byte end line (CL), high byte start (CH)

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

// Standard output is no terminal: text output goes out as plain lines instead of being drawn.
bool PlainOutput();
// The linear address of the launcher's hand-off buffer k (0 or 1), 0 when it provided none.
uint32_t HandoffBuffer(int k);
// The linear address of the launcher's resume note (kResumeNoteSize bytes), 0 when the launcher
// keeps none: there the shell notes the menus it leaves for a program and finds them next time.
constexpr uint32_t kResumeNoteSize = 256;
uint32_t ResumeNote();
// The administrator locked the menus for this user: no editing, no command interpreter, no
// utilities menu.
bool MenusLocked();

// Monotonic microseconds since an arbitrary start.
uint64_t NowUs();

}  // namespace pc
