// The editor entry. The menu editor replaces this with its commands; until then a command leaves
// the menu file alone and reports that nothing changed, so the shell only redraws its status lines.
#include "shell/launch.h"

bool EditMenu(char command, const ShortString<40>& fileName, int bar) {
    (void)command;
    (void)fileName;
    (void)bar;
    return false;
}
