// One desktop entry file: its [Desktop Entry] group, the values of the keys this system uses, and
// the name in the user's language. The file is read whole into a buffer of bounded size and never
// parsed beyond the lines of that group.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desktop_internal.h"
#include "pc/cp437.h"

namespace pc::desktop {
namespace {

// An entry larger than this is no entry: real ones, with all their translations, stay far below.
constexpr size_t kMaxEntryBytes = 256 * 1024;

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

void Take(std::string_view& slot, std::string_view value, bool& seen) {
    // Of a key given twice the first counts.
    if (seen) return;
    slot = value;
    seen = true;
}

// The key's slot, by its name: one of those this system uses, or null.
struct Slots {
    Keys& keys;
    bool seen[10] = {};
    bool Set(std::string_view key, std::string_view value) {
        static constexpr std::string_view kNames[] = {"Type",       "Exec",   "TryExec",   "Terminal",
                                                      "Categories", "Hidden", "NoDisplay", "OnlyShowIn",
                                                      "NotShowIn",  "Path"};
        std::string_view* slots[] = {&keys.type,       &keys.exec,   &keys.tryExec,   &keys.terminal,
                                     &keys.categories, &keys.hidden, &keys.noDisplay, &keys.onlyShowIn,
                                     &keys.notShowIn,  &keys.path};
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (key != kNames[i]) continue;
            Take(*slots[i], value, seen[i]);
            return true;
        }
        return false;
    }
};

std::string LocaleSetting() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

// The whole file into the buffer, which keeps its room for the next: its text, or false.
bool ReadWhole(const std::string& path, std::unique_ptr<char[]>& buffer, std::string_view& bytes,
               std::string& reason) {
    // Not blocking: a FIFO of the name must not hang the reader.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        reason = "not a regular file";
        return false;
    }
    if (!buffer) buffer = std::make_unique<char[]>(kMaxEntryBytes + 1);
    size_t got = 0;
    while (got <= kMaxEntryBytes) {
        ssize_t n = read(fd, buffer.get() + got, kMaxEntryBytes + 1 - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    if (got > kMaxEntryBytes) {
        reason = "larger than an entry can be";
        return false;
    }
    bytes = std::string_view(buffer.get(), got);
    return true;
}

// The name of the best rank that is valid UTF-8, with control characters as blanks and the
// blanks around it gone.
std::string BestName(const Keys& keys) {
    for (std::string_view raw : keys.names) {
        std::string name;
        if (raw.empty() || !StringValue(raw, name)) continue;
        for (char& c : name)
            if (uint8_t(c) < 0x20 || c == 0x7F) c = ' ';
        size_t first = name.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        return name.substr(first, name.find_last_not_of(' ') - first + 1);
    }
    return {};
}

}  // namespace

std::vector<std::string> UserLocales() {
    std::string setting = LocaleSetting();
    // lang_COUNTRY.ENCODING@MODIFIER; the encoding plays no part.
    size_t at = setting.find('@');
    std::string modifier = at == std::string::npos ? "" : setting.substr(at + 1);
    std::string rest = setting.substr(0, at);
    rest = rest.substr(0, rest.find('.'));
    size_t underscore = rest.find('_');
    std::string lang = rest.substr(0, underscore);
    std::string country = underscore == std::string::npos ? "" : rest.substr(underscore + 1);
    std::vector<std::string> locales;
    if (lang.empty() || lang == "C" || lang == "POSIX") return locales;
    if (!country.empty() && !modifier.empty()) locales.push_back(lang + "_" + country + "@" + modifier);
    if (!country.empty()) locales.push_back(lang + "_" + country);
    if (!modifier.empty()) locales.push_back(lang + "@" + modifier);
    locales.push_back(lang);
    return locales;
}

bool ReadKeys(std::string_view bytes, const std::vector<std::string>& locales, Keys& keys) {
    keys = Keys();
    Slots slots{keys};
    bool inEntry = false, seenEntry = false;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            inEntry = close != std::string_view::npos && line.substr(1, close - 1) == "Desktop Entry";
            if (inEntry && seenEntry) return false;  // no group may be there twice
            seenEntry |= inEntry;
            continue;
        }
        if (!inEntry) continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = TrimRight(line.substr(0, eq));
        std::string_view value = TrimLeft(line.substr(eq + 1));
        size_t bracket = key.find('[');
        if (bracket == std::string_view::npos) {
            if (key == "Name") {
                if (keys.names[kMaxLocales].empty()) keys.names[kMaxLocales] = value;
            } else {
                slots.Set(key, value);
            }
            continue;
        }
        if (key.substr(0, bracket) != "Name" || key.back() != ']') continue;
        std::string_view locale = key.substr(bracket + 1, key.size() - bracket - 2);
        for (size_t rank = 0; rank < locales.size() && rank < kMaxLocales; ++rank) {
            if (locales[rank] != locale) continue;
            if (keys.names[rank].empty()) keys.names[rank] = value;
            break;
        }
    }
    return seenEntry;
}

