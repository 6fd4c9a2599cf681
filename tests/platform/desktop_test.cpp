// The desktop's application entries as the platform reads them: the data directories and
// desktop-file-ids, the rules of what is offered, names in the user's language, the command's
// quoting and field codes, and entries made to break the reader.
#include "dos/desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "program/program.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class DesktopTest : public ::testing::Test {
   protected:
    void SetUp() override {
        root_ = folder_.Path();
        pc::StartHeadlessMachine(root_.c_str());
        for (const char* d : {"home/applications", "a/applications", "b/applications", "bin"})
            fs::create_directories(root_ + "/" + d);
        for (const char* p : {"tool", "viewer", "editor"}) Program(p);
        env_.Set("XDG_DATA_HOME", root_ + "/home");
        env_.Set("XDG_DATA_DIRS", root_ + "/a:relative/dir:" + root_ + "/b/");
        env_.Set("PATH", root_ + "/bin");
        env_.Set("XDG_CURRENT_DESKTOP", std::nullopt);
        env_.Set("DISPLAY", std::nullopt);
        env_.Set("WAYLAND_DISPLAY", std::nullopt);
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) env_.Set(name, std::nullopt);
    }
    void Program(const std::string& name) {
        std::string path = root_ + "/bin/" + name;
        std::ofstream(path) << "#!/bin/sh\n";
        chmod(path.c_str(), 0755);
    }
    // An entry file below the fixture root.
    void Entry(const std::string& relative, const std::string& text) {
        fs::create_directories(fs::path(root_ + "/" + relative).parent_path());
        std::ofstream(root_ + "/" + relative, std::ios::binary) << text;
    }
    static std::string App(const std::string& name, const std::string& exec, const std::string& more = "") {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nTerminal=true\n" +
               more;
    }
    // The ids offered, each with its name.
    static std::map<std::string, std::string> Offered() {
        std::map<std::string, std::string> out;
        for (const pc::DesktopApp& app : pc::DesktopApplications()) out[app.id] = app.name;
        return out;
    }

    TempFolder folder_{"tavdesk"};
    std::string root_;
    test::Environment env_;
};

