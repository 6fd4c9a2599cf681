/*
 * Keeps, beside the text of an edited field, the position each character had when loaded, so that
 * saving copies untouched characters byte for byte from the raw text and encodes only typed ones.
 * LoadFieldText starts this record and the editing functions move it in step with the text.
 * EditedBytes reads it back, and needs the same raw text that the loaded characters were made
 * from.
 */
#include "editor/edittext.h"

#include <algorithm>
#include <vector>

namespace {

// The byte offset in `raw` of each of its first `count` characters, and of the end of the last,
// by the same reading that made the screen characters.
std::vector<size_t> CharacterStarts(std::string_view raw, size_t count, textcode::Encoding file) {
    // The UTF-8 bytes 61 C3 A9 62 with count 3 give 0, 1, 3, 4; when raw holds fewer characters,
    // the remaining entries equal its size and stand for empty pieces.
    std::vector<size_t> at;
    at.reserve(count + 1);
    size_t i = 0;
    for (size_t k = 0; k < count && i < raw.size(); ++k) {
        at.push_back(i);
        char glyph = 0;
        i += file == textcode::Encoding::Utf8 ? textcode::NextScreenChar(raw, i, glyph) : 1;
    }
    at.push_back(i);
    while (at.size() < count + 1) at.push_back(raw.size());
    return at;
}

bool LeftAsLoaded(const FieldText& field) {
    if (field.text.Length() != field.loaded) return false;
    for (size_t i = 0; i < field.loaded; ++i)
        if (field.origin[i] != i) return false;
    return true;
}

}  // namespace

textcode::Encoding WriteEncoding(textcode::Encoding file) {
    // Ascii becomes Utf8 here, so a typed character of 80h and up enters a pure ASCII file as
    // UTF-8.
    return file == textcode::Encoding::Cp437 ? textcode::Encoding::Cp437 : textcode::Encoding::Utf8;
}

FieldText LoadFieldText(std::string_view shown) {
    FieldText field;
    field.text = shown;
    field.loaded = field.text.Length();
    for (size_t i = 0; i < field.loaded; ++i) field.origin[i] = uint8_t(i);
    return field;
}

void SetFieldText(FieldText& field, std::string_view text) {
    field.text = text;
    std::fill_n(field.origin, field.text.Length(), FieldText::kTyped);
}

void InsertTyped(FieldText& field, size_t position, char c) {
    size_t n = field.text.Length();
    if (n >= String255::MaxLength()) return;
    position = std::min(position, n);
    std::string s = field.text.Str();
    s.insert(position, 1, c);
    field.text = s;
    // n is still the old length; the ranges overlap, so the copy runs from the end.
    std::copy_backward(field.origin + position, field.origin + n, field.origin + n + 1);
    field.origin[position] = FieldText::kTyped;
}

void EraseCharacter(FieldText& field, size_t position) {
    size_t n = field.text.Length();
    if (position >= n) return;
    std::string s = field.text.Str();
    s.erase(position, 1);
    field.text = s;
    std::copy(field.origin + position + 1, field.origin + n, field.origin + position);
}

void CutFieldText(FieldText& field, size_t length) {
    field.text.Truncate(length);
}

std::string EditedBytes(std::string_view raw, const FieldText& field, textcode::Encoding file) {
    // Returning raw whole also keeps what lies past the characters the field could hold.
    if (LeftAsLoaded(field)) return std::string(raw);
    std::vector<size_t> at = CharacterStarts(raw, field.loaded, file);
    std::string out;
    for (size_t i = 0; i < field.text.Length(); ++i) {
        uint8_t from = field.origin[i];
        if (from < field.loaded) {
            out.append(raw.substr(at[from], at[from + 1] - at[from]));
        } else {
            char c = field.text[i];
            out += textcode::FromScreen(std::string_view(&c, 1), WriteEncoding(file));
        }
    }
    return out;
}