bool StringValue(std::string_view raw, std::string& out) {
    out.clear();
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            char next = raw[i + 1];
            char plain = next == 's'    ? ' '
                         : next == 'n'  ? '\n'
                         : next == 't'  ? '\t'
                         : next == 'r'  ? '\r'
                         : next == '\\' ? '\\'
                                        : '\0';
            if (plain != '\0') {
                out.push_back(plain);
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    for (size_t at = 0; at < out.size();) {
        uint32_t codePoint = 0;
        size_t length = DecodeUtf8(out, at, codePoint);
        if (length == 0 || codePoint == 0) return false;
        at += length;
    }
    return true;
}

std::vector<std::string> ListValue(std::string_view raw) {
    std::vector<std::string> items;
    std::string item;
    for (size_t i = 0; i <= raw.size(); ++i) {
        if (i < raw.size() && raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == ';') {
            item.push_back(';');
            ++i;
        } else if (i == raw.size() || raw[i] == ';') {
            std::string value;
            if (!item.empty() && StringValue(item, value)) items.push_back(std::move(value));
            item.clear();
        } else {
            item.push_back(raw[i]);
        }
    }
    return items;
}

bool BooleanValue(std::string_view raw) {
    return raw == "true" || raw == "1";
}

bool ReadApp(const std::string& hostPath, DesktopApp& app, MenuRules& rules, std::string& reason) {
    thread_local std::unique_ptr<char[]> buffer;  // one entry at a time
    std::string_view bytes;
    app = DesktopApp();
    rules = MenuRules();
    app.file = hostPath;
    size_t slash = hostPath.rfind('/');
    app.id = hostPath.substr(slash + 1);
    if (!ReadWhole(hostPath, buffer, bytes, reason)) return false;
    Keys keys;
    if (!ReadKeys(bytes, UserLocales(), keys)) {
        reason = "no [Desktop Entry] group, or two";
        return false;
    }
    if (keys.type != "Application") {
        reason = "not of Type=Application";
        return false;
    }
    app.name = BestName(keys);
    if (app.name.empty()) {
        reason = "no name in UTF-8";
        return false;
    }
    std::string programName;
    if (keys.exec.empty() || !ParseExec(keys.exec, programName, app.arguments)) {
        reason = "no command, or one whose quotes do not close";
        return false;
    }
    app.program = FindProgram(programName);
    if (app.program.empty()) {
        reason = "its program " + programName + " is not here";
        return false;
    }
    if (!keys.tryExec.empty()) {
        std::string tryExec;
        if (!StringValue(keys.tryExec, tryExec) || FindProgram(tryExec).empty()) {
            reason = "its TryExec program is not here";
            return false;
        }
    }
    app.terminal = BooleanValue(keys.terminal);
    app.categories = ListValue(keys.categories);
    if (!keys.path.empty() && !StringValue(keys.path, app.workingDirectory)) {
        reason = "its Path is no UTF-8";
        return false;
    }
    rules.hidden = BooleanValue(keys.hidden);
    rules.noDisplay = BooleanValue(keys.noDisplay);
    rules.hasOnlyShowIn = !keys.onlyShowIn.empty();
    rules.onlyShowIn = ListValue(keys.onlyShowIn);
    rules.notShowIn = ListValue(keys.notShowIn);
    return true;
}

}  // namespace pc::desktop
