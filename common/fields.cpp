/*
 * Picks fields out of `|`-separated text by skipping bars, and upper-cases text one byte at a
 * time.
 */
#include "common/fields.h"

namespace common {

String255 GetField(std::string_view list, int n) {
    // Bars beyond the maximum length are cut off here and never counted.
    std::string_view rest = list.substr(0, String255::MaxLength());
    for (int i = 1; i < n; ++i) {
        size_t bar = rest.find('|');
        if (bar == std::string_view::npos) return String255();
        rest.remove_prefix(bar + 1);
    }
    // Without another bar, npos takes all the rest.
    return String255(rest.substr(0, rest.find('|')));
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

String255 UpperAscii(std::string_view text) {
    String255 result(text);
    for (size_t i = 0; i < result.Length(); ++i) result.Set(i, UpperAscii(result[i]));
    return result;
}

}  // namespace common
