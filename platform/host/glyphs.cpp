// How the PC's glyphs reach the terminal: as UTF-8 where the locale is UTF-8, otherwise in what a
// terminal of that locale can show: Latin-1 letters where the locale is Latin-1, box drawing and a
// few symbols from the terminal's own line-drawing set (the VT100 alternate character set, as its
// terminfo entry names it), and plain ASCII stand-ins for the rest.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/display.h"
#include "pc/cp437.h"

// Last: the header defines a macro for every capability name.
#include <term.h>

namespace pc {
namespace {

// The lines of a box-drawing glyph: which of its four arms it has.
constexpr uint8_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8;

// Code page 437's box drawing (B3h-DAh), single and double lines alike, by the arms it has.
constexpr uint8_t kArms[0xDA - 0xB3 + 1] = {
    kUp | kDown,                   // B3
    kUp | kDown | kLeft,           // B4
    kUp | kDown | kLeft,           // B5
    kUp | kDown | kLeft,           // B6
    kDown | kLeft,                 // B7
    kDown | kLeft,                 // B8
    kUp | kDown | kLeft,           // B9
    kUp | kDown,                   // BA
    kDown | kLeft,                 // BB
    kUp | kLeft,                   // BC
    kUp | kLeft,                   // BD
    kUp | kLeft,                   // BE
    kDown | kLeft,                 // BF
    kUp | kRight,                  // C0
    kUp | kLeft | kRight,          // C1
    kDown | kLeft | kRight,        // C2
    kUp | kDown | kRight,          // C3
    kLeft | kRight,                // C4
    kUp | kDown | kLeft | kRight,  // C5
    kUp | kDown | kRight,          // C6
    kUp | kDown | kRight,          // C7
    kUp | kRight,                  // C8
    kDown | kRight,                // C9
    kUp | kLeft | kRight,          // CA
    kDown | kLeft | kRight,        // CB
    kUp | kDown | kRight,          // CC
    kLeft | kRight,                // CD
    kUp | kDown | kLeft | kRight,  // CE
    kUp | kLeft | kRight,          // CF
    kUp | kLeft | kRight,          // D0
    kDown | kLeft | kRight,        // D1
    kDown | kLeft | kRight,        // D2
    kUp | kRight,                  // D3
    kUp | kRight,                  // D4
    kDown | kRight,                // D5
    kDown | kRight,                // D6
    kUp | kDown | kLeft | kRight,  // D7
    kUp | kDown | kLeft | kRight,  // D8
    kUp | kLeft,                   // D9
    kDown | kRight,                // DA
};

// The VT100 line-drawing character for a set of arms (0: none).
char LineCharacter(uint8_t arms) {
    switch (arms) {
        case kLeft | kRight:
            return 'q';
        case kUp | kDown:
            return 'x';
        case kDown | kRight:
            return 'l';
        case kDown | kLeft:
            return 'k';
        case kUp | kRight:
            return 'm';
        case kUp | kLeft:
            return 'j';
        case kUp | kDown | kRight:
            return 't';
        case kUp | kDown | kLeft:
            return 'u';
        case kDown | kLeft | kRight:
            return 'w';
        case kUp | kLeft | kRight:
            return 'v';
        case kUp | kDown | kLeft | kRight:
            return 'n';
        default:
            return 0;
    }
}

// Other glyphs the line-drawing set has (its VT100 character), by code page 437 code.
struct Symbol {
    uint8_t glyph;
    char line;
};
constexpr Symbol kLineSymbols[] = {
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xDB, '0'}, {0x04, '`'}, {0xF8, 'f'}, {0xF1, 'g'},
    {0xFA, '~'}, {0xF9, '~'}, {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'}, {0x1B, ','},
    {0x1A, '+'}, {0x19, '.'}, {0x18, '-'}, {0x11, ','}, {0x10, '+'}, {0x1F, '.'}, {0x1E, '-'},
};

// ASCII stand-ins for the glyphs outside ASCII that a plain terminal lacks, by code page 437 code.
constexpr const char* kStandIns[128] = {
    // 80h-9Fh: accented letters and currency
    "C", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",  //
    "E", "e", "E", "o", "o", "o", "u", "u", "y", "O", "U", "c", "L", "Y", "P", "f",  //
    // A0h-AFh
    "a", "i", "o", "u", "n", "N", "a", "o", "?", "+", "+", "/", "/", "!", "<", ">",  //
    // B0h-DFh: shades, box drawing (overridden below), blocks
    ".", ":", "#", "|", "+", "+", "+", "+", "+", "+", "|", "+", "+", "+", "+", "+",  //
    "+", "+", "+", "+", "-", "+", "+", "+", "+", "+", "+", "+", "+", "=", "+", "+",  //
    "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "#", "#", "#", "#", "#",  //
    // E0h-FFh: Greek and mathematics
    "a", "s", "G", "p", "S", "s", "u", "t", "F", "T", "O", "d", "8", "f", "e", "n",  //
    "=", "+", ">", "<", "(", ")", "/", "~", "o", ".", ".", "V", "n", "2", "#", " ",  //
};

// ... and for the control-code glyphs 00h-1Fh.
constexpr char kControlStandIns[] = " oo******oooo&&*><|!PS_|^v><L-^v";
static_assert(sizeof kControlStandIns == 33);

struct ModuleState {
    bool decided = false;
    bool utf8 = true;
    GlyphSet set;
};
ModuleState state;

std::string LowerCodeset(const char* locale) {
    const char* dot = std::strchr(locale, '.');
    if (!dot) return {};
    std::string codeset;
    for (const char* p = dot + 1; *p && *p != '@'; ++p)
        if (*p != '-' && *p != '_') codeset += char(std::tolower(static_cast<unsigned char>(*p)));
    return codeset;
}

// The terminfo string `name`, or "" when the entry lacks it.
std::string Capability(const char* name) {
    char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return {};
    return text;
}

}  // namespace

Charset CharsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang) {
    const char* locale = lcAll && *lcAll ? lcAll : lcCtype && *lcCtype ? lcCtype : lang && *lang ? lang : "";
    std::string codeset = LowerCodeset(locale);
    if (codeset == "utf8") return Charset::Utf8;
    if (codeset == "iso88591" || codeset == "iso885915" || codeset == "latin1" || codeset == "cp1252")
        return Charset::Latin1;
    return Charset::Ascii;
}

