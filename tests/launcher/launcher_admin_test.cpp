// What the administrator and the installation give tavrun: the system file and how it stands
// over the user's options, the command line of a shell (-c, a login), the menu directory's kinds,
// the user's copies of the default files, and the launcher's own refusals in locked menus.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "launcher/launcher.h"
#include "pc/machine_state.h"
#include "program/program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SystemFile, LinesAndTheirMistakes) {
    struct Case {
        const char* text;
        bool ok;
        const char* menus;
        bool locked;
        const char* group;
        int resume;
        const char* error;  // the start of the reason
    };
    const Case cases[] = {
        {"", true, "", false, "", -1, ""},
        {"# nothing set\n\n   \n", true, "", false, "", -1, ""},
        {"menus = /srv/menus\nlocked = yes\n", true, "/srv/menus", true, "", -1, ""},
        {"  menus=/srv/m  \r\nlocked=no\r\nresume = yes\r\n", true, "/srv/m", false, "", 1, ""},
        {"locked = on\nlocked-group = operators\nresume = off\n", true, "", true, "operators", 0, ""},
        {"lock = yes\n", false, "", false, "", -1, "line 1: unknown setting 'lock'"},
        {"# ok\nlocked = maybe\n", false, "", false, "", -1, "line 2: locked takes yes or no"},
        {"menus = relative/dir\n", false, "", false, "", -1, "line 1: menus takes an absolute directory"},
        {"locked yes\n", false, "", false, "", -1, "line 1: expected NAME = VALUE"},
        {"locked-group =\n", false, "", false, "", -1, "line 1: locked-group takes a group name"},
        {"resume = 2\n", false, "", false, "", -1, "line 1: resume takes yes or no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tavrun::SystemSettings settings;
        std::string error;
        EXPECT_EQ(tavrun::ParseSystemFile(c.text, settings, error), c.ok);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        if (!c.ok) continue;
        EXPECT_EQ(settings.menus, c.menus);
        EXPECT_EQ(settings.locked, c.locked);
        EXPECT_EQ(settings.lockedGroup, c.group);
        EXPECT_EQ(settings.resume, c.resume);
    }
}

TEST(SystemFile, ThePathFollowsTheInstallationsPrefix) {
    EXPECT_EQ(tavrun::SystemFilePathFor("/usr/bin"), "/etc/tavren/tavrun.conf");
    EXPECT_EQ(tavrun::SystemFilePathFor("/usr/local/bin"), "/usr/local/etc/tavren/tavrun.conf");
    EXPECT_EQ(tavrun::SystemFilePathFor("/opt/tavren/bin"), "/opt/tavren/etc/tavren/tavrun.conf");
    EXPECT_EQ(tavrun::SystemFilePathFor("/tmp/root/usr/bin"), "/tmp/root/etc/tavren/tavrun.conf");
    EXPECT_EQ(tavrun::SystemFilePathFor("/bin"), "/etc/tavren/tavrun.conf");
}

// A missing file sets nothing; an unreadable one, a bad line or an unknown group stops tavrun;
// the group decides whom the file speaks for.
TEST(SystemFile, ReadingAndTheGroup) {
    TempFolder folder("tavconf");
    std::string path = folder.Path() + "/tavrun.conf";
    tavrun::SystemSettings settings;
    std::string error;
    EXPECT_TRUE(tavrun::ReadSystemFile(path, settings, error)) << error;
    EXPECT_TRUE(settings.applies);
    EXPECT_FALSE(settings.locked);

    const group* mine = getgrgid(getegid());
    ASSERT_NE(mine, nullptr);
    Write(path, std::string("locked = yes\nlocked-group = ") + mine->gr_name + "\n");
    ASSERT_TRUE(tavrun::ReadSystemFile(path, settings, error)) << error;
    EXPECT_TRUE(settings.locked);
    EXPECT_TRUE(settings.applies);

    // A group of the system this user is in by no account.
    std::string other;
    const passwd* user = getpwuid(getuid());
    std::vector<gid_t> groups(256);
    int count = getgroups(int(groups.size()), groups.data());
    groups.resize(count > 0 ? size_t(count) : 0);
    setgrent();
    while (const group* g = getgrent()) {
        bool member = g->gr_gid == getegid() || g->gr_gid == getgid() || (user && g->gr_gid == user->pw_gid);
        for (gid_t gid : groups) member = member || gid == g->gr_gid;
        for (char** m = g->gr_mem; *m && user; ++m) member = member || std::string(*m) == user->pw_name;
        if (!member) {
            other = g->gr_name;
            break;
        }
    }
    endgrent();
    if (!other.empty()) {
        Write(path, "locked = yes\nlocked-group = " + other + "\n");
        ASSERT_TRUE(tavrun::ReadSystemFile(path, settings, error)) << error;
        EXPECT_TRUE(settings.locked);
        EXPECT_FALSE(settings.applies) << other;
    }

    Write(path, "locked = yes\nlocked-group = no-such-group-of-tavren\n");
    EXPECT_FALSE(tavrun::ReadSystemFile(path, settings, error));
    EXPECT_NE(error.find("no such group"), std::string::npos) << error;
    Write(path, "locked = yes\nlock = no\n");
    EXPECT_FALSE(tavrun::ReadSystemFile(path, settings, error));
    EXPECT_EQ(error.rfind(path + ": line 2: unknown setting", 0), 0u) << error;
    // A directory where the file should be cannot be read: no silent "nothing set".
    fs::remove(path);
    fs::create_directories(path);
    EXPECT_FALSE(tavrun::ReadSystemFile(path, settings, error));
    EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
}

