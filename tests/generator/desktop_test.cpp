// The desktop's applications in the generated menus: DESKTOP records, the item lines an entry
// becomes, a program that a CMD item offers already, the display, continuation menus, names in
// the menus' encoding. The entries and programs lie on drive C:, so their DOS paths are short.
#include <string>
#include <vector>

#include "generator_fixture.h"
#include "tests/support/environment.h"

using namespace generator;

namespace {

class GeneratorDesktopTest : public GeneratorTest {
   protected:
    void SetUp() override {
        GeneratorTest::SetUp();
        env_.Set("XDG_DATA_HOME", Host("home"));
        env_.Set("XDG_DATA_DIRS", Host("c/share"));
        env_.Set("PATH", Host("c/BIN"));
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "LC_ALL", "LC_MESSAGES"})
            env_.Set(name, std::nullopt);
        env_.Set("LANG", "C");
    }
    void Entry(const std::string& id, const std::string& name, const std::string& exec, bool terminal,
               const std::string& categories, const std::string& more = "") {
        WriteFile("c/share/applications/" + id,
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nTerminal=" +
                      (terminal ? "true" : "false") + "\nCategories=" + categories + "\n" + more);
    }

    test::Environment env_;
};

// Entries after the menu's table items, sorted by name; a terminal program whose command a menu
// item can say is a plain item with field 6 "Y", any other names its entry; the program a CMD
// item found is offered once; a program for the desktop only where a display is.
TEST_F(GeneratorDesktopTest, EntriesBecomeItemsOfTheirCategoriesMenus) {
    for (const char* p : {"tool", "alpha", "zed", "viewer", "vim.tiny"}) Program(std::string("c/BIN/") + p);
    Table({"MENU|Root|TAVREN", "LINK|Tools|TOOLS", "LINK|Graphics|GRAPH", "LINK|Office|OFFICE",
           "MENU|Tools|TOOLS", "DESKTOP|Utility|System", "CMD|TOOL.EXE|Tool of the table|tool",
           "MENU|Graphics|GRAPH", "DESKTOP|Graphics", "MENU|Office|OFFICE", "DESKTOP|Office"});
    Entry("tool.desktop", "Tool's entry", "tool", true, "Utility;");
    Entry("zed.desktop", "zed editor", "zed %F", true, "Utility;TextEditor;");
    Entry("alpha.desktop", "Alpha", "alpha -x --y=1", true, "System;");
    Entry("beta.desktop", "beta | gamma", "alpha \"two words\"", true, "Utility;System;");
    Entry("tiny.desktop", "Tiny", "vim.tiny --file=%f", true, "System;");
    Entry("viewer.desktop", "Viewer", "viewer %u", false, "Graphics;Viewer;");
    Entry("hidden.desktop", "Hidden one", "alpha", true, "Graphics;", "NoDisplay=true\n");
    const std::string tools =
        "Tools\r\n"
        "Tool of the table|C:\\BIN|tool|\r\n"
        "Alpha|C:\\BIN|alpha|-x --y=1||Y\r\n"
        "beta / gamma|C:\\BIN|C:\\SHARE\\applications\\beta.desktop|||Y\r\n"
        "Tiny|C:\\BIN|C:\\SHARE\\applications\\tiny.desktop|{*.*}||Y\r\n"
        "zed editor|C:\\BIN|zed|{*.*}||Y\r\n";

    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TOOLS.TMU"), tools);
    EXPECT_EQ(Work("GRAPH.TMU"), "<none>");  // no display: nothing for the Graphics menu
    EXPECT_EQ(Work("TAVREN.TMU"), "Root\r\nTools||TAVREN|TOOLS.TMU\r\n");

    env_.Set("DISPLAY", ":9");
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TOOLS.TMU"), tools);
    // Alone in its menu, the desktop program takes the link's place, as a program of a table does.
    EXPECT_EQ(Work("TAVREN.TMU"),
              "Root\r\nTools||TAVREN|TOOLS.TMU\r\nViewer|C:\\BIN|C:\\SHARE\\applications\\viewer.desktop|{*.*"
              "}\r\n");
}

// A table without DESKTOP records reads no entry and writes what it always wrote.
TEST_F(GeneratorDesktopTest, TablesWithoutDesktopRecordsAreAsBefore) {
    Program("c/BIN/tool");
    Entry("tool2.desktop", "Another tool", "tool --other", true, "Utility;");
    Table({"MENU|Root|TAVREN", "CMD|TOOL.EXE|Tool|tool"});
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"), "Root\r\nTool|C:\\BIN|tool|\r\n");
}

