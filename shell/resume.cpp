// Back where the user was, across the shell's runs. The note lives in the launcher's memory
// (the machine's, like the hand-off buffers), so no file the user could edit ever tells the
// shell which menus to open; and a menu is opened again only when its file still gives exactly
// what the user saw, so a changed menu never puts the bar on an item it did not mean.
#include "shell/resume.h"

#include <cstring>

#include "pc/machine.h"
#include "shell/menus.h"
#include "shell/shell.h"

namespace shell {

namespace {

// The note: the number of levels, then per level the menu file's name (a length byte and 40
// characters), the bar, and the fingerprint of what the menu showed.
constexpr size_t kNameRoom = 40;
constexpr size_t kLevelSize = 1 + kNameRoom + 1 + 8;
static_assert(1 + kMaxLevel * kLevelSize <= pc::kResumeNoteSize);

struct NotedLevel {
    common::ShortString<40> fileName;
    int bar = 1;
    uint64_t fingerprint = 0;
};

uint8_t* Note() {
    uint32_t linear = pc::ResumeNote();
    return linear == 0 ? nullptr : pc::MemoryAt(linear);
}

void Hash(uint64_t& hash, std::string_view bytes) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    hash ^= 0xFF;  // a separator, so that moved text changes the number
    hash *= 0x100000001b3ull;
}

void Write(uint8_t* at, const NotedLevel& level) {
    at[0] = uint8_t(level.fileName.Length());
    std::memcpy(at + 1, level.fileName.View().data(), level.fileName.Length());
    at[1 + kNameRoom] = uint8_t(level.bar);
    std::memcpy(at + 2 + kNameRoom, &level.fingerprint, 8);
}

NotedLevel Read(const uint8_t* at) {
    NotedLevel level;
    size_t length = at[0] <= kNameRoom ? at[0] : kNameRoom;
    level.fileName = std::string_view(reinterpret_cast<const char*>(at + 1), length);
    level.bar = at[1 + kNameRoom];
    std::memcpy(&level.fingerprint, at + 2 + kNameRoom, 8);
    return level;
}

}  // namespace

uint64_t MenuFingerprint(const MenuTable& menu, int level) {
    uint64_t hash = 0xcbf29ce484222325ull;
    Hash(hash, Stack().title[level].View());
    for (int i = 1; i <= menu.count && i <= kMaxEntries; ++i) Hash(hash, menu.entry[i].line.View());
    return hash;
}

void NoteOpenMenus() {
    uint8_t* note = Note();
    if (!note) return;
    const MenuStack& stack = Stack();
    int levels = stack.level >= 1 && stack.level <= kMaxLevel ? stack.level : 0;
    for (int k = 1; k <= levels; ++k) {
        const MenuTable& table = k == levels ? Menu() : stack.saved[k];
        Write(note + 1 + size_t(k - 1) * kLevelSize,
              NotedLevel{stack.fileName[k], table.bar, MenuFingerprint(table, k)});
    }
    note[0] = uint8_t(levels);
}

bool ReopenNotedMenus() {
    uint8_t* note = Note();
    if (!note || note[0] == 0 || note[0] > kMaxLevel) return false;
    int levels = note[0];
    note[0] = 0;  // taken: a later start without a new note begins at the root
    NotedLevel noted[kMaxLevel + 1];
    for (int k = 1; k <= levels; ++k) noted[k] = Read(note + 1 + size_t(k - 1) * kLevelSize);

    // Every menu first, as its file is now, before anything is drawn.
    MenuStack& stack = Stack();
    for (int k = 1; k <= levels; ++k) {
        stack.fileName[k] = noted[k].fileName.View();
        LoadMenu(k);
        if (MenuFingerprint(Menu(), k) != noted[k].fingerprint || noted[k].bar < 1 ||
            noted[k].bar > Menu().count) {
            ResetMenuStack();
            return false;
        }
    }
    for (int k = 1; k <= levels; ++k) {
        stack.level = k;
        stack.displayLevel = k;
        DrawMenu(k);
        // A file that changed between the look and the drawing keeps what is drawn, at the top.
        if (MenuFingerprint(Menu(), k) != noted[k].fingerprint) break;
        Menu().bar = noted[k].bar;
        DrawEntry(1);
        DrawEntry(Menu().bar);
        if (k < levels) stack.saved[k] = Menu();
    }
    return true;
}

}  // namespace shell
