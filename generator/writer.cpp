// Writing the menu files. Each is replaced whole or not at all, so a full disk or a crash never
// leaves half a menu behind.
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
    std::string text = MenuText(menu);
    int error = pc::ReplaceTextFile(name.c_str(), text.data(), text.size());
    if (error == pc::kErrDiskFull || error == pc::kErrWriteFault) return kDiskWriteError;
    return error;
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
