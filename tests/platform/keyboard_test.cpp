// The decoder, from terminal bytes to events, table by table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/decoder.h"
#include "host/terminfo.h"

namespace pc {
namespace {

// Decodes all of `bytes` as the pump does (a rejected byte goes on as a typed key) and gives the
// key words; other events are written as 0xFFFF so that a table can see them.
std::vector<uint16_t> Keys(const std::string& bytes, DecoderOptions options = {}, uint64_t idleUs = 0) {
    // Works as a small pump without a terminal: it calls DecodeKey again and again on what is left
    // of the bytes until they run out or the decoder asks for more.
    std::vector<uint16_t> keys;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t pos = 0;
    while (pos < bytes.size()) {
        DecodeOutput out = DecodeKey(b + pos, bytes.size() - pos, idleUs, options);
        // The bytes to hand end here, so an unfinished tail is left out and only the keys before
        // it are returned. An empty result can thus mean either dropped bytes or a sequence still
        // waiting; tests that must tell them apart use One.
        if (out.result == DecodeResult::NeedMore) break;
        // A rejected byte is taken alone, whatever the decoder says it consumed, so decoding
        // starts again at the very next byte and an ESC or a good character after a bad byte is
        // not lost.
        if (out.result == DecodeResult::Reject) {
            keys.push_back(KeyWordForByte(b[pos]));
            pos += 1;
            continue;
        }
        // This check records a failure but does not leave the function, so the break after it is
        // what keeps a decoder that consumes nothing from looping forever.
        EXPECT_GT(out.consumed, 0u) << "no progress on " << bytes;
        if (out.consumed == 0) break;
        // An ignored sequence adds nothing but is still stepped over below. That is how a terminal
        // reply disappears from the list while a click, which is accepted, shows up as 0xFFFF.
        if (out.result == DecodeResult::Accept) {
            keys.push_back(out.event.kind == KeyEventKind::Key ? out.event.word : 0xFFFF);
        }
        pos += out.consumed;
    }
    return keys;
}

// Makes a single call and returns the raw answer, for tests that look at the result, the consumed
// length or the event's fields. Bytes after the first event are only there for the decoder to look
// ahead at.
DecodeOutput One(const std::string& bytes, DecoderOptions options = {}, uint64_t idleUs = 0) {
    return DecodeKey(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), idleUs, options);
}

struct KeyCase {
    // Ends at the first NUL, because the tests turn it into a std::string, so a key that sends a
    // NUL byte cannot be a row of these tables.
    const char* bytes;
    // The BIOS key word: scan code in the high byte, character in the low one. 0x1E61 is scan code
    // 0x1E with 'a' (0x61); Up is 0x4800 with no character, and e acute is 0x0082 with no scan
    // code.
    uint16_t word;
    const char* name;
};

// What xterm-alikes (xterm, VTE, tmux, rxvt) send, in normal and application cursor mode.
const KeyCase kXtermKeys[] = {
    {"a", 0x1E61, "a"},
    {"A", 0x1E41, "A"},
    {"z", 0x2C7A, "z"},
    {"x", 0x2D78, "x"},
    {"X", 0x2D58, "X"},
    {"1", 0x0231, "1"},
    {"0", 0x0B30, "0"},
    {"?", 0x353F, "?"},
    {" ", 0x3920, "space"},
    {"\r", 0x1C0D, "Enter"},
    {"\t", 0x0F09, "Tab"},
    {"\x7f", 0x0E08, "Backspace (DEL)"},
    {"\x08", 0x0E08, "Backspace (BS)"},
    {"\x03", 0x2E03, "Ctrl+C"},
    {"\x01", 0x1E01, "Ctrl+A"},
    {"\x1a", 0x2C1A, "Ctrl+Z"},
    {"-", 0x0C2D, "-"},
    {"=", 0x0D3D, "="},
    {"[", 0x1A5B, "["},
    {"\\", 0x2B5C, "backslash"},
    {";", 0x273B, ";"},
    {"'", 0x2827, "quote"},
    {",", 0x332C, ","},
    {".", 0x342E, "."},
    {"/", 0x352F, "/"},
    {"`", 0x2960, "`"},
    {"!", 0x0221, "!"},
    {"|", 0x2B7C, "|"},
    {"\x1bw", 0x1100, "Alt+W"},
    {"\x1bs", 0x1F00, "Alt+S"},
    {"\x1b"
     "b",
     0x3000, "Alt+B"},
    {"\x1bW", 0x1100, "Alt+Shift+W"},
    {"\x1bq", 0x1000, "Alt+Q"},
    {"\x1bm", 0x3200, "Alt+M"},
    {"\x1b"
     "1",
     0x7800, "Alt+1"},
    {"\x1b"
     "0",
     0x8100, "Alt+0"},
    {"\x1b[A", 0x4800, "Up"},
    {"\x1b[B", 0x5000, "Down"},
    {"\x1b[D", 0x4B00, "Left"},
    {"\x1b[C", 0x4D00, "Right"},
    {"\x1bOA", 0x4800, "Up (application)"},
    {"\x1bOB", 0x5000, "Down (application)"},
    {"\x1bOD", 0x4B00, "Left (application)"},
    {"\x1bOC", 0x4D00, "Right (application)"},
    {"\x1b[H", 0x4700, "Home CSI H"},
    {"\x1bOH", 0x4700, "Home SS3 H"},
    {"\x1b[1~", 0x4700, "Home 1~"},
    {"\x1b[7~", 0x4700, "Home 7~"},
    {"\x1b[F", 0x4F00, "End CSI F"},
    {"\x1bOF", 0x4F00, "End SS3 F"},
    {"\x1b[4~", 0x4F00, "End 4~"},
    {"\x1b[8~", 0x4F00, "End 8~"},
    {"\x1b[2~", 0x5200, "Ins"},
    {"\x1b[3~", 0x5300, "Del"},
    {"\x1b[5~", 0x4900, "PgUp"},
    {"\x1b[6~", 0x5100, "PgDn"},
    {"\x1bOP", 0x3B00, "F1"},
    {"\x1bOQ", 0x3C00, "F2"},
    {"\x1bOR", 0x3D00, "F3"},
    {"\x1bOS", 0x3E00, "F4"},
    {"\x1b[11~", 0x3B00, "F1 11~"},
    {"\x1b[12~", 0x3C00, "F2 12~"},
    {"\x1b[13~", 0x3D00, "F3 13~"},
    {"\x1b[14~", 0x3E00, "F4 14~"},
    {"\x1b[15~", 0x3F00, "F5"},
    {"\x1b[17~", 0x4000, "F6"},
    {"\x1b[18~", 0x4100, "F7"},
    {"\x1b[19~", 0x4200, "F8"},
    {"\x1b[20~", 0x4300, "F9"},
    {"\x1b[21~", 0x4400, "F10"},
    {"\x1b[P", 0x3B00, "F1 CSI P"},
    {"\x1b[R", 0x3D00, "F3 CSI R"},
    {"\x1b[1;2P", 0x5400, "Shift+F1"},
    {"\x1b[1;2Q", 0x5500, "Shift+F2"},
    {"\x1b[1;2R", 0x5600, "Shift+F3"},
    {"\x1b[1;2S", 0x5700, "Shift+F4"},
    {"\x1b[23~", 0x8500, "F11 23~, never an editor command"},
    {"\x1b[24~", 0x8600, "F12 24~"},
    {"\x1b[25~", 0x5400, "Shift+F1 as F13 25~"},
    {"\x1b[26~", 0x5500, "Shift+F2 as F14 26~"},
    {"\x1b[28~", 0x5600, "Shift+F3 as F15 28~"},
    {"\x1b[29~", 0x5700, "Shift+F4 as F16 29~"},
    {"\x1bO2P", 0x5400, "Shift+F1 SS3 2 P"},
    {"\x1bO2Q", 0x5500, "Shift+F2 SS3 2 Q"},
    {"\x1bO2R", 0x5600, "Shift+F3 SS3 2 R"},
    {"\x1bO2S", 0x5700, "Shift+F4 SS3 2 S"},
    {"\x1bO1;2P", 0x5400, "Shift+F1 SS3 1;2 P (older VTE)"},
    {"\x1bO1;2Q", 0x5500, "Shift+F2 SS3 1;2 Q"},
    {"\x1bO1;2R", 0x5600, "Shift+F3 SS3 1;2 R"},
    {"\x1bO1;2S", 0x5700, "Shift+F4 SS3 1;2 S"},
    {"\x1bO1;3P", 0x6800, "Alt+F1 SS3 1;3 P"},
    {"\x1b[1;3Q", 0x6900, "Alt+F2"},
    {"\x1b[1;3R", 0x6A00, "Alt+F3"},
    {"\x1b[1;3S", 0x6B00, "Alt+F4"},
    {"\x1b[15;2~", 0x5800, "Shift+F5"},
    {"\x1b[21;2~", 0x5D00, "Shift+F10"},
    {"\x1b[1;5P", 0x5E00, "Ctrl+F1"},
    {"\x1b[1;3P", 0x6800, "Alt+F1"},
    {"\x1b[1;2A", 0x4800, "Shift+Up"},
    {"\x1b[1;5A", 0x8D00, "Ctrl+Up"},
    {"\x1b[1;3A", 0x9800, "Alt+Up"},
    {"\x1b[1;5D", 0x7300, "Ctrl+Left"},
    {"\x1b[1;5C", 0x7400, "Ctrl+Right"},
    {"\x1b[5;5~", 0x8400, "Ctrl+PgUp"},
    {"\x1b[3;5~", 0x9300, "Ctrl+Del"},
    {"\x1b[1;5H", 0x7700, "Ctrl+Home"},
    {"\x1b[Z", 0x0F00, "Shift+Tab"},
    {"\x1bOM", 0x1C0D, "keypad Enter"},
    {"\x1bOq", 0x4F31, "keypad 1"},
    {"\x1bOk", 0x4E2B, "keypad +"},
    {"\xc3\xa9", 0x0082, "e acute (UTF-8)"},
    {"\xc3\xbc", 0x0081, "u umlaut"},
    {"\xe2\x96\x91", 0x00B0, "light shade"},
    {"\xc2\xa3", 0x009C, "pound sign"},
};

// What the Linux console sends (TERM=linux).
const KeyCase kConsoleKeys[] = {
    {"\x1b[[A", 0x3B00, "F1"},        {"\x1b[[B", 0x3C00, "F2"},        {"\x1b[[C", 0x3D00, "F3"},
    {"\x1b[[D", 0x3E00, "F4"},        {"\x1b[[E", 0x3F00, "F5"},        {"\x1b[17~", 0x4000, "F6"},
    {"\x1b[21~", 0x4400, "F10"},      {"\x1b[25~", 0x5400, "Shift+F1"}, {"\x1b[26~", 0x5500, "Shift+F2"},
    {"\x1b[28~", 0x5600, "Shift+F3"}, {"\x1b[29~", 0x5700, "Shift+F4"}, {"\x1b[31~", 0x5800, "Shift+F5"},
    {"\x1b[23~", 0x8500, "F11"},      {"\x1b[24~", 0x8600, "F12"},      {"\x1b[A", 0x4800, "Up"},
    {"\x1b[B", 0x5000, "Down"},       {"\x1b[D", 0x4B00, "Left"},       {"\x1b[C", 0x4D00, "Right"},
    {"\x1b[1~", 0x4700, "Home"},      {"\x1b[4~", 0x4F00, "End"},       {"\x1b[2~", 0x5200, "Ins"},
    {"\x1b[3~", 0x5300, "Del"},       {"\x1b[5~", 0x4900, "PgUp"},      {"\x1b[6~", 0x5100, "PgDn"},
    {"\x7f", 0x0E08, "Backspace"},    {"\r", 0x1C0D, "Enter"},          {"\x1bw", 0x1100, "Alt+W"},
};

// Keys under the kitty keyboard protocol with every key reported (flags 1|2|8|16).
const KeyCase kKittyKeys[] = {
    {"\x1b[27u", 0x011B, "Esc"},
    {"\x1b[97u", 0x1E61, "a"},
    {"\x1b[97;2;65u", 0x1E41, "Shift+a with text"},
    {"\x1b[97;2u", 0x1E41, "Shift+a without text"},
    {"\x1b[49;2u", 0x0221, "Shift+1 without text"},
    {"\x1b[55:47;2u", 0x352F, "Shift+7 reported with its shifted key"},
    {"\x1b[97;;97u", 0x1E61, "a, mods omitted"},
    {"\x1b[233;;233u", 0x0082, "e acute as text"},
    {"\x1b[99;5u", 0x2E03, "Ctrl+C"},
    {"\x1b[119;3u", 0x1100, "Alt+W"},
    {"\x1b[115;3u", 0x1F00, "Alt+S"},
    {"\x1b[98;3:1u", 0x3000, "Alt+B press"},
    {"\x1b[98;3:2u", 0x3000, "Alt+B repeat"},
    {"\x1b[13u", 0x1C0D, "Enter"},
    {"\x1b[9u", 0x0F09, "Tab"},
    {"\x1b[9;2u", 0x0F00, "Shift+Tab"},
    {"\x1b[127u", 0x0E08, "Backspace"},
    {"\x1b[32u", 0x3920, "space"},
    {"\x1b[1;2:1P", 0x5400, "Shift+F1 press"},
    {"\x1b[13;2~", 0x5600, "Shift+F3 (kitty sends 13~)"},
    {"\x1b[1;2:1Q", 0x5500, "Shift+F2 press"},
    {"\x1b[1;2:2S", 0x5700, "Shift+F4 repeat"},
    {"\x1b[1;66P", 0x5400, "Shift+F1 with Caps Lock"},
    {"\x1b[1;130Q", 0x5500, "Shift+F2 with Num Lock"},
    {"\x1b[57364;2u", 0x5400, "Shift+F1 by its kitty number"},
    {"\x1b[57365;2:1u", 0x5500, "Shift+F2 by its kitty number"},
    {"\x1b[57366;2u", 0x5600, "Shift+F3 by its kitty number"},
    {"\x1b[57367;2u", 0x5700, "Shift+F4 by its kitty number"},
    {"\x1b[57364u", 0x3B00, "F1 by its kitty number"},
    {"\x1b[57373u", 0x4400, "F10 by its kitty number"},
    {"\x1b[57364;3u", 0x6800, "Alt+F1 by its kitty number"},
    {"\x1b[57376u", 0x5400, "F13 stands for Shift+F1"},
    {"\x1b[57379u", 0x5700, "F16 stands for Shift+F4"},
    {"\x1b[1;1:1A", 0x4800, "Up press"},
    {"\x1b[57414u", 0x1C0D, "keypad Enter"},
    {"\x1b[57400u", 0x4F31, "keypad 1"},
    {"\x1b[57419u", 0x4800, "keypad Up"},
};

TEST(Decoder, XtermKeysGiveTheirBiosWords) {
    for (const KeyCase& c : kXtermKeys) {
        // The whole list is compared, so a row fails if its key is wrong and also if any byte of
        // the sequence leaks out as a second key. The idle time is 0, so no row may depend on the
        // Esc timeout.
        EXPECT_EQ(Keys(c.bytes), std::vector<uint16_t>{c.word}) << c.name;
    }
}

TEST(Decoder, LinuxConsoleKeysGiveTheirBiosWords) {
    DecoderOptions console;
    // The convention matters for rows such as ESC [ [ A, which is the console's F1. No key strings
    // are set, so these rows are decoded without help from a terminfo entry.
    console.convention = KeyConvention::Linux;
    for (const KeyCase& c : kConsoleKeys) {
        EXPECT_EQ(Keys(c.bytes, console), std::vector<uint16_t>{c.word}) << c.name;
    }
}

TEST(Decoder, KittyProtocolKeysGiveTheirBiosWords) {
    DecoderOptions kitty;
    // Set as it is once the terminal speaks the protocol. Esc then has a sequence of its own, the
    // first row of the table, and a bare ESC byte no longer has to wait.
    kitty.escDisambiguated = true;
    for (const KeyCase& c : kKittyKeys) {
        EXPECT_EQ(Keys(c.bytes, kitty), std::vector<uint16_t>{c.word}) << c.name;
    }
}

TEST(Decoder, EveryExtendedScanCodeTheProgramsUseIsReachable) {
    // 59-68 F1-F10, 84-87 Shift+F1-F4, 72 Up, 73 PgUp, 75 Left, 77 Right, 80 Down, 81 PgDn, 83 Del,
    // 17 Alt+W, 31 Alt+S, 48 Alt+B: each from some xterm sequence.
    std::vector<uint8_t> wanted = {72, 73, 75, 77, 80, 81, 83, 17, 31, 48};
    // Scan codes 59 to 68 are 0x3B to 0x44, so these are the words 0x3B00 (F1) to 0x4400 (F10).
    // The next loop adds 0x5400 to 0x5700 for Shift+F1 to Shift+F4.
    for (uint8_t s = 59; s <= 68; ++s) wanted.push_back(s);
    for (uint8_t s = 84; s <= 87; ++s) wanted.push_back(s);
    for (uint8_t scan : wanted) {
        bool found = false;
        // Compares the whole word, so the character byte must be zero: 72 becomes 0x4800, the Up
        // arrow. This only searches the table; that the sequences really decode to these words is
        // shown by XtermKeysGiveTheirBiosWords, and both tests are needed together.
        for (const KeyCase& c : kXtermKeys) found |= c.word == uint16_t(scan << 8);
        EXPECT_TRUE(found) << "scan code " << int(scan);
    }
}

// A row of the table of keys as the real terminals send them.
struct TerminalKey {
    // `text` keeps the bytes in their escaped form from the table for failure messages, where raw
    // escape sequences would act on the terminal that prints them; `bytes` is what gets decoded.
    std::string term, key, bytes, text;
    uint16_t word;
};

// \e, \r, \t, \\ and \xNN as in the table.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that is the last character has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        // Moves from the backslash to the letter after it; the loop's own step then moves past the
        // letter.
        char c = text[++i];
        if (c == 'e') {
            out += '\x1b';
        } else if (c == 'r') {
            out += '\r';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'x' && i + 2 < text.size() + 1) {
            // Here i is on the x and the digits follow it: \x7f reads "7f" in base 16 and gives
            // byte 127. Adding 2 leaves i on the second digit. Text that does not start with a hex
            // digit makes stoi throw, which fails the test.
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            // Turns a doubled backslash into one. Another unknown escape simply loses its
            // backslash.
            out += c;
        }
    }
    return out;
}

