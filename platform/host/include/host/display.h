// Video memory presented to the terminal.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Flush point: writes to the terminal only the cells (and cursor) that differ from the frame it
// shows now, as one write in synchronized-output mode. Called on every wait for input, sleep,
// child start and program end; `force` redraws everything. Headless machines draw nothing.
void PresentFrame(bool force = false);

// Called by writers that do not wait (teletype output, block moves): presents at most 60 times a
// second so that progress is seen as it happens, counted from the program's start.
void MaybePresentFrame();

// True when a flush would show something new: video memory, the cursor or the mouse pointer
// differ from what the terminal shows (pacing waits only for such frames).
bool FrameChanged();

// The terminal shows video memory's cells as they are now (the cursor aside): a program handed
// the screen as the menus left it (the item keeps the screen) sees what the user sees.
bool ScreenShown();

// Someone else drew over the whole terminal: the next flush draws everything.
void ForgetShownFrame();

// The program about to be started draws its own screen over video memory at once: the flush
// before it starts (DOS Exec's) shows nothing, and the terminal keeps what it shows, which is what
// that program's first frame is drawn against.
void LeaveFrameToNextProgram();

// Before a host program writes to the terminal: the PC's screen as it is now, with the cursor
// shown where the BIOS has it, as cheaply as the terminal allows. What the terminal shows
// afterwards is the program's business: the next flush draws everything.
void PresentForHostProgram();

// Whether the terminal repeats glyphs of more than one byte (terminfo cannot tell) is asked once
// per machine with a position query, as early as input is first read, so that the answer is in
// by the first frame; the answer comes back as a cursor report (1-based row and column).
void AskWhetherTerminalRepeats();
void NoteCursorReport(int row, int col);

// What the terminal can do beyond the basics (cursor moves, SGR colours, a whole-screen clear),
// from its terminfo entry. The renderer uses each only where it gives the same cells.
struct TerminalCaps {
    bool backgroundErase = false;      // bce: an erase fills with the current background colour
    bool repeat = false;               // rep: CSI n b repeats the glyph just written n more times
    bool eraseChars = false;           // ech: CSI n X blanks n cells from the cursor
    bool eraseLine = false;            // el: CSI K blanks the rest of the row
    char clear[16] = "\x1b[H\x1b[2J";  // home and erase the whole screen
};
// From the terminfo entry of `term`; nothing beyond the basics when there is none.
TerminalCaps ReadTerminalCaps(const char* term);
// This terminal's (TERM), read once per program.
const TerminalCaps& TerminalCapabilities();

// How glyphs reach the terminal. UTF-8 where the locale is; in another locale one byte a glyph:
// Latin-1 where the locale is Latin-1, ASCII otherwise, with box drawing and a few symbols from
// the terminal's line-drawing set where its terminfo entry names one (acsc, smacs, rmacs) and
// ASCII stand-ins for the rest.
enum class Charset : uint8_t { Utf8, Latin1, Ascii };
struct GlyphSet {
    Charset charset = Charset::Utf8;
    char bytes[256][4];     // what each code page 437 glyph is written as
    uint8_t length[256];    // ... in bytes
    bool lineDrawing[256];  // ... from the line-drawing set, between `enter` and `leave`
    char enter[24] = {};
    char leave[8] = {};
};
// The charset of a locale, from the variables that name it (LC_ALL, LC_CTYPE, LANG; the first
// that is set wins): its codeset decides. A locale that names none ("C", "POSIX") is ASCII.
Charset CharsetOfLocale(const char* lcAll, const char* lcCtype, const char* lang);
// The glyphs in a charset, with a terminal's line-drawing pairs (terminfo's acsc: VT100 character,
// then the terminal's own) and the sequences that enter and leave that set; none: no line drawing.
GlyphSet MakeGlyphSet(Charset charset, const char* acsc, const char* enter, const char* leave);
const GlyphSet& Utf8Glyphs();
// This program's terminal, from its locale (and TERM's terminfo entry), worked out once.
const GlyphSet& TerminalGlyphs();

// The terminal bytes that turn `from` into `to` (cells of 80 x 25), for the presenter and tests.
// colourDepth 16, 256 or 24. Cursor: 0-based column/row, hidden when visible is false.
struct Frame {
    const uint16_t* cells;
    int cursorCol, cursorRow;
    bool cursorVisible;
};
struct RenderOptions {
    int colourDepth = 16;
    bool mono = false;
    TerminalCaps caps;  // none beyond the basics unless given
    // The repeat works for every glyph; otherwise only for those of one byte (ASCII), which is
    // all that some terminals that claim it (tmux before 3.5) repeat.
    bool repeatAnyGlyph = false;
    // The terminal is exactly 80 x 25, so erasing to the end of a row or the whole screen in a
    // colour colours nothing outside the PC's screen.
    bool exactSize = false;
    // The terminal takes a line feed as a move down alone (no new line added on the way out).
    bool rawOutput = false;
    const GlyphSet* glyphs = nullptr;  // null: UTF-8
};
// `shown` nullptr: nothing is known of the terminal: it is cleared and everything drawn. Otherwise
// only what differs is written (blank cells the terminal shows blank in the same colours are
// left alone), or the screen is cleared first where that takes fewer bytes. An unchanged frame
// costs no bytes at all: the result is then empty; otherwise it is one string wrapped in
// synchronized-output mode.
std::string RenderFrame(const Frame* shown, const Frame& to, const RenderOptions& options);
// Two cells look the same on the terminal (NUL and space; a blank's foreground shows nothing).
bool LooksAlike(uint16_t a, uint16_t b, bool mono);
// The same with the basics only.
std::string RenderDiff(const uint16_t* shown, bool shownValid, const Frame& to, int colourDepth, bool mono);
std::string RenderFrameDiff(const Frame* shown, const Frame& to, int colourDepth, bool mono);

// Synchronized output around every frame.
inline constexpr const char kSyncBegin[] = "\x1b[?2026h";
inline constexpr const char kSyncEnd[] = "\x1b[?2026l";

// DOS colour numbers run blue-green-red, the terminal's (ANSI) red-green-blue: the two differ in
// the red and blue bits, the intensity bit is the same, and the map is its own inverse.
constexpr uint8_t AnsiColourOfDos(uint8_t colour) {
    return uint8_t((colour & 0x0A) | (colour & 0x01) << 2 | (colour & 0x04) >> 2);
}
constexpr uint8_t DosColourOfAnsi(uint8_t colour) {
    return AnsiColourOfDos(colour);
}

// The colour adapter's palette as the monitor shows it (DOS colour 0-15 to red, green, blue).
void CgaColour(uint8_t colour, uint8_t& red, uint8_t& green, uint8_t& blue);
// The DOS colour nearest to a terminal colour.
uint8_t NearestCgaColour(uint8_t red, uint8_t green, uint8_t blue);

}  // namespace pc
