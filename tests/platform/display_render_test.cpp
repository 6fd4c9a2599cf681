// The renderer's output, fed to a terminal emulator, must show exactly the frame it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "host/display.h"
#include "pc/cp437.h"
#include "pc/machine_state.h"
#include "program/program.h"
#include "tests/platform/display_vterm.h"

namespace {

using displaytest::Screen;
using displaytest::Shows;
constexpr int kCells = pc::kRows * pc::kColumns;

std::vector<uint16_t> Filled(uint16_t cell) {
    return std::vector<uint16_t>(kCells, cell);
}

pc::Frame FrameOf(const std::vector<uint16_t>& cells, int col = 0, int row = 0, bool visible = false) {
    return pc::Frame{cells.data(), col, row, visible};
}

std::string Full(const pc::Frame& f, int depth = 24, bool mono = false) {
    return pc::RenderFrameDiff(nullptr, f, depth, mono);
}

// Cursor movements in the bytes: CSI ... H and CSI ... C.
int CursorMoves(const std::string& bytes) {
    int moves = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
        size_t j = i + 2;
        while (j < bytes.size() &&
               ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' || bytes[j] == '?'))
            ++j;
        if (j < bytes.size() && (bytes[j] == 'H' || bytes[j] == 'C')) ++moves;
    }
    return moves;
}

TEST(Cp437, KnownGlyphsAndTheWayBack) {
    struct Case {
        uint8_t code;
        uint32_t cp;
    };
    const Case cases[] = {
        {0x00, 0x20},   {0x01, 0x263A}, {0x02, 0x263B}, {0x07, 0x2022}, {0x0A, 0x25D9},
        {0x0D, 0x266A}, {0x1A, 0x2192}, {0x1F, 0x25BC}, {0x41, 0x41},   {0x7F, 0x2302},
        {0x80, 0xC7},   {0x9E, 0x20A7}, {0xA9, 0x2310}, {0xB0, 0x2591}, {0xB3, 0x2502},
        {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xE1, 0xDF},
        {0xE6, 0xB5},   {0xF9, 0x2219}, {0xFA, 0xB7},   {0xFE, 0x25A0}, {0xFF, 0xA0},
    };
    Screen screen;
    for (const Case& c : cases) {
        std::string bytes = pc::Cp437ToUtf8(c.code);
        screen.Feed("\x1b[H" + bytes);
        EXPECT_EQ(screen.Char(0, 0), c.cp) << std::hex << int(c.code);
    }
    // Every code but NUL has a glyph of its own, and the glyph leads back to the code.
    for (int code = 1; code < 256; ++code) {
        screen.Feed(std::string("\x1b[H") + pc::Cp437ToUtf8(uint8_t(code)));
        EXPECT_EQ(pc::UnicodeToCp437(screen.Char(0, 0)), code) << std::hex << code;
    }
    EXPECT_EQ(pc::UnicodeToCp437(0x20AC), '?');  // euro sign: not in the code page
    EXPECT_EQ(pc::UnicodeToCp437(0x4E00), '?');
    EXPECT_EQ(pc::UnicodeToCp437(0x10FFFF), '?');
    EXPECT_EQ(pc::UnicodeToCp437('a'), 'a');
    EXPECT_EQ(pc::UnicodeToCp437(0x03B2), 0xE1);  // beta shares the sharp s
}

TEST(RenderDiff, EveryGlyphReachesTheTerminal) {
    std::vector<uint16_t> cells(kCells);
    for (int i = 0; i < kCells; ++i) cells[i] = uint16_t(0x0700 | (i % 256));
    for (bool mono : {false, true}) {
        Screen screen;
        screen.Feed(Full(FrameOf(cells), 16, mono));
        EXPECT_TRUE(Shows(screen, cells.data(), 16, mono)) << "mono " << mono;
    }
}

TEST(RenderDiff, EveryAttributeAtEveryColourDepth) {
    std::vector<uint16_t> cells(kCells);
    // Each attribute in several neighbourhoods, so that every change of rendition is exercised.
    for (int i = 0; i < kCells; ++i) cells[i] = uint16_t(((i * 37) % 256) << 8 | ('A' + i % 26));
    for (int i = 0; i < 256; ++i) cells[1000 + i] = uint16_t(i << 8 | 'x');
    for (int depth : {16, 256, 24}) {
        Screen screen;
        screen.Feed(Full(FrameOf(cells), depth));
        EXPECT_TRUE(Shows(screen, cells.data(), depth, false)) << "depth " << depth;
    }
    Screen mono;
    mono.Feed(Full(FrameOf(cells), 24, true));
    EXPECT_TRUE(Shows(mono, cells.data(), 24, true));
}

TEST(RenderDiff, MonochromeAttributes) {
    struct Case {
        uint8_t attr;
        bool hidden, bold, underline, reverse, blink;
    };
    const Case cases[] = {
        {0x07, false, false, false, false, false}, {0x0F, false, true, false, false, false},
        {0x70, false, false, false, true, false},  {0x01, false, false, true, false, false},
        {0x09, false, true, true, false, false},   {0x00, true, false, false, false, false},
        {0x88, true, false, false, false, false},  {0x87, false, false, false, false, true},
        {0xF0, false, false, false, true, true},   {0x8F, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> cells = Filled(0x0720);
        cells[5] = uint16_t(c.attr << 8 | 'M');
        Screen screen;
        screen.Feed(Full(FrameOf(cells), 16, true));
        VTermScreenCell cell = screen.Cell(0, 5);
        SCOPED_TRACE(c.attr);
        EXPECT_EQ(screen.Char(0, 5), c.hidden ? 0x20u : uint32_t('M'));
        EXPECT_EQ(bool(cell.attrs.bold), c.bold);
        EXPECT_EQ(cell.attrs.underline != 0, c.underline);
        EXPECT_EQ(bool(cell.attrs.reverse), c.reverse);
        EXPECT_EQ(bool(cell.attrs.blink), c.blink);
    }
}

TEST(RenderDiff, CursorPositionAndVisibility) {
    struct Case {
        int col, row;
        bool visible;
        bool shown;  // the terminal shows it
    };
    const Case cases[] = {
        {0, 0, true, true},   {79, 24, true, true}, {10, 5, false, false},
        {40, 12, true, true}, {0, 25, true, false},  // below the screen: the PC's way of hiding it
        {80, 3, true, false},
    };
    std::vector<uint16_t> cells = Filled(0x1F41);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        Screen screen;
        screen.Feed(Full(FrameOf(cells, c.col, c.row, c.visible)));
        EXPECT_EQ(screen.CursorVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(screen.Cursor().col, c.col);
            EXPECT_EQ(screen.Cursor().row, c.row);
        }
        // The older entry point knows nothing of the shown cursor and always states it.
        Screen again;
        again.Feed("\x1b[?25l");
        again.Feed(pc::RenderDiff(cells.data(), true, FrameOf(cells, c.col, c.row, c.visible), 24, false));
        EXPECT_EQ(again.CursorVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(again.Cursor().col, c.col);
        }
    }
}

// A terminal that holds the old frame and receives the diff shows the new frame, whatever
// changed: single cells, scattered runs, whole screens, the cursor, every colour depth.
TEST(RenderDiff, DiffsTurnTheOldFrameIntoTheNew) {
    std::mt19937 random(20240611);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int depth : {16, 256, 24}) {
        for (bool mono : {false, true}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " mono " << mono);
            std::vector<uint16_t> cells = Filled(0x1720);
            pc::Frame shown = FrameOf(cells, 3, 3, true);
            Screen screen;
            screen.Feed(Full(shown, depth, mono));
            std::vector<uint16_t> before = cells;
            for (int step = 0; step < 60; ++step) {
                std::vector<uint16_t> next = before;
                const int sizes[] = {1, 2, 5, 40, 400, kCells};
                int changes = sizes[pick(6)];
                int start = pick(kCells);
                for (int k = 0; k < changes; ++k) {
                    // Mostly runs, sometimes scattered cells, attributes from a small set or any.
                    int i = pick(3) == 0 ? pick(kCells) : (start + k) % kCells;
                    uint8_t attr = pick(2) ? uint8_t(pick(256)) : uint8_t(0x17 + 0x10 * pick(3));
                    next[i] = uint16_t(attr << 8 | pick(256));
                }
                pc::Frame to = FrameOf(next, pick(82), pick(27), pick(3) != 0);
                pc::Frame from = FrameOf(before, shown.cursorCol, shown.cursorRow, shown.cursorVisible);
                screen.Feed(pc::RenderFrameDiff(&from, to, depth, mono));
                ASSERT_TRUE(Shows(screen, next.data(), depth, mono)) << "step " << step;
                bool visible = to.cursorVisible && to.cursorCol < 80 && to.cursorRow < 25;
                ASSERT_EQ(screen.CursorVisible(), visible) << "step " << step;
                if (visible) {
                    ASSERT_EQ(screen.Cursor().col, to.cursorCol) << "step " << step;
                    ASSERT_EQ(screen.Cursor().row, to.cursorRow) << "step " << step;
                }
                before = next;
                shown = FrameOf(before, to.cursorCol, to.cursorRow, to.cursorVisible);
            }
        }
    }
}

