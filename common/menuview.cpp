#include "common/menuview.h"

#include <algorithm>
#include <string>

#include "common/fields.h"
#include "dos/dos.h"

namespace common {

namespace {

// A character of UTF-8 text takes up to four bytes.
constexpr size_t kUtf8Bytes = 4;

struct ViewState {
    // The first bytes of the file being read: read whole at once, they tell the encoding, and the
    // lines are read from them before the rest of the file.
    std::string probe;
};
ViewState state;

template <size_t Max>
bool ReadScreenLine(LineReader& reader, textcode::Encoding encoding, ShortString<Max>& line) {
    // A line's first Max characters: as many bytes as they can take, cut again once converted.
    char raw[Max * kUtf8Bytes];
    size_t limit = encoding == textcode::Encoding::Utf8 ? sizeof raw : Max;
    size_t n = 0;
    bool got = ReadLineTo(reader, raw, limit, n);
    line.Assign(textcode::ToScreen(std::string_view(raw, n), encoding));
    return got;
}

}  // namespace

textcode::Encoding MenuEncoding(std::string_view bytes, bool more) {
    size_t end = bytes.find(pc::kTextEnd);
    if (end != std::string_view::npos) {
        bytes = bytes.substr(0, end);
        more = false;
    }
    if (bytes.size() > kEncodingProbe) {
        bytes = bytes.substr(0, kEncodingProbe);
        more = true;
    }
    return textcode::DetectEncoding(bytes, more);
}

void ReadMenuView(LineReader& reader, textcode::Encoding encoding, MenuView& view) {
    view = MenuView();
    ReadScreenLine(reader, encoding, view.title);
    String255 line;
    while (view.count < kMenuItems && ReadScreenLine(reader, encoding, line)) {
        if (GetField(line, 1).Empty()) continue;  // not there at all: takes no number
        view.item[++view.count] = line;
    }
}

bool LoadMenuView(const char* dosName, MenuView& view) {
    view = MenuView();
    int handle = -1;
    if (pc::FileOpen(dosName, pc::OpenMode::Read, handle) != pc::kErrNone) return false;
    std::string& probe = state.probe;
    probe.clear();
    bool failed = false;
    char chunk[4096];  // a menu file is mostly one chunk
    while (probe.size() < kEncodingProbe) {
        size_t n = 0;
        failed = pc::FileRead(handle, chunk, std::min(sizeof chunk, kEncodingProbe - probe.size()), n) !=
                 pc::kErrNone;
        if (failed || n == 0) break;
        probe.append(chunk, n);
    }
    size_t got = probe.size();
    // The lines come from the probe first, then from the rest of the file; after a read error,
    // the lines read whole before it stand.
    LineReader reader;
    OpenLinesInMemory(reader, probe.data(), probe.size());
    reader.handle = failed ? -1 : handle;
    reader.failed = failed;
    ReadMenuView(reader, MenuEncoding(probe, failed || got == kEncodingProbe), view);
    pc::FileCloseRead(handle);
    return true;
}

void MenuViewOfBytes(std::string_view bytes, MenuView& view) {
    LineReader reader;
    OpenLinesInMemory(reader, bytes.data(), bytes.size());
    ReadMenuView(reader, MenuEncoding(bytes, false), view);
}

bool SameView(const MenuView& a, const MenuView& b) {
    if (!(a.title == b.title) || a.count != b.count) return false;
    for (int i = 1; i <= a.count; ++i)
        if (!(a.item[i] == b.item[i])) return false;
    return true;
}

}  // namespace common
