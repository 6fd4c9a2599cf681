// The viewer's run: what it shows worked out and its file opened before the terminal is set up,
// then the help box or the pager.
#include "console/console.h"
#include "program/program.h"
#include "viewer/command.h"
#include "viewer/pager.h"
#include "viewer/textopen.h"
#include "viewer/viewer.h"

void OpenViewerText() {
    ViewerState& v = Viewer();
    v.opened = true;
    const bool given = v.fileSet ? v.fileGiven : pc::ParamCount() >= 1;
    if (!given) {
        v.source = pc::StandardInputIsTerminal() ? ViewerSource::Usage : ViewerSource::StandardInput;
    } else if (IsHelpFileName(ViewerDosArgument())) {
        v.source = ViewerSource::HelpFile;
        OpenHelpText();
    } else {
        v.source = ViewerSource::File;
        OpenViewerFile(ViewerHostArgument(), ViewerDosArgument(), v.handle, v.size);
    }
}

int RunViewer() {
    ViewerState& v = Viewer();
    if (!v.opened) OpenViewerText();
    InitConsole();
    switch (v.source) {
        case ViewerSource::HelpFile:
            if (StartViewer()) HelpLoop(false);
            QuitHelp();
            return 0;
        case ViewerSource::File:
            StartPagerHandle(ViewerHostArgument(), v.handle, v.size);
            v.handle = -1;  // the pager's now
            break;
        case ViewerSource::StandardInput:
            StartPagerStream("(standard input)");
            break;
        case ViewerSource::Usage:
            StartPagerText("tavview", ViewerUsage("tavview"));
            break;
    }
    return RunPager();
}
