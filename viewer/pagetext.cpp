// The pager's text: blocks, lines and the index of line starts.
#include "viewer/pagetext.h"

#include <algorithm>
#include <cstring>

#include "dos/dos.h"

namespace {

// Serves a text of any length from a few cached blocks of a file or spool, and finds its lines and
// their numbers. Opening a text resets this one shared object; a stream then grows through
// AppendPageText, which writes, indexes and only then raises size. Reads of the text go through
// TextBytes and BlockFor, and the line functions are built on them. Line numbers, the total and
// the encoding depend on how far the index has got. A pointer from TextBytes holds only until
// later reads reuse its block.
PageText text;

// A new text: the one before is closed first.
void ResetText() {
    // The text owns its handle, whoever opened it. ClosePageText sets it to -1, so that a later
    // reset does not close it twice.
    if (text.handle >= 0) pc::FileClose(text.handle);
    text.handle = -1;
    text.stream = false;
    // A file is all there from the start; OpenPageStream clears this for a spool.
    text.ended = true;
    text.size = 0;
    text.error = 0;
    text.spoolLimit = kSpoolMax;
    text.keepFree = 0;
    text.cut = false;
    for (int i = 0; i < kTextBlocks; ++i) {
        text.blockLoaded[i] = false;
        text.blockLength[i] = 0;
        text.blockUsed[i] = 0;
    }
    text.clock = 0;
    text.scanned = 0;
    text.lineFeeds = 0;
    text.checkpoint[0] = Checkpoint{0, 1};
    text.checkpoints = 1;
    text.lineInterval = 256;
    text.byteInterval = 256 * 1024;
    text.encoding = EncodingScan();
}

// The table is full: every other checkpoint goes, and the next come half as often.
void Thin() {
    int kept = 0;
    // The even entries stay, so the first is never lost and the order by offset holds: 4096 become
    // 2048.
    for (int i = 0; i < text.checkpoints; i += 2) text.checkpoint[kept++] = text.checkpoint[i];
    text.checkpoints = kept;
    text.lineInterval *= 2;
    text.byteInterval *= 2;
}

// Bytes at text.scanned on: line feeds counted, checkpoints set, the encoding followed.
void Index(const uint8_t* bytes, size_t size) {
    const uint64_t base = text.scanned;
    Checkpoint last = text.checkpoint[text.checkpoints - 1];
    uint64_t feeds = text.lineFeeds;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != kLineFeed) continue;
        ++feeds;
        uint64_t start = base + i + 1;
        if (feeds + 1 - last.line >= text.lineInterval || start - last.offset >= text.byteInterval) {
            if (text.checkpoints == kCheckpoints) Thin();
            last = Checkpoint{start, feeds + 1};
            text.checkpoint[text.checkpoints++] = last;
        }
    }
    text.lineFeeds = feeds;
    ScanEncoding(text.encoding, bytes, size);
    text.scanned = base + size;
}

int BlockFor(uint64_t offset) {
    const uint64_t start = offset / kTextBlock * kTextBlock;
    int slot = -1, oldest = 0;
    for (int i = 0; i < kTextBlocks; ++i) {
        if (text.blockLoaded[i] && text.blockStart[i] == start) slot = i;
        // A slot unused since the reset has the stamp 0, while stamps given out begin at 1, so
        // empty slots are filled before a loaded block is dropped.
        if (text.blockUsed[i] < text.blockUsed[oldest]) oldest = i;
    }
    // A block read while the spool was shorter is read again once it has grown.
    if (slot >= 0 && offset >= start + text.blockLength[slot]) text.blockLoaded[slot] = false;
    if (slot < 0 || !text.blockLoaded[slot]) {
        if (slot < 0) slot = oldest;
        size_t got = 0;
        int error = pc::FileReadAt(text.handle, start, text.block[slot], kTextBlock, got);
        // A failed read leaves a block of length 0: TextBytes gives nothing and its callers stop
        // there. The length check above makes the next request try the read again.
        if (error != pc::kErrNone) {
            text.error = error;
            got = 0;
        }
        text.blockStart[slot] = start;
        text.blockLength[slot] = got;
        text.blockLoaded[slot] = true;
    }
    text.blockUsed[slot] = ++text.clock;
    return slot;
}

}  // namespace

