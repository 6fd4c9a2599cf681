// The pager: any text that is not a help file (a file, or standard input), on the whole 80 x 25
// screen. Each line is a row; a line wider than the screen is seen by scrolling sideways with
// Left and Right. Tabs stop at every eighth column; a UTF-8 text shows its characters as their
// code page 437 glyphs. The status row tells the name, the lines shown, how far through the text
// they are, and the keys. Up/Down a line, PgUp/PgDn a page, Home/End, "/" searches forward and
// "n" finds the next match, q or Esc quits. Text that arrives slowly is shown as it comes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/shortstr.h"
#include "common/textcode.h"

constexpr int kPagerRows = 24;  // text rows; row 25 is the status row
constexpr int kPagerColumns = 80;
constexpr int kPagerSideways = 40;  // Left and Right move by half a screen
constexpr int kTabStop = 8;
constexpr size_t kPatternMax = 60;

struct PagerColours {
    uint8_t text, status, match;
};
constexpr PagerColours kPagerColours = {0x07, 0x30, 0x70};
constexpr PagerColours kPagerMonoColours = {0x07, 0x70, 0x0F};

struct PagerState {
    uint64_t top = 0;     // the start of the line on the first row
    uint64_t column = 0;  // the first column shown
    String80 name;        // for the status row, in code page 437
    PagerColours colours = kPagerColours;

    ShortString<kPatternMax> pattern;  // as typed (code page 437)
    std::string patternBytes;          // in the text's encoding
    bool matchShown = false;           // a match is highlighted: "n" goes on after it
    uint64_t match = 0;                // its offset
    bool prompting = false;            // "/" is taking the pattern
    ShortString<kPatternMax> typed;
    String80 message;  // shown in the status row until the next key

    bool readStandardInput = false;  // the stream is standard input, read by the loop
    bool toEnd = false;              // End was pressed while the input still comes
    bool dirty = true;               // the screen is to be drawn again
    bool showsEnd = true;            // the last row drawn reached the end of the text
    uint64_t bottom = 0;             // the start of the line on the last row drawn
    bool wider = false;              // a row shown goes on past the right edge
    String80 statusDrawn;            // what the status row shows
    textcode::Encoding drawnEncoding = textcode::Encoding::Ascii;  // what the text was drawn as
};
PagerState& Pager();

// Opens the text: a file (name as given on the command line: a host path, else a DOS path), or
// standard input when name is empty. A file that cannot be read stops the program with one line
// naming it.
void StartPagerFile(std::string_view hostName, std::string_view dosName);
// The same over a file opened already (OpenViewerFile): its handle and size.
void StartPagerHandle(std::string_view name, int handle, uint64_t size);
// readStandardInput: the loop reads it; otherwise the caller feeds the stream (tests).
void StartPagerStream(std::string_view name, bool readStandardInput = true);
// The text given whole (the usage, tests), as a stream that has ended.
void StartPagerText(std::string_view name, std::string_view bytes);

// Draws the rows and the status row.
void DrawPager();
std::string PagerStatus();  // the status row's text (tests)
// One key (character, and the scan code of an extended key); true when it quits.
bool PagerKey(uint8_t ch, uint8_t scan);
// New bytes of a stream, and its end: the screen follows.
void PagerFeed(const uint8_t* bytes, size_t size);
void PagerInputEnded();

// The loop: keys, reading ahead through the text, and standard input as it comes. With untilIdle
// it returns once nothing is left to do but wait, so tests can look at the screen between keys;
// it returns true once the user has quit.
bool PagerLoop(bool untilIdle);
// The whole run over the text opened: the way out restores nothing of the screen (the pager
// had it whole) and drops waiting keys. Gives the exit code.
int RunPager();