std::vector<TerminalKey> TerminalKeys() {
    std::vector<TerminalKey> rows;
    // If the file cannot be opened, the first getline fails and the table comes back empty without
    // an error, so the caller has to check its size.
    std::ifstream in(TAV_SOURCE_DIR "/tests/e2e/terminal_keys.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        TerminalKey row;
        size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
        if (c == std::string::npos) continue;
        // Columns are separated by tabs in the order terminal, key, escaped bytes, word. A row of
        // xterm, Up, \e[A and 4800 gives the three bytes ESC [ A and the word 0x4800.
        row.term = line.substr(0, a);
        row.key = line.substr(a + 1, b - a - 1);
        row.text = line.substr(b + 1, c - b - 1);
        row.bytes = Unescape(row.text);
        // Base 16 accepts the word with or without a leading 0x, and stoi stops at the first
        // character that is no hex digit, so text after the word does no harm.
        row.word = uint16_t(std::stoi(line.substr(c + 1), nullptr, 16));
        rows.push_back(row);
    }
    return rows;
}

// Each terminal's keys, decoded by its convention and its own terminfo entry's key strings, as
// the input pump decodes them under that TERM. Typed one at a time, a lone ESC is the Esc key once
// the terminal has been quiet.
TEST(Decoder, EachTerminalsKeysGiveTheirBiosWords) {
    std::vector<TerminalKey> rows = TerminalKeys();
    // Without this check a missing or empty table would leave the loop below with nothing to do,
    // and the test would pass.
    ASSERT_GT(rows.size(), 100u) << "the table of terminal keys is missing";
    // Holds the key strings of each terminal for the whole test. The options keep only a pointer
    // to them, and a std::map does not move its elements when others are added.
    std::map<std::string, KeyStrings> entries;
    for (const TerminalKey& row : rows) {
        // Reads an entry once per terminal name, at its first row; later rows of that terminal
        // reuse it. The index expression creates the element that is then filled in.
        if (!entries.count(row.term)) ReadTerminalEntry(row.term.c_str(), &entries[row.term]);
        DecoderOptions options;
        options.convention = KeyConventionFor(row.term.c_str());
        options.strings = &entries[row.term];
        // The idle time is the full timeout because some keys can be a lone ESC, which would
        // otherwise wait for more and give an empty list. Complete sequences must decode the same
        // way despite it.
        EXPECT_EQ(Keys(row.bytes, options, kEscTimeoutUs), std::vector<uint16_t>{row.word})
            << row.term << " " << row.key << " " << row.text;
        // Without the entry (a TERM the terminfo database lacks) the convention alone still reads it.
        options.strings = nullptr;
        EXPECT_EQ(Keys(row.bytes, options, kEscTimeoutUs), std::vector<uint16_t>{row.word})
            << row.term << " " << row.key << " " << row.text << " by the convention alone";
    }
}