PageText& Text() {
    return text;
}

void OpenPageText(int handle, uint64_t size) {
    ResetText();
    text.handle = handle;
    text.size = size;
}

bool OpenPageStream() {
    ResetText();
    int handle = -1;
    // On failure the text stays as the reset left it: empty, ended and without a handle.
    if (pc::FileOpenSpool(handle) != pc::kErrNone) return false;
    text.handle = handle;
    text.stream = true;
    text.ended = false;
    // Half the room there is now at most; a file system that cannot tell leaves the fixed bound
    // and the writes' own failure.
    uint64_t room = 0;
    // With 600 MB free, the spool may take 300 MB and must leave 300 MB. If the room is unknown,
    // keepFree stays 0, which turns off the check in AppendPageText.
    if (pc::FileRoom(handle, room) == pc::kErrNone) {
        text.spoolLimit = std::min(kSpoolMax, room / 2);
        text.keepFree = room - text.spoolLimit;
    }
    return true;
}

void ClosePageText() {
    if (text.handle >= 0) pc::FileClose(text.handle);
    text.handle = -1;
}

Appended AppendPageText(const uint8_t* bytes, size_t size) {
    if (size == 0) return Appended::Taken;
    // The inner minimum keeps the subtraction from wrapping below zero. With a limit of 1000 and
    // 900 held, 300 new bytes are cut to 100.
    size_t take = size_t(std::min<uint64_t>(size, text.spoolLimit - std::min(text.spoolLimit, text.size)));
    uint64_t room = 0;
    if (text.keepFree > 0 && pc::FileRoom(text.handle, room) == pc::kErrNone && room < text.keepFree + take)
        take = size_t(room > text.keepFree ? room - text.keepFree : 0);
    if (take > 0 && pc::FileWrite(text.handle, bytes, take) != pc::kErrNone) {
        text.cut = true;
        text.ended = true;
        return Appended::Failed;
    }
    // The newest bytes are indexed as they come, while they are at hand.
    if (text.scanned == text.size) Index(bytes, take);
    text.size += take;
    if (take == size) return Appended::Taken;
    text.cut = true;
    text.ended = true;
    return Appended::Capped;
}

void EndPageStream() {
    text.ended = true;
}

const uint8_t* TextBytes(uint64_t offset, size_t& available) {
    available = 0;
    if (offset >= text.size) return nullptr;
    int slot = BlockFor(offset);
    uint64_t inBlock = offset - text.blockStart[slot];
    // The block can be shorter than size promises, after a failed read for one.
    if (inBlock >= text.blockLength[slot]) return nullptr;
    available = size_t(std::min<uint64_t>(text.blockLength[slot] - inBlock, text.size - offset));
    return text.block[slot] + inBlock;
}

uint8_t TextByte(uint64_t offset) {
    size_t available = 0;
    const uint8_t* p = TextBytes(offset, available);
    // 0 also stands for no byte there, so a caller that must tell the two apart checks the offset
    // first.
    return available > 0 ? *p : 0;
}

uint64_t LineEnd(uint64_t start) {
    uint64_t at = start;
    for (;;) {
        size_t available = 0;
        const uint8_t* p = TextBytes(at, available);
        if (available == 0) return std::min(at, text.size);
        const void* lf = std::memchr(p, kLineFeed, available);
        if (lf) return at + uint64_t(static_cast<const uint8_t*>(lf) - p);
        at += available;
    }
}

bool NextLine(uint64_t start, uint64_t& next) {
    uint64_t end = LineEnd(start);
    // A line feed in the last byte starts no further line: in "a\nb\n", the line at 2 ends at 3,
    // and 4 is the size. TotalLines counts 2 there as well.
    if (end >= text.size || end + 1 >= text.size) return false;
    next = end + 1;
    return true;
}

