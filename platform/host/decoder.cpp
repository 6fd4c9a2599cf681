// The decoder: terminal bytes to key, mouse and Shift events.
//
// Covers the xterm, VT220 and Linux-console conventions, the kitty keyboard protocol and SGR
// mouse reports. Every complete escape sequence that we do not know is dropped whole, so that a
// terminal reply or an exotic key never turns into a string of typed keys.
#include "host/decoder.h"

#include <algorithm>
#include <cstring>

#include "decoder_tables.h"
#include "host/display.h"
#include "pc/cp437.h"
#include "pc/keycodes.h"

namespace pc {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 32;  // longer unfinished sequences are garbage
constexpr int kMaxParams = 6;
constexpr int kMaxSubs = 4;

// Kitty's codes for keys without a Unicode character (Private Use Area).
constexpr int kKittyLeftShift = 57441;
constexpr int kKittyRightShift = 57447;
constexpr int kKittyKeypadFirst = 57399;  // KP_0
constexpr int kKittyKeypadLast = 57427;   // KP_BEGIN
constexpr int kKittyF1 = 57364;           // F1 to F35 in a row
constexpr int kKittyF13 = 57376;
constexpr int kKittyF20 = 57383;

struct Params {
    int value[kMaxParams][kMaxSubs];
    int count = 0;
    uint8_t privateMark = 0;    // '<', '=', '>' or '?' right after CSI
    bool intermediate = false;  // bytes 20h-2Fh before the final byte
    int Get(int i, int sub = 0, int fallback = -1) const {
        return i < count && value[i][sub] >= 0 ? value[i][sub] : fallback;
    }
};

DecodeOutput Output(DecodeResult result, size_t consumed) {
    DecodeOutput out;
    out.result = result;
    out.consumed = consumed;
    return out;
}

DecodeOutput KeyOutput(uint16_t word, size_t consumed) {
    DecodeOutput out = Output(DecodeResult::Accept, consumed);
    out.event.kind = KeyEventKind::Key;
    out.event.word = word;
    return out;
}

DecodeOutput Ignore(size_t consumed) {
    return Output(DecodeResult::Ignore, consumed);
}

// Modifier parameter as terminals send it (1 + bits); 0 when absent.
unsigned Mods(int param) {
    return param > 1 ? unsigned(param - 1) : 0;
}

DecodeOutput ExtendedOutput(ExtendedKey key, unsigned mods, size_t consumed) {
    return KeyOutput(ExtendedKeyWord(key, mods), consumed);
}

// CSI n ~ : editing and function keys. The function keys are numbered as the VT220 numbered
// them (11~ to 15~ F1 to F5, 17~ to 21~ F6 to F10, 23~ F11, 24~ F12, 25~ F13 ... 34~ F20); the
// numbers past a row of the terminal's function keys stand for Shift with F1 and up.
bool TildeKey(int n, int perRow, ExtendedKey& key, unsigned& mods) {
    switch (n) {
        case 1:
        case 7:
            key = ExtendedKey::Home;
            return true;
        case 2:
            key = ExtendedKey::Insert;
            return true;
        case 3:
            key = ExtendedKey::Delete;
            return true;
        case 4:
        case 8:
            key = ExtendedKey::End;
            return true;
        case 5:
            key = ExtendedKey::PageUp;
            return true;
        case 6:
            key = ExtendedKey::PageDown;
            return true;
        default:
            break;
    }
    static constexpr int kFunctionCodes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                             23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    int number = 0;
    for (int i = 0; i < 20; ++i) {
        if (kFunctionCodes[i] == n) number = i + 1;
    }
    if (number == 0) return false;
    if (number > perRow) {
        number -= perRow;
        mods |= kModShift;
    }
    key = FunctionKey(number);
    return true;
}

bool LetterKey(uint8_t final, ExtendedKey& key) {
    switch (final) {
        case 'A':
            key = ExtendedKey::Up;
            return true;
        case 'B':
            key = ExtendedKey::Down;
            return true;
        case 'C':
            key = ExtendedKey::Right;
            return true;
        case 'D':
            key = ExtendedKey::Left;
            return true;
        case 'H':
            key = ExtendedKey::Home;
            return true;
        case 'F':
            key = ExtendedKey::End;
            return true;
        case 'P':
            key = ExtendedKey::F1;
            return true;
        case 'Q':
            key = ExtendedKey::F2;
            return true;
        case 'R':
            key = ExtendedKey::F3;
            return true;
        case 'S':
            key = ExtendedKey::F4;
            return true;
        default:
            return false;
    }
}

// rxvt's arrows with Shift (CSI a to d) and with Ctrl (SS3 a to d).
bool RxvtArrow(uint8_t final, ExtendedKey& key) {
    if (final < 'a' || final > 'd') return false;
    static constexpr ExtendedKey kArrows[] = {ExtendedKey::Up, ExtendedKey::Down, ExtendedKey::Right,
                                              ExtendedKey::Left};
    key = kArrows[final - 'a'];
    return true;
}

// A Unicode character typed as text: ASCII with its scan code, the rest in code page 437.
DecodeOutput CharacterOutput(uint32_t codePoint, size_t consumed) {
    if (codePoint < 0x80) return KeyOutput(KeyWordForByte(uint8_t(codePoint)), consumed);
    int ch = UnicodeToCp437(codePoint);
    if (ch == '?' || ch <= 0 || ch > 0xFF) return Ignore(consumed);  // the PC has no such character
    return KeyOutput(uint16_t(ch), consumed);
}

// What Shift gives on the US layout, for terminals that report the base key only.
uint8_t UsShifted(uint8_t ch) {
    if (ch >= 'a' && ch <= 'z') return uint8_t(ch - 'a' + 'A');
    static constexpr char kPlain[] = "1234567890-=[]\\;',./`";
    static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    const char* p = std::strchr(kPlain, ch);
    return p && ch ? uint8_t(kShifted[p - kPlain]) : ch;
}

// Kitty: CSI code[:shifted[:base]] ; mods[:event] ; text u
DecodeOutput KittyKey(const Params& p, size_t consumed) {
    int code = p.Get(0, 0, 0);
    int shifted = p.Get(0, 1);
    unsigned mods = Mods(p.Get(1, 0, 1));
    int event = p.Get(1, 1, 1);  // 1 press, 2 repeat, 3 release
    int text = p.Get(2, 0);
    if (code == kKittyLeftShift || code == kKittyRightShift) {
        DecodeOutput out = Output(DecodeResult::Accept, consumed);
        out.event.kind = KeyEventKind::ShiftState;
        out.event.shift = code == kKittyLeftShift ? 0x02 : 0x01;  // bit 1 left, bit 0 right
        out.event.press = event != 3;
        return out;
    }
    if (event == 3) return Ignore(consumed);
    if (code >= kKittyKeypadFirst && code <= kKittyKeypadLast) {
        static constexpr char kKeypadText[] = "0123456789./*-+\r=,";
        int k = code - kKittyKeypadFirst;
        if (k < 18) {
            if (mods & (kModCtrl | kModAlt | kModMeta)) return Ignore(consumed);
            return KeyOutput(KeypadKeyWord(uint8_t(kKeypadText[k])), consumed);
        }
        static constexpr ExtendedKey kKeypadKeys[] = {
            ExtendedKey::Left,   ExtendedKey::Right,    ExtendedKey::Up,   ExtendedKey::Down,
            ExtendedKey::PageUp, ExtendedKey::PageDown, ExtendedKey::Home, ExtendedKey::End,
            ExtendedKey::Insert, ExtendedKey::Delete};
        if (k - 18 < 10) return ExtendedOutput(kKeypadKeys[k - 18], mods, consumed);
        return Ignore(consumed);  // KP_BEGIN
    }
    // Function keys by their own numbers, as some terminals of the protocol send them; F13-F20
    // stand for Shift+F1-F8, as the VT220's F13.. do.
    if (code >= kKittyF1 && code < kKittyF13)
        return ExtendedOutput(FunctionKey(code - kKittyF1 + 1), mods, consumed);
    if (code >= kKittyF13 && code <= kKittyF20)
        return ExtendedOutput(FunctionKey(code - kKittyF13 + 1), mods | kModShift, consumed);
    if (code >= 0xE000 && code <= 0xF8FF) return Ignore(consumed);  // locks, media, other modifiers
    switch (code) {
        case kCharEsc:
            return KeyOutput(kKeyEsc, consumed);
        case kCharEnter:
            return KeyOutput(mods & kModCtrl                 ? kKeyCtrlEnter
                             : (mods & (kModAlt | kModMeta)) ? kKeyAltEnter
                                                             : kKeyEnter,
                             consumed);
        case kCharTab:
            if (mods & kModCtrl) return KeyOutput(kKeyCtrlTab, consumed);
            if (mods & (kModAlt | kModMeta)) return KeyOutput(kKeyAltTab, consumed);
            return KeyOutput(mods & kModShift ? kKeyShiftTab : kKeyTab, consumed);
        case kCharBackspace:
        case 127:
            if (mods & kModCtrl) return KeyOutput(kKeyCtrlBackspace, consumed);
            if (mods & (kModAlt | kModMeta)) return KeyOutput(kKeyAltBackspace, consumed);
            return KeyOutput(kKeyBackspace, consumed);
        default:
            break;
    }
    if (code < 0x20) return Ignore(consumed);
    if (code < 0x7F && (mods & kModCtrl)) {
        uint16_t word = CtrlKeyWord(uint8_t(code));
        return word ? KeyOutput(word, consumed) : Ignore(consumed);
    }
    if (code < 0x7F && (mods & (kModAlt | kModMeta))) return KeyOutput(AltKeyWord(uint8_t(code)), consumed);
    if (mods & (kModCtrl | kModAlt | kModMeta)) return Ignore(consumed);
    uint32_t ch = uint32_t(code);
    if (text > 0) {
        ch = uint32_t(text);
    } else if (mods & kModShift) {
        ch = shifted > 0 ? uint32_t(shifted) : code < 0x7F ? UsShifted(uint8_t(code)) : ch;
    }
    return CharacterOutput(ch, consumed);
}

// CSI < b ; x ; y M|m
DecodeOutput SgrMouse(const Params& p, uint8_t final, size_t consumed) {
    int b = p.Get(0), x = p.Get(1), y = p.Get(2);
    if (b < 0 || x < 1 || y < 1 || (b & (64 | 128))) return Ignore(consumed);  // wheel, extra buttons
    DecodeOutput out = Output(DecodeResult::Accept, consumed);
    out.event.kind = KeyEventKind::Mouse;
    out.event.col = int16_t(x > 32767 ? 32766 : x - 1);
    out.event.row = int16_t(y > 32767 ? 32766 : y - 1);
    out.event.button = uint16_t(b & 3);
    out.event.motion = (b & 32) != 0;
    out.event.press = final == 'M';
    return out;
}

DecodeOutput CsiComplete(const Params& p, uint8_t final, size_t consumed, const DecoderOptions& options) {
    if (p.privateMark == '<' && (final == 'M' || final == 'm') && !p.intermediate) {
        return SgrMouse(p, final, consumed);
    }
    if (p.privateMark == '?' && final == 'u' && !p.intermediate) {
        DecodeOutput out = Output(DecodeResult::Accept, consumed);
        out.event.kind = KeyEventKind::KittyAnswer;
        out.event.word = uint16_t(p.Get(0, 0, 0));
        return out;
    }
    // Device attributes, mode reports and other answers to queries.
    if (p.privateMark || p.intermediate) return Ignore(consumed);
    if (final == 'u') return KittyKey(p, consumed);
    unsigned mods = Mods(p.Get(1, 0, 1));
    if (p.Get(1, 1, 1) == 3) return Ignore(consumed);  // a key released (kitty event types)
    ExtendedKey key;
    int perRow = FunctionKeysPerRow(options.convention);
    switch (final) {
        case '~':
            if (!TildeKey(p.Get(0, 0, 0), perRow, key, mods)) return Ignore(consumed);
            return ExtendedOutput(key, mods, consumed);
        case '$':  // rxvt: Shift, Ctrl, Ctrl+Shift as the final byte
        case '^':
        case '@':
            if (p.count != 1 || !TildeKey(p.Get(0, 0, 0), perRow, key, mods)) return Ignore(consumed);
            mods |= final == '$' ? kModShift : final == '^' ? kModCtrl : kModCtrl | kModShift;
            return ExtendedOutput(key, mods, consumed);
        case 'Z':
            return KeyOutput(kKeyShiftTab, consumed);
        case 'R':
            // "CSI row ; col R" is also the cursor position report; F3 comes as CSI R or CSI 1;m R
            // with a real modifier.
            if (p.count > 0 && !(p.Get(0) == 1 && mods != 0)) {
                if (p.count != 2 || p.Get(0) < 1 || p.Get(1) < 1) return Ignore(consumed);
                DecodeOutput out = Output(DecodeResult::Accept, consumed);
                out.event.kind = KeyEventKind::CursorReport;
                out.event.row = int16_t(std::min(p.Get(0), 32767));
                out.event.col = int16_t(std::min(p.Get(1), 32767));
                return out;
            }
            break;
        default:
            break;
    }
    if (options.convention == KeyConvention::St) {
        // Outside the keypad's application mode (a program before us may have left it).
        if (final == 'P' && p.count == 0) return ExtendedOutput(ExtendedKey::Delete, 0, consumed);
        if ((final == 'h' || final == 'l') && p.count == 1 && p.Get(0) == 4)
            return ExtendedOutput(ExtendedKey::Insert, final == 'l' ? kModShift : 0, consumed);
    }
    if (p.count == 0 && RxvtArrow(final, key)) return ExtendedOutput(key, kModShift, consumed);
    if (!LetterKey(final, key)) return Ignore(consumed);
    return ExtendedOutput(key, mods, consumed);
}

// ESC [ ... ; `i` indexes the byte after "ESC [".
DecodeOutput Csi(const uint8_t* b, size_t length, bool timedOut, const DecoderOptions& options) {
    size_t i = 2;
    if (length == 2) {
        return timedOut ? KeyOutput(AltKeyWord('['), 2) : Output(DecodeResult::NeedMore, 0);
    }
    // Linux console: ESC [ [ A..E are F1..F5.
    if (b[2] == '[') {
        if (length < 4) return timedOut ? Ignore(length) : Output(DecodeResult::NeedMore, 0);
        if (b[3] >= 'A' && b[3] <= 'E') return ExtendedOutput(FunctionKey(b[3] - 'A' + 1), 0, 4);
        return Ignore(4);
    }
    // X10 mouse report, sent by terminals without SGR reports: ESC [ M b x y.
    if (b[2] == 'M') {
        if (length < 6) return timedOut ? Ignore(length) : Output(DecodeResult::NeedMore, 0);
        int button = b[3] - 32;
        if (button < 0 || (button & (64 | 128))) return Ignore(6);
        DecodeOutput out = Output(DecodeResult::Accept, 6);
        out.event.kind = KeyEventKind::Mouse;
        out.event.col = int16_t(b[4] > 32 ? b[4] - 33 : 0);
        out.event.row = int16_t(b[5] > 32 ? b[5] - 33 : 0);
        out.event.motion = (button & 32) != 0;
        out.event.press = (button & 3) != 3;
        out.event.button = uint16_t(button & 3);
        return out;
    }
    Params p;
    std::memset(p.value, 0xFF, sizeof p.value);  // every value -1: absent
    if (b[i] == '<' || b[i] == '=' || b[i] == '>' || b[i] == '?') p.privateMark = b[i++];
    int param = 0, sub = 0;
    bool any = false;
    for (; i < length; ++i) {
        uint8_t c = b[i];
        if (c >= '0' && c <= '9') {
            if (p.intermediate) return Ignore(i);
            any = true;
            if (param < kMaxParams && sub < kMaxSubs) {
                int& v = p.value[param][sub];
                v = v < 0 ? c - '0' : v > 99999999 ? v : v * 10 + (c - '0');
            }
        } else if (c == ';') {
            ++param;
            sub = 0;
            any = true;
        } else if (c == ':') {
            ++sub;
            any = true;
        } else if (c == '$' && options.convention == KeyConvention::Rxvt && !p.privateMark &&
                   !p.intermediate && any) {
            p.count = param < kMaxParams ? param + 1 : kMaxParams;
            return CsiComplete(p, c, i + 1, options);
        } else if (c >= 0x20 && c <= 0x2F) {
            p.intermediate = true;
        } else if (c >= 0x40 && c <= 0x7E) {
            p.count = any ? (param < kMaxParams ? param + 1 : kMaxParams) : 0;
            return CsiComplete(p, c, i + 1, options);
        } else {
            return Ignore(i);  // a broken sequence: drop what came of it
        }
    }
    if (length >= kMaxSequence || timedOut) return Ignore(length);
    return Output(DecodeResult::NeedMore, 0);
}

// ESC O x: SS3, the application-mode cursor keys, F1-F4 and the keypad.
DecodeOutput Ss3(const uint8_t* b, size_t length, bool timedOut) {
    if (length == 2) return timedOut ? KeyOutput(AltKeyWord('O'), 2) : Output(DecodeResult::NeedMore, 0);
    size_t i = 2;
    int modParam = 0;
    // ESC O 2 P, and ESC O 1 ; 2 P as older VTE sends it: the modifier is the last number. A run
    // of digits saturates instead of overflowing (no modifier is that large).
    for (; i < length && ((b[i] >= '0' && b[i] <= '9') || (b[i] == ';' && i > 2)); ++i)
        modParam = b[i] == ';' ? 0 : modParam > 9999 ? modParam : modParam * 10 + (b[i] - '0');
    if (i == length)
        return timedOut || length >= kMaxSequence ? Ignore(length) : Output(DecodeResult::NeedMore, 0);
    uint8_t c = b[i];
    size_t consumed = i + 1;
    if (c < 0x40 || c > 0x7E) return i == 2 ? KeyOutput(AltKeyWord('O'), 2) : Ignore(i);
    ExtendedKey key;
    if (LetterKey(c, key)) return ExtendedOutput(key, Mods(modParam), consumed);
    if (i == 2 && RxvtArrow(c, key)) return ExtendedOutput(key, kModCtrl, consumed);
    if (c == 'M') return KeyOutput(KeypadKeyWord('\r'), consumed);
    if (c == 'X') return KeyOutput(KeyWordForByte('='), consumed);
    if (c >= 'j' && c <= 'y') {
        static constexpr char kKeypad[] = "*+,-./0123456789";
        return KeyOutput(KeypadKeyWord(uint8_t(kKeypad[c - 'j'])), consumed);
    }
    return Ignore(consumed);
}

// ESC P / ESC ] / ESC _ / ESC ^: string answers (DCS, OSC, APC, PM) up to ST or BEL.
DecodeOutput ControlString(const uint8_t* b, size_t length, bool timedOut) {
    if (length == 2) return timedOut ? KeyOutput(AltKeyWord(b[1]), 2) : Output(DecodeResult::NeedMore, 0);
    for (size_t i = 2; i < length; ++i) {
        if (b[i] == 0x07) return Ignore(i + 1);
        if (b[i] == kEsc && i + 1 < length) {
            if (b[i + 1] == '\\') return Ignore(i + 2);
        }
    }
    if (timedOut || length >= 256) return Ignore(length);
    return Output(DecodeResult::NeedMore, 0);
}

// The longest of the terminal's own key strings at the front of `b`. NeedMore while the bytes are
// the start of one and may still grow; Reject when none fits (the conventions decide then).
DecodeOutput TerminalString(const uint8_t* b, size_t length, bool timedOut, const KeyStrings& strings) {
    size_t best = 0;
    uint16_t word = 0;
    bool prefix = false;
    for (size_t i = 0; i < strings.count && i < kMaxKeyStrings; ++i) {
        const KeyString& k = strings.entry[i];
        if (k.length <= length) {
            if (k.length > best && std::memcmp(b, k.bytes, k.length) == 0) {
                best = k.length;
                word = k.word;
            }
        } else if (!timedOut && std::memcmp(b, k.bytes, length) == 0) {
            prefix = true;
        }
    }
    if (best > 0) return KeyOutput(word, best);
    return Output(prefix ? DecodeResult::NeedMore : DecodeResult::Reject, 0);
}

// xterm sends Alt (its Meta) as the character with bit 7 set unless asked for ESC first (a
// terminal in between, GNU screen or tmux, may not pass that request on): Alt+U arrives as U+00F5.
// Of those characters, the ones the PC cannot show are taken as Alt with their key; the others
// (e acute for Alt+I) are typed text.
uint16_t EightBitAlt(uint32_t codePoint) {
    if (codePoint < 0xC0 || codePoint > 0xFE) return 0;
    int ch = UnicodeToCp437(codePoint);
    if (ch != '?' && ch > 0 && ch <= 0xFF) return 0;
    return AltKeyWord(uint8_t(codePoint & 0x7F));
}

DecodeOutput Utf8(const uint8_t* b, size_t length, bool timedOut, const DecoderOptions& options) {
    uint8_t lead = b[0];
    size_t need;
    uint32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4, cp = lead & 0x07;
    } else {
        return Output(DecodeResult::Reject, 1);
    }
    for (size_t i = 1; i < need; ++i) {
        if (i >= length)
            return timedOut ? Output(DecodeResult::Reject, 1) : Output(DecodeResult::NeedMore, 0);
        if ((b[i] & 0xC0) != 0x80) return Output(DecodeResult::Reject, 1);
        cp = cp << 6 | (b[i] & 0x3F);
    }
    bool overlong = (need == 3 && cp < 0x800) || (need == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Output(DecodeResult::Reject, 1);
    if (options.convention == KeyConvention::Xterm) {
        if (uint16_t alt = EightBitAlt(cp); alt != 0) return KeyOutput(alt, need);
    }
    return CharacterOutput(cp, need);
}

// ESC, then ESC again: Alt with the key whose sequence follows (rxvt sends Alt+F1 so, as do
// terminals whose Meta key sends ESC first), otherwise Esc typed and the rest anew.
DecodeOutput EscBeforeKey(const uint8_t* bytes, size_t length, uint64_t idleUs,
                          const DecoderOptions& options) {
    if (options.escDisambiguated) return KeyOutput(kKeyEsc, 1);
    if (length == 2) {
        return idleUs >= kEscTimeoutUs ? KeyOutput(kKeyEsc, 1) : Output(DecodeResult::NeedMore, 0);
    }
    if (bytes[2] == kEsc) return KeyOutput(kKeyEsc, 1);
    DecodeOutput inner = DecodeKey(bytes + 1, length - 1, idleUs, options);
    if (inner.result == DecodeResult::NeedMore) return inner;
    uint16_t alt = 0;
    if (inner.result == DecodeResult::Accept && inner.event.kind == KeyEventKind::Key)
        alt = AltFormOf(inner.event.word);
    return alt != 0 ? KeyOutput(alt, 1 + inner.consumed) : KeyOutput(kKeyEsc, 1);
}

}  // namespace