// The system file stands over everything the user sets.
TEST(SystemFile, NothingTheUserSetsUndoesIt) {
    tavrun::Options user;
    user.menus = "/home/u/mine";
    user.settings.drives['C' - 'A'] = "/tmp";
    user.settings.resume = true;
    struct Case {
        const char* what;
        tavrun::SystemSettings system;
        std::string menus;
        bool system_menus, locked, resume, resume_fixed, user_settings;
        int drives;
    };
    tavrun::SystemSettings none, menus, locked, lockedMenus, notMember, resumeOff;
    menus.menus = "/srv/menus";
    locked.locked = true;
    lockedMenus.locked = true;
    lockedMenus.menus = "/srv/menus";
    notMember = lockedMenus;
    notMember.applies = false;
    resumeOff.resume = 0;
    std::string data = tavrun::DataDirectory();
    const Case cases[] = {
        {"no file", none, "/home/u/mine", false, false, true, false, true, 1},
        {"everybody's menus", menus, "/srv/menus", true, false, true, false, true, 1},
        {"locked, the installed defaults", locked, data, true, true, true, false, false, 0},
        {"locked with menus", lockedMenus, "/srv/menus", true, true, true, false, false, 0},
        {"not in the group", notMember, "/home/u/mine", false, false, true, false, true, 1},
        {"resume = no", resumeOff, "/home/u/mine", false, false, false, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavrun::RunSettings run;
        std::string error;
        ASSERT_TRUE(tavrun::ResolveRunSettings(user, c.system, "/home/u/.local/share/tavren", run, error))
            << error;
        EXPECT_EQ(run.menus, c.menus);
        EXPECT_EQ(run.systemMenus, c.system_menus);
        EXPECT_EQ(run.locked, c.locked);
        EXPECT_EQ(run.resume, c.resume);
        EXPECT_EQ(run.resumeFixed, c.resume_fixed);
        EXPECT_EQ(run.userSettings, c.user_settings);
        EXPECT_EQ(run.settings.drives['C' - 'A'].empty(), c.drives == 0);
    }
}

TEST(LauncherOptions, ShellCommandLoginResumeAndVersion) {
    auto parse = [](std::vector<const char*> args, tavrun::Options& options) {
        std::vector<char*> argv;
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        std::string error;
        bool ok = tavrun::ParseOptions(int(argv.size()), argv.data(), options, error);
        EXPECT_EQ(ok, error.empty());
        return ok;
    };
    tavrun::Options o;
    ASSERT_TRUE(parse({"-tavrun"}, o));
    EXPECT_TRUE(o.login);
    EXPECT_FALSE(o.hasCommand);
    o = {};
    ASSERT_TRUE(parse({"tavrun", "-l", "--resume"}, o));
    EXPECT_TRUE(o.login);
    EXPECT_TRUE(o.settings.resume);
    o = {};
    // Everything after -c is the command and its arguments, options included.
    ASSERT_TRUE(parse({"tavrun", "-c", "scp -t /tmp", "--mono", "x"}, o));
    EXPECT_TRUE(o.hasCommand);
    EXPECT_EQ(o.settings.adapter, pc::Adapter::Default);
    EXPECT_EQ(o.command, (std::vector<std::string>{"scp -t /tmp", "--mono", "x"}));
    o = {};
    EXPECT_FALSE(parse({"tavrun", "-c"}, o));
    o = {};
    ASSERT_TRUE(parse({"tavrun", "--version"}, o));
    EXPECT_TRUE(o.version);
    EXPECT_EQ(std::string(tavrun::VersionText()), "tavrun (Tavren Menus) " TAV_PROJECT_VERSION "\n");
}

TEST(LauncherOptions, HelpFitsEightyColumns) {
    std::string help = tavrun::HelpText();
    size_t start = 0;
    int lines = 0;
    while (start < help.size()) {
        size_t end = help.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
        start = end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 20);
}

// -c runs the command as sh -c does, its arguments as $0, $1 ...; locked, nothing runs.
TEST(ShellCommand, RunsThroughShOrIsRefusedWhenLocked) {
    TempFolder folder("tavsh");
    std::string out = folder.Path() + "/out";
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "open");
        tavrun::Options options;
        options.hasCommand = true;
        options.command = {"printf '%s|%s' \"$0\" \"$1\" > '" + out + "'; exit 7", "zero", "one"};
        pid_t pid = fork();
        if (pid == 0) {
            if (locked && !freopen("/dev/null", "w", stderr)) _exit(99);
            _exit(tavrun::RunShellCommand(options, locked));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), locked ? 1 : 7);
        EXPECT_EQ(fs::exists(out), !locked);
        if (!locked) {
            EXPECT_EQ(Read(out), "zero|one");
        }
        fs::remove(out);
    }
}

