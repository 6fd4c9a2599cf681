// The slot rules of the line store: control lines, headings moved to page starts, the filler that
// completes the last page, and the end of the store.
#include "viewer/helptext.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "dos/dos.h"

namespace viewer {

namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;

void SetBlank(HelpStore& store, int slot) {
    store.slot[slot] = " ";
    store.attr[slot] = kHelpOrdinaryAttr;
}

// The title, a blank before and after it, over the top edge near its middle.
void PutTitle(HelpStore& store, std::string_view text) {
    int length = int(text.size());
    int column = (kHelpTitleColumns - length) / 2 - 1;  // region column, from 1
    int at = column - 1;
    auto put = [&](char c) {
        if (at >= 0 && at < kHelpTitleColumns) {
            store.titleChar[at] = uint8_t(c);
            store.titleSet[at] = true;
        }
        ++at;
    };
    put(' ');
    for (char c : text) put(c);
    put(' ');
    store.titleChanged = true;
}

// A heading begins a page: the slots up to the next page start become blank filler and the
// heading moves there, centred in the text width. False when that page start lies past the store.
bool MoveHeadingToPageStart(HelpStore& store) {
    int count = store.lineCount;
    if (count % kHelpPageLines != 1) {
        int pageStart = ((count - 1) / kHelpPageLines + 1) * kHelpPageLines + 1;
        if (pageStart > kHelpLastTextSlot) return false;
        while (count % kHelpPageLines != 1) {
            store.slot[count + 1] = store.slot[count];
            SetBlank(store, count);
            ++count;
        }
        store.lineCount = int16_t(count);
    }
    HelpLine& heading = store.slot[count];
    size_t indent = (kHelpWidth - heading.Length()) / 2;
    HelpLine centred(std::string(indent, ' '));
    centred += heading.View();
    heading = centred;
    store.attr[count] = kHelpHeadingAttr;
    return true;
}

// One line of the text, its first 45 characters. False when it found no room: the text ends.
bool StoreLine(HelpStore& store, std::string_view text) {
    if (store.lineCount >= kHelpLastTextSlot) return false;
    int slot = ++store.lineCount;
    store.slot[slot] = text;
    store.attr[slot] = kHelpOrdinaryAttr;
    if (text.size() < 2 || text[0] != '.' || text[1] != 'h') return true;

    // A control line. A bare ".h" has no selector: it stands for an empty ordinary line.
    char selector = text.size() >= 3 ? text[2] : '\0';
    std::string_view rest = text.substr(std::min<size_t>(3, text.size()));
    store.slot[slot] = rest;
    switch (selector) {
        case '1':
            PutTitle(store, rest);
            --store.lineCount;  // a title takes no place in the text
            return true;
        case '2':
            if (MoveHeadingToPageStart(store)) return true;
            store.lineCount = int16_t(slot - 1);
            return false;
        case '3':
            store.attr[slot] = kHelpHighlightAttr;
            return true;
        default:
            return true;
    }
}

void EndLine(HelpStore& store) {
    if (!StoreLine(store, std::string_view(store.line, store.lineLength))) {
        store.full = true;
        store.ended = true;
    }
    store.lineLength = 0;
    store.lineStarted = false;
}

}  // namespace

void StartHelpText(HelpStore& store, textcode::Encoding encoding) {
    store = HelpStore();
    store.encoding = encoding;
}

namespace {

void PutChar(HelpStore& store, char c) {
    store.lineStarted = true;
    if (store.lineLength < kHelpWidth) store.line[store.lineLength++] = c;
}

// The bytes of a character cut short (or no UTF-8 after all) show as themselves.
void FlushSequence(HelpStore& store) {
    for (uint8_t i = 0; i < store.sequenceLength; ++i) PutChar(store, char(store.sequence[i]));
    store.sequenceLength = 0;
}

// One byte of a UTF-8 text of 80h or more: a character once its sequence is whole. A glyph is
// text, never a line end, whatever its code.
void TakeUtf8Byte(HelpStore& store, uint8_t b) {
    bool continuation = (b & 0xC0) == 0x80;
    if (store.sequenceLength > 0 && !continuation) FlushSequence(store);
    if (store.sequenceLength == 0 && (continuation || textcode::Utf8SequenceLength(b) == 0)) {
        PutChar(store, char(b));
        return;
    }
    store.sequence[store.sequenceLength++] = b;
    size_t want = textcode::Utf8SequenceLength(store.sequence[0]);
    if (store.sequenceLength < want) return;
    std::string_view bytes(reinterpret_cast<const char*>(store.sequence), store.sequenceLength);
    char glyph = 0;
    if (textcode::NextScreenChar(bytes, 0, glyph) != want) {
        FlushSequence(store);
        return;
    }
    PutChar(store, glyph);
    store.sequenceLength = 0;
}

}  // namespace

bool FeedHelpText(HelpStore& store, const uint8_t* bytes, size_t size) {
    const bool utf8 = store.encoding == textcode::Encoding::Utf8;
    for (size_t i = 0; i < size && !store.ended; ++i) {
        if (++store.bytesRead > kHelpReadLimit) {
            store.ended = true;
            break;
        }
        uint8_t b = bytes[i];
        if (utf8 && b >= 0x80) {
            store.afterReturn = false;
            TakeUtf8Byte(store, b);
            continue;
        }
        if (store.sequenceLength > 0) FlushSequence(store);
        if (store.afterReturn) {
            store.afterReturn = false;
            if (b == kLineFeed) continue;
        }
        if (b == pc::kTextEnd) {
            if (store.lineStarted) EndLine(store);
            store.ended = true;
        } else if (b == kCarriageReturn) {
            EndLine(store);
            store.afterReturn = true;
        } else if (b == kLineFeed) {
            // Text from Linux programs ends its lines with a line feed alone.
            EndLine(store);
        } else {
            PutChar(store, char(b));
        }
    }
    return !store.ended;
}

void FinishHelpText(HelpStore& store) {
    if (store.sequenceLength > 0 && !store.ended) FlushSequence(store);
    if (store.lineStarted && !store.full) EndLine(store);
    store.ended = true;
    while (store.lineCount % kHelpPageLines != kHelpPageLines - 1) SetBlank(store, ++store.lineCount);
    SetBlank(store, store.lineCount + 1);
}

void LoadHelpBytes(const uint8_t* bytes, size_t size, HelpStore& store) {
    std::string_view text(reinterpret_cast<const char*>(bytes), std::min(size, kHelpReadLimit));
    StartHelpText(store, textcode::DetectEncoding(text, size > kHelpReadLimit));
    FeedHelpText(store, bytes, size);
    FinishHelpText(store);
}

}  // namespace viewer