TEST(RenderDiff, SmallChangesCostFewBytes) {
    // A menu-like screen: blue backdrop, a framed grey window, white text.
    std::vector<uint16_t> cells = Filled(0x1FB0);
    for (int row = 3; row < 18; ++row)
        for (int col = 3; col < 40; ++col) cells[row * 80 + col] = uint16_t(0x70 << 8 | ('a' + col % 26));
    pc::Frame frame = FrameOf(cells, 5, 5, false);
    std::string full = Full(frame, 24);
    EXPECT_EQ(full.rfind(pc::kSyncBegin, 0), 0u);
    EXPECT_EQ(full.substr(full.size() - 8), pc::kSyncEnd);

    EXPECT_EQ(pc::RenderFrameDiff(&frame, frame, 24, false), "") << "nothing changed: nothing to write";

    std::vector<uint16_t> one = cells;
    one[12 * 80 + 20] = 0x4E2A;  // one cell, new colours
    std::string diff = pc::RenderFrameDiff(&frame, FrameOf(one, 5, 5, false), 24, false);
    std::string diff16 = pc::RenderFrameDiff(&frame, FrameOf(one, 5, 5, false), 16, false);
    std::string withCursor = pc::RenderFrameDiff(&frame, FrameOf(one, 5, 5, true), 16, false);
    frame.cursorVisible = true;
    std::string cursorKept = pc::RenderFrameDiff(&frame, FrameOf(one, 5, 5, true), 16, false);
    std::printf(
        "[ bytes    ] full frame %zu (direct colour), one cell %zu (direct) %zu (16 colours), "
        "%zu (cursor shown)\n",
        full.size(), diff.size(), diff16.size(), cursorKept.size());
    EXPECT_LE(diff.size(), 64u);
    EXPECT_LE(diff16.size(), 44u);
    EXPECT_LE(cursorKept.size(), 50u);
    // To the cell, and back to where the cursor stands hidden (screen readers follow it).
    EXPECT_EQ(CursorMoves(diff16), 2);
    EXPECT_GT(withCursor.size(), diff16.size());

    // A run of changed cells on a row is written in one go, gaps of a few cells are written over.
    std::vector<uint16_t> run = cells;
    for (int col = 10; col < 30; ++col) run[7 * 80 + col] = 0x7041;
    run[7 * 80 + 32] = 0x7042;
    EXPECT_EQ(CursorMoves(pc::RenderFrameDiff(&frame, FrameOf(run, 5, 5, false), 16, false)), 2);
    Screen screen;
    screen.Feed(Full(frame, 16));
    screen.Feed(pc::RenderFrameDiff(&frame, FrameOf(run, 5, 5, false), 16, false));
    EXPECT_TRUE(Shows(screen, run.data(), 16, false));
}

