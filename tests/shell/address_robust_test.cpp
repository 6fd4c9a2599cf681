// Hand-off addresses from any text: random strings of signs, dollars, digits and junk against an
// independent reading with std::from_chars.
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <random>
#include <string>

#include "shell/shell.h"

using namespace shell;

namespace {

uint32_t Reference(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    bool hex = i < text.size() && text[i] == '$';
    if (hex) ++i;
    if (i >= text.size()) return 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // from_chars takes no sign or prefix of its own here: every byte must be a digit.
    for (const char* p = first; p < last; ++p)
        if (!(std::isdigit(uint8_t(*p)) || (hex && std::isxdigit(uint8_t(*p))))) return 0;
    unsigned long long value = 0;
    auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    if (error != std::errc() || end != last) return 0;
    unsigned long long limit = hex ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (value > limit) return 0;
    return negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
}

TEST(ConvertAddressRobust, AnyTextGivesTheNumberOrZero) {
    static const std::string kAlphabet = std::string(" +-$0123456789abcdefABCDEFxXg\xff\t\0", 33);
    std::mt19937 rng(7);
    for (int n = 0; n < 5000; ++n) {
        std::string text;
        size_t length = n % 50 == 0 ? 200 + rng() % 2000 : rng() % 24;
        // Digit-heavy so that many strings are numbers near the limits.
        for (size_t i = 0; i < length; ++i)
            text += rng() % 3 ? char('0' + rng() % 10) : kAlphabet[rng() % kAlphabet.size()];
        ASSERT_EQ(ConvertAddress(text), Reference(text)) << '"' << text << '"';
    }
}

}  // namespace
