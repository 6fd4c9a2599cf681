// Code page 437: the glyphs of the PC's character generator, as Unicode.
#include "pc/cp437.h"

#include <array>
#include <cstdint>

namespace pc {
namespace {

// The glyph of every code, as the colour and monochrome adapters draw it. Code 0 draws nothing
// (a blank); the control codes draw their symbols.
constexpr uint16_t kGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Other code points that mean the same glyph (look-alike letters and symbols).
struct Alias {
    uint32_t codePoint;
    uint8_t code;
};
// UnicodeToCp437 consults this list last, after the glyph searches, so an entry for a code point
// that kGlyphs already holds would never be reached.
constexpr Alias kAliases[] = {
    {0x03B2, 0xE1},  // greek beta: the sharp s doubles for it
    {0x03BC, 0xE6},  // greek mu
    {0x2126, 0xEA},  // ohm sign
    {0x2211, 0xE4},  // n-ary summation
    {0x2208, 0xEE},  // element of
    {0x2205, 0xED},  // empty set
    {0x25B6, 0x10},  // black right-pointing triangle
    {0x25C0, 0x11},  // black left-pointing triangle
};

using Utf8 = std::array<char, 4>;  // up to three bytes and a terminating zero

// A 16-bit code point needs at most three bytes, so there is no four-byte form. The array starts
// zeroed, which supplies the terminator after the last byte written. U+2588 becomes E2 96 88: the
// top 4 bits, then two groups of 6.
constexpr Utf8 Encode(uint16_t cp) {
    Utf8 out{};
    if (cp < 0x80) {
        out[0] = char(cp);
    } else if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
    } else {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
    }
    return out;
}

constexpr std::array<Utf8, 256> MakeUtf8Table() {
    std::array<Utf8, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = Encode(kGlyphs[i]);
    return table;
}
// Built at compile time and kept for the whole run, so the pointers Cp437ToUtf8 hands out stay
// valid and need no freeing.
constexpr std::array<Utf8, 256> kUtf8 = MakeUtf8Table();

}  // namespace

// The 8-bit index cannot leave the 256 entries. Code 0 gives a one-character string holding a
// space, not an empty string.
const char* Cp437ToUtf8(uint8_t ch) {
    return kUtf8[ch].data();
}

int UnicodeToCp437(uint32_t codePoint) {
    // The control codes stand for themselves; their glyphs map back to them below.
    if (codePoint < 0x80) return int(codePoint);
    // The comparison is made in 32 bits, so a code point above U+FFFF cannot match by its low
    // half. U+00E9, for example, is found at 82h.
    for (int i = 0x80; i < 256; ++i)
        if (kGlyphs[i] == codePoint) return i;
    // Starts at 1 because the glyph of code 0 is a space, which was already returned as 20h.
    // U+263A gives 1.
    for (int i = 1; i < 0x20; ++i)
        if (kGlyphs[i] == codePoint) return i;
    // 7Fh lies between the two ranges searched, and its glyph is not ASCII, so it needs its own
    // test.
    if (codePoint == 0x2302) return 0x7F;
    for (const Alias& alias : kAliases)
        if (alias.codePoint == codePoint) return alias.code;
    return '?';
}

// codePoint is written only on success; when the result is 0 the caller's value is untouched.
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& codePoint) {
    // Past this test text.size() - at is at least 1, so the subtraction below cannot wrap.
    if (at >= text.size()) return 0;
    uint8_t b = uint8_t(text[at]);
    size_t n;
    uint32_t cp, least;
    if (b < 0x80) {
        codePoint = b;
        return 1;
    }
    // The lead byte gives the length, the first payload bits, and in `least` the smallest code
    // point that needs this length.
    if ((b & 0xE0) == 0xC0) {
        n = 2, cp = b & 0x1Fu, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, cp = b & 0x0Fu, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, cp = b & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    // Compared by subtraction, since at + n could overflow for a huge index.
    if (n > text.size() - at) return 0;
    for (size_t k = 1; k < n; ++k) {
        uint8_t c = uint8_t(text[at + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (c & 0x3Fu);
    }
    // The range tests need the assembled value. C0 AF, for example, yields 2Fh, which is below 80h
    // and so overlong.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    codePoint = cp;
    return n;
}

void AppendUtf8(std::string& text, uint32_t cp) {
    // Replaced before the length is chosen, so a bad code point takes the three-byte branch and
    // comes out as EF BF BD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        text += char(cp);
    } else if (cp < 0x800) {
        text += char(0xC0 | cp >> 6);
        text += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        text += char(0xE0 | cp >> 12);
        text += char(0x80 | (cp >> 6 & 0x3F));
        text += char(0x80 | (cp & 0x3F));
    } else {
        text += char(0xF0 | cp >> 18);
        text += char(0x80 | (cp >> 12 & 0x3F));
        text += char(0x80 | (cp >> 6 & 0x3F));
        text += char(0x80 | (cp & 0x3F));
    }
}

std::string Cp437TextToUtf8(std::string_view text) {
    std::string out;
    // Only a starting size: each code from 80h up grows to two or three bytes.
    out.reserve(text.size());
    for (char c : text) {
        uint8_t ch = uint8_t(c);
        // ASCII must bypass Cp437ToUtf8, which would turn a line feed into the glyph U+25D9 and a
        // zero byte into a space.
        if (ch < 0x80)
            out += c;
        else
            out += Cp437ToUtf8(ch);
    }
    return out;
}

std::string Utf8TextToCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = DecodeUtf8(text, i, cp);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        out += char(UnicodeToCp437(cp));
        i += n;
    }
    return out;
}

std::string Cp437GlyphsToUtf8(std::string_view cells) {
    std::string out;
    out.reserve(cells.size());
    // Each cell yields exactly one character, zero bytes included, so columns stay aligned; the
    // byte length of the result says nothing about the width.
    for (char c : cells) out += Cp437ToUtf8(uint8_t(c));
    return out;
}

}  // namespace pc