// Shown or hidden, the cursor ends every frame on the BIOS cursor's cell, where screen readers and
// braille displays look; the next frame starts from there. One off the screen is left alone.
TEST(RenderDiff, TheHiddenCursorStandsOnItsCell) {
    std::vector<uint16_t> cells = Filled(0x1FB0);
    pc::Frame frame = FrameOf(cells, 5, 5, false);
    Screen screen;
    screen.Feed(Full(frame, 16));
    EXPECT_FALSE(screen.CursorVisible());
    EXPECT_EQ(screen.Cursor().row, 5);
    EXPECT_EQ(screen.Cursor().col, 5);
    std::vector<uint16_t> moved = cells;
    moved[20 * 80 + 70] = 0x4E2A;
    const struct { int col, row; } places[] = {{12, 9}, {12, 9}, {0, 0}, {79, 24}, {30, 3}};
    pc::Frame from = frame;
    for (const auto& p : places) {
        pc::Frame to = FrameOf(moved, p.col, p.row, false);
        screen.Feed(pc::RenderFrameDiff(&from, to, 16, false));
        EXPECT_TRUE(Shows(screen, moved.data(), 16, false)) << p.col << "," << p.row;
        EXPECT_FALSE(screen.CursorVisible());
        EXPECT_EQ(screen.Cursor().row, p.row) << "hidden cursor to " << p.col << "," << p.row;
        EXPECT_EQ(screen.Cursor().col, p.col) << "hidden cursor to " << p.col << "," << p.row;
        from = to;
    }
    EXPECT_EQ(pc::RenderFrameDiff(&from, from, 16, false), "") << "where it stands: nothing to write";
    pc::Frame off = FrameOf(moved, 80, 30, false);
    EXPECT_EQ(pc::RenderFrameDiff(&from, off, 16, false), "") << "off the screen: left where it is";
}

