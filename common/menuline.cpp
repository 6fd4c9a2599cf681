#include "common/menuline.h"

#include <algorithm>
#include <cstring>

#include "dos/dos.h"

namespace common {

namespace {

// Refills the buffer; false at the end of the file or on a read error.
bool Fill(LineReader& r) {
    if (r.ended) return false;
    if (r.bytes && r.byteAt < r.byteCount) {
        size_t n = std::min(sizeof r.buffer, r.byteCount - r.byteAt);
        std::memcpy(r.buffer, r.bytes + r.byteAt, n);
        r.byteAt += n;
        r.pos = 0;
        r.length = n;
        return true;
    }
    if (r.handle < 0) {
        r.ended = true;
        return false;
    }
    size_t got = 0;
    int error = pc::FileRead(r.handle, r.buffer, sizeof r.buffer, got);
    r.pos = 0;
    r.length = 0;
    if (error != pc::kErrNone) {
        r.failed = true;
        r.ended = true;
        return false;
    }
    if (got == 0) {
        r.ended = true;
        return false;
    }
    r.length = got > sizeof r.buffer ? sizeof r.buffer : got;
    return true;
}

// The next byte without taking it; -1 at the end. Ctrl-Z ends the file for good.
int Peek(LineReader& r) {
    if (r.pos >= r.length && !Fill(r)) return -1;
    if (r.buffer[r.pos] == pc::kTextEnd) {
        r.ended = true;
        r.pos = r.length = 0;
        return -1;
    }
    return r.buffer[r.pos];
}

}  // namespace

bool OpenLines(LineReader& reader, const char* dosName) {
    reader = LineReader();
    int handle = -1;
    if (pc::FileOpen(dosName, pc::OpenMode::Read, handle) != pc::kErrNone) return false;
    reader.handle = handle;
    return true;
}

void OpenLinesInMemory(LineReader& reader, const void* bytes, size_t size) {
    reader = LineReader();
    reader.bytes = static_cast<const uint8_t*>(bytes);
    reader.byteCount = bytes ? size : 0;
}

bool ReadLineTo(LineReader& reader, char* out, size_t maxLength, size_t& outLength) {
    outLength = 0;
    bool any = false;
    for (;;) {
        int c = Peek(reader);
        if (c < 0) {
            // A line cut short by a read error is not a line; the ones before it stand.
            if (reader.failed) {
                outLength = 0;
                return false;
            }
            return any;
        }
        ++reader.pos;
        any = true;
        if (c == '\r') {
            if (Peek(reader) == '\n') ++reader.pos;
            return true;
        }
        // Linux editors end lines with LF alone; read as data it would join the whole file into
        // its title line.
        if (c == '\n') return true;
        // Past the maximum the rest of the line is read and dropped, so a huge line costs no memory.
        if (outLength < maxLength) out[outLength++] = char(c);
    }
}

void CloseLines(LineReader& reader) {
    if (reader.handle >= 0) pc::FileCloseRead(reader.handle);
    reader.handle = -1;
    reader.ended = true;
}

}  // namespace common
