// A terminal in a locale that is not UTF-8 gets glyphs it can show: box drawing from its own
// line-drawing set, Latin-1 letters in a Latin-1 locale, ASCII stand-ins for the rest, and never a
// byte of UTF-8; the locale's variables decide, as the C library would.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/display.h"
#include "pc/machine_state.h"
#include "tests/platform/display_vterm.h"

namespace {

using displaytest::Screen;
constexpr int kCells = pc::kRows * pc::kColumns;

TEST(Charset, TheLocaleVariablesDecide) {
    struct Case {
        const char *all, *ctype, *lang;
        pc::Charset charset;
    };
    const Case cases[] = {
        {"", "", "C.UTF-8", pc::Charset::Utf8},
        {"", "", "en_GB.utf8", pc::Charset::Utf8},
        {"C", "", "en_US.UTF-8", pc::Charset::Ascii},  // LC_ALL wins
        {"", "POSIX", "en_US.UTF-8", pc::Charset::Ascii},
        {"", "de_DE.ISO-8859-1", "", pc::Charset::Latin1},
        {"", "", "fr_FR.iso885915@euro", pc::Charset::Latin1},
        {"", "", "", pc::Charset::Ascii},
        {"", "", "C", pc::Charset::Ascii},
        {"", "", "ja_JP.eucJP", pc::Charset::Ascii},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::CharsetOfLocale(c.all, c.ctype, c.lang), c.charset)
            << c.all << " / " << c.ctype << " / " << c.lang;
    }
    EXPECT_EQ(pc::CharsetOfLocale(nullptr, nullptr, nullptr), pc::Charset::Ascii);
}

// xterm's line-drawing set as its terminfo entry names it.
constexpr const char* kXtermAcsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

// The Unicode a terminal shows for each glyph of the set (libvterm shows the line-drawing set as
// the box drawing and symbols it stands for).
uint32_t Shown(const pc::GlyphSet& set, uint8_t glyph) {
    uint8_t byte = uint8_t(set.bytes[glyph][0]);
    if (!set.lineDrawing[glyph]) return byte;
    switch (byte) {
        case 'q':
            return 0x2500;
        case 'x':
            return 0x2502;
        case 'l':
            return 0x250C;
        case 'k':
            return 0x2510;
        case 'm':
            return 0x2514;
        case 'j':
            return 0x2518;
        case 't':
            return 0x251C;
        case 'u':
            return 0x2524;
        case 'w':
            return 0x252C;
        case 'v':
            return 0x2534;
        case 'n':
            return 0x253C;
        case 'a':
            return 0x2592;
        default:
            return 0;  // other symbols: not looked at here
    }
}

std::vector<uint16_t> Box(std::vector<uint16_t> cells, int row, int col, int rows, int cols, bool doubled) {
    uint8_t h = doubled ? 0xCD : 0xC4, v = doubled ? 0xBA : 0xB3;
    uint8_t tl = doubled ? 0xC9 : 0xDA, tr = doubled ? 0xBB : 0xBF, bl = doubled ? 0xC8 : 0xC0,
            br = doubled ? 0xBC : 0xD9;
    for (int c = col; c < col + cols; ++c) {
        cells[row * 80 + c] = uint16_t(0x1F00 | h);
        cells[(row + rows - 1) * 80 + c] = uint16_t(0x1F00 | h);
    }
    for (int r = row; r < row + rows; ++r) {
        cells[r * 80 + col] = uint16_t(0x1F00 | v);
        cells[r * 80 + col + cols - 1] = uint16_t(0x1F00 | v);
    }
    cells[row * 80 + col] = uint16_t(0x1F00 | tl);
    cells[row * 80 + col + cols - 1] = uint16_t(0x1F00 | tr);
    cells[(row + rows - 1) * 80 + col] = uint16_t(0x1F00 | bl);
    cells[(row + rows - 1) * 80 + col + cols - 1] = uint16_t(0x1F00 | br);
    return cells;
}

// A menu-like screen: the light-shade backdrop, a double and a single box, text with letters
// outside ASCII and the bar's pointer.
std::vector<uint16_t> MenuScreen() {
    std::vector<uint16_t> cells(kCells, 0x17B0);
    cells = Box(cells, 3, 10, 12, 30, true);
    cells = Box(cells, 6, 45, 5, 20, false);
    const char* text =
        "\x10"
        "Caf\x82 Men\x81 \xAE\xAF \x9C \xE1";
    for (int i = 0; text[i]; ++i) cells[5 * 80 + 12 + i] = uint16_t(0x1E00 | uint8_t(text[i]));
    return cells;
}

// Checks every cell's glyph against what the set shows; true when all match.
::testing::AssertionResult ShowsGlyphs(const Screen& screen, const std::vector<uint16_t>& cells,
                                       const pc::GlyphSet& set) {
    for (int i = 0; i < kCells; ++i) {
        uint8_t glyph = uint8_t(cells[size_t(i)]);
        uint32_t want = glyph == 0 || glyph == ' ' ? 0x20 : Shown(set, glyph);
        if (want == 0) continue;
        uint32_t shown = screen.Char(i / 80, i % 80);
        if (shown != want)
            return ::testing::AssertionFailure()
                   << "cell " << i % 80 << "," << i / 80 << " glyph " << int(glyph) << " shows U+" << std::hex
                   << shown << " for U+" << want;
    }
    return ::testing::AssertionSuccess();
}

bool AllBelow80h(const std::string& bytes) {
    for (char c : bytes)
        if (uint8_t(c) >= 0x80) return false;
    return true;
}