TEST(Decoder, TheConventionFollowsTerm) {
    struct Case {
        const char* term;
        KeyConvention convention;
    };
    // The name must be a whole word: "st" and "st-256color" are st, but "stterm-256color" only
    // begins with the same letters and falls back to Xterm. So do names with no convention of
    // their own, an empty TERM and an unset one, which getenv gives as null.
    const Case cases[] = {
        {"xterm", KeyConvention::Xterm},
        {"xterm-256color", KeyConvention::Xterm},
        {"rxvt", KeyConvention::Rxvt},
        {"rxvt-unicode-256color", KeyConvention::Rxvt},
        {"st-256color", KeyConvention::St},
        {"st", KeyConvention::St},
        {"stterm-256color", KeyConvention::Xterm},
        {"linux", KeyConvention::Linux},
        {"linux-16color", KeyConvention::Linux},
        {"screen.xterm-256color", KeyConvention::Xterm},
        {"tmux-256color", KeyConvention::Xterm},
        {"vt220", KeyConvention::Xterm},
        {"", KeyConvention::Xterm},
        {nullptr, KeyConvention::Xterm},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyConventionFor(c.term), c.convention) << (c.term ? c.term : "unset");
}

// What a terminfo entry lists is read as it says, whatever the conventions would make of it, and
// the function keys are numbered by the terminal's rows.
TEST(Decoder, TheEntrysKeyStringsComeFirst) {
    static const char* const kEntry[][2] = {{"kf1", "\x1b[11~"},   {"kf11", "\x1b[23~"}, {"kf13", "\x1b[25~"},
                                            {"kdch1", "\x1b[P"},   {"kcbt", "\x1b\t"},   {"kUP5", "\x1bOa"},
                                            {"kf25", "\x1b[1;5P"}, {"kbs", "\x7f"},      {"kich1", "\x1b[2"}};
    // Stands in for the terminfo database. kEntry is static, so the lambda can use it without a
    // capture. Names are compared whole, so kf1 does not find kf11, and null means that the entry
    // lacks the capability.
    CapabilityLookup lookup = [](const char* name, void*) -> const char* {
        for (const auto& e : kEntry) {
            if (std::strcmp(e[0], name) == 0) return e[1];
        }
        return nullptr;
    };
    // The same entry is built under two conventions, which differ in how many function keys make a
    // row. With 12, kf13 is 12 + 1, Shift+F1, and kf25 is 24 + 1, Ctrl+F1; with 10, kf11 is
    // already 10 + 1, Shift+F1.
    KeyStrings twelve, ten;
    BuildKeyStrings(KeyConvention::Xterm, lookup, nullptr, twelve);
    BuildKeyStrings(KeyConvention::Rxvt, lookup, nullptr, ten);
    DecoderOptions options;
    options.strings = &twelve;
    // Without the entry the same bytes are F1 (0x3B00, see kXtermKeys), so this shows that the
    // entry wins over the convention.
    EXPECT_EQ(Keys("\x1b[P", options), std::vector<uint16_t>{0x5300}) << "CSI P is this terminal's Delete";
    EXPECT_EQ(Keys("\x1b\t", options), std::vector<uint16_t>{0x0F00}) << "ESC Tab is its Shift+Tab";
    EXPECT_EQ(Keys("\x1bOa", options), std::vector<uint16_t>{0x8D00}) << "Ctrl+Up";
    EXPECT_EQ(Keys("\x1b[23~", options), std::vector<uint16_t>{0x8500}) << "kf11 is F11 in rows of 12";
    EXPECT_EQ(Keys("\x1b[25~", options), std::vector<uint16_t>{0x5400}) << "kf13 is Shift+F1 in rows of 12";
    EXPECT_EQ(Keys("\x1b[1;5P", options), std::vector<uint16_t>{0x5E00}) << "kf25 is Ctrl+F1";
    EXPECT_EQ(Keys("\x1b[23~", DecoderOptions{KeyConvention::Rxvt, &ten}), std::vector<uint16_t>{0x5400})
        << "kf11 is Shift+F1 in rows of 10";
    // A string that is no complete sequence (kich1 above) or a single byte is not taken: the
    // keys it would shadow still decode.
    EXPECT_EQ(Keys("\x1b[23~\x7f", options), (std::vector<uint16_t>{0x8500, 0x0E08}));
    // Had kich1's unfinished "ESC [ 2" been taken, it would match the first three bytes here, and
    // the ~ would be left over as a typed key. The expected list has Ins alone.
    EXPECT_EQ(Keys("\x1b[2~", options), std::vector<uint16_t>{0x5200});
    // The start of a string waits for the rest.
    EXPECT_EQ(One("\x1bO", options).result, DecodeResult::NeedMore);
    // This is the start of kf25's string with its last byte missing. The timeout has passed, and
    // the fragment must not turn into keys such as 1, ; and 5.
    EXPECT_EQ(Keys("\x1b[1;5", options, kEscTimeoutUs), std::vector<uint16_t>{});
}

