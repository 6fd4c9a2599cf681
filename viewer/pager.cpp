// The pager's state, its texts and what its keys do.
#include "viewer/pager.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "pc/bios.h"
#include "pc/keycodes.h"
#include "viewer/pagetext.h"
#include "viewer/textopen.h"

namespace {

PagerState state;

constexpr uint8_t kCtrlB = 2;  // quits, as in the help box

void Begin(std::string_view name) {
    state = PagerState();
    // Host names are UTF-8; the status row shows them in code page 437.
    state.name = textcode::Utf8ToCp437(name);
    uint8_t mode = 0, columns = 0;
    pc::BiosGetVideoMode(mode, columns);
    state.colours = mode == pc::kModeMono ? kPagerMonoColours : kPagerColours;
}

// The first line of the last page: the screen then ends with the last line.
uint64_t EndTop() {
    uint64_t top = LastLineStart();
    LinesBack(top, kPagerRows - 1);
    return top;
}

// A spool's size for the status row: "1024 MiB", "512 KiB".
std::string SizeText(uint64_t bytes) {
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

void GoEnd() {
    state.top = EndTop();
}

// The column a byte of a line is shown at.
uint64_t ColumnOf(uint64_t start, uint64_t at) {
    const bool utf8 = TextEncoding() == textcode::Encoding::Utf8;
    uint64_t col = 0;
    while (start < at) {
        uint8_t glyph = 0;
        size_t used = TextCharAt(start, at, utf8, glyph);
        col += used == 1 && glyph == '\t' ? kTabStop - col % kTabStop : 1;
        start += used;
    }
    return col;
}

// The first match at or after `from`; false when there is none in the text there now.
bool FindForward(const std::string& pattern, uint64_t from, uint64_t& found) {
    const PageText& t = Text();
    if (pattern.empty()) return false;
    uint64_t at = from;
    while (at < t.size) {
        size_t available = 0;
        const uint8_t* p = TextBytes(at, available);
        if (available == 0) return false;
        const uint8_t* hit = std::search(p, p + available, pattern.begin(), pattern.end(),
                                         [](uint8_t a, char b) { return a == uint8_t(b); });
        if (hit != p + available) {
            found = at + uint64_t(hit - p);
            return true;
        }
        // A match across the end of the block: from where one could still begin.
        uint64_t next = at + available;
        uint64_t tail = next >= pattern.size() ? next - pattern.size() + 1 : 0;
        for (uint64_t k = std::max(tail, at); k < next; ++k) {
            bool same = k + pattern.size() <= t.size;
            for (size_t i = 0; same && i < pattern.size(); ++i) same = TextByte(k + i) == uint8_t(pattern[i]);
            if (same) {
                found = k;
                return true;
            }
        }
        at = next;
    }
    return false;
}

bool Visible(uint64_t at) {
    uint64_t bottom = state.top;
    LinesForward(bottom, kPagerRows - 1);
    return at >= state.top && at <= LineEnd(bottom);
}

void Search(uint64_t from) {
    state.patternBytes = textcode::FromScreen(state.pattern.View(), TextEncoding());
    uint64_t found = 0;
    if (!FindForward(state.patternBytes, from, found)) {
        state.message = "Not found: ";
        state.message += state.pattern.View();
        return;
    }
    state.matchShown = true;
    state.match = found;
    uint64_t line = LineStartOf(found);
    uint64_t col = ColumnOf(line, found);
    if (!Visible(found)) state.top = std::min(line, EndTop());
    if (col < state.column || col + state.patternBytes.size() > state.column + kPagerColumns)
        state.column = col < kPagerColumns ? 0 : (col / kPagerSideways - 1) * kPagerSideways;
}

void FindNext() {
    if (state.pattern.Empty()) {
        state.message = "No pattern yet: / finds";
        return;
    }
    // On from the match shown; from the top of the screen once the user has moved away from it.
    Search(state.matchShown && Visible(state.match) ? state.match + 1 : state.top);
}

// A key while "/" takes the pattern.
void PromptKey(uint8_t ch) {
    if (ch == pc::kCharEnter) {
        state.prompting = false;
        if (state.typed.Empty()) {
            FindNext();  // as less: an empty pattern repeats the last one
            return;
        }
        state.pattern = state.typed.View();
        state.matchShown = false;
        Search(state.top);
    } else if (ch == pc::kCharEsc) {
        state.prompting = false;
    } else if (ch == pc::kCharBackspace) {
        if (!state.typed.Empty()) state.typed.Truncate(state.typed.Length() - 1);
    } else if (ch >= 0x20 && state.typed.Length() < kPatternMax) {
        state.typed += char(ch);
    }
}

void Move(uint8_t scan) {
    uint64_t next = 0;
    switch (scan) {
        case pc::kScanUp:
            state.top = PreviousLine(state.top);
            break;
        case pc::kScanDown:
            if (state.top < EndTop() && NextLine(state.top, next)) state.top = next;
            break;
        case pc::kScanPgUp:
            LinesBack(state.top, kPagerRows);
            break;
        case pc::kScanPgDn: {
            uint64_t target = state.top;
            LinesForward(target, kPagerRows);
            state.top = std::max(state.top, std::min(target, EndTop()));
            break;
        }
        case pc::kScanHome:
            state.top = 0;
            state.column = 0;
            break;
        case pc::kScanEnd:
            if (!Text().ended) {
                state.toEnd = true;  // there once the input has ended
                state.message = "Reading to the end of the input (any key stops)";
            } else
                GoEnd();
            break;
        case pc::kScanLeft:
            state.column = state.column >= kPagerSideways ? state.column - kPagerSideways : 0;
            break;
        case pc::kScanRight:
            if (state.wider) state.column += kPagerSideways;
            break;
        default:
            break;
    }
}

}  // namespace

PagerState& Pager() {
    return state;
}

void StartPagerFile(std::string_view hostName, std::string_view dosName) {
    int handle = -1;
    uint64_t size = 0;
    OpenViewerFile(hostName, dosName, handle, size);
    StartPagerHandle(hostName, handle, size);
}

void StartPagerHandle(std::string_view name, int handle, uint64_t size) {
    Begin(name);
    OpenPageText(handle, size);
}

void StartPagerStream(std::string_view name, bool readStandardInput) {
    Begin(name);
    state.readStandardInput = readStandardInput;
    if (!OpenPageStream()) {
        // No room for a spool: the text cannot be kept, and there is nothing to page.
        state.message = "No room for the input";
        Text().ended = true;
        Text().cut = true;
    }
}

void StartPagerText(std::string_view name, std::string_view bytes) {
    StartPagerStream(name, false);
    PagerFeed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    PagerInputEnded();
}

void PagerFeed(const uint8_t* bytes, size_t size) {
    Appended appended = AppendPageText(bytes, size);
    if (appended != Appended::Taken) {
        // The text ends here: End, waiting for the input's end, goes to the end of what was kept.
        PagerInputEnded();
        if (appended == Appended::Failed) {
            state.message = "No room for more of the input";
        } else {
            state.message = "Stopped at ";
            state.message += SizeText(Text().size);
        }
        return;
    }
    // What is shown grows only where the screen shows the end of the text.
    if (state.showsEnd && !state.toEnd) state.dirty = true;
}

void PagerInputEnded() {
    EndPageStream();
    if (state.toEnd) {
        state.toEnd = false;
        state.message = "";
        GoEnd();
    }
    state.dirty = true;
}

bool PagerKey(uint8_t ch, uint8_t scan) {
    state.dirty = true;
    state.message = "";
    if (state.prompting) {
        if (ch != 0) PromptKey(ch);
        return false;
    }
    if (state.toEnd) {
        if (ch == 0 && scan == pc::kScanEnd) return false;
        state.toEnd = false;  // any other key stops the wait for the end
    }
    if (ch == 0) {
        Move(scan);
        return false;
    }
    switch (ch) {
        case pc::kCharEsc:
        case kCtrlB:
        case 'q':
        case 'Q':
            return true;
        case '/':
            state.prompting = true;
            state.typed = "";
            break;
        case 'n':
            FindNext();
            break;
        case ' ':
        case 'f':
            Move(pc::kScanPgDn);
            break;
        case 'b':
            Move(pc::kScanPgUp);
            break;
        case 'j':
        case pc::kCharEnter:
            Move(pc::kScanDown);
            break;
        case 'k':
            Move(pc::kScanUp);
            break;
        case 'g':
        case '<':
            Move(pc::kScanHome);
            break;
        case 'G':
        case '>':
            Move(pc::kScanEnd);
            break;
        default:
            break;
    }
    return false;
}