// What a terminal can do, in every combination the renderer distinguishes.
std::vector<pc::RenderOptions> EveryCapabilitySet(int depth, bool mono) {
    std::vector<pc::RenderOptions> all;
    for (int bits = 0; bits < 128; ++bits) {
        pc::RenderOptions o;
        o.colourDepth = depth;
        o.mono = mono;
        o.caps.backgroundErase = bits & 1;
        o.caps.repeat = bits & 2;
        o.caps.eraseChars = bits & 4;
        o.caps.eraseLine = bits & 8;
        o.exactSize = bits & 16;
        o.repeatAnyGlyph = bits & 32;
        o.rawOutput = bits & 64;
        if (bits & 1) std::snprintf(o.caps.clear, sizeof o.caps.clear, "\x1b[H\x1b[J");
        all.push_back(o);
    }
    return all;
}

std::string Describe(const pc::RenderOptions& o) {
    return testing::PrintToString(std::vector<int>{o.colourDepth, o.mono, o.caps.backgroundErase,
                                                   o.caps.repeat, o.caps.eraseChars, o.caps.eraseLine,
                                                   o.exactSize, o.repeatAnyGlyph, o.rawOutput});
}

// Frames of the kind the programs draw: blank areas in a few colours, runs of one glyph, text.
std::vector<uint16_t> Scene(std::mt19937& random) {
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const uint16_t looks[] = {0x0720, 0x1F20, 0x2FB0, 0x4F20, 0x1FCD, 0x0700, 0x9F20, 0x1E41, 0x7020, 0x0020};
    std::vector<uint16_t> cells = Filled(looks[pick(10)]);
    for (int k = pick(12); k > 0; --k) {
        int row = pick(25), col = pick(80), rows = 1 + pick(12), cols = 1 + pick(80);
        uint16_t look = pick(4) == 0 ? uint16_t(pick(256) << 8 | pick(256)) : looks[pick(10)];
        for (int r = row; r < std::min(25, row + rows); ++r)
            for (int c = col; c < std::min(80, col + cols); ++c) cells[r * 80 + c] = look;
    }
    for (int k = pick(6); k > 0; --k) {
        int at = pick(kCells - 30);
        for (int n = pick(30); n > 0; --n, ++at)
            cells[at] = uint16_t((cells[at] & 0xFF00) | ('a' + pick(26)));
    }
    return cells;
}