// ESC before a key's sequence is Alt with that key; Esc typed twice, or before something that is
// no key, is Esc.
TEST(Decoder, EscBeforeAKeyIsAlt) {
    EXPECT_EQ(Keys("\x1b\x1bOP"), std::vector<uint16_t>{0x6800}) << "Alt+F1";
    // When modifiers meet, Alt outranks Shift, so this is the same word as plain Alt+F1. Ctrl in
    // turn outranks Alt: two lines below, Ctrl+Alt+Right gives 0x7400, the word of Ctrl+Right.
    EXPECT_EQ(Keys("\x1b\x1b[1;2P"), std::vector<uint16_t>{0x6800}) << "Alt+Shift+F1";
    EXPECT_EQ(Keys("\x1b\x1b[A"), std::vector<uint16_t>{0x9800}) << "Alt+Up";
    EXPECT_EQ(Keys("\x1b\x1b[1;5C"), std::vector<uint16_t>{0x7400}) << "Ctrl+Alt+Right keeps Ctrl";
    EXPECT_EQ(Keys("\x1b\x1b[Z"), std::vector<uint16_t>{0xA500}) << "Alt+Shift+Tab";
    EXPECT_EQ(One("\x1b\x1b").result, DecodeResult::NeedMore) << "may be the start of Alt+F1";
    EXPECT_EQ(One("\x1b\x1b[1").result, DecodeResult::NeedMore);
    // With the terminal quiet, each ESC becomes a key of its own. The extra parentheses around the
    // vector keep the preprocessor from splitting the macro's arguments at the comma inside the
    // braces.
    EXPECT_EQ(Keys("\x1b\x1b", {}, kEscTimeoutUs), (std::vector<uint16_t>{0x011B, 0x011B}));
    EXPECT_EQ(Keys("\x1b\x1b\x1b", {}, kEscTimeoutUs), (std::vector<uint16_t>{0x011B, 0x011B, 0x011B}));
    // No timeout is needed: ESC x is no key sequence that the first ESC could modify, so the third
    // byte settles that the first is Esc. The second ESC then pairs with x.
    EXPECT_EQ(Keys("\x1b\x1bx"), (std::vector<uint16_t>{0x011B, 0x2D00})) << "Esc, then Alt+X";
    EXPECT_EQ(Keys("\x1b\x1b[<0;3;4M"), (std::vector<uint16_t>{0x011B, 0xFFFF})) << "Esc, then a click";
    EXPECT_EQ(Keys("\x1b\x1b[?1u"), (std::vector<uint16_t>{0x011B, 0xFFFF})) << "Esc, then an answer";
    DecoderOptions kitty;
    kitty.escDisambiguated = true;
    // The same bytes give Alt+Up (0x9800) above. With disambiguation on, the first ESC is taken as
    // Esc at once, and the arrow after it stands alone.
    EXPECT_EQ(Keys("\x1b\x1b[A", kitty), (std::vector<uint16_t>{0x011B, 0x4800}));
}