// More than ten items: the menu keeps its first ones and links to continuation menus of ten, all
// one level deeper, named after it where the table has no menu of that name. Nothing is lost and
// the order stays.
TEST_F(GeneratorDesktopTest, MoreThanTenGoOnToContinuationMenus) {
    Program("c/BIN/tool");
    Table({"MENU|Root|TAVREN", "LINK|Utilities|UTILITY", "LINK|Other|UTILITY2", "MENU|Utilities|UTILITY",
           "CMD|TOOL.EXE|A tool of the table|tool", "DESKTOP|Utility", "MENU|Other|UTILITY2",
           "CMD|TOOL.EXE|T|tool", "CMD|TOOL.EXE|U|tool"});
    std::vector<std::string> names;
    for (int i = 1; i <= 25; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "p%02d", i);
        Program(std::string("c/BIN/") + name);
        Entry(std::string(name) + ".desktop", std::string("Program ") + name, name, true, "Utility;");
        names.push_back(std::string("Program ") + name + "|C:\\BIN|" + name + "|||Y\r\n");
    }
    EXPECT_EQ(RunGenerator(), 0);
    // 26 items: 8 here and two links, then 10 and 8.
    std::string first = "Utilities\r\nA tool of the table|C:\\BIN|tool|\r\n";
    for (int i = 0; i < 7; ++i) first += names[size_t(i)];
    first += "More ... (2)||TAVREN|UTILITY3.TMU\r\nMore ... (3)||TAVREN|UTILITY4.TMU\r\n";
    std::string second = "Utilities (2)\r\n", third = "Utilities (3)\r\n";
    for (int i = 7; i < 17; ++i) second += names[size_t(i)];
    for (int i = 17; i < 25; ++i) third += names[size_t(i)];
    EXPECT_EQ(Work("UTILITY.TMU"), first);
    EXPECT_EQ(Work("UTILITY3.TMU"), second);
    EXPECT_EQ(Work("UTILITY4.TMU"), third);
    EXPECT_EQ(Work("UTILITY2.TMU"), "Other\r\nT|C:\\BIN|tool|\r\nU|C:\\BIN|tool|\r\n");

    // Eleven: nine here and one link to the other two.
    for (int i = 11; i <= 25; ++i)
        std::filesystem::remove(Host("c/share/applications/p" + std::to_string(i) + ".desktop"));
    EXPECT_EQ(RunGenerator(), 0);
    std::string text = Work("UTILITY.TMU");
    EXPECT_NE(text.find(names[7] + "More ...||TAVREN|UTILITY3.TMU\r\n"), std::string::npos) << text;
    EXPECT_EQ(Work("UTILITY3.TMU"), "Utilities (2)\r\n" + names[8] + names[9]);
}

// Names are UTF-8 in the menus of an ASCII or UTF-8 table, code page 437 in those of a code page
// 437 table, cut to 80 bytes on a character, never in one.
TEST_F(GeneratorDesktopTest, NamesInTheMenusEncoding) {
    Program("c/BIN/tool");
    const std::string cafe = "Caf\xC3\xA9 M\xC3\xBCnu";  // UTF-8
    Entry("a.desktop", cafe, "tool", true, "Utility;");
    Entry("b.desktop", std::string(79, 'x') + "\xC3\xA9", "tool -b", true, "Utility;");
    Table({"MENU|Root|TAVREN", "DESKTOP|Utility"});
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"),
              "Root\r\n" + cafe + "|C:\\BIN|tool|||Y\r\n" + std::string(79, 'x') + "|C:\\BIN|tool|-b||Y\r\n");
    // The screen shows the names' glyphs, in an ASCII table's run too.
    EXPECT_EQ(Row(19), "a.desktop found. = Caf\x82 M\x81nu");

    Table({"MENU|R\x82sum\x82|TAVREN", "DESKTOP|Utility"});  // "Résumé" in code page 437
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"), "R\x82sum\x82\r\nCaf\x82 M\x81nu|C:\\BIN|tool|||Y\r\n" +
                                      std::string(79, 'x') + "\x82|C:\\BIN|tool|-b||Y\r\n");
}

// The user's own entries come before the system's, their name in the user's language.
TEST_F(GeneratorDesktopTest, TheUsersEntriesInTheirLanguage) {
    Program("c/BIN/tool");
    Entry("tool.desktop", "System tool", "tool", true, "Utility;");
    WriteFile("home/applications/tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Mine\nName[af]=Myne\nExec=tool --mine\nTerminal=true\n"
              "Categories=Utility;\n");
    env_.Set("LANG", "af_ZA.UTF-8");
    Table({"MENU|Root|TAVREN", "DESKTOP|Utility"});
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"), "Root\r\nMyne|C:\\BIN|tool|--mine||Y\r\n");
}

}  // namespace
