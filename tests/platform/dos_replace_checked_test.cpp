// A replacement checked against the file as it was read, the check before a dialog whether a file
// can be replaced at all, and the sweep of temporary files that a killed save left behind.
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "dos_internal.h"
#include "tests/platform/dos_fixture.h"

namespace {

int Replace(const char* dos, const std::string& text, const pc::FileStamp* expected) {
    return pc::ReplaceTextFile(dos, text.data(), text.size(), expected);
}

std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Another program's write after the stamp was taken: the replacement is refused and the file is
// theirs; without a change it goes through.
TEST_F(DosTest, AReplacementChecksTheFileIsStillTheOneThatWasRead) {
    enum Other { Nothing, ReadIt, Append, RewriteInPlace, ReplaceBySame, Remove };
    auto other = [this](Other what) {
        switch (what) {
            case Nothing:
                break;
            case ReadIt:
                (void)Read("TAVREN.TMU");
                break;
            case Append:
                std::ofstream(Host("TAVREN.TMU"), std::ios::app) << "more";
                break;
            case RewriteInPlace: {
                std::ofstream(Host("TAVREN.TMU"), std::ios::binary | std::ios::in) << "OLD";
                // A write within the same tick of the file times: its time set apart by hand.
                timeval times[2] = {{1, 0}, {1, 0}};
                utimes(Host("TAVREN.TMU").c_str(), times);
                break;
            }
            case ReplaceBySame:
                File("copy", "old");
                rename(Host("copy").c_str(), Host("TAVREN.TMU").c_str());
                break;
            case Remove:
                unlink(Host("TAVREN.TMU").c_str());
                break;
        }
    };
    struct Case {
        const char* name;
        Other other;
        bool refused;
    };
    const Case cases[] = {
        {"nothing happened", Nothing, false},
        {"read meanwhile", ReadIt, false},
        {"appended to", Append, true},
        {"rewritten in place, as long as before", RewriteInPlace, true},
        {"replaced by a file of the same bytes", ReplaceBySame, true},
        {"removed", Remove, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File("TAVREN.TMU", "old");
        pc::FileStamp stamp;
        ASSERT_EQ(pc::GetFileStamp("C:\\TAVREN.TMU", stamp), pc::kErrNone);
        EXPECT_TRUE(stamp.exists);
        other(c.other);
        std::string theirs = std::filesystem::exists(Host("TAVREN.TMU")) ? Read("TAVREN.TMU") : "(none)";
        int error = Replace("C:\\TAVREN.TMU", "new", &stamp);
        if (c.refused) {
            EXPECT_EQ(error, pc::kErrChangedMeanwhile);
            std::string now = std::filesystem::exists(Host("TAVREN.TMU")) ? Read("TAVREN.TMU") : "(none)";
            EXPECT_EQ(now, theirs);
        } else {
            EXPECT_EQ(error, pc::kErrNone);
            EXPECT_EQ(Read("TAVREN.TMU"), "new");
        }
        std::set<std::string> left = Entries(root_);
        left.erase("TAVREN.TMU");
        EXPECT_TRUE(left.empty()) << *left.begin();  // no temporary file
    }
    // A file that was not there when it was read must not be there when it is written.
    pc::FileStamp none;
    ASSERT_EQ(pc::GetFileStamp("C:\\NEW.TMU", none), pc::kErrNone);
    EXPECT_FALSE(none.exists);
    File("NEW.TMU", "theirs");
    EXPECT_EQ(Replace("C:\\NEW.TMU", "mine", &none), pc::kErrChangedMeanwhile);
    EXPECT_EQ(Read("NEW.TMU"), "theirs");
    unlink(Host("NEW.TMU").c_str());
    EXPECT_EQ(Replace("C:\\NEW.TMU", "mine", &none), pc::kErrNone);
    EXPECT_EQ(Read("NEW.TMU"), "mine");
    // Without a stamp: replaced whatever happened, as before.
    File("TAVREN.TMU", "theirs");
    EXPECT_EQ(Replace("C:\\TAVREN.TMU", "mine", nullptr), pc::kErrNone);
}

// The cases as a user without root's power: the number of them that went wrong.
int CanReplaceCases() {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
    pc::dosimpl::ForgetIdentity();
    pc::dosimpl::ForgetViews();
    struct Case {
        const char* dos;
        int error;
    };
    const Case cases[] = {
        {"C:\\OK.TMU", pc::kErrNone},
        {"C:\\NEWFILE.TMU", pc::kErrNone},
        {"C:\\READONLY.TMU", pc::kErrAccessDenied},
        {"C:\\SUB.TMU", pc::kErrAccessDenied},
        {"C:\\LOCKED\\MENU.TMU", pc::kErrCannotMake},
        {"C:\\LOCKED\\NEW.TMU", pc::kErrCannotMake},
        {"C:\\NODIR\\X.TMU", pc::kErrPathNotFound},
    };
    int failures = 0;
    for (const Case& c : cases) {
        int error = pc::CanReplaceTextFile(c.dos);
        if (error != c.error) {
            std::fprintf(stderr, "%s: %d\n", c.dos, error);
            ++failures;
        }
        // Exactly as ReplaceTextFile would find it.
        std::string text = "x";
        int replaced = Replace(c.dos, text, nullptr);
        if ((replaced == pc::kErrNone) != (error == pc::kErrNone)) ++failures;
    }
    return failures;
}

// Whether a file can be replaced, found without changing anything: the errors ReplaceTextFile
// would give, and a directory that takes no new file; as a user without root's power.
TEST_F(DosTest, CanReplaceTextFileTellsBeforeAnythingIsWritten) {
    chmod(root_.c_str(), 0777);
    File("ok.tmu", "ok", 0666);
    File("readonly.tmu", "ro", 0444);
    Dir("locked");
    File("locked/menu.tmu", "m", 0666);
    chmod(Host("locked").c_str(), 0555);
    Dir("sub.tmu");
    EXPECT_EXIT(_exit(CanReplaceCases()), testing::ExitedWithCode(0), "");
    EXPECT_EQ(Read("readonly.tmu"), "ro");
    EXPECT_EQ(Entries(root_),
              (std::set<std::string>{"NEWFILE.TMU", "locked", "ok.tmu", "readonly.tmu", "sub.tmu"}));
    EXPECT_EQ(Entries(Host("locked")), std::set<std::string>{"menu.tmu"});
}

// What a save killed between its write and its rename leaves is swept away once it is stale:
// only files of this user under the temporary names of the programs' files.
TEST_F(DosTest, StaleTemporaryFilesOfOursAreSwept) {
    auto old = [this](const std::string& name) {
        timeval times[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
        utimes(Host(name).c_str(), times);
    };
    const std::vector<std::string> swept = {".TAVREN.TMU.a1B2c3",  ".tools.tmu.XyZ789",
                                            ".TAVREN1.HLP.000000", ".TAVGEN.TBL.abcDEF",
                                            ".PICKFILE.OP.qwerty", ".TAVREN.BAK.Q1w2E3"};
    const std::vector<std::string> kept = {
        ".bashrc.backup",      // not one of ours: no file kind of the programs in front
        ".notes.txt.abcdef",   // a text file is nothing the programs replace
        ".TAVREN.TMU.abc12",   // five characters: not the unique suffix
        ".TAVREN.TMU.abc-12",  // not letters and digits
        "TAVREN.TMU.abcdef",   // not hidden
        ".TMU.abcdef",         // no name in front of the extension
        ".TAVREN.TMU.young1",  // written a moment ago: a save may be going on
        ".TAVREN.TMU.linked",  // a symbolic link
        ".TAVREN.TMU.folder",  // a directory
        ".TAVREN.TMU.others",  // another user's
        "TAVREN.TMU",
    };
    for (const std::string& name : swept) {
        File(name, "half a menu");
        old(name);
    }
    for (const std::string& name : kept) {
        if (name == ".TAVREN.TMU.linked") {
            Link("TAVREN.TMU", name);
        } else if (name == ".TAVREN.TMU.folder") {
            Dir(name);
        } else {
            File(name, "keep");
        }
        if (name != ".TAVREN.TMU.young1") old(name);
    }
    lchown(Host(".TAVREN.TMU.others").c_str(), 65534, 65534);
    bool asRoot = geteuid() == 0;
    EXPECT_EQ(pc::SweepTemporaryFiles(), int(swept.size()) + (asRoot ? 0 : 1));
    std::set<std::string> want(kept.begin(), kept.end());
    if (!asRoot) want.erase(".TAVREN.TMU.others");  // no other user's file to make without root
    EXPECT_EQ(Entries(root_), want);
    EXPECT_EQ(pc::SweepTemporaryFiles(), 0);
    // In the current directory: another directory is not looked at.
    Dir("other");
    File("other/.TAVREN.TMU.a1B2c3", "x");
    old("other/.TAVREN.TMU.a1B2c3");
    EXPECT_EQ(pc::SweepTemporaryFiles(), 0);
    ASSERT_EQ(pc::ChangeDir("OTHER"), pc::kErrNone);
    EXPECT_EQ(pc::SweepTemporaryFiles(), 1);
}

}  // namespace