// Characters with bit 7 set that the PC cannot show are xterm's Meta keys; the ones it can show
// are text, and other conventions take none of them as Alt.
TEST(Decoder, EightBitMetaCharactersThePcLacksAreAlt) {
    // The character is U+00F5, and without bit 7 that is 0x75, the letter u. The capital is
    // U+00D5, which gives 0x55, U, and so the same Alt word.
    EXPECT_EQ(Keys("\xc3\xb5"), std::vector<uint16_t>{0x1600}) << "o tilde: Alt+U";
    EXPECT_EQ(Keys("\xc3\x95"), std::vector<uint16_t>{0x1600}) << "O tilde: Alt+Shift+U";
    EXPECT_EQ(Keys("\xc3\xa9"), std::vector<uint16_t>{0x0082}) << "e acute stays e acute";
    // U+00F7 without bit 7 would be w, but the PC has a glyph for it, and the glyph comes first.
    // The result is the character 0xF6 with no scan code, not Alt+W.
    EXPECT_EQ(Keys("\xc3\xb7"), std::vector<uint16_t>{0x00F6}) << "the division sign is in code page 437";
    // Neither a glyph nor a Meta key under this convention, so the character is dropped without a
    // key.
    EXPECT_EQ(Keys("\xc3\xb5", DecoderOptions{KeyConvention::Rxvt, nullptr}), std::vector<uint16_t>{});
}