TEST(Charset, AsciiTerminalGetsLineDrawingAndStandInsAndNoUtf8) {
    pc::GlyphSet set = pc::MakeGlyphSet(pc::Charset::Ascii, kXtermAcsc, "\x1b(0", "\x1b(B");
    pc::RenderOptions o;
    o.colourDepth = 256;
    o.glyphs = &set;
    o.caps = pc::ReadTerminalCaps("xterm-256color");
    std::vector<uint16_t> cells = MenuScreen();
    pc::Frame frame{cells.data(), 0, 0, false};
    std::string bytes = pc::RenderFrame(nullptr, frame, o);
    EXPECT_TRUE(AllBelow80h(bytes)) << "a byte of UTF-8 reached an ASCII terminal";
    Screen screen(25, 80, false);
    screen.Feed(bytes);
    EXPECT_TRUE(ShowsGlyphs(screen, cells, set));
    // The double box shows as the terminal's lines; the text as its ASCII stand-ins.
    EXPECT_EQ(screen.Char(3, 10), 0x250Cu);
    EXPECT_EQ(screen.Char(3, 11), 0x2500u);
    EXPECT_EQ(screen.Char(0, 0), 0x2592u) << "the backdrop from the line-drawing set";
    std::vector<uint32_t> text;
    for (int col = 12; col < 12 + 17; ++col) text.push_back(screen.Char(5, col));
    // The pound sign from the line-drawing set, the rest as ASCII stand-ins.
    const std::vector<uint32_t> want = {'>', 'C', 'a', 'f', 'e', ' ',  'M', 'e', 'n',
                                        'u', ' ', '<', '>', ' ', 0xA3, ' ', 's'};
    EXPECT_EQ(text, want);
    // The frame leaves the terminal in its own character set.
    screen.Feed("\x1b[1;1Hq");
    EXPECT_EQ(screen.Char(0, 0), uint32_t('q'));

    // Without a line-drawing set: ASCII alone.
    pc::GlyphSet plain = pc::MakeGlyphSet(pc::Charset::Ascii, nullptr, "", "");
    o.glyphs = &plain;
    bytes = pc::RenderFrame(nullptr, frame, o);
    EXPECT_TRUE(AllBelow80h(bytes));
    Screen bare(25, 80, false);
    bare.Feed(bytes);
    EXPECT_EQ(bare.Char(3, 10), uint32_t('+'));
    EXPECT_EQ(bare.Char(3, 11), uint32_t('='));
    EXPECT_EQ(bare.Char(7, 45), uint32_t('|'));
    EXPECT_EQ(bare.Char(0, 0), uint32_t('.'));
}

TEST(Charset, Latin1TerminalGetsItsLetters) {
    pc::GlyphSet set = pc::MakeGlyphSet(pc::Charset::Latin1, kXtermAcsc, "\x1b(0", "\x1b(B");
    pc::RenderOptions o;
    o.glyphs = &set;
    std::vector<uint16_t> cells = MenuScreen();
    pc::Frame frame{cells.data(), 0, 0, false};
    std::string bytes = pc::RenderFrame(nullptr, frame, o);
    // libvterm keeps seven bits of a byte outside UTF-8, so the letters are looked at as bytes.
    for (const char* letters : {"Caf\xE9", "Men\xFC", "\xAB\xBB", "\xA3", "\xDF"})
        EXPECT_NE(bytes.find(letters), std::string::npos) << testing::PrintToString(std::string(letters));
    EXPECT_EQ(bytes.find("\xC3\xA9"), std::string::npos) << "no UTF-8";
    Screen screen(25, 80, false);
    screen.Feed(bytes);
    EXPECT_EQ(screen.Char(3, 10), 0x250Cu);
    EXPECT_EQ(screen.Char(7, 45), 0x2502u);
}

// Frame after frame, diffs and all, the cells come out as the set shows them and the terminal is
// never left in the line-drawing set.
TEST(Charset, DiffsKeepTheCharacterSetRight) {
    pc::GlyphSet set = pc::MakeGlyphSet(pc::Charset::Ascii, kXtermAcsc, "\x1b(0", "\x1b(B");
    std::mt19937 random(7);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const uint8_t glyphs[] = {'a', 'Z', ' ', 0xC4, 0xB3, 0xDA, 0xCD, 0xB0, 0x10, 0x82, 0xDB, 0xFE};
    for (bool repeat : {false, true}) {
        pc::RenderOptions o;
        o.glyphs = &set;
        o.caps.repeat = repeat;
        o.caps.eraseChars = repeat;
        std::vector<uint16_t> before = MenuScreen();
        pc::Frame shown{before.data(), 0, 0, false};
        Screen screen(25, 80, false);
        screen.Feed(pc::RenderFrame(nullptr, shown, o));
        for (int step = 0; step < 40; ++step) {
            std::vector<uint16_t> next = before;
            int at = pick(kCells - 100);
            for (int k = pick(90); k > 0; --k, ++at)
                next[size_t(at)] = uint16_t((0x10 + 0x10 * pick(3)) << 8 | glyphs[pick(12)]);
            pc::Frame to{next.data(), 0, 0, false};
            std::string bytes = pc::RenderFrame(&shown, to, o);
            ASSERT_TRUE(AllBelow80h(bytes)) << "step " << step;
            screen.Feed(bytes);
            ASSERT_TRUE(ShowsGlyphs(screen, next, set)) << "step " << step << " repeat " << repeat;
            before = next;
            shown = pc::Frame{before.data(), 0, 0, false};
        }
    }
}

}  // namespace
