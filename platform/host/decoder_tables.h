// Key words of the PC keyboard (US layout), shared by the decoder's parts.
#pragma once

#include <cstdint>

namespace pc {

// Keys that have no character: their scan codes alone, plain and with Shift, Ctrl or Alt.
enum class ExtendedKey : uint8_t {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    Count
};

// Modifier bits as terminals send them in their modifier parameter, minus one.
constexpr unsigned kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8;

uint16_t ExtendedKeyWord(ExtendedKey key, unsigned mods);
// The same key with Alt (ESC before its sequence): 0 for words that are no extended key. A key
// with Ctrl keeps its word, as the PC has no scan code for Ctrl and Alt together.
uint16_t AltFormOf(uint16_t word);
ExtendedKey FunctionKey(int n);  // 1..12

// The scan code of the key that types an ASCII character (0 when none).
uint8_t ScanCodeOf(uint8_t ch);
// Alt+character: character 0 with the key's scan code (Alt+digits have their own codes).
uint16_t AltKeyWord(uint8_t ch);
// A character key of the numeric keypad (digits with Num Lock, operators): its own scan code.
uint16_t KeypadKeyWord(uint8_t ch);
// Ctrl+character for the characters that have a control code; 0 when there is none.
uint16_t CtrlKeyWord(uint8_t ch);

}  // namespace pc
