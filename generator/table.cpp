// The generator table: one record per line, MENU, LINK or CMD, read into the menu and item lists.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "common/fields.h"
#include "common/menuline.h"
#include "common/textcode.h"
#include "console/console.h"
#include "dos/dos.h"
#include "generator/generator.h"

namespace generator {

namespace {

void ErrorLine(long line, std::string_view what) {
    std::string text = "TAVGEN: Error in line " + std::to_string(line) + ". ";
    text.append(what);
    WriteTableLine(text);
}

// A required field is missing when its stored value is empty.
bool Check(long line, std::string_view value, const char* name) {
    if (!value.empty()) return true;
    ErrorLine(line, std::string("Missing ") + name + ".");
    return false;
}

// A menu name becomes a file name (name + ".TMU") in the current directory: only a plain DOS name
// of up to eight characters, so that no name reaches another directory, another drive, or another
// file through a character the file services would not take as part of the name.
bool CheckMenuName(long line, std::string_view value, const char* name) {
    if (!Check(line, value, name)) return false;
    if (value.find('.') == std::string_view::npos && pc::ValidFileName(value)) return true;
    ErrorLine(line, std::string("Invalid ") + name + ".");
    return false;
}

}  // namespace

namespace {

struct TableState {
    textcode::Encoding encoding = textcode::Encoding::Ascii;
};
TableState state;

// A table is UTF-8 when its lines are, and code page 437 as soon as one is not. A line that fills
// its 255 characters may have been cut in a character.
void NoteEncoding(const common::String255& line) {
    if (state.encoding == textcode::Encoding::Cp437) return;
    textcode::Encoding e =
        textcode::DetectEncoding(line.View(), line.Length() == common::String255::MaxLength());
    if (e != textcode::Encoding::Ascii) state.encoding = e;
}

bool ReadRecords(common::LineReader& reader) {
    std::deque<GenMenu>& menus = GenMenus();
    menus.clear();
    long lineNumber = 0;
    common::String255 line;
    bool ok = true;
    state.encoding = textcode::Encoding::Ascii;
    while (ok && common::ReadLineTo(reader, line)) {
        ++lineNumber;
        NoteEncoding(line);
        common::String255 written = common::GetField(line, 1);
        common::String255 type = common::UpperAscii(written);
        if (type.Empty()) continue;
        if (type == "MENU") {
            GenMenu& menu = menus.emplace_back();
            menu.title = common::GetField(line, 2);
            ok = Check(lineNumber, menu.title, "Menu title");
            if (!ok) break;
            menu.name = common::UpperAscii(common::GetField(line, 3));
            ok = CheckMenuName(lineNumber, menu.name, "Menu name");
        } else if (type == "DESKTOP") {
            if (menus.empty()) {
                ErrorLine(lineNumber, "No MENU record before this record.");
                ok = false;
                break;
            }
            // DESKTOP|category|category...: the desktop's applications of any of them.
            GenMenu& menu = menus.back();
            ok = Check(lineNumber, common::GetField(line, 2), "Desktop category");
            int fields = 1 + int(std::count(line.View().begin(), line.View().end(), '|'));
            for (int field = 2; ok && field <= fields; ++field)
                if (common::String255 category = common::GetField(line, field); !category.Empty())
                    menu.desktop.emplace_back(category);
        } else if (type == "LINK" || type == "CMD") {
            // An item needs a menu to belong to; none is made up for it.
            if (menus.empty()) {
                ErrorLine(lineNumber, "No MENU record before this record.");
                ok = false;
                break;
            }
            GenMenu& menu = menus.back();
            GenItem& item = menu.items.emplace_back();
            if (type == "LINK") {
                item.kind = 'L';
                item.title = common::GetField(line, 2);
                ok = Check(lineNumber, item.title, "Item title");
                if (!ok) break;
                item.linkName = common::UpperAscii(common::GetField(line, 3));
                ok = CheckMenuName(lineNumber, item.linkName, "Item link name");
                if (!ok) break;
                item.line = lineNumber;
                item.command = "TAVREN";
                item.parameters = item.linkName;
                item.parameters.Append(".TMU");
                ++menu.count;
            } else {
                item.kind = 'C';
                item.fileToFind = common::UpperAscii(common::GetField(line, 2));
                ok = Check(lineNumber, item.fileToFind, "name of file to look for");
                if (!ok) break;
                item.title = common::GetField(line, 3);
                ok = Check(lineNumber, item.title, "Item title");
                if (!ok) break;
                item.command = common::GetField(line, 4);
                ok = Check(lineNumber, item.command, "Item command");
                if (!ok) break;
                item.parameters = common::GetField(line, 5);
            }
        } else {
            ErrorLine(lineNumber, std::string("Unknown record type - ") + written.Str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

textcode::Encoding TableEncoding() {
    return state.encoding;
}

bool ReadTable() {
    common::LineReader reader;
    if (!common::OpenLines(reader, "TAVGEN.TBL")) {
        GenMenus().clear();
        console::WriteLine("TAVGEN: Unable to open file 'TAVGEN.TBL'!");
        return false;
    }
    bool ok = ReadRecords(reader);
    common::CloseLines(reader);
    return ok;
}

bool ReadTableFromBytes(const void* bytes, size_t size) {
    common::LineReader reader;
    common::OpenLinesInMemory(reader, bytes, size);
    return ReadRecords(reader);
}

bool ResolveLinks() {
    std::deque<GenMenu>& menus = GenMenus();
    // The first menu of each name, so that a large table resolves in one pass.
    std::unordered_map<std::string, int> firstByName;
    for (size_t m = 0; m < menus.size(); ++m) firstByName.emplace(menus[m].name.Str(), int(m));
    for (GenMenu& menu : menus) {
        for (GenItem& item : menu.items) {
            if (item.kind != 'L') continue;
            auto found = firstByName.find(item.linkName.Str());
            item.target = found == firstByName.end() ? -1 : found->second;
            if (item.target < 0) {
                ErrorLine(item.line, "Menu '" + item.linkName.Str() + "' not found!");
                return false;
            }
        }
    }
    return true;
}

}  // namespace generator