TEST(Decoder, KeysInARowDecodeInOrder) {
    // A sequence must consume exactly its own bytes: one too many after ESC [ A would swallow the
    // b, one too few would type the A.
    EXPECT_EQ(Keys("a\x1b[Ab\x1bOP\r"), (std::vector<uint16_t>{0x1E61, 0x4800, 0x3062, 0x3B00, 0x1C0D}));
    EXPECT_EQ(Keys("\x1b[1;2P\x1b[1;2Q"), (std::vector<uint16_t>{0x5400, 0x5500}));
}

TEST(Decoder, TerminalRepliesAndUnknownSequencesLeakNoKeys) {
    const char* replies[] = {
        "\x1b[?62;1;4c",    // primary device attributes
        "\x1b[>1;95;0c",    // secondary device attributes
        "\x1b[?2026;2$y",   // mode report
        "\x1b[99X",         // unknown final byte
        "\x1b[1;2:3Q",      // a release under kitty event types
        "\x1b[97;1:3u",     // kitty release of a
        "\x1b[57364;2:3u",  // kitty release of Shift+F1 by its number
        "\x1b[57442;5u",    // kitty Ctrl pressed alone
        "\x1b[200~",        // paste start
        "\x1b[I",
        "\x1b[O",                            // focus in / out
        "\x1b[E",                            // keypad 5
        "\x1b]11;rgb:0000/0000/0000\x1b\\",  // colour answer, ST
        "\x1b]11;rgb:0000/0000/0000\x07",    // colour answer, BEL
        "\x1bP>|xterm(388)\x1b\\",           // version answer
        "\x1b[<64;3;3M",
        "\x1b[<65;3;3M",  // wheel
        "\xe2\x82\xac",   // the euro sign, which the PC lacks
    };
    for (const char* r : replies) {
        // The x after each reply is the proof: the list must hold it and nothing else. A reply
        // that is too short in its count leaks keys, one too long eats the x, and one accepted as
        // an event shows up as 0xFFFF.
        EXPECT_EQ(Keys(std::string(r) + "x"), std::vector<uint16_t>{0x2D78}) << "reply " << r + 1;
    }
}