// Whatever the terminal can do, the frame that comes out is the frame asked for, cell by cell,
// after a full redraw and after every diff.
TEST(RenderFrame, EveryCapabilityGivesTheSameCells) {
    std::mt19937 random(424242);
    for (int depth : {16, 256, 24}) {
        for (bool mono : {false, true}) {
            for (const pc::RenderOptions& o : EveryCapabilitySet(depth, mono)) {
                SCOPED_TRACE(Describe(o));
                Screen screen;
                std::vector<uint16_t> before = Scene(random);
                pc::Frame shown = FrameOf(before, 0, 0, false);
                screen.Feed(pc::RenderFrame(nullptr, shown, o));
                ASSERT_TRUE(Shows(screen, before.data(), depth, mono));
                for (int step = 0; step < 4; ++step) {
                    std::vector<uint16_t> next = Scene(random);
                    if (step % 2) {  // a few changes on the last frame instead of a new one
                        next = before;
                        for (int k = 0; k < 40; ++k) next[(step * 977 + k * 131) % kCells] = 0x1F20;
                    }
                    pc::Frame to = FrameOf(next, step * 7 % 80, step * 3 % 25, step % 3 == 0);
                    screen.Feed(pc::RenderFrame(&shown, to, o));
                    ASSERT_TRUE(Shows(screen, next.data(), depth, mono)) << "step " << step;
                    ASSERT_EQ(screen.CursorVisible(), to.cursorVisible) << "step " << step;
                    if (to.cursorVisible) {
                        ASSERT_EQ(screen.Cursor().col, to.cursorCol);
                        ASSERT_EQ(screen.Cursor().row, to.cursorRow);
                    }
                    before = next;
                    shown = FrameOf(before, to.cursorCol, to.cursorRow, to.cursorVisible);
                }
            }
        }
    }
}

int Count(const std::string& bytes, const std::string& what) {
    int n = 0;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
}

// The glyphs written: bytes that are not part of an escape sequence.
std::string Glyphs(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
            continue;
        }
        if (bytes[i] == '\r' || bytes[i] == '\n') continue;
        text += bytes[i];
    }
    return text;
}

pc::RenderOptions Capable(int depth = 256) {
    pc::RenderOptions o;
    o.colourDepth = depth;
    o.caps = pc::ReadTerminalCaps("xterm-256color");
    o.exactSize = true;
    return o;
}

TEST(RenderFrame, TerminfoTellsWhatTheTerminalCanDo) {
    pc::TerminalCaps xterm = pc::ReadTerminalCaps("xterm-256color");
    EXPECT_TRUE(xterm.backgroundErase);
    EXPECT_TRUE(xterm.repeat);
    EXPECT_TRUE(xterm.eraseChars);
    EXPECT_TRUE(xterm.eraseLine);
    pc::TerminalCaps tmux = pc::ReadTerminalCaps("tmux-256color");
    EXPECT_FALSE(tmux.backgroundErase);
    EXPECT_FALSE(tmux.repeat);
    pc::TerminalCaps unknown = pc::ReadTerminalCaps("no-such-terminal-here");
    EXPECT_FALSE(unknown.backgroundErase || unknown.repeat || unknown.eraseChars || unknown.eraseLine);
    EXPECT_STREQ(unknown.clear, "\x1b[H\x1b[2J");
}

// A screen cleared to one colour is one erase in that colour where the terminal erases in the
// current background; elsewhere each cell is written.
TEST(RenderFrame, AWholeScreenClearIsOneErase) {
    std::vector<uint16_t> menus(kCells);
    for (int i = 0; i < kCells; ++i) menus[i] = uint16_t((i % 7 ? 0x2F : 0x1E) << 8 | (i % 5 ? 0xB0 : 'x'));
    std::vector<uint16_t> blank = Filled(0x0720);
    pc::Frame from = FrameOf(menus), to = FrameOf(blank);
    std::string cleared = pc::RenderFrame(&from, to, Capable());
    EXPECT_EQ(Count(cleared, "\x1b[H\x1b[2J"), 1) << cleared;
    EXPECT_EQ(Glyphs(cleared), "") << "no blank written";
    EXPECT_LT(cleared.size(), 48u);
    Screen screen;
    screen.Feed(Full(from, 256));
    screen.Feed(cleared);
    EXPECT_TRUE(Shows(screen, blank.data(), 256, false));

    // The same from nothing known (a program's first frame) and in blue.
    std::vector<uint16_t> blue = Filled(0x1F20);
    EXPECT_EQ(Glyphs(pc::RenderFrame(nullptr, FrameOf(blue), Capable())), "");

    // A terminal larger than the PC's screen is erased in its own colours, so that nothing
    // outside the screen turns blue; the blue is then written.
    pc::RenderOptions larger = Capable();
    larger.exactSize = false;
    std::string wide = pc::RenderFrame(nullptr, FrameOf(blue), larger);
    EXPECT_EQ(Count(wide, std::string("\x1b[0m") + larger.caps.clear), 1) << wide;
    Screen big(30, 100);
    big.Feed(wide);
    EXPECT_TRUE(Shows(big, blue.data(), 256, false));
    for (int row = 0; row < 30; ++row) {
        for (int col = row < 25 ? 80 : 0; col < 100; ++col) {
            VTermScreenCell cell = big.Cell(row, col);
            ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << row << "," << col;
        }
    }
    pc::RenderOptions basic;
    basic.colourDepth = 256;
    EXPECT_EQ(Glyphs(pc::RenderFrame(&from, to, basic)).size(), size_t(kCells)) << "without bce";
}

