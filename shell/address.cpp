// Hand-off addresses from the command line.
//
// A far address is written as one signed 32-bit number: segment in the high word, offset in the
// low word. Text that is no such number gives 0, which the hand-off treats as "no buffer"; a
// decimal number outside the signed 32-bit range, or more than 8 hex digits, is no such number
// either (it cannot be an address), so it gives 0 rather than wrapping to a stray one.
#include <cstdint>
#include <string_view>

#include "shell/shell.h"

namespace shell {

uint32_t ConvertAddress(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    }
    if (i >= text.size()) return 0;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return 0;
        value = value * (hex ? 16 : 10) + uint64_t(digit);
        // Hex spells the 32 bits themselves ($FFFFFFFF is -1); decimal is a signed number.
        uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
        if (value > limit) return 0;
    }
    uint32_t bits = uint32_t(value);
    return negative ? uint32_t(0u - bits) : bits;
}

}  // namespace shell
