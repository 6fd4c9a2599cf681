// The page the toolkit's screen and windows write to (private to the toolkit).
#pragma once

#include "textui/cells.h"

namespace tk {

textui::Page ToolkitPage();

}  // namespace tk
