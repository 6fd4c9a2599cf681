// Which convention a terminal follows (by TERM), and its terminfo entry's key strings as BIOS
// words.
#include <cstdio>
#include <cstring>

#include "decoder_tables.h"
#include "host/decoder.h"
#include "pc/keycodes.h"

namespace pc {
namespace {

bool Starts(const char* term, const char* prefix) {
    size_t n = std::strlen(prefix);
    return std::strncmp(term, prefix, n) == 0 && (term[n] == '\0' || term[n] == '-' || term[n] == '.');
}

struct Named {
    const char* name;
    ExtendedKey key;
    unsigned mods;
};

// The editing and cursor keys, plain and with Shift, by their terminfo names.
constexpr Named kEditingKeys[] = {
    {"kcuu1", ExtendedKey::Up, 0},
    {"kcud1", ExtendedKey::Down, 0},
    {"kcub1", ExtendedKey::Left, 0},
    {"kcuf1", ExtendedKey::Right, 0},
    {"khome", ExtendedKey::Home, 0},
    {"kend", ExtendedKey::End, 0},
    {"kpp", ExtendedKey::PageUp, 0},
    {"knp", ExtendedKey::PageDown, 0},
    {"kich1", ExtendedKey::Insert, 0},
    {"kdch1", ExtendedKey::Delete, 0},
    {"kri", ExtendedKey::Up, kModShift},
    {"kind", ExtendedKey::Down, kModShift},
    {"kLFT", ExtendedKey::Left, kModShift},
    {"kRIT", ExtendedKey::Right, kModShift},
    {"kHOM", ExtendedKey::Home, kModShift},
    {"kEND", ExtendedKey::End, kModShift},
    {"kPRV", ExtendedKey::PageUp, kModShift},
    {"kNXT", ExtendedKey::PageDown, kModShift},
    {"kIC", ExtendedKey::Insert, kModShift},
    {"kDC", ExtendedKey::Delete, kModShift},
};

// ncurses' extended names for the keys with modifiers: kUP5 is Ctrl+Up; the digit is xterm's
// modifier parameter (2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Ctrl+Shift, 7 Ctrl+Alt).
constexpr Named kModifiedKeys[] = {
    {"kUP", ExtendedKey::Up, 0},      {"kDN", ExtendedKey::Down, 0},      {"kLFT", ExtendedKey::Left, 0},
    {"kRIT", ExtendedKey::Right, 0},  {"kHOM", ExtendedKey::Home, 0},     {"kEND", ExtendedKey::End, 0},
    {"kPRV", ExtendedKey::PageUp, 0}, {"kNXT", ExtendedKey::PageDown, 0}, {"kIC", ExtendedKey::Insert, 0},
    {"kDC", ExtendedKey::Delete, 0},
};

// The modifiers of each row of function keys past the first, in the order of xterm's numbering
// (kf13 Shift+F1, kf25 Ctrl+F1, kf37 Ctrl+Shift+F1, kf49 Alt+F1, kf61 Alt+Shift+F1).
constexpr unsigned kRowMods[] = {0, kModShift, kModCtrl, kModCtrl | kModShift, kModAlt, kModAlt | kModShift};

// A string the decoder can match: a whole escape sequence of a few bytes (CSI and SS3 up to their
// final byte, or rxvt's $), or ESC and one byte. Single bytes (Backspace as ^H or ^?) are the
// typed keys they are anyway; a string cut short would shadow the keys it is the start of.
bool Usable(const char* text) {
    if (text == nullptr) return false;
    size_t n = std::strlen(text);
    if (n < 2 || n > sizeof(KeyString::bytes) || text[0] != '\x1b') return false;
    if (text[1] != '[' && text[1] != 'O') return n == 2;
    char last = text[n - 1];
    return n >= 3 && ((last >= 0x40 && last <= 0x7E) || last == '$');
}

void Add(KeyStrings& out, const char* text, uint16_t word) {
    if (!Usable(text) || out.count >= kMaxKeyStrings) return;
    for (size_t i = 0; i < out.count; ++i) {
        const KeyString& k = out.entry[i];
        if (k.length == std::strlen(text) && std::memcmp(k.bytes, text, k.length) == 0) return;  // first wins
    }
    KeyString& k = out.entry[out.count++];
    k.length = uint8_t(std::strlen(text));
    std::memcpy(k.bytes, text, k.length);
    k.word = word;
}

}  // namespace

KeyConvention KeyConventionFor(const char* term) {
    if (term == nullptr) return KeyConvention::Xterm;
    if (Starts(term, "rxvt")) return KeyConvention::Rxvt;
    if (Starts(term, "st")) return KeyConvention::St;
    if (Starts(term, "linux")) return KeyConvention::Linux;
    return KeyConvention::Xterm;
}

int FunctionKeysPerRow(KeyConvention convention) {
    return convention == KeyConvention::Rxvt ? 10 : 12;
}

void BuildKeyStrings(KeyConvention convention, CapabilityLookup lookup, void* context, KeyStrings& out) {
    out = KeyStrings{};
    for (const Named& n : kEditingKeys) Add(out, lookup(n.name, context), ExtendedKeyWord(n.key, n.mods));
    static constexpr unsigned kParameterMods[] = {
        0, 0, kModShift, kModAlt, kModAlt | kModShift, kModCtrl, kModCtrl | kModShift, kModCtrl | kModAlt};
    for (const Named& n : kModifiedKeys) {
        for (int digit = 2; digit <= 7; ++digit) {
            char name[16];
            std::snprintf(name, sizeof name, "%s%d", n.name, digit);
            Add(out, lookup(name, context), ExtendedKeyWord(n.key, kParameterMods[digit]));
        }
    }
    // kUP and kDN stand for Shift+Up and Shift+Down, as kri and kind do.
    Add(out, lookup("kUP", context), ExtendedKeyWord(ExtendedKey::Up, kModShift));
    Add(out, lookup("kDN", context), ExtendedKeyWord(ExtendedKey::Down, kModShift));
    Add(out, lookup("kcbt", context), kKeyShiftTab);
    int perRow = FunctionKeysPerRow(convention);
    for (int n = 1; n <= 63; ++n) {
        int row = (n - 1) / perRow;
        if (row >= int(sizeof kRowMods / sizeof kRowMods[0])) break;
        char name[8];
        std::snprintf(name, sizeof name, "kf%d", n);
        Add(out, lookup(name, context), ExtendedKeyWord(FunctionKey((n - 1) % perRow + 1), kRowMods[row]));
    }
}

}  // namespace pc
