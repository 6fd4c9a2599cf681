// What the files of the desktop entries share: the keys of an entry's group as read, the user's
// locale, the command's parsing and the look-up of programs. Not for use outside platform/dos.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/desktop.h"

namespace pc::desktop {

// Locales a localized key is looked up by, at most; with the key's default one more.
constexpr size_t kMaxLocales = 4;

// The keys of the [Desktop Entry] group this system uses, as the file has them (escapes still
// in), each empty when the key is not there. Names by rank: names[k] for the user's k-th locale,
// names[kMaxLocales] the default Name.
struct Keys {
    std::string_view type, exec, tryExec, terminal, categories, hidden, noDisplay, onlyShowIn, notShowIn,
        path;
    std::string_view names[kMaxLocales + 1];
};

// What decides whether a menu shows an entry, besides what starting it needs.
struct MenuRules {
    bool hidden = false, noDisplay = false;
    std::vector<std::string> onlyShowIn, notShowIn;
    bool hasOnlyShowIn = false;
};

// The locale names a localized key is looked up by, best first (lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER, lang), from LC_ALL, LC_MESSAGES or LANG; none for C and POSIX.
std::vector<std::string> UserLocales();

// The [Desktop Entry] group of an entry file: false when there is none, or it is there twice.
bool ReadKeys(std::string_view bytes, const std::vector<std::string>& locales, Keys& keys);

// A value of type string or localestring: the escapes \s \n \t \r \\ undone; false when it is no
// valid UTF-8.
bool StringValue(std::string_view raw, std::string& out);
// A list value (Categories, OnlyShowIn ...): its items, split at ";" (not at "\;").
std::vector<std::string> ListValue(std::string_view raw);
// A boolean value: "true" (or "1").
bool BooleanValue(std::string_view raw);

// Exec as the program and its arguments: the string's escapes undone, then its quoting, then its
// field codes (%f %F %u %U the place of the picked file, %% a per cent sign, others dropped).
// False when it has no program or its quotes do not close.
bool ParseExec(std::string_view raw, std::string& program, std::vector<DesktopArgument>& arguments);

// A program as the entry names it: a full path, or a name looked up on PATH. The host path of an
// executable regular file, or empty.
std::string FindProgram(std::string_view name);

// Reads the entry file and fills app from it by the rules of starting it, and the rules of menus
// for the caller to apply. False with the reason.
bool ReadApp(const std::string& hostPath, DesktopApp& app, MenuRules& rules, std::string& reason);

}  // namespace pc::desktop
