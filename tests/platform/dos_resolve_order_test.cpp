// Resolving a path takes what the last paths resolved left (their steps, and the steps of a path
// that begins with the same text at once): in any order, and across changes of the tree, every
// path resolves as it does with nothing remembered.
#include <random>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "dos_internal.h"

namespace {

// What a resolution for names gives (its times are complete only for a listing, so they are
// left out: within the moment a view is trusted, a directory's time may be the one read before).
std::string Describe(int error, const pc::dosimpl::Resolved& r) {
    return std::to_string(error) + " " + r.host + " " + r.dos + " " + std::to_string(r.exists) +
           std::to_string(r.isDirectory) + std::to_string(r.isRoot) + " " + std::to_string(r.attr) + " " +
           r.asked;
}

TEST_F(DosTest, PathsResolveInAnyOrderAsFromNothing) {
    for (const char* d : {"usr/bin", "usr/share/doc/a-long-name", "usr/share/doc/b", "usr/share/Applications",
                          "usr/lib/x/y/z", "opt/tool"})
        Dir(d);
    File("usr/bin/vim", "#!/bin/sh\n", 0755);
    File("usr/share/doc/b/README");
    File("usr/lib/x/y/z/deep.txt");
    usleep(150000);  // settled, so that views are kept
    const std::vector<std::string> paths = {
        "C:\\USR",
        "C:\\USR\\BIN",
        "C:\\USR\\BIN\\VIM.EXE",
        "C:\\usr\\bin\\vim",
        "C:\\USR\\SHARE",
        "C:\\USR\\SHARE\\DOC",
        "C:\\USR\\SHARE\\DOC\\B",
        "C:\\USR\\SHARE\\DOC\\A-LONG~1",
        "C:\\USR\\SHARE\\DOC\\a-long-name",
        "C:\\USR\\SHARE\\DOC\\B\\README",
        "C:\\USR\\SHARE\\Applications",
        "C:\\USR\\SHARE\\APPLIC~1",
        "C:\\USR\\LIB\\X\\Y\\Z",
        "C:\\USR\\LIB\\X\\Y\\Z\\DEEP.TXT",
        "C:\\USR\\LIB\\X\\..\\X\\Y",
        "C:\\USR\\.\\BIN",
        "C:\\USR\\BIN.\\VIM.EXE",
        "C:\\USR\\NONE\\X",
        "C:\\USR\\BIN\\NONE",
        "C:\\OPT\\TOOL",
        "C:\\OPT\\TOOL\\",
        "C:\\USR\\\\SHARE\\DOC",
        "C:\\USR\\SHARE\\DOC\\B\\",
        "C:\\USR\\LIB\\X\\Y\\Z\\DEEP.TXT\\MORE",
        "\\USR\\BIN",
        "USR\\SHARE",
    };
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const std::string& path = paths[rng() % paths.size()];
        if (round == 1000) {
            // The tree changes under what is remembered.
            std::filesystem::rename(Host("usr/share/doc/b"), Host("usr/share/doc/c"));
            std::filesystem::rename(Host("usr/lib/x/y"), Host("usr/lib/x/w"));
            Dir("usr/lib/x/y/z");
        }
        if (round == 2000) usleep(150000);  // what was trusted is looked at again
        pc::dosimpl::Resolved remembered, fresh;
        int a = pc::dosimpl::Resolve(path, remembered);
        pc::dosimpl::ForgetResolved();
        pc::dosimpl::ForgetViews();
        int b = pc::dosimpl::Resolve(path, fresh);
        ASSERT_EQ(Describe(a, remembered), Describe(b, fresh)) << path << " in round " << round;
        // Now something is remembered again for the next round; every other round it is the
        // fresh path's, every other round a path's that is resolved twice.
        if (round % 2) pc::dosimpl::Resolve(path, fresh);
    }
}

}  // namespace
