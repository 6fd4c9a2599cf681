/*
 * Cuts a menu file's bytes into a title, numbered slots and the text around them, changes slots in
 * memory and joins the parts again. ParseMenu has to fill the image before the slot operations can
 * work on it, and MenuBytes then gives the bytes to write. Text in front of a numbered line
 * travels in that slot's `before`, so a later shift of slots carries it along. WholeField and
 * BehindFourthField return views into the caller's line, which must outlive them.
 */
#include "editor/menufile.h"

#include <algorithm>

namespace {

constexpr char kCtrlZ = 0x1A;

// One line from `pos`: its text is [start, textEnd), the line end runs to `next`. False when no
// line begins here (the end of the file, or Ctrl-Z right at `pos`).
struct LineSpan {
    size_t start, textEnd, next;
};
bool NextLine(std::string_view bytes, size_t end, size_t pos, LineSpan& span) {
    if (pos >= end) return false;
    size_t cr = bytes.find('\r', pos);
    // A CR at or behind `end` lies past Ctrl-Z and ends no line, so the last line stops at `end`
    // without a line end.
    if (cr == std::string_view::npos || cr >= end) {
        span = {pos, end, end};
        return true;
    }
    size_t next = cr + 1;
    if (next < end && bytes[next] == '\n') ++next;
    span = {pos, cr, next};
    return true;
}

bool Numbered(std::string_view line) {
    return !line.empty() && line[0] != '|';
}

// With 3 slots in use, 0 becomes 1 and 9 becomes 4, the first empty slot.
int Clamp(const MenuImage& image, int slot) {
    return std::clamp(slot, 1, image.count + 1);
}

}  // namespace

void ParseMenu(std::string_view bytes, MenuImage& image) {
    image = MenuImage();
    // Without a Ctrl-Z, find gives npos, the largest size_t, so the minimum is the file size.
    size_t end = std::min(bytes.size(), bytes.find(kCtrlZ));
    LineSpan span;
    size_t pos = 0;
    if (NextLine(bytes, end, pos, span)) {
        image.title.assign(bytes.substr(span.start, span.textEnd - span.start));
        pos = span.next;
    }
    size_t kept = pos;  // behind the last line that went into the title or a slot
    while (image.count < kSlots && NextLine(bytes, end, pos, span)) {
        std::string_view text = bytes.substr(span.start, span.textEnd - span.start);
        pos = span.next;
        if (!Numbered(text)) continue;
        MenuSlot& s = image.slot[++image.count];
        // For "T", "|x", "A|" with CR LF ends, `kept` is 3 and "A|" starts at 7, so `before` gets
        // the 4 bytes of "|x" and its line end.
        s.before.assign(bytes.substr(kept, span.start - kept));
        s.line.assign(text);
        kept = pos;
    }
    // Taken from `kept`, not `pos`: unnumbered lines read after the last slot would otherwise be
    // lost.
    image.rest.assign(bytes.substr(kept));
}

std::string MenuBytes(const MenuImage& image) {
    std::string out = image.title;
    out += "\r\n";
    for (int i = 1; i <= image.count; ++i) {
        out += image.slot[i].before;
        out += image.slot[i].line;
        out += "\r\n";
    }
    out += image.rest;
    return out;
}

String255 SlotLine(const MenuImage& image, int slot) {
    if (slot < 1 || slot > image.count) return String255();
    return String255(image.slot[slot].line);
}

String255 MenuTitle(const MenuImage& image) {
    return String255(image.title);
}

void DeleteSlot(MenuImage& image, int slot) {
    if (slot < 1 || slot > image.count) return;
    // The unnumbered lines in front of the deleted line stay, in front of what now follows.
    std::string keep = std::move(image.slot[slot].before);
    for (int i = slot; i < image.count; ++i) image.slot[i] = std::move(image.slot[i + 1]);
    image.slot[image.count] = MenuSlot();
    --image.count;
    if (slot <= image.count) {
        image.slot[slot].before.insert(0, keep);
    } else {
        image.rest.insert(0, keep);
    }
}

bool InsertSlot(MenuImage& image, int slot, std::string_view line) {
    if (image.count >= kSlots) return false;
    slot = Clamp(image, slot);
    // Runs from the back so that no slot is overwritten before it has moved. Each takes its
    // `before` along, which puts the new line ahead of the unnumbered lines at that place.
    for (int i = image.count; i >= slot; --i) image.slot[i + 1] = std::move(image.slot[i]);
    image.slot[slot] = MenuSlot();
    image.slot[slot].line.assign(line);
    ++image.count;
    return true;
}

void ReplaceSlot(MenuImage& image, int slot, std::string_view line) {
    slot = Clamp(image, slot);
    if (slot <= image.count) {
        image.slot[slot].line.assign(line);
    } else {
        InsertSlot(image, slot, line);
    }
}

std::string_view WholeField(std::string_view line, int n) {
    for (int i = 1; i < n; ++i) {
        size_t bar = line.find('|');
        if (bar == std::string_view::npos) return {};
        line.remove_prefix(bar + 1);
    }
    return line.substr(0, line.find('|'));
}

std::string_view BehindFourthField(std::string_view line) {
    for (int i = 0; i < 4; ++i) {
        size_t bar = line.find('|');
        if (bar == std::string_view::npos) return {};
        line.remove_prefix(bar + 1);
    }
    return line;
}
