// Writing the menu files. Each file is written beside its old self under a temporary name and
// then renamed over it, so a full disk or a crash never leaves half a menu behind.
#include <string>

#include "console/console.h"
#include "dos/dos.h"
#include "generator/generator.h"

namespace {

constexpr int kDiskWriteError = 101;  // the run time's code for a failed write

void AppendLine(std::string& text, std::string_view line) {
    text.append(line);
    text.append("\r\n");
}

std::string MenuText(const GenMenu& menu) {
    std::string text;
    AppendLine(text, menu.title);
    for (const GenItem& item : menu.items) {
        if (item.kind == ' ') continue;
        if (item.directory.Empty() && item.kind != 'L') continue;  // a program that was not found
        std::string line(item.title.View());
        line.append("|").append(item.directory.View());
        line.append("|").append(item.command.View());
        line.append("|").append(item.parameters.View());
        AppendLine(text, line);
    }
    return text;
}

int WriteMenuFile(const GenMenu& menu) {
    std::string name = menu.name.Str() + ".TMU";
    std::string temporary = menu.name.Str() + ".$$$";
    std::string text = MenuText(menu);

    int handle = -1;
    int error = pc::FileOpen(temporary.c_str(), pc::OpenMode::Rewrite, handle);
    if (error != pc::kErrNone) return error;  // nothing was created
    bool written = pc::FileWrite(handle, text.data(), text.size()) == pc::kErrNone;
    bool closed = pc::FileClose(handle) == pc::kErrNone;
    if (!written || !closed) {
        pc::FileDelete(temporary.c_str());
        return kDiskWriteError;
    }
    error = pc::FileRename(temporary.c_str(), name.c_str());
    if (error != pc::kErrNone) {
        pc::FileDelete(temporary.c_str());
        return error;
    }
    return 0;
}

}  // namespace

int WriteMenuFiles() {
    for (const GenMenu& menu : GenMenus()) {
        if (menu.count == 0) continue;
        SetTextRegion(1, 1, 80, 25);
        GotoXY(1, 25);
        WriteLine("TAVGEN: Writing " + menu.title.Str() + ".");
        if (int error = WriteMenuFile(menu); error != 0) return error;
    }
    return 0;
}