class MenuFolderTest : public ::testing::Test {
   protected:
    void SetUp() override {
        root_ = folder_.Path();
        pc::StartHeadlessMachine(root_.c_str());
        programs_ = root_ + "/prog";
        for (const char* p : tavrun::kMenuPrograms) {
            Write(programs_ + "/" + p, "#!/bin/sh\n");
            fs::permissions(programs_ + "/" + p, fs::perms::owner_all);
        }
        data_ = root_ + "/share";
        Write(root_ + "/BIN/HERE", "#!/bin/sh\n");
        fs::permissions(root_ + "/BIN/HERE", fs::perms::owner_all);
    }
    TempFolder folder_{"tavmenus"};
    std::string root_, programs_, data_;
};

TEST_F(MenuFolderTest, EachKindIsMadeOnlyAsFarAsItMayBe) {
    std::string error;
    // --menus with a typo on the way: nothing is made, and one line says why, naming what is
    // missing once, so that the line fits a terminal's row.
    std::string typo = root_ + "/home/u/mneus/tavren";
    EXPECT_FALSE(
        tavrun::PrepareMenuDirectory(typo, programs_, data_, error, tavrun::MenuDirectoryKind::Named));
    EXPECT_EQ(error, "--menus: no such directory " + root_ + "/home/u/mneus");
    EXPECT_FALSE(fs::exists(root_ + "/home"));
    // A file where its parent should be: said so, not that nothing is there.
    Write(root_ + "/plain", "a file\n");
    EXPECT_FALSE(tavrun::PrepareMenuDirectory(root_ + "/plain/tavren", programs_, data_, error,
                                              tavrun::MenuDirectoryKind::Named));
    EXPECT_EQ(error, "--menus: " + root_ + "/plain is not a directory");
    // Its parent there: the directory itself is made.
    fs::create_directories(root_ + "/home/u");
    std::string named = root_ + "/home/u/menus";
    EXPECT_TRUE(
        tavrun::PrepareMenuDirectory(named, programs_, data_, error, tavrun::MenuDirectoryKind::Named))
        << error;
    EXPECT_TRUE(fs::is_directory(named));
    // The default directory is made with its parents.
    std::string deep = root_ + "/xdg/data/tavren";
    EXPECT_TRUE(tavrun::PrepareMenuDirectory(deep, programs_, data_, error)) << error;
    EXPECT_TRUE(fs::exists(deep + "/TAVREN"));
    // The administrator's directory is never made, filled or copied into, only linked.
    std::string system = root_ + "/srv/menus";
    EXPECT_FALSE(
        tavrun::PrepareMenuDirectory(system, programs_, data_, error, tavrun::MenuDirectoryKind::System));
    EXPECT_FALSE(fs::exists(system));
    Write(data_ + "/TAVREN.TMU", "Defaults\r\n");
    Write(system + "/TAVREN.TMU", "Admin\r\n");
    EXPECT_TRUE(
        tavrun::PrepareMenuDirectory(system, programs_, data_, error, tavrun::MenuDirectoryKind::System))
        << error;
    EXPECT_EQ(Read(system + "/TAVREN.TMU"), "Admin\r\n");
    EXPECT_FALSE(fs::exists(system + "/" + tavrun::kDefaultsNote));
    for (const char* p : tavrun::kMenuPrograms) EXPECT_TRUE(fs::is_symlink(system + "/" + p)) << p;
}