DecodeOutput DecodeKey(const uint8_t* bytes, size_t length, uint64_t idleUs, const DecoderOptions& options) {
    if (length == 0) return Output(DecodeResult::NeedMore, 0);
    bool timedOut = idleUs >= kEscTimeoutUs;
    uint8_t b0 = bytes[0];
    if (b0 != kEsc) {
        if (b0 < 0x80) return KeyOutput(KeyWordForByte(b0), 1);
        return Utf8(bytes, length, timedOut, options);
    }
    if (length == 1) {
        if (timedOut || options.escDisambiguated) return KeyOutput(kKeyEsc, 1);
        return Output(DecodeResult::NeedMore, 0);
    }
    uint8_t b1 = bytes[1];
    if (options.strings && b1 != kEsc) {
        DecodeOutput own = TerminalString(bytes, length, timedOut, *options.strings);
        if (own.result != DecodeResult::Reject) return own;
    }
    switch (b1) {
        case '[':
            return Csi(bytes, length, timedOut, options);
        case 'O':
            return Ss3(bytes, length, timedOut);
        case 'P':
        case ']':
        case '_':
        case '^':
            return ControlString(bytes, length, timedOut);
        case kEsc:
            return EscBeforeKey(bytes, length, idleUs, options);
        case 0x7F:
        case 0x08:
            return KeyOutput(kKeyAltBackspace, 2);
        case 0x0D:
            return KeyOutput(kKeyAltEnter, 2);
        case '\t':
            // The Linux console's Shift+Tab; elsewhere Esc, then Tab.
            if (options.convention == KeyConvention::Linux) return KeyOutput(kKeyShiftTab, 2);
            break;
        default:
            break;
    }
    if (b1 >= 0x20 && b1 < 0x7F) return KeyOutput(AltKeyWord(b1), 2);
    return Output(DecodeResult::Reject, 1);  // Esc, then the control code as typed
}

}  // namespace pc
