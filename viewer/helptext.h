// The help file format and the line store it is read into.
//
// A help file is a DOS text file of lines, of which only the first 45 characters count. Lines
// that start with ".h" are control lines: ".h1" sets a title on the top edge of the box, ".h2" a
// heading that starts a page, ".h3" a highlighted line. The loader here knows nothing of files or
// the screen: it takes the text as bytes, in as many pieces as they come, and fills the store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/shortstr.h"
#include "common/textcode.h"

namespace viewer {

constexpr int kHelpSlots = 200;        // slots 1 to 200
constexpr int kHelpWidth = 45;         // characters of a line that count
constexpr int kHelpPageLines = 18;     // a page, starting at slots 1, 19, 37, ...
constexpr int kHelpTitleColumns = 47;  // the top edge row inside the text region (columns 17 to 63)
// The last slot a line of the text may take: 11 pages of 18 slots, less the blank that follows
// the last line. A text that needs more ends there; its last page is still completed.
constexpr int kHelpLastTextSlot = 11 * kHelpPageLines - 1;
// A text is read up to this many bytes. A line's characters past the 45th are skipped, so an
// endless line (a device that never ends) would otherwise keep the loader reading for ever.
constexpr size_t kHelpReadLimit = 16u << 20;

constexpr uint8_t kHelpOrdinaryAttr = 0x3F;   // bright white on cyan, also the blank filler
constexpr uint8_t kHelpHeadingAttr = 0x30;    // black on cyan
constexpr uint8_t kHelpHighlightAttr = 0x3E;  // yellow on cyan
constexpr uint8_t kHelpTitleAttr = 0x0F;      // white on black

using HelpLine = common::ShortString<kHelpWidth>;

struct HelpStore {
    HelpLine slot[kHelpSlots + 1];  // numbered from 1, as the pages count them; [0] is unused
    uint8_t attr[kHelpSlots + 1] = {};
    int16_t lineCount = 0;  // slots filled; when loaded, one less than a multiple of 18

    // The titles written so far over the top edge: region columns 1 to 47 of row 1; a later,
    // shorter title leaves the ends of an earlier one.
    uint8_t titleChar[kHelpTitleColumns] = {};
    bool titleSet[kHelpTitleColumns] = {};
    bool titleChanged = false;  // since the caller last drew them

    // Reading state: the line being read, and how the text stands.
    char line[kHelpWidth] = {};
    uint8_t lineLength = 0;
    bool lineStarted = false;  // a byte of the line has been read
    bool afterReturn = false;  // the previous byte was CR: a line feed right after it is skipped
    bool ended = false;        // Ctrl+Z, the store is full or the read limit: read nothing more
    // A UTF-8 text shows each character as its code page 437 glyph, so a line's 45 characters
    // may take more bytes; the bytes of a character read so far wait here.
    textcode::Encoding encoding = textcode::Encoding::Ascii;
    uint8_t sequence[4] = {};
    uint8_t sequenceLength = 0;
    bool full = false;  // a line found no slot
    size_t bytesRead = 0;
};

// Empties the store for a new text in that encoding (code page 437 unless it is UTF-8).
void StartHelpText(HelpStore& store, textcode::Encoding encoding = textcode::Encoding::Cp437);
// Takes the next bytes of the text. Returns false once the text has ended, so the caller can stop
// reading; bytes given after that are ignored.
bool FeedHelpText(HelpStore& store, const uint8_t* bytes, size_t size);
// The end of the input: the last line (which needs no line end) and the blank lines that complete
// the last page, then the blank slot behind it.
void FinishHelpText(HelpStore& store);
// The whole text at once, its encoding found from all of it: the loader as a plain function from
// bytes to the loaded store.
void LoadHelpBytes(const uint8_t* bytes, size_t size, HelpStore& store);

}  // namespace viewer
