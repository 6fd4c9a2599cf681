// What the terminal can do beyond the basics, from its terminfo entry (the ncurses terminfo
// library reads it; only its database functions are used, never its screen model).
//
// Each capability is taken only in the form the renderer writes itself, which is checked by
// expanding the entry's string: a terminal whose repeat or erase sequence is something else is
// treated as not having it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/display.h"
#include "host/terminfo.h"
#include "pc/machine_state.h"

// Last: the header defines a macro for every capability name.
#include <term.h>

namespace pc {
namespace {

struct ModuleState {
    bool read = false;
    TerminalCaps caps;
    KeyStrings keys;
    TerminalEntry entry;
};

constexpr uint8_t kBce = 1, kRep = 2, kEch = 4, kEl = 8;
static_assert(sizeof(DisplayState::capsClear) == sizeof(TerminalCaps::clear));
static_assert(sizeof(KeyStrings) <= sizeof(DisplayState::keyStrings));
static_assert(sizeof(DisplayState::keypadOn) == sizeof(TerminalEntry::keypadOn));
ModuleState state;

std::string Expanded(const char* capability, int a, int b) {
    char* text = tigetstr(capability);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return {};
    char* out = tiparm(text, a, b);
    return out ? std::string(out) : std::string();
}

std::string Plain(const char* capability) {
    char* text = tigetstr(capability);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return {};
    return text;
}

const char* Lookup(const char* name, void*) {
    char* text = tigetstr(name);
    return text == nullptr || text == reinterpret_cast<char*>(-1) ? nullptr : text;
}

// One reading of the entry for all that is taken from it; false when there is none.
bool ReadEntry(const char* term, TerminalCaps& caps, KeyStrings* keys, TerminalEntry& facts) {
    caps = TerminalCaps{};
    facts = TerminalEntry{};
    if (keys) *keys = KeyStrings{};
    if (term == nullptr || *term == '\0') return false;
    int error = 0;
    TERMINAL* saved = cur_term;
    // The descriptor only tells the library where output would go; nothing is written to it.
    if (setupterm(term, STDOUT_FILENO, &error) != 0) {
        set_curterm(saved);
        return false;
    }
    TERMINAL* entry = cur_term;
    facts.known = true;
    facts.placesCursor = Lookup("cup", nullptr) != nullptr;
    int colours = tigetnum("colors");
    facts.colours = colours > 0 ? colours : -1;
    if (keys) BuildKeyStrings(KeyConventionFor(term), Lookup, nullptr, *keys);
    // Taken only when it fits whole: half a mode switch would be worse than none.
    std::string on = Plain("smkx"), off = Plain("rmkx");
    if (on.size() < sizeof facts.keypadOn && off.size() < sizeof facts.keypadOff) {
        std::memcpy(facts.keypadOn, on.c_str(), on.size() + 1);
        std::memcpy(facts.keypadOff, off.c_str(), off.size() + 1);
    }
    caps.backgroundErase = tigetflag("bce") > 0;
    caps.repeat = Expanded("rep", 'x', 5) == "x\x1b[4b";
    caps.eraseChars = Expanded("ech", 7, 0) == "\x1b[7X";
    caps.eraseLine = Plain("el") == "\x1b[K";
    std::string clear = Plain("clear");
    if (clear == "\x1b[H\x1b[2J" || clear == "\x1b[H\x1b[J") {
        std::snprintf(caps.clear, sizeof caps.clear, "%s", clear.c_str());
    }
    set_curterm(saved);
    del_curterm(entry);
    return true;
}

// The entry as this process knows it: the machine keeps what its first program read; programs
// without one read for themselves (and hand it to the machine, should they make one later).
void ReadOnce() {
    DisplayState* d = MachineStarted() ? &Machine().display : nullptr;
    if (!state.read && d && d->capsRead) {
        state.read = true;
        state.caps.backgroundErase = d->caps & kBce;
        state.caps.repeat = d->caps & kRep;
        state.caps.eraseChars = d->caps & kEch;
        state.caps.eraseLine = d->caps & kEl;
        std::memcpy(state.caps.clear, d->capsClear, sizeof state.caps.clear);
        state.caps.clear[sizeof state.caps.clear - 1] = '\0';
        if (state.caps.clear[0] == '\0') state.caps = TerminalCaps{};
        std::memcpy(&state.keys, d->keyStrings, sizeof state.keys);
        if (state.keys.count > kMaxKeyStrings) state.keys.count = 0;
        state.entry.known = d->entryKnown;
        state.entry.placesCursor = d->placesCursor;
        state.entry.colours = d->colours;
        std::memcpy(state.entry.keypadOn, d->keypadOn, sizeof state.entry.keypadOn);
        std::memcpy(state.entry.keypadOff, d->keypadOff, sizeof state.entry.keypadOff);
        state.entry.keypadOn[sizeof state.entry.keypadOn - 1] = '\0';
        state.entry.keypadOff[sizeof state.entry.keypadOff - 1] = '\0';
        return;
    }
    if (!state.read) {
        state.read = true;
        ReadEntry(std::getenv("TERM"), state.caps, &state.keys, state.entry);
    }
    if (d && !d->capsRead) {
        d->caps = uint8_t((state.caps.backgroundErase ? kBce : 0) | (state.caps.repeat ? kRep : 0) |
                          (state.caps.eraseChars ? kEch : 0) | (state.caps.eraseLine ? kEl : 0));
        std::memcpy(d->capsClear, state.caps.clear, sizeof d->capsClear);
        std::memcpy(d->keyStrings, &state.keys, sizeof state.keys);
        d->entryKnown = state.entry.known;
        d->placesCursor = state.entry.placesCursor;
        d->colours = int16_t(state.entry.colours);
        std::memcpy(d->keypadOn, state.entry.keypadOn, sizeof d->keypadOn);
        std::memcpy(d->keypadOff, state.entry.keypadOff, sizeof d->keypadOff);
        d->capsRead = true;
    }
}

}  // namespace

TerminalCaps ReadTerminalCaps(const char* term) {
    TerminalCaps caps;
    TerminalEntry facts;
    ReadEntry(term, caps, nullptr, facts);
    return caps;
}

TerminalEntry ReadTerminalEntry(const char* term, KeyStrings* keys) {
    TerminalCaps caps;
    TerminalEntry facts;
    ReadEntry(term, caps, keys, facts);
    return facts;
}

const TerminalCaps& TerminalCapabilities() {
    ReadOnce();
    return state.caps;
}

const TerminalEntry& TerminalEntryFacts() {
    ReadOnce();
    return state.entry;
}

const KeyStrings& TerminalKeyStrings() {
    ReadOnce();
    return state.keys;
}

}  // namespace pc
