#include "editor/menufile.h"

#include <algorithm>

#include "common/menuview.h"
#include "dos/dos.h"

namespace editor {

namespace {

// One line from `pos`: its text is [start, textEnd), the line end runs to `next`. False when no
// line begins here (the end of the file, or Ctrl-Z right at `pos`).
struct LineSpan {
    size_t start, textEnd, next;
};
bool NextLine(std::string_view bytes, size_t end, size_t pos, LineSpan& span) {
    if (pos >= end) return false;
    size_t stop = bytes.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos || stop >= end) {
        span = {pos, end, end};
        return true;
    }
    size_t next = stop + 1;
    if (bytes[stop] == '\r' && next < end && bytes[next] == '\n') ++next;
    span = {pos, stop, next};
    return true;
}

// The line end of lines written anew: the file's first, CR LF when it has none.
std::string FirstLineEnd(std::string_view text) {
    size_t stop = text.find_first_of("\r\n");
    if (stop == std::string_view::npos) return "\r\n";
    if (text[stop] == '\r') return stop + 1 < text.size() && text[stop + 1] == '\n' ? "\r\n" : "\r";
    return "\n";
}

bool Numbered(std::string_view line) {
    return !line.empty() && line[0] != '|';
}

// With 3 slots in use, 0 becomes 1 and 9 becomes 4, the first empty slot.
int Clamp(const MenuImage& image, int slot) {
    return std::clamp(slot, 1, image.count + 1);
}

common::String255 Screen(const MenuImage& image, std::string_view text) {
    // The characters the shell reads come from at most four bytes each.
    return common::String255(
        textcode::ToScreen(text.substr(0, 4 * common::String255::MaxLength()), image.encoding));
}

}  // namespace

void ParseMenu(std::string_view bytes, MenuImage& image) {
    image = MenuImage();
    image.encoding = common::MenuEncoding(bytes, false);
    size_t end = std::min(bytes.size(), bytes.find(pc::kTextEnd));
    image.newline = FirstLineEnd(bytes.substr(0, end));
    LineSpan span;
    size_t pos = 0;
    if (NextLine(bytes, end, pos, span)) {
        image.title.assign(bytes.substr(span.start, span.textEnd - span.start));
        image.titleEnd.assign(bytes.substr(span.textEnd, span.next - span.textEnd));
        pos = span.next;
    }
    size_t kept = pos;  // behind the last line that went into the title or a slot
    while (image.count < kSlots && NextLine(bytes, end, pos, span)) {
        std::string_view text = bytes.substr(span.start, span.textEnd - span.start);
        pos = span.next;
        if (!Numbered(text)) continue;
        MenuSlot& s = image.slot[++image.count];
        s.before.assign(bytes.substr(kept, span.start - kept));
        s.line.assign(text);
        s.end.assign(bytes.substr(span.textEnd, span.next - span.textEnd));
        kept = pos;
    }
    image.rest.assign(bytes.substr(kept));
}

std::string MenuBytes(const MenuImage& image) {
    std::string out = image.title;
    out += image.titleEnd;
    bool ended = !image.titleEnd.empty();
    for (int i = 1; i <= image.count; ++i) {
        // Only the file's last line can lack a line end; a line behind it needs one.
        if (!ended) out += image.newline;
        out += image.slot[i].before;
        out += image.slot[i].line;
        out += image.slot[i].end;
        ended = !image.slot[i].end.empty();
    }
    out += image.rest;
    return out;
}

common::String255 ScreenTitle(const MenuImage& image) {
    return Screen(image, image.title);
}

common::String255 ScreenLine(const MenuImage& image, int slot) {
    if (slot < 1 || slot > image.count) return common::String255();
    return Screen(image, image.slot[slot].line);
}

void SetTitle(MenuImage& image, std::string_view title) {
    image.title.assign(title);
    if (image.titleEnd.empty()) image.titleEnd = image.newline;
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
    for (int i = image.count; i >= slot; --i) image.slot[i + 1] = std::move(image.slot[i]);
    image.slot[slot] = MenuSlot();
    image.slot[slot].line.assign(line);
    image.slot[slot].end = image.newline;
    ++image.count;
    return true;
}

bool ReplaceSlot(MenuImage& image, int slot, std::string_view line) {
    slot = Clamp(image, slot);
    if (slot > image.count) return InsertSlot(image, slot, line);
    image.slot[slot].line.assign(line);
    if (image.slot[slot].end.empty()) image.slot[slot].end = image.newline;
    return true;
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

}  // namespace editor
