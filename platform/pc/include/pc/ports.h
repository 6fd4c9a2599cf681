// I/O ports of the display adapter: the status ports the screen code waits on, the border register.
#pragma once

#include <cstdint>

namespace pc {

// 3DAh (colour) and 3BAh (mono) status: bit 0 horizontal retrace (display enable off), bit 3
// vertical retrace. Each read toggles the bits so that the screen code's retrace wait loops end. A read that
// sees bit 0 rise counts one scan line (about 64 us on the PC) towards the animation frame being drawn;
// it never holds the program back by itself (see AnimationFrame).
// 3D9h: the colour adapter's border register. Other ports read 0xFF and ignore writes.
constexpr uint16_t kPortColourStatus = 0x3DA;
constexpr uint16_t kPortMonoStatus = 0x3BA;
constexpr uint16_t kPortBorder = 0x3D9;
uint8_t ReadPort(uint16_t port);
void WritePort(uint16_t port, uint8_t value);

// Interrupt flag, which the screen code clears around a row of cells so that nothing comes between
// the retrace wait and the write. Nothing can interrupt here; the calls are only counted, so that
// tests see each row bracketed.
void DisableInterrupts();
void EnableInterrupts();
uint64_t InterruptDisableCount();  // for tests: calls so far in this program
uint64_t InterruptEnableCount();

// Pacing: only an animation takes time, so that the window stack's grow effect is seen frame by
// frame while filling, clearing and every other output stay instant. The window stack calls this
// after each frame of the effect (first: the animation starts). The frame is shown once the one
// before it has been on the screen for as long as this one took to draw on the PC: its scan lines
// counted since the previous frame. A frame that looks like the one shown is not waited for; with
// pacing off (tests) or no terminal nothing is shown or waited for here.
void AnimationFrame(bool first);

// The status ports step through a fixed cycle (the phase is kept in Machine().ports.status):
// a wait loop on either bit ends within kStatusCyclePeriod + 1 reads. Without pacing each read
// flips both bits, so that every wait loop ends at its second read.
constexpr int kStatusCyclePeriod = 8;

}  // namespace pc