// Blank cells that the terminal already shows blank in the same colours are not written again,
// but for one between changes, where writing it over is shorter than a move past it.
TEST(RenderFrame, BlanksShownAlreadyAreNotWrittenAgain) {
    std::vector<uint16_t> window = Filled(0x2FB0);
    for (int row = 5; row < 19; ++row)
        for (int col = 20; col < 57; ++col) window[row * 80 + col] = 0x1F20;
    std::vector<uint16_t> text = window;
    const char* line = "Item One";
    for (int row = 7; row < 17; row += 3)
        for (int k = 0; line[k]; ++k) text[row * 80 + 30 + k] = uint16_t(0x1E00 | uint8_t(line[k]));
    pc::Frame from = FrameOf(window), to = FrameOf(text);
    // The blank inside "Item One" is a blank on the window's blue already: only the letters go,
    // and that blank, written over in their pen (a byte, where a move past it takes three).
    for (const pc::RenderOptions& o : {Capable(), pc::RenderOptions{}}) {
        std::string diff = pc::RenderFrame(&from, to, o);
        EXPECT_EQ(Glyphs(diff), "Item OneItem OneItem OneItem One");
        // One rendition for all: the letters' m and the pen's.
        EXPECT_EQ(Count(diff, "m"), 4 + 1) << diff;
    }
    // NUL and space look the same.
    std::vector<uint16_t> nul = window;
    for (int col = 20; col < 57; ++col) nul[6 * 80 + col] = 0x1F00;
    EXPECT_EQ(pc::RenderFrame(&from, FrameOf(nul), Capable()), "");
}

// Runs of one glyph use the repeat: always for glyphs of one byte, for the backdrop's light shade
// only where the terminal showed it repeats those too.
TEST(RenderFrame, RunsOfOneGlyphAreRepeated) {
    std::vector<uint16_t> backdrop = Filled(0x2FB0);
    std::vector<uint16_t> dashes = Filled(0x1F2D);
    pc::RenderOptions o = Capable();
    std::string ascii = pc::RenderFrame(nullptr, FrameOf(dashes), o);
    std::string shadeNot = pc::RenderFrame(nullptr, FrameOf(backdrop), o);
    o.repeatAnyGlyph = true;
    std::string shade = pc::RenderFrame(nullptr, FrameOf(backdrop), o);
    EXPECT_EQ(Count(ascii, "b"), 25);  // one repeat per row
    EXPECT_LT(ascii.size(), 300u);
    EXPECT_EQ(Count(shadeNot, "\xe2\x96\x91"), kCells) << "every shade written";
    EXPECT_EQ(Count(shade, "\xe2\x96\x91"), 25);
    EXPECT_LT(shade.size(), 400u);
    std::printf("[ bytes    ] backdrop: %zu repeated, %zu written out; dashes %zu\n", shade.size(),
                shadeNot.size(), ascii.size());
    for (const std::string* bytes : {&ascii, &shade}) {
        Screen screen;
        screen.Feed(*bytes);
        EXPECT_TRUE(Shows(screen, bytes == &ascii ? dashes.data() : backdrop.data(), 256, false));
    }
}

}  // namespace