// The user's copies follow the installation while the user leaves them alone.
TEST_F(MenuFolderTest, CopiesOfTheDefaultsFollowTheInstallationUntilChanged) {
    std::string menus = root_ + "/menus";
    std::string error;
    Write(data_ + "/TAVREN.TMU", "Main\r\nOne||C:\\BIN\\HERE|\r\n");
    Write(data_ + "/TAVSUB.TMU", "Sub\r\n");
    Write(data_ + "/TAVREN1.HLP", "help 1\r\n");
    Write(data_ + "/TAVGEN.TBL", "table 1\r\n");
    // The installation's data may hold links to the programs: they are linked, never copied.
    fs::create_symlink(programs_ + "/TAVREN", data_ + "/TAVREN");
    ASSERT_TRUE(tavrun::PrepareMenuDirectory(menus, programs_, data_, error)) << error;
    EXPECT_EQ(Read(menus + "/TAVREN.TMU"), "Main\r\nOne||C:\\BIN\\HERE|\r\n");
    EXPECT_EQ(fs::read_symlink(menus + "/TAVREN"), fs::canonical(programs_ + "/TAVREN"));

    // The user changes the table and deletes the sub-menu; a newer installation changes all.
    Write(menus + "/TAVGEN.TBL", "my table\r\n");
    fs::remove(menus + "/TAVSUB.TMU");
    fs::remove(menus + "/TAVREN1.HLP");
    Write(data_ + "/TAVREN.TMU", "Main 2\r\nOne||C:\\BIN\\HERE|\r\n");
    Write(data_ + "/TAVSUB.TMU", "Sub 2\r\n");
    Write(data_ + "/TAVREN1.HLP", "help 2\r\n");
    Write(data_ + "/TAVGEN.TBL", "table 2\r\n");
    Write(data_ + "/TAVNEW.TMU", "New\r\n");
    ASSERT_TRUE(tavrun::PrepareMenuDirectory(menus, programs_, data_, error)) << error;
    EXPECT_EQ(Read(menus + "/TAVREN.TMU"), "Main 2\r\nOne||C:\\BIN\\HERE|\r\n");  // never changed: follows
    EXPECT_EQ(Read(menus + "/TAVGEN.TBL"), "my table\r\n");                       // changed: kept
    EXPECT_FALSE(fs::exists(menus + "/TAVSUB.TMU"));                              // deleted: stays away
    EXPECT_EQ(Read(menus + "/TAVREN1.HLP"), "help 2\r\n");                        // help comes back
    EXPECT_EQ(Read(menus + "/TAVNEW.TMU"), "New\r\n");                            // new: arrives

    // A copy the user changed to what the installation now ships is the installation's again.
    Write(menus + "/TAVGEN.TBL", "table 3\r\n");
    Write(data_ + "/TAVGEN.TBL", "table 3\r\n");
    ASSERT_TRUE(tavrun::PrepareMenuDirectory(menus, programs_, data_, error)) << error;
    Write(data_ + "/TAVGEN.TBL", "table 4\r\n");
    ASSERT_TRUE(tavrun::PrepareMenuDirectory(menus, programs_, data_, error)) << error;
    EXPECT_EQ(Read(menus + "/TAVGEN.TBL"), "table 4\r\n");

    // A link an older installation made becomes a copy.
    fs::remove(menus + "/TAVREN1.HLP");
    fs::create_symlink(data_ + "/TAVREN1.HLP", menus + "/TAVREN1.HLP");
    ASSERT_TRUE(tavrun::PrepareMenuDirectory(menus, programs_, data_, error)) << error;
    EXPECT_FALSE(fs::is_symlink(menus + "/TAVREN1.HLP"));
    EXPECT_EQ(Read(menus + "/TAVREN1.HLP"), "help 2\r\n");
    // A directory of the user's own making (its own root menu, no note) gets missing help
    // files only: no default menus appear in it.
    std::string own = root_ + "/own";
    Write(own + "/TAVREN.TMU", "Own\r\n");
    ASSERT_TRUE(tavrun::PrepareMenuDirectory(own, programs_, data_, error)) << error;
    EXPECT_EQ(Read(own + "/TAVREN.TMU"), "Own\r\n");
    EXPECT_EQ(Read(own + "/TAVREN1.HLP"), "help 2\r\n");
    EXPECT_FALSE(fs::exists(own + "/TAVNEW.TMU"));
    EXPECT_FALSE(fs::exists(own + "/TAVGEN.TBL"));
    EXPECT_FALSE(fs::exists(own + "/" + tavrun::kDefaultsNote));

    // Nothing half-written is left beside the copies.
    for (const auto& entry : fs::directory_iterator(menus))
        EXPECT_EQ(entry.path().filename().string().find(".XXXXXX"), std::string::npos);
}

