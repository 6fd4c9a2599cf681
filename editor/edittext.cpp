#include "editor/edittext.h"

#include <cstdint>
#include <vector>

#include "pc/cp437.h"

namespace {

// The byte offset in `raw` of each of its first `count` characters, and of the end of the last.
std::vector<size_t> CharacterStarts(std::string_view raw, size_t count, textcode::Encoding file) {
    std::vector<size_t> at;
    at.reserve(count + 1);
    size_t i = 0;
    for (size_t k = 0; k < count && i < raw.size(); ++k) {
        at.push_back(i);
        size_t n = 1;
        if (file == textcode::Encoding::Utf8) {
            uint32_t cp = 0;
            n = pc::DecodeUtf8(raw, i, cp);
            if (n == 0) n = 1;  // a byte that is no UTF-8 shows as one character, as it reads
        }
        i += n;
    }
    at.push_back(i);
    while (at.size() < count + 1) at.push_back(raw.size());
    return at;
}

}  // namespace

textcode::Encoding WriteEncoding(textcode::Encoding file) {
    return file == textcode::Encoding::Cp437 ? textcode::Encoding::Cp437 : textcode::Encoding::Utf8;
}

std::string EditedBytes(std::string_view raw, std::string_view seen, std::string_view now,
                        textcode::Encoding file) {
    size_t front = 0;
    while (front < seen.size() && front < now.size() && seen[front] == now[front]) ++front;
    size_t back = 0;
    while (back < seen.size() - front && back < now.size() - front &&
           seen[seen.size() - 1 - back] == now[now.size() - 1 - back])
        ++back;
    std::vector<size_t> at = CharacterStarts(raw, seen.size(), file);
    std::string out(raw.substr(0, at[front]));
    out += textcode::FromScreen(now.substr(front, now.size() - front - back), WriteEncoding(file));
    size_t keptFrom = at[seen.size() - back], keptTo = at[seen.size()];
    out.append(raw.substr(keptFrom, keptTo - keptFrom));
    return out;
}
