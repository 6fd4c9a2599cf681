// The editor's module state: what one command works on, and the mouse-in-use flag, the only
// thing kept from one command to the next.
#pragma once

#include <cstdint>

#include "common/shortstr.h"
#include "dos/dos.h"
#include "editor/menufile.h"

namespace editor {

struct EditorState {
    bool mouseInUse = false;  // a driver answered a reset; stays set for the rest of the run
    bool changed = false;     // the command changed the menu: the file must be written
    char command = '1';
    int16_t slot = 1;
    common::String255 menuPath;
    common::ShortString<12> helpFile;  // TAVED1.HLP .. TAVED4.HLP
    MenuImage menu;
    pc::FileStamp stamp;        // the menu file as it was read
    common::String255 newMenu;  // the empty menu this command created, if any
    common::String80 problem;   // why the command's change could not be written
};
EditorState& Editor();

// "?" in a field: the help viewer on the command's help file; nothing when it cannot be started.
void RunEditorHelp();

}  // namespace editor
