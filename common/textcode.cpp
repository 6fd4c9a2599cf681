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

std::string Utf8ToCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = pc::DecodeUtf8(text, i, cp);
        if (n == 0) {
            out += text[i++];
            continue;
        }
        int code = pc::UnicodeToCp437(cp);
        out += (code == '?' && cp != '?') ? kStandIn : char(code);
        i += n;
    }
    return out;
}

std::string Cp437ToUtf8(std::string_view text) {
    return pc::Cp437TextToUtf8(text);
}

}  // namespace textcode
