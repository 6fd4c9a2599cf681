// The encoding of a text read in pieces.
#include "viewer/textscan.h"

#include <string_view>

namespace viewer {

namespace {

std::string_view View(const uint8_t* bytes, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(bytes), size);
}

// Where the last piece stops inside a sequence: the start of that sequence, or size.
size_t CutAt(const uint8_t* bytes, size_t size) {
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
        uint8_t b = bytes[size - back];
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        size_t want = textcode::Utf8SequenceLength(b);
        return want > back ? size - back : size;
    }
    return size;
}

}  // namespace

void ScanEncoding(EncodingScan& scan, const uint8_t* bytes, size_t size) {
    if (scan.invalid || size == 0) return;
    // First the sequence the last piece cut off, completed from this one.
    if (scan.carryLength > 0) {
        size_t want = textcode::Utf8SequenceLength(scan.carry[0]);
        while (scan.carryLength < want && size > 0) {
            scan.carry[scan.carryLength++] = *bytes++;
            --size;
        }
        if (scan.carryLength < want) return;
        if (textcode::DetectEncoding(View(scan.carry, scan.carryLength)) == textcode::Encoding::Cp437) {
            scan.invalid = true;
            return;
        }
        scan.carryLength = 0;
    }
    size_t whole = CutAt(bytes, size);
    switch (textcode::DetectEncoding(View(bytes, whole))) {
        case textcode::Encoding::Cp437:
            scan.invalid = true;
            return;
        case textcode::Encoding::Utf8:
            scan.high = true;
            break;
        case textcode::Encoding::Ascii:
            break;
    }
    for (size_t i = whole; i < size; ++i) scan.carry[scan.carryLength++] = bytes[i];
    if (scan.carryLength > 0) scan.high = true;
}

textcode::Encoding ScannedEncoding(const EncodingScan& scan, bool ended) {
    if (scan.invalid || (ended && scan.carryLength > 0)) return textcode::Encoding::Cp437;
    return scan.high ? textcode::Encoding::Utf8 : textcode::Encoding::Ascii;
}

}  // namespace viewer