// The answer to a position query is a report of its own, never a key; F3 with a modifier has the
// same form with row 1.
TEST(Decoder, CursorPositionReportsAreReportsNotKeys) {
    struct Case {
        const char* bytes;
        int row, col;
    };
    // Row and column stay counted from 1, unlike in mouse events. "1;1" can be a report because a
    // modifier of 1 means no modifier at all, whereas "1;2" is Shift+F3, so a cursor really at row
    // 1, column 2 cannot be told from that key.
    const Case reports[] = {{"\x1b[12;40R", 12, 40}, {"\x1b[1;1R", 1, 1}, {"\x1b[25;3R", 25, 3}};
    for (const Case& c : reports) {
        DecodeOutput out = One(c.bytes);
        // Stops the test here on any other result, since the event's fields mean something only
        // when the decoder accepted it.
        ASSERT_EQ(out.result, DecodeResult::Accept) << c.bytes + 1;
        EXPECT_EQ(out.event.kind, KeyEventKind::CursorReport) << c.bytes + 1;
        EXPECT_EQ(out.event.row, c.row);
        EXPECT_EQ(out.event.col, c.col);
        EXPECT_EQ(out.consumed, std::strlen(c.bytes));
    }
    EXPECT_EQ(Keys("\x1b[1;2R"), std::vector<uint16_t>{0x5600}) << "Shift+F3";
    EXPECT_EQ(One("\x1b[5R").result, DecodeResult::Ignore) << "no column: no report";
}

TEST(Decoder, LoneEscWaitsForTheTimeoutUnlessDisambiguated) {
    EXPECT_EQ(One("\x1b", {}, 0).result, DecodeResult::NeedMore);
    // Together with the next call this fixes the limit: one microsecond short still waits, and
    // exactly kEscTimeoutUs is enough.
    EXPECT_EQ(One("\x1b", {}, kEscTimeoutUs - 1).result, DecodeResult::NeedMore);
    DecodeOutput timed = One("\x1b", {}, kEscTimeoutUs);
    EXPECT_EQ(timed.result, DecodeResult::Accept);
    EXPECT_EQ(timed.event.word, 0x011B);
    DecoderOptions kitty;
    kitty.escDisambiguated = true;
    DecodeOutput at = One("\x1b", kitty, 0);
    EXPECT_EQ(at.result, DecodeResult::Accept);
    EXPECT_EQ(at.event.word, 0x011B);
    // Esc before a control code: each Esc is the key.
    EXPECT_EQ(Keys("\x1b\x03"), (std::vector<uint16_t>{0x011B, 0x2E03}));
}

TEST(Decoder, IncompleteSequencesWaitThenGiveWayAfterTheTimeout) {
    const char* prefixes[] = {"\x1b[",      "\x1b[1", "\x1b[1;",     "\x1b[1;2", "\x1bO",
                              "\x1b[<0;10", "\x1b[[", "\x1b]11;rgb", "\xc3",     "\xe2\x96"};
    for (const char* p : prefixes) {
        EXPECT_EQ(One(p, {}, 0).result, DecodeResult::NeedMore) << p + 1;
        // Only says that the decoder stops waiting, not what it does instead, since that differs
        // by prefix. The pump relies on it, for a prefix that waited forever would hold up the
        // keys behind it.
        EXPECT_NE(One(p, {}, kEscTimeoutUs).result, DecodeResult::NeedMore) << p + 1;
    }
    // After the timeout, ESC [ and ESC O are Alt keys; longer fragments are dropped whole.
    EXPECT_EQ(Keys("\x1b[", {}, kEscTimeoutUs), std::vector<uint16_t>{0x1A00});
    // The scan code is that of the O key, as 0x1A above is that of the [ key. This is why both
    // introducers must wait first: an Alt key and the start of an arrow key look the same until
    // more bytes arrive or the time is up.
    EXPECT_EQ(Keys("\x1bO", {}, kEscTimeoutUs), std::vector<uint16_t>{0x1800});
    EXPECT_TRUE(Keys("\x1b[1;2", {}, kEscTimeoutUs).empty());
}

TEST(Decoder, ASequenceSplitAnywhereDecodesOnceWhole) {
    const std::string sequences[] = {"\x1b[1;2P",     "\x1bOA",       "\x1b[21~",
                                     "\x1b[<0;12;7M", "\xe2\x96\x91", "\x1b[57441;2u"};
    for (const std::string& s : sequences) {
        DecodeOutput whole = One(s);
        ASSERT_EQ(whole.result, DecodeResult::Accept) << s.substr(1);
        // Tries each proper prefix, so ESC O A is cut after ESC and after ESC O. Each must ask for
        // more at idle time 0; an early answer would consume the beginning and leave the rest to
        // arrive as typed keys.
        for (size_t cut = 1; cut < s.size(); ++cut) {
            EXPECT_EQ(One(s.substr(0, cut)).result, DecodeResult::NeedMore) << s.substr(1) << " cut " << cut;
        }
        EXPECT_EQ(whole.consumed, s.size());
    }
}