namespace {

// The start of the line that holds the byte at `at`: just after the last line feed before it.
uint64_t LineHolding(uint64_t at) {
    while (at > 0) {
        // The block of the byte before at: 65536 on a block's edge searches the block from 0, not
        // the one it begins.
        uint64_t blockStart = (at - 1) / kTextBlock * kTextBlock;
        size_t available = 0;
        const uint8_t* p = TextBytes(blockStart, available);
        if (available == 0) return 0;
        size_t upto = size_t(std::min<uint64_t>(at - blockStart, available));
        for (size_t i = upto; i > 0; --i)
            if (p[i - 1] == kLineFeed) return blockStart + i;
        at = blockStart;
    }
    return 0;
}

}  // namespace

uint64_t PreviousLine(uint64_t start) {
    // The byte before a line start is the line feed that ends the line before.
    return start == 0 ? 0 : LineHolding(start - 1);
}

uint64_t LineStartOf(uint64_t at) {
    return LineHolding(at);
}

uint64_t LastLineStart() {
    // Starting at the last byte leaves a final line feed out of the search, so "a\nb\n" gives 2.
    return text.size == 0 ? 0 : LineHolding(text.size - 1);
}

uint64_t LinesForward(uint64_t& start, uint64_t count) {
    uint64_t went = 0;
    uint64_t next = 0;
    while (went < count && NextLine(start, next)) {
        start = next;
        ++went;
    }
    return went;
}

uint64_t LinesBack(uint64_t& start, uint64_t count) {
    uint64_t went = 0;
    while (went < count && start > 0) {
        start = PreviousLine(start);
        ++went;
    }
    return went;
}

size_t TextCharAt(uint64_t at, uint64_t end, bool utf8, uint8_t& glyph) {
    uint8_t b = TextByte(at);
    glyph = b;
    if (!utf8 || b < 0x80) return 1;
    char bytes[4];
    // Cut at the line's end, so that a broken character cannot swallow the line feed after it.
    size_t n = size_t(std::min<uint64_t>(4, end - at));
    for (size_t i = 0; i < n; ++i) bytes[i] = char(TextByte(at + i));
    char g = 0;
    size_t used = textcode::NextScreenChar(std::string_view(bytes, n), 0, g);
    glyph = uint8_t(g);
    return used;
}

bool IndexStep(size_t budget) {
    while (budget > 0 && text.scanned < text.size) {
        size_t available = 0;
        const uint8_t* p = TextBytes(text.scanned, available);
        if (available == 0) break;
        size_t n = std::min(available, budget);
        Index(p, n);
        budget -= n;
    }
    return text.scanned < text.size;
}

bool IndexComplete() {
    return text.ended && text.scanned >= text.size;
}

uint64_t LineNumberAt(uint64_t start) {
    if (start > text.scanned) return 0;
    // The last checkpoint at or before start, then the line feeds from there.
    int lo = 0, hi = text.checkpoints - 1;
    while (lo < hi) {
        // Rounded up, because lo = mid must make progress: with lo 3 and hi 4, rounding down would
        // give 3 forever.
        int mid = (lo + hi + 1) / 2;
        if (text.checkpoint[mid].offset <= start)
            lo = mid;
        else
            hi = mid - 1;
    }
    uint64_t line = text.checkpoint[lo].line;
    uint64_t at = text.checkpoint[lo].offset;
    while (at < start) {
        size_t available = 0;
        const uint8_t* p = TextBytes(at, available);
        if (available == 0) break;
        size_t n = size_t(std::min<uint64_t>(available, start - at));
        line += uint64_t(std::count(p, p + n, kLineFeed));
        at += n;
    }
    return line;
}

uint64_t TotalLines() {
    if (text.size == 0) return 0;
    // A last line without a line feed counts too: "a\nb" has one feed and two lines.
    return text.lineFeeds + (TextByte(text.size - 1) == kLineFeed ? 0 : 1);
}

textcode::Encoding TextEncoding() {
    return ScannedEncoding(text.encoding, IndexComplete());
}
