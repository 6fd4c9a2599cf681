// Text files as Linux and DOS write them. Linux text is UTF-8; the Parts' files are code page 437.
// A file that is valid UTF-8 and holds bytes of 80h and up is taken as UTF-8: the screen shows its
// characters as their code page 437 glyphs (one cell each, a stand-in where there is none), and
// what the user types goes back into it as UTF-8. Any other file is code page 437, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textcode {

enum class Encoding : uint8_t {
    Ascii,  // no byte of 80h and up: both readings agree
    Utf8,
    Cp437,
};

// The glyph shown for a character that code page 437 lacks (a small square).
constexpr char kStandIn = char(0xFE);

// What a file's bytes are. With more set the bytes are the start of a longer text, so a
// sequence cut off at their end does not make them code page 437.
Encoding DetectEncoding(std::string_view bytes, bool more = false);

// UTF-8 text as screen characters: each character its code page 437 glyph or the stand-in.
// A byte that is no UTF-8 stays as it is.
std::string Utf8ToCp437(std::string_view text);
// The screen character of the UTF-8 character at text[at] (its glyph or the stand-in), and the
// bytes it takes; a byte there that is no UTF-8 is itself, one byte.
size_t NextScreenChar(std::string_view text, size_t at, char& glyph);
// The bytes of the UTF-8 sequence a lead byte starts (1 for ASCII), 0 for a byte that starts none.
size_t Utf8SequenceLength(uint8_t lead);
// Screen characters as UTF-8: ASCII as it is, 80h-FFh as the glyphs they show.
std::string Cp437ToUtf8(std::string_view text);

// A file's text for the screen, and screen text back for a file of that encoding.
inline std::string ToScreen(std::string_view text, Encoding encoding) {
    return encoding == Encoding::Utf8 ? Utf8ToCp437(text) : std::string(text);
}
inline std::string FromScreen(std::string_view text, Encoding encoding) {
    return encoding == Encoding::Utf8 ? Cp437ToUtf8(text) : std::string(text);
}

}  // namespace textcode
