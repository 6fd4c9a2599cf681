// The command tail as DOS programs see their parameters.
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos.h"

namespace pc {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> SplitCommandTail(std::string_view tail) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && IsBlank(tail[i])) ++i;
        size_t start = i;
        while (i < tail.size() && !IsBlank(tail[i])) ++i;
        if (i > start) words.emplace_back(tail.substr(start, i - start));
    }
    return words;
}

}  // namespace pc
