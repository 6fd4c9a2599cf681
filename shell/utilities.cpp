// The utilities menu. Every menu carries a hidden way to the menu file $TAVUTE.TMU, which holds
// the built-in utility items; no entry number reaches it, so the shell offers it on Alt+U. It
// opens one level up like a link item, and only when the file is there, so an installation
// without it sees no empty menu.
#include "dos/dos.h"
#include "shell/locked.h"
#include "shell/menus.h"
#include "shell/shell.h"

namespace shell {

void OpenUtilitiesMenu() {
    if (MenusAreLocked()) return;  // it builds menus and starts a shell: not for locked menus
    MenuStack& stack = Stack();
    if (stack.level < 1 || stack.level >= kMaxLevel) return;
    pc::SearchRec found;
    if (pc::FindFirst(kUtilitiesMenu, 0, found) != pc::kErrNone) return;
    stack.saved[stack.level] = Menu();
    stack.level += 1;
    stack.fileName[stack.level] = kUtilitiesMenu;
}

}  // namespace shell
