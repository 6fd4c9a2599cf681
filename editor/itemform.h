// The item form of edit and insert: four text fields and the Yes/No field of the prompt marker,
// or the link layout with the menu field, over one item line.
#pragma once

#include <string>

// Runs the form on `line` (empty for a new item). Enter gives true and the line as the form
// rebuilt it; Esc gives false and clears the changed flag.
bool RunItemForm(std::string& line);