// Items whose program is not on this machine are not offered; links, utilities, programs of the
// menu directory and programs that are there stay, as does the title.
TEST_F(MenuFolderTest, OfferedItemsAreThoseWhoseProgramIsThere) {
    Write(root_ + "/BIN/SCRIPT.BAT", "echo\n");
    std::string menu =
        "Programs\r\n"
        "There||C:\\BIN\\HERE|\r\n"
        "Missing||C:\\BIN\\GONE|?||Y\r\n"
        "Batch||C:\\BIN\\SCRIPT|\r\n"
        "With extension||C:\\BIN\\HERE.EXE|\r\n"
        "Wrong extension||C:\\BIN\\HERE.COM|\r\n"
        "Other drive||Q:\\BIN\\HERE|\r\n"
        "Sub||TAVREN|SUB.TMU\r\n"
        "Format||Tavute|F\r\n"
        "Generator||TAVGEN|\r\n"
        "Shell||COMMAND|*\r\n"
        "Lone LF||C:\\BIN\\NONE|\n"
        "Last||C:\\BIN\\HERE|";
    EXPECT_EQ(tavrun::OfferedItems(menu),
              "Programs\r\n"
              "There||C:\\BIN\\HERE|\r\n"
              "Batch||C:\\BIN\\SCRIPT|\r\n"
              "With extension||C:\\BIN\\HERE.EXE|\r\n"
              "Sub||TAVREN|SUB.TMU\r\n"
              "Format||Tavute|F\r\n"
              "Generator||TAVGEN|\r\n"
              "Shell||COMMAND|*\r\n"
              "Last||C:\\BIN\\HERE|");
    // A title that looks like an item with a missing program is still the title.
    EXPECT_EQ(tavrun::OfferedItems("T||C:\\BIN\\GONE|\r\n"), "T||C:\\BIN\\GONE|\r\n");
}

// The launcher refuses the interpreter in locked menus too, whatever the shell did.
TEST_F(MenuFolderTest, LockedRefusalOfTheLauncher) {
    Write(root_ + "/BIN/SH.EXE", "#!/bin/sh\n");
    fs::create_symlink(root_ + "/BIN/SH.EXE", root_ + "/BIN/ALIAS.EXE");
    setenv("COMSPEC", "C:\\BIN\\SH.EXE", 1);
    struct Case {
        const char* program;
        const char* tail;
        bool refused;
    };
    const Case cases[] = {
        {"C:\\BIN\\SH.EXE", "", true},
        {"C:\\BIN\\ALIAS.EXE", "-i", true},
        {"C:\\BIN\\SH.EXE", "/C SAVE A:", false},
        {"C:\\BIN\\HERE", "", false},
        {"C:\\NOSUCH.EXE", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.tail);
        EXPECT_EQ(!tavrun::LockedRefusal(c.program, c.tail).empty(), c.refused);
    }
    unsetenv("COMSPEC");
}

// The command interpreter is the user's shell, never tavrun itself (the menus as login shell).
TEST_F(MenuFolderTest, CommandInterpreterIsNeverTavrunItself) {
    const char* saved = std::getenv("SHELL");
    std::string keep = saved ? saved : "";
    setenv("SHELL", fs::canonical("/proc/self/exe").c_str(), 1);
    unsetenv("COMSPEC");
    tavrun::SetCommandInterpreter();
    const char* comspec = std::getenv("COMSPEC");
    ASSERT_NE(comspec, nullptr);
    std::string host;
    ASSERT_EQ(pc::ResolvePath(comspec, host), pc::kErrNone);
    EXPECT_NE(fs::canonical(host), fs::canonical("/proc/self/exe")) << comspec;
    unsetenv("COMSPEC");
    if (saved) setenv("SHELL", keep.c_str(), 1);
}

}  // namespace
