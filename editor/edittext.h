// Text between the file and the screen: the editor edits screen characters (code page 437) and
// writes them back in the file's encoding, and what the user left as it was goes back as the
// very bytes it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/shortstr.h"
#include "common/textcode.h"

// The encoding typed text is written in: a code page 437 file stays one; a UTF-8 file, and one of
// plain ASCII (which reads either way), take UTF-8, as Linux text is.
textcode::Encoding WriteEncoding(textcode::Encoding file);

// A field's text while it is edited, and where each of its characters came from: its position in
// the text as it was loaded, or kTyped. The edits move a character's origin along with it, so its
// bytes in the file are found again wherever the edit left it: comparing the screen texts cannot
// tell which of two stand-ins a Del took, nor what moved where in a full field that pushed its
// last character out.
struct FieldText {
    static constexpr uint8_t kTyped = 0xFF;  // a loaded text holds at most 255 characters: 0 to 254
    String255 text;
    uint8_t origin[String255::MaxLength()] = {};
    size_t loaded = 0;  // how many characters the text had when it was loaded
};

// `shown` as loaded: each character from its own position.
FieldText LoadFieldText(std::string_view shown);
// What the program puts in a field itself (the prompt marker, a new menu's name): all typed.
void SetFieldText(FieldText& field, std::string_view text);
// The user's edits, as the field editor makes them.
void InsertTyped(FieldText& field, size_t position, char c);
void EraseCharacter(FieldText& field, size_t position);
void CutFieldText(FieldText& field, size_t length);

// The bytes for an edited field. `raw` is its text in the file (encoding `file`), from which
// `field` was loaded as screen characters. A field left as it was is `raw` whole; otherwise each
// character the user did not type keeps the bytes of `raw` it came from (a character the screen
// has no glyph for survives any edit around it), and what was typed is written in
// WriteEncoding(file).
std::string EditedBytes(std::string_view raw, const FieldText& field, textcode::Encoding file);
