// Which encoding a text has, worked out piece by piece as it is read: valid UTF-8 with bytes of
// 80h and up is UTF-8, anything else code page 437 (the rule of common/textcode.h, over a text
// that arrives in pieces and may be too long to hold).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/textcode.h"

namespace viewer {

struct EncodingScan {
    bool high = false;      // a byte of 80h or more was seen
    bool invalid = false;   // a byte that is no UTF-8: the text is code page 437
    uint8_t carry[4] = {};  // a sequence cut at the end of the last piece
    uint8_t carryLength = 0;
};

void ScanEncoding(EncodingScan& scan, const uint8_t* bytes, size_t size);
// What the text is, as far as it has been scanned; with ended, a sequence still cut off counts.
textcode::Encoding ScannedEncoding(const EncodingScan& scan, bool ended);

}  // namespace viewer
