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
#include "pc/machine_state.h"

// Last: the header defines a macro for every capability name.
#include <term.h>

namespace pc {
namespace {

struct ModuleState {
    bool read = false;
    TerminalCaps caps;
};

constexpr uint8_t kBce = 1, kRep = 2, kEch = 4, kEl = 8;
static_assert(sizeof(DisplayState::capsClear) == sizeof(TerminalCaps::clear));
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

}  // namespace

TerminalCaps ReadTerminalCaps(const char* term) {
    TerminalCaps caps;
    if (term == nullptr || *term == '\0') return caps;
    int error = 0;
    TERMINAL* saved = cur_term;
    // The descriptor only tells the library where output would go; nothing is written to it.
    if (setupterm(term, STDOUT_FILENO, &error) != 0) {
        set_curterm(saved);
        return caps;
    }
    TERMINAL* entry = cur_term;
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
    return caps;
}

const TerminalCaps& TerminalCapabilities() {
    if (state.read) return state.caps;
    state.read = true;
    // The machine keeps what its first program read; programs without one read for themselves.
    DisplayState* d = MachineStarted() ? &Machine().display : nullptr;
    if (d && d->capsRead) {
        state.caps.backgroundErase = d->caps & kBce;
        state.caps.repeat = d->caps & kRep;
        state.caps.eraseChars = d->caps & kEch;
        state.caps.eraseLine = d->caps & kEl;
        std::memcpy(state.caps.clear, d->capsClear, sizeof state.caps.clear);
        state.caps.clear[sizeof state.caps.clear - 1] = '\0';
        if (state.caps.clear[0] == '\0') state.caps = TerminalCaps{};
        return state.caps;
    }
    state.caps = ReadTerminalCaps(std::getenv("TERM"));
    if (d) {
        d->caps = uint8_t((state.caps.backgroundErase ? kBce : 0) | (state.caps.repeat ? kRep : 0) |
                          (state.caps.eraseChars ? kEch : 0) | (state.caps.eraseLine ? kEl : 0));
        std::memcpy(d->capsClear, state.caps.clear, sizeof d->capsClear);
        d->capsRead = true;
    }
    return state.caps;
}

}  // namespace pc
