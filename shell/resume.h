// Back where the user was: the menus that were open when a program was handed over, with the
// bar where it was, noted in the launcher's memory (never in a file) and found again by the
// shell's next run, as long as each of those menu files still holds what it held.
#pragma once

#include <cstdint>

namespace shell {

struct MenuTable;

// Notes the open menus for the next run of the shell; nothing when the launcher keeps no note.
void NoteOpenMenus();
// At start-up: opens the noted menus again, drawn as they were, and takes the note; false (the
// root menu as always) when there is no note or a menu file changed.
bool ReopenNotedMenus();
// What a menu showed, as one number: its title, its items and its exit entry.
uint64_t MenuFingerprint(const MenuTable& menu, int level);

}  // namespace shell
