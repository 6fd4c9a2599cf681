// Case mapping of code page 437. Upper case folds every small letter of 81h to A7h: to its own
// capital where the code page has one, otherwise to the plain capital letter, so that a mask typed
// with an accent still matches what DOS lists. Lower case only undoes the capitals that exist.
#include <array>

#include "common/fields.h"

namespace common {

namespace {

struct CaseTables {
    std::array<uint8_t, 256> upper{};
    std::array<uint8_t, 256> lower{};
};

constexpr CaseTables MakeTables() {
    CaseTables t;
    for (int c = 0; c < 256; ++c) {
        t.upper[c] = uint8_t(c);
        t.lower[c] = uint8_t(c);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        t.upper[c] = uint8_t(c - 'a' + 'A');
        t.lower[c - 'a' + 'A'] = uint8_t(c);
    }
    // Small letters with a capital of their own: small, capital.
    constexpr uint8_t pairs[][2] = {
        {0x87, 0x80},  // c cedilla
        {0x81, 0x9A},  // u diaeresis
        {0x82, 0x90},  // e acute
        {0x84, 0x8E},  // a diaeresis
        {0x86, 0x8F},  // a ring
        {0x91, 0x92},  // ae
        {0x94, 0x99},  // o diaeresis
        {0xA4, 0xA5},  // n tilde
    };
    for (const auto& p : pairs) {
        t.upper[p[0]] = p[1];
        t.lower[p[1]] = p[0];
    }
    // Small letters without a capital in the code page: the plain letter.
    constexpr uint8_t plain[][2] = {
        {0x83, 'A'}, {0x85, 'A'}, {0xA0, 'A'}, {0xA6, 'A'},  // a circumflex, grave, acute; ordinal a
        {0x88, 'E'}, {0x89, 'E'}, {0x8A, 'E'},               // e circumflex, diaeresis, grave
        {0x8B, 'I'}, {0x8C, 'I'}, {0x8D, 'I'}, {0xA1, 'I'},  // i diaeresis, circumflex, grave, acute
        {0x93, 'O'}, {0x95, 'O'}, {0xA2, 'O'}, {0xA7, 'O'},  // o circumflex, grave, acute; ordinal o
        {0x96, 'U'}, {0x97, 'U'}, {0xA3, 'U'},               // u circumflex, grave, acute
        {0x98, 'Y'},                                         // y diaeresis
    };
    for (const auto& p : plain) t.upper[p[0]] = p[1];
    return t;
}

constexpr CaseTables kTables = MakeTables();

}  // namespace

uint8_t UpperCp437(uint8_t c) {
    return kTables.upper[c];
}
uint8_t LowerCp437(uint8_t c) {
    return kTables.lower[c];
}

}  // namespace common
