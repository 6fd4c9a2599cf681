// The terminal bytes that turn one 80 x 25 frame into another: changed cells only, colours as SGR.
#include <array>
#include <cstdint>
#include <string>

#include "host/display.h"
#include "pc/cp437.h"
#include "pc/machine_state.h"

namespace pc {
namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The colour adapter's palette as the monitor shows it (brown has its green halved).
constexpr Rgb kCga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Colours 16-255 of a 256-colour terminal: a 6 x 6 x 6 cube and a grey ramp. Colours 0-15 are
// left out on purpose: terminals theme them, so they would not give the adapter's palette.
constexpr Rgb Xterm256(int index) {
    if (index >= 232) {
        uint8_t v = uint8_t(8 + 10 * (index - 232));
        return {v, v, v};
    }
    int i = index - 16;
    auto level = [](int step) { return uint8_t(step == 0 ? 0 : 55 + 40 * step); };
    return {level(i / 36), level(i / 6 % 6), level(i % 6)};
}

constexpr std::array<uint8_t, 16> MakeNearest256() {
    std::array<uint8_t, 16> nearest{};
    for (int c = 0; c < 16; ++c) {
        int best = 16;
        long bestDistance = -1;
        for (int i = 16; i < 256; ++i) {
            Rgb x = Xterm256(i);
            long dr = long(x.r) - kCga[c].r, dg = long(x.g) - kCga[c].g, db = long(x.b) - kCga[c].b;
            long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        nearest[c] = uint8_t(best);
    }
    return nearest;
}
constexpr std::array<uint8_t, 16> kNearest256 = MakeNearest256();

// What one cell asks of the terminal's graphic rendition. Colours are DOS colour numbers; -1 is
// the terminal's own default (the monochrome adapter's green or amber is whatever the user has).
struct Style {
    int8_t fg = -1, bg = -1;
    bool bold = false, underline = false, reverse = false, blink = false;
    bool operator==(const Style&) const = default;
};

// The monochrome adapter knows no colours: black on black hides the text, black on grey is
// reverse video, a blue foreground underlines, the intensity bit brightens, bit 7 blinks.
Style StyleOf(uint8_t attr, bool mono, bool& invisible) {
    Style s;
    bool blink = (attr & 0x80) != 0;
    invisible = false;
    if (!mono) {
        s.fg = int8_t(attr & 0x0F);
        s.bg = int8_t((attr >> 4) & 0x07);
        s.blink = blink;
        return s;
    }
    if ((attr & 0x77) == 0x00) {
        invisible = true;
        return s;
    }
    s.blink = blink;
    if ((attr & 0x77) == 0x70) {
        s.reverse = true;
        return s;
    }
    s.bold = (attr & 0x08) != 0;
    s.underline = (attr & 0x07) == 0x01;
    return s;
}

void AppendNumber(std::string& out, int n) {
    char digits[12];
    int len = 0;
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out += digits[--len];
}

void AppendColour(std::string& out, int colour, bool background, int depth) {
    if (depth == 24) {
        out += background ? "48;2;" : "38;2;";
        AppendNumber(out, kCga[colour].r);
        out += ';';
        AppendNumber(out, kCga[colour].g);
        out += ';';
        AppendNumber(out, kCga[colour].b);
    } else if (depth == 256) {
        out += background ? "48;5;" : "38;5;";
        AppendNumber(out, kNearest256[colour]);
    } else if (background) {
        AppendNumber(out, 40 + AnsiColourOfDos(uint8_t(colour & 7)));
    } else {
        AppendNumber(out, (colour < 8 ? 30 : 90) + AnsiColourOfDos(uint8_t(colour & 7)));
    }
}

// The rendition as the terminal has it while the frame is written; unknown at the start.
struct Pen {
    Style style;
    bool known = false;
};

// The shortest SGR sequence from the pen to `want`: only what changed, or a reset when something
// must be switched off.
void AppendSgr(std::string& out, const Style& want, const Pen& pen, int depth) {
    if (pen.known && pen.style == want) return;
    const Style& cur = pen.style;
    bool reset = !pen.known || (cur.bold && !want.bold) || (cur.underline && !want.underline) ||
                 (cur.reverse && !want.reverse) || (cur.blink && !want.blink) ||
                 (cur.fg >= 0 && want.fg < 0) || (cur.bg >= 0 && want.bg < 0);
    Style base = reset ? Style{} : cur;
    out += "\x1b[";
    bool first = true;
    auto param = [&](const char* text) {
        if (!first) out += ';';
        out += text;
        first = false;
    };
    if (reset) param("0");
    if (want.bold && !base.bold) param("1");
    if (want.underline && !base.underline) param("4");
    if (want.blink && !base.blink) param("5");
    if (want.reverse && !base.reverse) param("7");
    if (want.fg >= 0 && want.fg != base.fg) {
        param("");
        AppendColour(out, want.fg, false, depth);
    }
    if (want.bg >= 0 && want.bg != base.bg) {
        param("");
        AppendColour(out, want.bg, true, depth);
    }
    out += 'm';
}

void AppendCell(std::string& out, uint16_t cell, Pen& pen, int depth, bool mono) {
    bool invisible;
    Style want = StyleOf(uint8_t(cell >> 8), mono, invisible);
    AppendSgr(out, want, pen, depth);
    pen.style = want;
    pen.known = true;
    out += invisible ? " " : Cp437ToUtf8(uint8_t(cell));
}

// Where the terminal's cursor is while the frame is written (0-based). Column kColumns means
// "just wrote the last column": a carriage return or an absolute move gets out of there.
struct Position {
    int row = 0, col = 0;
    bool known = false;
};

void AppendForward(std::string& out, int n) {
    if (n <= 0) return;
    out += "\x1b[";
    if (n > 1) AppendNumber(out, n);
    out += 'C';
}

// The shortest way to the cell: an absolute move, a forward skip on the row, or carriage return
// and line feeds to a row a little further down.
std::string MoveTo(const Position& at, int row, int col) {
    std::string best = "\x1b[";
    if (row > 0 || col > 0) AppendNumber(best, row + 1);
    if (col > 0) {
        best += ';';
        AppendNumber(best, col + 1);
    }
    best += 'H';
    if (!at.known) return best;
    std::string other;
    if (row == at.row && col > at.col && at.col < kColumns) {
        AppendForward(other, col - at.col);
    } else if (row == at.row && col < at.col) {
        other = "\r";
        AppendForward(other, col);
    } else if (row > at.row && row - at.row <= 3) {
        other = "\r";
        other.append(size_t(row - at.row), '\n');
        AppendForward(other, col);
    } else {
        return best;
    }
    return other.size() < best.size() ? other : best;
}

// Rewriting a few unchanged cells is often cheaper than jumping over them.
constexpr int kMaxGap = 8;

bool CursorShown(int col, int row, bool visible) {
    return visible && col >= 0 && col < kColumns && row >= 0 && row < kRows;
}

std::string Render(const uint16_t* shown, bool cursorKnown, int shownCol, int shownRow, bool shownVisible,
                   const Frame& to, int depth, bool mono) {
    bool full = shown == nullptr;
    bool wasShown = cursorKnown && CursorShown(shownCol, shownRow, shownVisible);
    bool show = CursorShown(to.cursorCol, to.cursorRow, to.cursorVisible);
    std::string body;
    // Hide first, so that a terminal without synchronized output shows no cursor running about.
    if (!show && (!cursorKnown || wasShown)) body += "\x1b[?25l";

    Position at;
    if (wasShown) at = {shownRow, shownCol, true};
    Pen pen;
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            int i = row * kColumns + col;
            if (!full && shown[i] == to.cells[i]) continue;
            if (!at.known || at.row != row || at.col != col) {
                std::string move = MoveTo(at, row, col);
                bool filled = false;
                if (at.known && at.row == row && col > at.col && col - at.col <= kMaxGap) {
                    std::string fill;
                    Pen fillPen = pen;
                    for (int k = at.col; k < col; ++k)
                        AppendCell(fill, to.cells[row * kColumns + k], fillPen, depth, mono);
                    bool invisible;
                    Style want = StyleOf(uint8_t(to.cells[i] >> 8), mono, invisible);
                    std::string viaFill = fill, viaMove = move;
                    AppendSgr(viaFill, want, fillPen, depth);
                    AppendSgr(viaMove, want, pen, depth);
                    if (viaFill.size() < viaMove.size()) {
                        body += fill;
                        pen = fillPen;
                        filled = true;
                    }
                }
                if (!filled) body += move;
            }
            AppendCell(body, to.cells[i], pen, depth, mono);
            at = {row, col + 1, true};
        }
    }
    if (show) {
        if (!at.known || at.row != to.cursorRow || at.col != to.cursorCol)
            body += MoveTo(at, to.cursorRow, to.cursorCol);
        if (!wasShown) body += "\x1b[?25h";
    }
    if (body.empty()) return body;
    return kSyncBegin + body + kSyncEnd;
}

}  // namespace

std::string RenderDiff(const uint16_t* shown, bool shownValid, const Frame& to, int colourDepth, bool mono) {
    return Render(shownValid ? shown : nullptr, false, -1, -1, false, to, colourDepth, mono);
}

std::string RenderFrameDiff(const Frame* shown, const Frame& to, int colourDepth, bool mono) {
    if (!shown) return Render(nullptr, false, -1, -1, false, to, colourDepth, mono);
    return Render(shown->cells, true, shown->cursorCol, shown->cursorRow, shown->cursorVisible, to,
                  colourDepth, mono);
}

void CgaColour(uint8_t colour, uint8_t& red, uint8_t& green, uint8_t& blue) {
    const Rgb& c = kCga[colour & 0x0F];
    red = c.r;
    green = c.g;
    blue = c.b;
}

uint8_t NearestCgaColour(uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t best = 0;
    long bestDistance = -1;
    for (uint8_t i = 0; i < 16; ++i) {
        long dr = long(red) - kCga[i].r, dg = long(green) - kCga[i].g, db = long(blue) - kCga[i].b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace pc
