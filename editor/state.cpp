/*
 * Holds the one shared editor state and runs help as a separate program.
 */
#include "editor/state.h"

#include "dos/dos.h"

namespace {
EditorState state;
}  // namespace

EditorState& Editor() {
    return state;
}

void RunEditorHelp() {
    int exitCode = 0;
    pc::Exec("TAVREN.OV3", state.helpFile.CStr(), exitCode);
}
