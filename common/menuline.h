// Reading the lines of a DOS text file as the menu files define them: a line ends at CR, an LF
// right after it is skipped, Ctrl-Z ends the file. A lone LF ends a line too, as Linux writes it. Lines
// longer than the caller's maximum are cut and the rest of the line is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/shortstr.h"

namespace common {

struct LineReader {
    int handle = -1;  // DOS file handle (dos/dos.h)
    // Or the bytes of a file already in memory; with a handle too, the file's first bytes, read
    // before what the handle gives.
    const uint8_t* bytes = nullptr;
    size_t byteCount = 0, byteAt = 0;
    uint8_t buffer[512] = {};
    size_t length = 0, pos = 0;
    bool ended = false;   // end of file or Ctrl-Z seen
    bool failed = false;  // a read error: the lines read so far stand
};

// Opens a file by its DOS name for reading; false when it cannot be opened.
[[nodiscard]] bool OpenLines(LineReader& reader, const char* dosName);
// Reads the lines of bytes in memory by the same rules (the caller keeps them while reading).
void OpenLinesInMemory(LineReader& reader, const void* bytes, size_t size);
// Reads the next line; false when the file has ended (nothing was read).
bool ReadLineTo(LineReader& reader, char* out, size_t maxLength, size_t& outLength);
template <size_t Max>
bool ReadLineTo(LineReader& reader, ShortString<Max>& line) {
    char text[Max];
    size_t n = 0;
    bool got = ReadLineTo(reader, text, Max, n);
    line.Assign(std::string_view(text, n));
    return got;
}
void CloseLines(LineReader& reader);

}  // namespace common
