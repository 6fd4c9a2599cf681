// A terminal emulator in memory for the display tests: bytes in, cells and cursor out.
#pragma once

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/display.h"
#include "pc/cp437.h"
#include "pc/machine_state.h"
#include "program/program.h"

namespace displaytest {

// Wraps a libvterm terminal so that a test can feed it bytes and read back what a user would see,
// then compares that with a text-mode frame. Bytes go in through Feed; cells are read from
// libvterm on demand, while property changes and replies come back through callbacks that store
// them in the object. Shows walks a frame of character and attribute words, works out the look
// each one calls for at the given colour depth or under the monochrome rules, and reports the
// first cell that differs. The palette tables and Xterm256 supply the expected colours.
class Screen {
   public:
    // `utf8` false: a terminal in a locale that is not UTF-8 (bytes are Latin-1).
    Screen(int rows = 25, int cols = 80, bool utf8 = true) : rows_(rows), cols_(cols) {
        vt_ = vterm_new(rows, cols);
        vterm_set_utf8(vt_, utf8 ? 1 : 0);
        screen_ = vterm_obtain_screen(vt_);
        static const VTermScreenCallbacks callbacks = [] {
            VTermScreenCallbacks c{};
            c.settermprop = &Screen::OnProp;
            return c;
        }();
        // libvterm keeps the pointer to the callback table rather than a copy, so the table is
        // static; `this` comes back as the user pointer of each callback.
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        // Without this libvterm has no second buffer and refuses the switch to the alternate
        // screen, so AltScreen() would stay false.
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        vterm_output_set_callback(vt_, &Screen::OnOutput, this);
    }
    ~Screen() { vterm_free(vt_); }
    // The emulator holds this object's address for its callbacks and the destructor frees it, so a
    // copy would share the callbacks' target and free the terminal twice.
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // A sequence may be split between two calls, since the parser keeps its state from one to the
    // next.
    void Feed(const std::string& bytes) {
        vterm_input_write(vt_, bytes.data(), bytes.size());
        vterm_screen_flush_damage(screen_);
    }
    void Resize(int rows, int cols) {
        rows_ = rows;
        cols_ = cols;
        vterm_set_size(vt_, rows, cols);
    }

