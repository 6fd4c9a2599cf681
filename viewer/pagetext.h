// The pager's text: a file, or what standard input sent, kept in a spool file as it came. Never
// held whole in memory: a few blocks of it are, and an index of line starts (a fixed table of
// checkpoints that grows sparser as the text grows) gives line numbers. The index is built by
// reading on through the text while the user waits, and as a stream arrives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/textcode.h"
#include "viewer/textscan.h"

constexpr size_t kTextBlock = 64 * 1024;
constexpr int kTextBlocks = 4;
constexpr int kCheckpoints = 4096;
constexpr uint8_t kLineFeed = 0x0A;
// A spool holds at most this much, and at most half the room its file system had free when it
// began: input that never ends (yes, /dev/zero) stops there, and the rest is not read.
constexpr uint64_t kSpoolMax = uint64_t(1) << 30;

struct Checkpoint {
    uint64_t offset;  // a line start
    uint64_t line;    // its number, from 1
};

struct PageText {
    int handle = -1;
    bool stream = false;  // a spool: it grows while the input comes
    bool ended = true;    // every byte of the text is there
    uint64_t size = 0;    // the bytes there now
    int error = 0;        // a read that failed: the text ends where it was
    // A spool's bounds: the bytes it may hold, and the room it leaves free on its file system
    // (looked at as it grows: another writer may take some of it meanwhile).
    uint64_t spoolLimit = kSpoolMax;
    uint64_t keepFree = 0;
    bool cut = false;  // the stream ended at a bound, or a write to the spool failed: more came

    // Blocks of the text, the least recently used one read anew.
    uint8_t block[kTextBlocks][kTextBlock];
    uint64_t blockStart[kTextBlocks] = {};
    size_t blockLength[kTextBlocks] = {};
    bool blockLoaded[kTextBlocks] = {};
    uint32_t blockUsed[kTextBlocks] = {};
    uint32_t clock = 0;

    // The index, over bytes 0 to scanned.
    uint64_t scanned = 0;
    uint64_t lineFeeds = 0;  // in bytes 0 to scanned
    Checkpoint checkpoint[kCheckpoints];
    int checkpoints = 0;
    uint64_t lineInterval = 256;         // lines between checkpoints, doubled when the table fills
    uint64_t byteInterval = 256 * 1024;  // or bytes, whichever comes first
    EncodingScan encoding;
};
PageText& Text();

// A text over a file handle open for reading (its size as it is now), or over a new spool.
void OpenPageText(int handle, uint64_t size);
bool OpenPageStream();  // false when no spool could be made
void ClosePageText();
// A stream's next bytes, written to the spool and indexed. Capped: those up to a bound of the
// spool were taken, the rest not, and the text has ended there; Failed: the spool refused them.
enum class Appended : uint8_t { Taken, Capped, Failed };
Appended AppendPageText(const uint8_t* bytes, size_t size);
void EndPageStream();

// The bytes from offset on, as far as one block holds them (available 0 at or past the end).
const uint8_t* TextBytes(uint64_t offset, size_t& available);
uint8_t TextByte(uint64_t offset);

// Lines: a line is the bytes up to its line feed, or up to the end of the text.
uint64_t LineEnd(uint64_t start);               // the line feed's offset, or size
bool NextLine(uint64_t start, uint64_t& next);  // false when no line follows (yet)
uint64_t PreviousLine(uint64_t start);          // start > 0
uint64_t LastLineStart();                       // the start of the last line there now
uint64_t LineStartOf(uint64_t at);              // the start of the line that holds byte at
// From start, up to `count` lines on (fewer where the text ends); gives how many it went.
uint64_t LinesForward(uint64_t& start, uint64_t count);
uint64_t LinesBack(uint64_t& start, uint64_t count);

// The character at `at` of a line that ends at `end`: its glyph and the bytes it takes (a UTF-8
// text's character as its code page 437 glyph; a byte that is no UTF-8 as itself).
size_t TextCharAt(uint64_t at, uint64_t end, bool utf8, uint8_t& glyph);

// Indexes up to `budget` more bytes; false once the index has reached the end of what is there.
bool IndexStep(size_t budget);
bool IndexComplete();  // the text has ended and every byte of it is indexed
// The number of the line starting at start, or 0 while the index has not reached it.
uint64_t LineNumberAt(uint64_t start);
// The lines of the whole text, once the index is complete.
uint64_t TotalLines();
// UTF-8 while every byte indexed so far is UTF-8, code page 437 from the first that is not.
textcode::Encoding TextEncoding();
