// TAVGEN's lines that hold text of the table or of the menus it writes (titles, names). That text
// is UTF-8 unless the table is in code page 437 (ASCII reads the same either way): the screen
// shows its characters as their glyphs, and the plain output carries it as written.
#include "common/textcode.h"
#include "console/console.h"
#include "generator/generator.h"

namespace generator {

void WriteTableLine(std::string_view line) {
    if (TableEncoding() == textcode::Encoding::Cp437)
        console::WriteLine(line);
    else
        console::WriteLineAs(textcode::Utf8ToCp437(line), line);
}

}  // namespace generator
