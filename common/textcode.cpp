/*
 * Tells UTF-8 from code page 437 and converts text between the two, with decoding and glyph lookup
 * left to pc. The whole-text conversion and callers that need byte offsets both step through
 * NextScreenChar, so they agree on where each character begins. Nothing here keeps state between
 * calls.
 */
#include "common/textcode.h"

#include "pc/cp437.h"

namespace textcode {

Encoding DetectEncoding(std::string_view bytes, bool more) {
    bool high = false;
    for (size_t i = 0; i < bytes.size();) {
        if (uint8_t(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        high = true;
        uint32_t cp = 0;
        size_t n = pc::DecodeUtf8(bytes, i, cp);
        if (n == 0) {
            // A lead byte whose sequence runs past the end is only cut off when more follows.
            uint8_t lead = uint8_t(bytes[i]);
            size_t want = (lead & 0xE0) == 0xC0   ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
            // With more set, a final lone C3h wants 2 bytes but has 1, so the loop stops and the
            // text counts as UTF-8; without it the same byte makes the text code page 437.
            if (more && want != 0 && i + want > bytes.size()) {
                bool continuation = true;
                for (size_t k = i + 1; k < bytes.size(); ++k)
                    if ((uint8_t(bytes[k]) & 0xC0) != 0x80) continuation = false;
                if (continuation) break;
            }
            return Encoding::Cp437;
        }
        i += n;
    }
    return high ? Encoding::Utf8 : Encoding::Ascii;
}

size_t NextScreenChar(std::string_view text, size_t at, char& glyph) {
    uint32_t cp = 0;
    size_t n = uint8_t(text[at]) < 0x80 ? 0 : pc::DecodeUtf8(text, at, cp);
    if (n == 0) {
        glyph = text[at];
        return 1;
    }
    // A '?' from the lookup for any other character means that it has no glyph.
    int code = pc::UnicodeToCp437(cp);
    glyph = (code == '?' && cp != '?') ? kStandIn : char(code);
    return n;
}

size_t Utf8SequenceLength(uint8_t lead) {
    return lead < 0x80             ? 1
           : (lead & 0xE0) == 0xC0 ? 2
           : (lead & 0xF0) == 0xE0 ? 3
           : (lead & 0xF8) == 0xF0 ? 4
                                   : 0;
}

std::string Utf8ToCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char glyph = 0;
        i += NextScreenChar(text, i, glyph);
        out += glyph;
    }
    return out;
}

std::string Cp437ToUtf8(std::string_view text) {
    return pc::Cp437TextToUtf8(text);
}

}  // namespace textcode
