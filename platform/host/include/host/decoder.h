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

// Where terminals differ in the bytes of a key, each follows one of these conventions, chosen by
// TERM (KeyConventionFor); what its terminfo entry lists comes on top (KeyStrings).
enum class KeyConvention : uint8_t {
    // xterm and the terminals that follow it (VTE, tmux, GNU screen, kitty, the VT220): the
    // function keys above F12 (25~ 26~ 28~ ...) stand for Shift+F1 and up.
    Xterm,
    // rxvt and rxvt-unicode: Shift+F1 to F10 send F11 to F20 (23~ 24~ 25~ ...), so F11 and F12
    // cannot be told from Shift+F1 and F2; Shift, Ctrl and both end the editing and function keys
    // as $, ^ and @ instead of ~.
    Rxvt,
    // st outside the keypad's application mode: Delete as CSI P, Insert as CSI 4 h.
    St,
    // The Linux console: ESC [ [ A to E for F1 to F5; its keymaps for 12-key keyboards give
    // Shift+F1 and up as F13 and up, as xterm's numbering has them.
    Linux,
};
KeyConvention KeyConventionFor(const char* term);
// Function keys a row of the terminal's numbering holds before the Shift row begins: 10 on rxvt
// (kf11 is Shift+F1), 12 elsewhere (kf13 is Shift+F1, kf25 Ctrl+F1, kf49 Alt+F1).
int FunctionKeysPerRow(KeyConvention convention);

// The key strings of the terminal's terminfo entry, with the BIOS word each stands for, tried
// before the conventions: whatever a terminal's entry says its keys send is read as those keys.
struct KeyString {
    uint8_t length = 0;
    uint8_t bytes[13] = {};
    uint16_t word = 0;
};
constexpr size_t kMaxKeyStrings = 160;
struct KeyStrings {
    uint16_t count = 0;
    KeyString entry[kMaxKeyStrings];
};
// Fills `out` from a terminfo entry: `lookup` gives the string of a capability by its name
// (nullptr when the entry has none). Function keys are numbered as `convention` numbers them.
using CapabilityLookup = const char* (*)(const char* name, void* context);
void BuildKeyStrings(KeyConvention convention, CapabilityLookup lookup, void* context, KeyStrings& out);

struct DecoderOptions {
    KeyConvention convention = KeyConvention::Xterm;
    const KeyStrings* strings = nullptr;  // the terminal's own, when known
    bool escDisambiguated = false;        // kitty protocol: a lone ESC byte is always the Esc key
};

// Decodes the front of `bytes`. `idleUs` is the time since the last byte arrived; a lone ESC (or
// an incomplete sequence) older than kEscTimeoutUs is taken as the Esc key (then Alt+key rules).
// ESC before a key's sequence is Alt with that key, as terminals that send Alt as a prefix do.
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
