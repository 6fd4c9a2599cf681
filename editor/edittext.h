// Text between the file and the screen: the editor edits screen characters (code page 437) and
// writes them back in the file's encoding, and what the user left as it was goes back as the
// very bytes it came from.
#pragma once

#include <string>
#include <string_view>

#include "common/textcode.h"

// The encoding typed text is written in: a code page 437 file stays one; a UTF-8 file, and one of
// plain ASCII (which reads either way), take UTF-8, as Linux text is.
textcode::Encoding WriteEncoding(textcode::Encoding file);

// The bytes for an edited text. `raw` is the text in the file (encoding `file`), `seen` the
// screen characters the user was shown of its start, `now` what the edit made of them: the part
// in front of the first change and behind the last one keeps the bytes of `raw` it came from
// (a character the screen has no glyph for survives an edit elsewhere in the text); the part
// between is written in WriteEncoding(file).
std::string EditedBytes(std::string_view raw, std::string_view seen, std::string_view now,
                        textcode::Encoding file);
