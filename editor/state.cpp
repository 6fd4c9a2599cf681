#include "editor/state.h"

#include "dos/dos.h"

namespace editor {

namespace {
EditorState state;
}  // namespace

EditorState& Editor() {
    return state;
}

void RunEditorHelp() {
    // A viewer that cannot be started shows nothing, as the shell's help key shows nothing then.
    int exitCode = 0;
    static_cast<void>(pc::Exec("TAVREN.OV3", state.helpFile.CStr(), exitCode));
}

}  // namespace editor
