// Scan codes of the US PC keyboard and the BIOS words of extended keys.
#include "decoder_tables.h"

#include <cctype>

#include "host/decoder.h"
#include "host/display.h"
#include "pc/cp437.h"
#include "pc/keycodes.h"

namespace pc {
namespace {

struct ExtendedCodes {
    uint8_t normal, shift, ctrl, alt;
};

constexpr ExtendedCodes kExtended[size_t(ExtendedKey::Count)] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
};

// Scan codes for ASCII 0x20..0x7E, shifted characters on their unshifted key.
constexpr uint8_t kAsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

}  // namespace

uint16_t ExtendedKeyWord(ExtendedKey key, unsigned mods) {
    const ExtendedCodes& c = kExtended[size_t(key)];
    uint8_t scan = c.normal;
    if (mods & kModCtrl) {
        scan = c.ctrl;
    } else if (mods & (kModAlt | kModMeta)) {
        scan = c.alt;
    } else if (mods & kModShift) {
        scan = c.shift;
    }
    return uint16_t(scan << 8);
}

uint16_t AltFormOf(uint16_t word) {
    if ((word & 0xFF) != 0) return 0;
    uint8_t scan = uint8_t(word >> 8);
    if (word == kKeyShiftTab) return kKeyAltTab;
    for (const ExtendedCodes& c : kExtended) {
        if (scan == c.ctrl) return word;
        if (scan == c.normal || scan == c.shift || scan == c.alt) return uint16_t(c.alt << 8);
    }
    return 0;
}

ExtendedKey FunctionKey(int n) {
    return ExtendedKey(uint8_t(int(ExtendedKey::F1) + n - 1));
}

uint8_t ScanCodeOf(uint8_t ch) {
    return ch >= 0x20 && ch < 0x7F ? kAsciiScan[ch - 0x20] : 0;
}

uint16_t AltKeyWord(uint8_t ch) {
    if (ch >= '1' && ch <= '9') return uint16_t((0x78 + ch - '1') << 8);
    if (ch == '0') return 0x8100;
    if (ch == '-') return 0x8200;
    if (ch == '=') return 0x8300;
    if (ch == ' ') return 0x3920;  // the BIOS keeps the blank with Alt
    return uint16_t(ScanCodeOf(ch) << 8);
}

uint16_t KeypadKeyWord(uint8_t ch) {
    static constexpr uint8_t kDigits[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    uint8_t scan;
    switch (ch) {
        case '*':
            scan = 0x37;
            break;
        case '-':
            scan = 0x4A;
            break;
        case '+':
            scan = 0x4E;
            break;
        case '.':
        case ',':
            scan = 0x53;
            break;
        case '\r':
            scan = 0x1C;
            break;
        default:
            if (ch >= '0' && ch <= '9') {
                scan = kDigits[ch - '0'];
                break;
            }
            return KeyWordForByte(ch);
    }
    return uint16_t(scan << 8 | ch);
}

uint16_t CtrlKeyWord(uint8_t ch) {
    if (std::isalpha(ch)) {
        uint8_t code = uint8_t(std::toupper(ch) - '@');
        return uint16_t(ScanCodeOf(ch) << 8 | code);
    }
    switch (ch) {
        case '@':
        case '2':
        case ' ':
            return 0x0300;
        case '[':
            return 0x1A1B;
        case '\\':
            return 0x2B1C;
        case ']':
            return 0x1B1D;
        case '^':
        case '6':
            return 0x071E;
        case '_':
        case '-':
            return 0x0C1F;
        default:
            return 0;
    }
}

uint16_t KeyWordForByte(uint8_t byte) {
    switch (byte) {
        case 0x00:
            return 0x0300;
        case 0x08:
        case 0x7F:
            return 0x0E08;  // Backspace: terminals send either
        case 0x09:
            return 0x0F09;
        case 0x0A:
            return 0x240A;  // Ctrl+J (Ctrl+Enter on most terminals)
        case 0x0D:
            return 0x1C0D;
        case 0x1B:
            return 0x011B;
        case 0x1C:
            return 0x2B1C;
        case 0x1D:
            return 0x1B1D;
        case 0x1E:
            return 0x071E;
        case 0x1F:
            return 0x0C1F;
        default:
            break;
    }
    if (byte < 0x20) return CtrlKeyWord(uint8_t('@' + byte));
    if (byte < 0x7F) return uint16_t(ScanCodeOf(byte) << 8 | byte);
    // A byte that is no UTF-8: read it as Latin-1, the likeliest legacy encoding.
    return uint16_t(UnicodeToCp437(byte) & 0xFF);
}

}  // namespace pc