TEST(Decoder, InvalidUtf8BytesGoOnAsTypedKeys) {
    // A continuation byte with no lead before it. Only the result is checked here; what becomes of
    // the byte is up to the caller, which passes it to KeyWordForByte as Keys does.
    DecodeOutput stray = One("\x80x");
    EXPECT_EQ(stray.result, DecodeResult::Reject);
    EXPECT_EQ(One("\xc3x").result, DecodeResult::Reject);         // lead byte without continuation
    EXPECT_EQ(One("\xe0\x80\x80").result, DecodeResult::Reject);  // overlong
    EXPECT_EQ(One("\xed\xa0\x80").result, DecodeResult::Reject);  // surrogate
    EXPECT_EQ(KeyWordForByte(0xE9), 0x0082);                      // read as Latin-1: e acute
}

TEST(Decoder, SgrMouseReports) {
    struct MouseCase {
        const char* bytes;
        int col, row, button;
        bool press, motion;
    };
    // Reports count cells from 1 and events from 0, so 10;5 becomes column 9, row 4. The first
    // number holds the button in its low two bits, 4 for Shift and 32 for motion: 35 is motion
    // with button 3, meaning none held. A final M is a press and m a release, so motion has press
    // set too.
    const MouseCase cases[] = {
        {"\x1b[<0;10;5M", 9, 4, 0, true, false},    {"\x1b[<0;10;5m", 9, 4, 0, false, false},
        {"\x1b[<2;80;25M", 79, 24, 2, true, false}, {"\x1b[<1;1;1M", 0, 0, 1, true, false},
        {"\x1b[<35;40;12M", 39, 11, 3, true, true}, {"\x1b[<32;3;4M", 2, 3, 0, true, true},
        {"\x1b[<4;2;2M", 1, 1, 0, true, false},  // Shift held: the modifier bits are dropped
    };
    for (const MouseCase& c : cases) {
        DecodeOutput out = One(c.bytes);
        ASSERT_EQ(out.result, DecodeResult::Accept) << c.bytes + 1;
        EXPECT_EQ(out.event.kind, KeyEventKind::Mouse);
        EXPECT_EQ(out.event.col, c.col) << c.bytes + 1;
        EXPECT_EQ(out.event.row, c.row) << c.bytes + 1;
        EXPECT_EQ(out.event.button, c.button) << c.bytes + 1;
        EXPECT_EQ(out.event.press, c.press) << c.bytes + 1;
        EXPECT_EQ(out.event.motion, c.motion) << c.bytes + 1;
    }
    // The X10 form of terminals without SGR reports: button 0 at column 1, row 1.
    DecodeOutput x10 = One("\x1b[M !!");
    // Each of the three bytes after M has 32 added: the space is 32, so button 0, and ! is 33, so
    // position 1, which is column 0 in the event.
    ASSERT_EQ(x10.result, DecodeResult::Accept);
    EXPECT_EQ(x10.event.kind, KeyEventKind::Mouse);
    EXPECT_EQ(x10.event.col, 0);
    EXPECT_TRUE(x10.event.press);
}

TEST(Decoder, KittyShiftPressAndReleaseAndTheQueryAnswer) {
    DecodeOutput left = One("\x1b[57441;2u");
    ASSERT_EQ(left.event.kind, KeyEventKind::ShiftState);
    // The value is the bit of the BIOS shift flags: 2 for the left Shift and 1 for the right, so
    // both held make 3.
    EXPECT_EQ(left.event.shift, 0x02);
    EXPECT_TRUE(left.event.press);
    // The number after the colon is the event type, where 3 is a release and 1 a press. The first
    // report above has none, and that counts as a press.
    DecodeOutput leftUp = One("\x1b[57441;1:3u");
    ASSERT_EQ(leftUp.event.kind, KeyEventKind::ShiftState);
    EXPECT_FALSE(leftUp.event.press);
    DecodeOutput right = One("\x1b[57447;2:1u");
    ASSERT_EQ(right.event.kind, KeyEventKind::ShiftState);
    EXPECT_EQ(right.event.shift, 0x01);
    EXPECT_TRUE(right.event.press);
    DecodeOutput answer = One("\x1b[?27u");
    ASSERT_EQ(answer.event.kind, KeyEventKind::KittyAnswer);
    // For this answer the word carries the terminal's protocol flags and not a key, here 27 = 1 +
    // 2 + 8 + 16.
    EXPECT_EQ(answer.event.word, 27);
    EXPECT_EQ(One("\x1b[?0u").event.word, 0);
}

TEST(Decoder, TypedBytesMapToTheirKeys) {
    // Every byte gives a key word whose character is the byte (or its Latin-1 glyph), and ASCII
    // letters and digits carry a scan code.
    for (int c = 0x20; c < 0x7F; ++c) {
        uint16_t w = KeyWordForByte(uint8_t(c));
        EXPECT_EQ(w & 0xFF, c);
        // Holds for each printable ASCII character, punctuation and the space included, not just
        // for letters and digits.
        EXPECT_NE(w >> 8, 0) << char(c);
    }
    for (int c = 1; c <= 26; ++c) {
        if (c == 8 || c == 9 || c == 10 || c == 13) continue;  // Backspace, Tab, Ctrl+J, Enter
        uint16_t w = KeyWordForByte(uint8_t(c));
        EXPECT_EQ(w & 0xFF, c);
        // A control code shares the scan code of its letter, and only the character byte differs.
        // For c = 1 the letter is 'a' + 1 - 1: Ctrl+A is 0x1E01 and a is 0x1E61, both with 0x1E on
        // top.
        EXPECT_EQ(w >> 8, KeyWordForByte(uint8_t('a' + c - 1)) >> 8) << "Ctrl+" << char('A' + c - 1);
    }
}

}  // namespace
}  // namespace pc