    VTermScreenCell Cell(int row, int col) const {
        // Zeroed first because libvterm leaves the cell untouched when the position is outside the
        // screen; such a cell then reads as blank.
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
        return cell;
    }
    // The character shown, with never-written cells as blanks.
    uint32_t Char(int row, int col) const {
        uint32_t c = Cell(row, col).chars[0];
        return c == 0 ? 0x20 : c;
    }
    // Takes the colour by value because the conversion rewrites it in place, turning indexed and
    // default colours into RGB.
    void Rgb(VTermColor colour, uint8_t& r, uint8_t& g, uint8_t& b) const {
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        r = colour.rgb.red;
        g = colour.rgb.green;
        b = colour.rgb.blue;
    }
    VTermPos Cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    bool CursorVisible() const { return cursorVisible_; }
    bool AltScreen() const { return altScreen_; }
    int MouseMode() const { return mouse_; }
    // What the emulator answered (device attributes and the like), taken away.
    std::string TakeAnswers() {
        // The swap leaves answers_ empty, so each reply is handed out once.
        std::string a;
        a.swap(answers_);
        return a;
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

   private:
    // The property decides which member of the value union is valid. Returning 1 tells libvterm
    // that the change was accepted.
    static int OnProp(VTermProp prop, VTermValue* value, void* user) {
        Screen* self = static_cast<Screen*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
        if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
        if (prop == VTERM_PROP_MOUSE) self->mouse_ = value->number;
        return 1;
    }
    static void OnOutput(const char* bytes, size_t length, void* user) {
        // Appends, because one reply may arrive in several pieces.
        static_cast<Screen*>(user)->answers_.append(bytes, length);
    }

    VTerm* vt_;
    VTermScreen* screen_;
    int rows_, cols_;
    bool cursorVisible_ = true;
    bool altScreen_ = false;
    int mouse_ = 0;
    std::string answers_;
};

struct Rgb {
    uint8_t r, g, b;
};
// The colour adapter's palette as its monitor shows it.
constexpr Rgb kPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// Colours 16-255 as xterm and its kin define them (libvterm's own cube differs).
inline Rgb Xterm256(int index) {
    // The grey ramp: 232 gives 8 and 255 gives 238, in steps of 10.
    if (index >= 232) {
        uint8_t v = uint8_t(8 + 10 * (index - 232));
        return {v, v, v};
    }
    const uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
    // The 6x6x6 cube, red most significant. Index 110 gives i = 94, so levels 2, 3 and 4: 135,
    // 175, 215. An index below 16 would go negative and read outside the table, so callers must
    // rule it out first.
    int i = index - 16;
    return {levels[i / 36], levels[i / 6 % 6], levels[i % 6]};
}
// DOS colour number to the terminal's colour number (black red green yellow blue magenta cyan white).
constexpr int kTerminalIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct MonoLook {
    bool hidden, bold, underline, reverse, blink;
};
// The monochrome adapter's rules.
inline MonoLook MonoOf(uint8_t a) {
    MonoLook look{};
    look.blink = (a & 0x80) != 0;
    // The mask drops the blink and intensity bits, so 00h, 08h, 80h and 88h are all hidden, and
    // the blink noted above is discarded with them.
    if ((a & 0x77) == 0) return {true, false, false, false, false};
    // 70h, 78h, F0h and F8h are reverse. Returning here means that the intensity bit of 78h does
    // not ask for bold.
    if ((a & 0x77) == 0x70) {
        look.reverse = true;
        return look;
    }
    look.bold = (a & 0x08) != 0;
    // Only the low three bits count, so 01h and 09h are both underlined, the second one also bold.
    look.underline = (a & 0x07) == 1;
    return look;
}

// Checks every cell of the emulator against the frame: glyph, colours and renditions.
inline ::testing::AssertionResult Shows(const Screen& screen, const uint16_t* cells, int depth, bool mono) {
    for (int row = 0; row < pc::kRows; ++row) {
        for (int col = 0; col < pc::kColumns; ++col) {
            // The character is in the low byte and the attribute in the high byte: 1F41h is 'A'
            // with attribute 1Fh.
            uint16_t want = cells[row * pc::kColumns + col];
            uint8_t ch = uint8_t(want), attr = uint8_t(want >> 8);
            VTermScreenCell cell = screen.Cell(row, col);
            uint32_t shown = cell.chars[0] == 0 ? 0x20 : cell.chars[0];
            char where[64];
            std::snprintf(where, sizeof where, "cell %d,%d (%02X %02X): ", col, row, ch, attr);
            auto fail = [&](const char* what) { return ::testing::AssertionFailure() << where << what; };
            bool blank = ch == 0 || (mono && MonoOf(attr).hidden);
            // Compared as code page bytes, so the emulator's Unicode character has to map back to
            // the frame's byte. A zero byte or a hidden cell must show a space instead.
            if (blank ? shown != 0x20 : pc::UnicodeToCp437(shown) != ch) {
                return fail("glyph") << " shows U+" << std::hex << shown;
            }
            // A blank shows nothing of its foreground, intensity or blinking: terminals differ in
            // what they keep of those where they erase, and the renderer writes a blank in whatever
            // foreground its pen has.
            bool plainBlank =
                (blank || ch == 0x20) && !(mono && (MonoOf(attr).underline || MonoOf(attr).reverse));
            if (mono) {
                MonoLook look = MonoOf(attr);
                // Blinking is still compared below, so a plain blank must have it off, whereas its
                // bold is not looked at.
                if (plainBlank) look.bold = look.blink = false;
                if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
                    return fail("mono uses the terminal's own colours");
                if (!plainBlank && bool(cell.attrs.bold) != look.bold) return fail("bold");
                // The underline field holds a style and not just a flag, so any style counts as
                // underlined.
                if ((cell.attrs.underline != 0) != look.underline) return fail("underline");
                if (bool(cell.attrs.reverse) != look.reverse) return fail("reverse");
                if (bool(cell.attrs.blink) != look.blink) return fail("blink");
                continue;
            }
            if (bool(cell.attrs.blink) != ((attr & 0x80) != 0 && !plainBlank)) return fail("blink");
            // In colour, brightness has to come from the colour number itself, so bold is refused
            // except on a blank, where it cannot be seen.
            if ((cell.attrs.bold && !plainBlank) || cell.attrs.reverse || cell.attrs.underline)
                return fail("stray rendition");
            // Attribute 9Eh splits into foreground 14, background 1 and the blink bit, which is
            // why the background has only eight values.
            int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
            // What is checked of the foreground: nothing for a blank.
            bool fgShown = !plainBlank;
            if (depth == 16) {
                // The kind of colour is checked before its index is read, as the index means
                // nothing in a colour stored as RGB.
                if ((fgShown && !VTERM_COLOR_IS_INDEXED(&cell.fg)) || !VTERM_COLOR_IS_INDEXED(&cell.bg))
                    return fail("16 colours are indexed");
                // The low three bits are reordered and the bright bit is kept: 9 becomes 4 + 8 =
                // 12.
                if (fgShown && cell.fg.indexed.idx != kTerminalIndex[fg & 7] + (fg & 8))
                    return fail("foreground");
                if (cell.bg.indexed.idx != kTerminalIndex[bg]) return fail("background");
                continue;
            }
            if (depth == 24 && ((fgShown && !VTERM_COLOR_IS_RGB(&cell.fg)) || !VTERM_COLOR_IS_RGB(&cell.bg)))
                return fail("direct colour expected");
            if (depth == 256) {
                // The themed colours 0-15 would not give the adapter's palette.
                if ((fgShown && (!VTERM_COLOR_IS_INDEXED(&cell.fg) || cell.fg.indexed.idx < 16)) ||
                    !VTERM_COLOR_IS_INDEXED(&cell.bg) || cell.bg.indexed.idx < 16)
                    return fail("256 colours use the fixed part of the palette");
            }
            // Direct colour must match exactly. The 256-colour palette has no AAh or 55h level;
            // its nearest cube levels, 175 and 95, are off by 5 and 10, so 12 lets them pass while
            // the next level, 135, is too far from either.
            int tolerance = depth == 24 ? 0 : 12;
            auto near = [&](VTermColor c, const Rgb& p) {
                uint8_t r, g, b;
                if (depth == 256) {
                    // Computed here rather than asked of the emulator, whose own cube differs. The
                    // check above has already refused indexes below 16.
                    Rgb x = Xterm256(c.indexed.idx);
                    r = x.r, g = x.g, b = x.b;
                } else {
                    screen.Rgb(c, r, g, b);
                }
                return std::abs(r - p.r) <= tolerance && std::abs(g - p.g) <= tolerance &&
                       std::abs(b - p.b) <= tolerance;
            };
            if (fgShown && !near(cell.fg, kPalette[fg])) return fail("foreground colour");
            if (!near(cell.bg, kPalette[bg])) return fail("background colour");
        }
    }
    // Reached only when every cell of the frame matched; the cursor is not part of the comparison,
    // so tests check it separately through Screen.
    return ::testing::AssertionSuccess();
}

}  // namespace displaytest