GlyphSet MakeGlyphSet(Charset charset, const char* acsc, const char* enter, const char* leave) {
    GlyphSet set;
    set.charset = charset;
    for (int g = 0; g < 256; ++g) {
        const char* utf8 = Cp437ToUtf8(uint8_t(g));
        std::string bytes = utf8;
        bool line = false;
        if (charset != Charset::Utf8 && (g < 0x20 || g >= 0x7F)) {
            uint32_t code = 0;
            DecodeUtf8(utf8, 0, code);
            if (g == 0) {
                bytes = " ";
            } else if (charset == Charset::Latin1 && code >= 0xA0 && code <= 0xFF) {
                bytes = std::string(1, char(code));
            } else {
                bytes = g < 0x20    ? std::string(1, kControlStandIns[g])
                        : g == 0x7F ? "^"
                                    : kStandIns[g - 0x80];
                char want = g >= 0xB3 && g <= 0xDA ? LineCharacter(kArms[g - 0xB3]) : 0;
                for (const Symbol& s : kLineSymbols)
                    if (s.glyph == g) want = s.line;
                // The terminal's character for it, from its pairs "VT100 character, its own".
                if (want && acsc && *enter && *leave) {
                    for (const char* p = acsc; p[0] && p[1]; p += 2) {
                        if (p[0] != want) continue;
                        bytes = std::string(1, p[1]);
                        line = true;
                        break;
                    }
                }
            }
        }
        std::snprintf(set.bytes[g], sizeof set.bytes[g], "%s", bytes.c_str());
        set.length[g] = uint8_t(std::strlen(set.bytes[g]));
        set.lineDrawing[g] = line;
    }
    std::snprintf(set.enter, sizeof set.enter, "%s", enter ? enter : "");
    std::snprintf(set.leave, sizeof set.leave, "%s", leave ? leave : "");
    return set;
}

const GlyphSet& Utf8Glyphs() {
    static const GlyphSet set = MakeGlyphSet(Charset::Utf8, nullptr, "", "");
    return set;
}

const GlyphSet& TerminalGlyphs() {
    if (state.decided) return state.utf8 ? Utf8Glyphs() : state.set;
    state.decided = true;
    Charset charset = CharsetOfLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    state.utf8 = charset == Charset::Utf8;
    if (state.utf8) return Utf8Glyphs();
    // Only a terminal in another locale pays for reading its line-drawing set.
    std::string acsc, enter, leave;
    const char* term = std::getenv("TERM");
    int error = 0;
    TERMINAL* saved = cur_term;
    if (term && *term && setupterm(term, STDOUT_FILENO, &error) == 0) {
        TERMINAL* entry = cur_term;
        acsc = Capability("acsc");
        // A terminal that needs the set made ready first (enacs) gets that with every switch.
        enter = Capability("enacs") + Capability("smacs");
        leave = Capability("rmacs");
        set_curterm(saved);
        del_curterm(entry);
    } else {
        set_curterm(saved);
    }
    // Within the bytes the renderer keeps for them; a longer one is not used.
    if (enter.size() >= sizeof state.set.enter || leave.size() >= sizeof state.set.leave) acsc.clear();
    state.set = MakeGlyphSet(charset, acsc.c_str(), enter.c_str(), leave.c_str());
    return state.set;
}

}  // namespace pc
