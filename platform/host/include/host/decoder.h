// Terminal bytes to BIOS key words.
//
// Our own decoder: a pure function from bytes (and the time since the last byte) to events, so it
// can be tested from a table. Kept libraries either mis-decode SGR mouse reports or bring a screen
// model that fights our renderer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

enum class KeyEventKind : uint8_t { None, Key, Mouse, ShiftState, KittyAnswer, Resize, CursorReport };

struct KeyEvent {
    KeyEventKind kind = KeyEventKind::None;
    uint16_t word = 0;  // Key: BIOS key word (scan code << 8 | character)
    uint8_t shift = 0;  // ShiftState: bits 0-1 as at 0040:0017h
    // Mouse (SGR report): 0-based cell, button number as the terminal sends it, press or release.
    // CursorReport (the answer to a position query): the 1-based cell.
    int16_t col = 0, row = 0;
    uint16_t button = 0;
    bool press = false;
    bool motion = false;
};

enum class DecodeResult : uint8_t {
    Accept,    // `consumed` bytes form `event`
    Reject,    // the bytes are no known sequence: the first byte goes on as a typed key
    Ignore,    // `consumed` bytes form a sequence we deliberately drop
    NeedMore,  // a prefix of a sequence: wait for more bytes (or the Esc timeout)
};

struct DecodeOutput {
    DecodeResult result = DecodeResult::NeedMore;
    size_t consumed = 0;
    KeyEvent event;
};

struct DecoderOptions {
    bool linuxConsole = false;      // TERM=linux: ESC [ [ A.. are F1-F5, ESC [ 25~.. Shift+F1..
    bool escDisambiguated = false;  // kitty protocol: a lone ESC byte is always the Esc key
};

// Decodes the front of `bytes`. `idleUs` is the time since the last byte arrived; a lone ESC (or
// an incomplete sequence) older than kEscTimeoutUs is taken as the Esc key (then Alt+key rules).
constexpr uint64_t kEscTimeoutUs = 25000;
DecodeOutput DecodeKey(const uint8_t* bytes, size_t length, uint64_t idleUs, const DecoderOptions& options);

// The key word of one byte typed on its own (what a rejected byte becomes): ASCII with its US
// scan code, control codes as their Ctrl keys, 7Fh and 08h as Backspace, other bytes as Latin-1.
uint16_t KeyWordForByte(uint8_t byte);

// The kitty keyboard protocol: OpenTerminal pushes kKeyboardProtocolFlags and queries them; when
// the answer shows the protocol in force, the input pump widens the flags on that same entry to
// these (disambiguate, event types, every key as an escape code, associated text), so that Shift
// presses and releases are reported and text keeps the user's layout. The pop on the way out
// removes the entry whatever its flags.
constexpr int kKittyFlagsInUse = 1 | 2 | 8 | 16;

}  // namespace pc
