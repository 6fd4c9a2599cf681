// BIOS services over the machine: video mode, cursor, teletype output, keyboard.
#pragma once

#include <cstdint>

namespace pc {

// The text modes of the two adapters: 80 x 25 colour at B800h, and the monochrome adapter at B000h.
constexpr uint8_t kModeColour = 3;
constexpr uint8_t kModeMono = 7;

// The cursor shape (CX of interrupt 10h function 01h): the start line in bits 8-12 with the
// visibility control in bits 13-14 (01 switches the cursor off), the end line in bits 0-4.
constexpr uint16_t kCursorControl = 0x6000;
constexpr uint16_t kCursorOff = 0x2000;
// The shapes the BIOS sets with each mode: scan lines 6-7 of the colour adapter's 8, 11-12 of
// the monochrome adapter's 14.
constexpr uint16_t kCursorShapeColour = 0x0607;
constexpr uint16_t kCursorShapeMono = 0x0B0C;

// Interrupt 10h.
void BiosGetVideoMode(uint8_t& mode, uint8_t& columns);  // function 0Fh
void BiosSetVideoMode(uint8_t mode);                     // function 00h: 3 or 7; clears the screen
void BiosSetCursorShape(uint16_t cx);                    // function 01h
uint16_t BiosGetCursorShape();                           // function 03h, CX
void BiosSetCursorPos(uint8_t col, uint8_t row);         // function 02h, 0-based
void BiosGetCursorPos(uint8_t& col, uint8_t& row);       // function 03h, DX
bool CursorShapeHidden(uint16_t cx);                     // control bits 01, or start > end
void BiosTeletype(uint8_t ch);                           // function 0Eh: writes at the cursor, scrolls
uint32_t VideoBase();                                    // linear address of the active text buffer

// Bits of the keyboard flags at 0040:0017h: right Shift, left Shift.
constexpr uint8_t kShiftRight = 0x01, kShiftLeft = 0x02, kShiftKeys = kShiftRight | kShiftLeft;

// Interrupt 16h over the keyboard buffer in the BIOS data area (room for 15 keys).
// KeyAvailable and ReadShiftFlags first take in what the terminal sent, and give up the processor
// after a few empty polls in a row, so that a busy loop over them uses no processor time.
bool BiosKeyAvailable();  // function 01h
// The key test of a program that has work of its own to do between its polls (the pager reading
// ahead through a text): it takes in what the terminal sent but never gives up the processor.
bool BiosKeyAvailableBusy();
uint16_t BiosReadKey();           // function 00h: blocks; character low byte, scan code high byte
uint8_t BiosShiftFlags();         // function 02h: the byte at 0040:0017h
bool BiosPushKey(uint16_t word);  // function 05h: false when the buffer is full
void BiosFlushKeys();             // drops every waiting key, those queued behind the buffer too

// Keys wait in the buffer or in the machine's input queue behind it; takes nothing in from the
// terminal.
bool BiosKeysWaiting();

}  // namespace pc