// The data directories in order ($XDG_DATA_HOME first, a relative one ignored); an id is its path
// below applications/ with "/" as "-", and the first directory's file of an id is the one that
// counts, even when that one is hidden. A directory named like an entry is entered, links that
// go round or nowhere, FIFOs and hidden files and folders (".desktop" among them) are passed
// over.
TEST_F(DesktopTest, IdsComeFromTheFirstDirectoryThatHasThem) {
    Entry("home/applications/app.desktop", App("Home's", "tool"));
    Entry("a/applications/app.desktop", App("System's", "tool"));
    Entry("a/applications/kde/tool.desktop", App("In a folder", "tool"));
    Entry("b/applications/kde-tool.desktop", App("Masked by the folder's", "tool"));
    Entry("home/applications/gone.desktop", App("Gone", "tool", "Hidden=true\n"));
    Entry("a/applications/gone.desktop", App("Not gone", "tool"));
    Entry("b/applications/only-b.desktop", App("Only in b", "tool"));
    Entry("a/applications/dir.desktop/inner.desktop", App("Inner", "tool"));
    Entry("a/applications/.backup.desktop", App("Backup", "tool"));
    Entry("a/applications/.desktop/hidden.desktop", App("In a hidden folder", "tool"));
    Entry("a/applications/notes.txt", App("Not an entry", "tool"));
    Entry("relative/dir/applications/rel.desktop", App("Relative", "tool"));
    std::string apps = root_ + "/a/applications";
    ASSERT_EQ(symlink(".", (apps + "/loop").c_str()), 0);
    ASSERT_EQ(symlink("..", (apps + "/kde/up").c_str()), 0);
    ASSERT_EQ(symlink("self.desktop", (apps + "/self.desktop").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.desktop", (apps + "/broken.desktop").c_str()), 0);
    ASSERT_EQ(symlink("../../home/applications/app.desktop", (apps + "/linked.desktop").c_str()), 0);
    ASSERT_EQ(mkfifo((apps + "/fifo.desktop").c_str(), 0644), 0);
    ASSERT_EQ(chdir(root_.c_str()), 0);  // where "relative/dir" would be found
    std::map<std::string, std::string> expected = {{"app.desktop", "Home's"},
                                                   {"kde-tool.desktop", "In a folder"},
                                                   {"only-b.desktop", "Only in b"},
                                                   {"dir.desktop-inner.desktop", "Inner"},
                                                   {"linked.desktop", "Home's"}};
    EXPECT_EQ(Offered(), expected);
}

// Which entries a menu is offered: a table of entries, each alone, with the environment it meets.
TEST_F(DesktopTest, WhatIsOffered) {
    struct Case {
        const char* what;
        std::string text;
        std::map<std::string, std::string> env;
        bool offered;
    };
    const std::vector<Case> cases = {
        {"an application", App("A", "tool"), {}, true},
        {"a link", "[Desktop Entry]\nType=Link\nName=A\nURL=http://x\n", {}, false},
        {"no type", "[Desktop Entry]\nName=A\nExec=tool\n", {}, false},
        {"NoDisplay", App("A", "tool", "NoDisplay=true\n"), {}, false},
        {"Hidden", App("A", "tool", "Hidden=true\n"), {}, false},
        {"NoDisplay=false", App("A", "tool", "NoDisplay=false\n"), {}, true},
        {"OnlyShowIn another desktop",
         App("A", "tool", "OnlyShowIn=GNOME;\n"),
         {{"XDG_CURRENT_DESKTOP", "KDE"}},
         false},
        {"OnlyShowIn, no desktop", App("A", "tool", "OnlyShowIn=GNOME;\n"), {}, false},
        {"OnlyShowIn one of the desktops",
         App("A", "tool", "OnlyShowIn=GNOME;\n"),
         {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
         true},
        {"NotShowIn this desktop",
         App("A", "tool", "NotShowIn=KDE;XFCE;\n"),
         {{"XDG_CURRENT_DESKTOP", "XFCE"}},
         false},
        {"NotShowIn another", App("A", "tool", "NotShowIn=KDE;\n"), {{"XDG_CURRENT_DESKTOP", "XFCE"}}, true},
        {"TryExec missing", App("A", "tool", "TryExec=missing\n"), {}, false},
        {"TryExec there", App("A", "tool", "TryExec=" + root_ + "/bin/editor\n"), {}, true},
        {"program missing", App("A", "missing %f"), {}, false},
        {"program by a relative path", App("A", "bin/tool"), {}, false},
        {"program by its full path", App("A", root_ + "/bin/tool"), {}, true},
        {"field codes only", App("A", "%f %U"), {}, false},
        {"unbalanced quotes", App("A", "tool \"one two"), {}, false},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=A\n", {}, false},
        {"desktop program, no display", "[Desktop Entry]\nType=Application\nName=A\nExec=tool\n", {}, false},
        {"desktop program, X display",
         "[Desktop Entry]\nType=Application\nName=A\nExec=tool\n",
         {{"DISPLAY", ":3"}},
         true},
        {"desktop program, Wayland",
         "[Desktop Entry]\nType=Application\nName=A\nExec=tool\n",
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         true},
        {"name not UTF-8", App("Caf\xE9", "tool"), {}, false},
        {"only another language's name not UTF-8",
         App("A", "tool", "Name[fr]=Caf\xE9\n"),
         {{"LANG", "de_DE"}},
         true},
        {"command not UTF-8", App("A", "tool --caf\xE9"), {}, false},
        {"no name", "[Desktop Entry]\nType=Application\nExec=tool\nTerminal=true\n", {}, false},
        {"group twice", App("A", "tool") + App("B", "tool"), {}, false},
        {"another group first",
         "# comment\n[Desktop Action new]\nName=Wrong\nExec=missing\n\n" + App("A", "tool"),
         {},
         true},
        {"a line of a megabyte", App("A", "tool", "Comment=" + std::string(1 << 20, 'x') + "\n"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Environment local;
        for (const auto& [name, value] : c.env) local.Set(name.c_str(), value);
        fs::remove_all(root_ + "/a/applications");
        Entry("a/applications/case.desktop", c.text);
        EXPECT_EQ(Offered().count("case.desktop"), c.offered ? 1u : 0u);
    }
}

// The keys of other groups never count, spaces around "=" do not matter, comments are passed over.
TEST_F(DesktopTest, OnlyTheDesktopEntryGroupCounts) {
    Entry("a/applications/app.desktop",
          "#!comment\n[Desktop Action edit]\nName=Edit it\nExec=editor\nCategories=Office;\n\n"
          "[Desktop Entry]\n# another comment\nType = Application\nName =  Viewer\nExec= viewer %u\n"
          "Terminal=true\nCategories=Graphics;Viewer\\;Odd;\n\n[X-Extra]\nName=Extra\nExec=tool\n");
    std::vector<pc::DesktopApp> apps = pc::DesktopApplications();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].name, "Viewer");
    EXPECT_EQ(apps[0].program, root_ + "/bin/viewer");
    EXPECT_EQ(apps[0].categories, (std::vector<std::string>{"Graphics", "Viewer;Odd"}));
    EXPECT_TRUE(apps[0].terminal);
}

// Name in the user's language: LC_ALL before LC_MESSAGES before LANG; lang_COUNTRY@MODIFIER, then
// lang_COUNTRY, lang@MODIFIER, lang, then the default Name; the encoding plays no part.
TEST_F(DesktopTest, NamesInTheUsersLanguage) {
    Entry("a/applications/app.desktop",
          App("Default", "tool",
              "Name[de_DE@euro]=Euro\nName[de_DE]=Deutschland\nName[de@euro]=Euro allein\nName[de]=Deutsch\n"
              "Name[sr@latin]=Latinica\nName[pt_BR]=Brasil\n"));
    struct Case {
        std::map<std::string, std::string> env;
        const char* name;
    };
    const std::vector<Case> cases = {
        {{}, "Default"},
        {{{"LANG", "C"}}, "Default"},
        {{{"LANG", "C.UTF-8"}}, "Default"},
        {{{"LANG", "de_DE.UTF-8@euro"}}, "Euro"},
        {{{"LANG", "de_DE.UTF-8"}}, "Deutschland"},
        {{{"LANG", "de_AT.UTF-8@euro"}}, "Euro allein"},
        {{{"LANG", "de_CH"}}, "Deutsch"},
        {{{"LANG", "sr_RS@latin"}}, "Latinica"},
        {{{"LANG", "pt_PT.UTF-8"}}, "Default"},
        {{{"LANG", "fr_FR"}, {"LC_MESSAGES", "de_DE"}}, "Deutschland"},
        {{{"LC_MESSAGES", "de_DE"}, {"LC_ALL", "pt_BR.UTF-8"}}, "Brasil"},
    };
    for (const Case& c : cases) {
        test::Environment local;
        for (const auto& [name, value] : c.env) local.Set(name.c_str(), value);
        std::vector<pc::DesktopApp> apps = pc::DesktopApplications();
        ASSERT_EQ(apps.size(), 1u);
        EXPECT_EQ(apps[0].name, c.name) << testing::PrintToString(c.env);
    }
}

// Exec: the string's escapes, then the quoting, then the field codes.
TEST_F(DesktopTest, CommandsAreUnquotedAndTheirFieldCodesPlaced) {
    struct Arg {
        std::string text;
        bool file;
        size_t at;
        bool operator==(const Arg&) const = default;
    };
    struct Case {
        std::string exec;  // as the file has it
        std::vector<Arg> arguments;
    };
    const std::vector<Case> cases = {
        {"tool", {}},
        {"tool %f", {{"", true, 0}}},
        {"tool --file=%u", {{"--file=", true, 7}}},
        {"tool %F %u", {{"", true, 0}}},  // one place for files: the second code is dropped
        {"tool %i %c %k -x", {{"-x", false, 0}}},
        {"tool 100%% done", {{"100%", false, 0}, {"done", false, 0}}},
        {"tool \"a b\"  c", {{"a b", false, 0}, {"c", false, 0}}},
        {"tool \"say \\\"hi\\\"\"", {{"say \"hi\"", false, 0}}},
        {"tool \"say \\\\\"hi\\\\\"\"", {{"say \"hi\"", false, 0}}},
        {"tool \"cost \\\\$5 and \\\\\\\\\"", {{"cost $5 and \\", false, 0}}},
        {"tool a\\sb", {{"a", false, 0}, {"b", false, 0}}},
        {"tool \"x\"y\"z\"", {{"xyz", false, 0}}},
        {"tool \\\"unquoted", {{"\"unquoted", false, 0}}},
    };
    for (const Case& c : cases) {
        fs::remove_all(root_ + "/a/applications");
        Entry("a/applications/app.desktop", App("A", c.exec));
        std::vector<pc::DesktopApp> apps = pc::DesktopApplications();
        ASSERT_EQ(apps.size(), 1u) << c.exec;
        std::vector<Arg> got;
        for (const pc::DesktopArgument& a : apps[0].arguments) got.push_back({a.text, a.takesFile, a.fileAt});
        EXPECT_EQ(apps[0].program, root_ + "/bin/tool") << c.exec;
        EXPECT_TRUE(got == c.arguments) << c.exec << ": " << testing::PrintToString(got.size());
    }
}

// Among a machine's worth of entries, hostile ones are each passed over and harm no other.
TEST_F(DesktopTest, HostileEntriesAmongManyAreEachPassedOver) {
    for (int i = 0; i < 300; ++i)
        Entry("a/applications/app" + std::to_string(i) + ".desktop",
              App("App " + std::to_string(i), "tool", "Categories=Utility;\n"));
    Entry("a/applications/binary.desktop", std::string("\x7F"
                                                       "ELF\0\0\0",
                                                       8) +
                                               std::string(5000, '\xFF'));
    Entry("a/applications/huge.desktop", "[Desktop Entry]\nName=" + std::string(1 << 20, 'n') + "\n");
    Entry("a/applications/nul.desktop", App(std::string("N\0L", 3), "tool"));
    Entry("a/applications/open.desktop", App("Open", "tool \"to the end"));
    Entry("a/applications/codes.desktop", App("Codes", "%f %F %u %U %%"));
    std::map<std::string, std::string> offered = Offered();
    EXPECT_EQ(offered.size(), 300u);
    EXPECT_EQ(offered.count("codes.desktop"), 0u);
    EXPECT_EQ(offered.count("open.desktop"), 0u);
}

// The launcher reads an entry to start it whatever a menu would show.
TEST_F(DesktopTest, AnEntryReadForStartingIt) {
    Entry("a/applications/app.desktop", App("A", "viewer %f", "NoDisplay=true\nPath=/tmp\n"));
    pc::DesktopApp app;
    std::string reason;
    ASSERT_TRUE(pc::ReadDesktopEntry(root_ + "/a/applications/app.desktop", app, reason)) << reason;
    EXPECT_EQ(app.program, root_ + "/bin/viewer");
    EXPECT_EQ(app.workingDirectory, "/tmp");
    Entry("a/applications/bad.desktop", App("A", "gone-away"));
    EXPECT_FALSE(pc::ReadDesktopEntry(root_ + "/a/applications/bad.desktop", app, reason));
    EXPECT_EQ(reason, "its program gone-away is not here");
}

// A program's identity resolves the links of its directory, not its own: /bin/x and /usr/bin/x
// are one program where bin links to usr/bin, vi and the vim it links to are two.
TEST_F(DesktopTest, ProgramIdentity) {
    fs::create_directories(root_ + "/usr/bin");
    ASSERT_EQ(symlink("usr/bin", (root_ + "/lnbin").c_str()), 0);
    ASSERT_EQ(symlink("vim", (root_ + "/usr/bin/vi").c_str()), 0);
    EXPECT_EQ(pc::ProgramIdentity(root_ + "/lnbin/htop"), root_ + "/usr/bin/htop");
    EXPECT_EQ(pc::ProgramIdentity(root_ + "/usr/bin/vi"), root_ + "/usr/bin/vi");
}

// DOS paths to write into a menu: own DOS names where they are the host names in capitals, host
// names in place of aliases, and none where a name could not be written so.
TEST_F(DesktopTest, StableDosPaths) {
    fs::create_directories(root_ + "/usr/share/applications");
    fs::create_directories(root_ + "/usr/bin");
    std::ofstream(root_ + "/usr/share/applications/org.example.App.desktop") << "x";
    std::ofstream(root_ + "/usr/share/applications/caf\xC3\xA9.desktop") << "x";
    for (const char* p : {"htop", "vim.tiny", "Twin", "twin"}) {
        std::ofstream(root_ + "/usr/bin/" + p) << "#!/bin/sh\n";
        chmod((root_ + "/usr/bin/" + p).c_str(), 0755);
    }
    struct Case {
        std::string host;
        const char* dos;  // null: none
    };
    const std::vector<Case> cases = {
        {root_ + "/usr/bin/htop", "C:\\USR\\BIN\\HTOP.EXE"},
        {root_ + "/usr/bin/vim.tiny", "C:\\USR\\BIN\\vim.tiny"},
        {root_ + "/usr/bin", "C:\\USR\\BIN"},
        {root_ + "/usr/share/applications/org.example.App.desktop",
         "C:\\USR\\SHARE\\applications\\org.example.App.desktop"},
        {root_ + "/usr/share/applications/caf\xC3\xA9.desktop", nullptr},
        {root_ + "/usr/bin/missing", nullptr},
    };
    for (const Case& c : cases) {
        std::string dos;
        bool ok = pc::StableDosPath(c.host, dos);
        EXPECT_EQ(ok, c.dos != nullptr) << c.host << " -> " << dos;
        if (!ok || !c.dos) continue;
        EXPECT_EQ(dos, c.dos);
        // What is written resolves back to the file.
        std::string back;
        EXPECT_EQ(pc::ResolvePath(dos.c_str(), back), pc::kErrNone);
        EXPECT_EQ(back, c.host);
    }
    // Of the twins one has the DOS name TWIN.EXE; each path leads to its own file.
    for (const char* twin : {"Twin", "twin"}) {
        std::string dos, back;
        ASSERT_TRUE(pc::StableDosPath(root_ + "/usr/bin/" + twin, dos)) << twin;
        ASSERT_EQ(pc::ResolvePath(dos.c_str(), back), pc::kErrNone);
        EXPECT_EQ(back, root_ + "/usr/bin/" + twin) << dos;
    }
}

}  // namespace
