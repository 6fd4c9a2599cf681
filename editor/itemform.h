// The item form of edit and insert: four text fields and the Yes/No field of the prompt marker,
// or the link layout with the menu field, over one item line.
#pragma once

#include <string>

#include "common/textcode.h"

namespace editor {

// Runs the form on `line` (empty for a new item), the bytes of a file in `encoding`. Enter gives
// true and the line as the form rebuilt it; Esc gives false and clears the changed flag. When the
// new empty menu of a link cannot be made, it gives false with the editor's problem set.
bool RunItemForm(std::string& line, textcode::Encoding encoding);

}  // namespace editor
