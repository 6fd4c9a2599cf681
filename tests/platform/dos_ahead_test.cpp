// The read-ahead of tree walks: a walk with it lists exactly what the same walk lists without it
// (names, aliases, attributes, order), changes made between listings included, and a walk given
// up part-way leaves nothing running or held.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "dos_internal.h"
#include "tests/platform/dos_fixture.h"

namespace {

class DosAhead : public DosTest {
   protected:
    void TearDown() override {
        pc::ReadAheadTrees(false);
        pc::dosimpl::SetReadAheadWorkers(0);
        DosTest::TearDown();
    }

    // A tree with every kind of entry a walk meets, deep and wide enough for the workers to run
    // ahead: 8.3 names, long names and case twins (aliases), dotless executables (.EXE), hidden
    // folders, links to folders and files, a dangling link, a FIFO.
    void Tree(const std::string& at) {
        auto file = [&](const std::string& rel, mode_t mode = 0644) {
            std::string path = at + "/" + rel;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path) << rel;
            chmod(path.c_str(), mode);
        };
        for (int i = 0; i < 6; ++i) {
            std::string top = i % 2 ? "Long Folder Name " + std::to_string(i) : "dir" + std::to_string(i);
            for (int j = 0; j < 4; ++j) {
                std::string mid = top + "/" + (j % 2 ? "sub" : "Sub") + std::to_string(j);
                file(mid + "/readme.txt");
                file(mid + "/README.TXT");
                file(mid + "/a rather long file name.text");
                file(mid + "/tool", 0755);
                file(mid + "/data", 0644);
                file(mid + "/deep/deeper/deepest/leaf.c");
            }
            file(top + "/.hidden/inside.txt");
        }
        ASSERT_EQ(symlink("dir0", (at + "/link-to-dir").c_str()), 0);
        ASSERT_EQ(symlink("dir0/Sub0/readme.txt", (at + "/link-to-file").c_str()), 0);
        ASSERT_EQ(symlink("nowhere", (at + "/dangling").c_str()), 0);
        ASSERT_EQ(mkfifo((at + "/dir2/pipe").c_str(), 0644), 0);
    }

    // A depth-first walk in DOS order as a tree-walking program makes it: every entry of every
    // directory, entering the subdirectories whose attribute is exactly 10h. visit runs before
    // each directory is listed. One line per entry: path below the root, name, attribute, size.
    static std::vector<std::string> Walk(char drive, bool namesOnly,
                                         const std::function<void(const std::string&)>& visit = {}) {
        std::vector<std::string> lines;
        std::vector<std::string> stack = {""};
        while (!stack.empty()) {
            std::string dir = stack.back();
            stack.pop_back();
            if (visit) visit(dir);
            std::string mask = std::string(1, drive) + ":" + dir + "\\*.*";
            pc::SearchRec rec;
            std::vector<std::string> subdirs;
            int r = namesOnly ? pc::FindFirstNames(mask.c_str(), 0x31, rec)
                              : pc::FindFirst(mask.c_str(), 0x31, rec);
            for (; r == pc::kErrNone; r = pc::FindNext(rec)) {
                lines.push_back(dir + "|" + rec.name + "|" + std::to_string(rec.attr) + "|" +
                                std::to_string(rec.size));
                if (rec.attr == pc::kAttrDirectory && rec.name[0] != '.')
                    subdirs.push_back(dir + "\\" + rec.name);
            }
            EXPECT_EQ(r, pc::kErrNoMoreFiles) << mask;
            stack.insert(stack.end(), subdirs.rbegin(), subdirs.rend());
        }
        return lines;
    }

    // Two copies of the tree as C: and D:, old enough that their views may be kept.
    void TwoTrees() {
        Tree(root_);
        std::string other = MakeTemp();
        Tree(other);
        ASSERT_TRUE(pc::MapDrive('D', other.c_str()));
        usleep(150000);  // past the file system's clock tick since the last change
    }
};

TEST_F(DosAhead, WalkListsWhatItListsWithout) {
    TwoTrees();
    std::vector<std::string> plain = Walk('C', false);
    std::vector<std::string> plainNames = Walk('C', true);
    ASSERT_GT(plain.size(), 150u);
    // Names only: the same entries and attributes, no sizes.
    ASSERT_EQ(plainNames.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(plainNames[i], plain[i].substr(0, plain[i].rfind('|')) + "|0");

    pc::dosimpl::SetReadAheadWorkers(2);
    for (bool namesOnly : {false, true}) {
        pc::ReadAheadTrees(true);
        uint64_t before = pc::dosimpl::ViewsTakenAhead();
        // A walk that does a little work per directory, so that the workers get ahead of it.
        auto busy = [](const std::string&) { usleep(300); };
        EXPECT_EQ(Walk('D', namesOnly, busy), namesOnly ? plainNames : plain) << "names only " << namesOnly;
        EXPECT_GT(pc::dosimpl::ViewsTakenAhead(), before) << "nothing was read ahead";
        pc::ReadAheadTrees(false);
    }
}

// Directories read ahead and changed before the walk lists them, by another program or by this
// one through the DOS file services, list as they are then.
TEST_F(DosAhead, ChangesBeforeTheListingShow) {
    TwoTrees();
    auto change = [this](char drive, bool viaDos) {
        return [this, drive, viaDos](const std::string& dir) {
            if (dir != "\\DIR0") return;
            usleep(20000);  // time for the workers to read the rest of the tree ahead
            if (viaDos) {
                // Grows a file: its folder's time stays as it was.
                int handle = 0;
                std::string file = std::string(1, drive) + ":\\DIR2\\SUB0\\DATA";
                ASSERT_EQ(pc::FileOpen(file.c_str(), pc::OpenMode::Append, handle), pc::kErrNone);
                ASSERT_EQ(pc::FileWrite(handle, "more", 4), pc::kErrNone);
                ASSERT_EQ(pc::FileClose(handle), pc::kErrNone);
                return;
            }
            std::string host = drive == 'C' ? root_ : pc::dosimpl::DriveRoot('D');
            std::ofstream(host + "/dir4/Sub2/new.txt") << "new";
            std::filesystem::remove(host + "/dir4/Sub0/data");
            std::filesystem::rename(host + "/dir2/sub1", host + "/dir2/renamed");
            std::filesystem::create_directory(host + "/dir2/Sub2/deep/grown");
        };
    };
    pc::dosimpl::SetReadAheadWorkers(2);
    for (bool viaDos : {false, true}) {
        std::vector<std::string> plain = Walk('C', false, change('C', viaDos));
        pc::ReadAheadTrees(true);
        EXPECT_EQ(Walk('D', false, change('D', viaDos)), plain) << "through DOS " << viaDos;
        pc::ReadAheadTrees(false);
        // The changes are in the walk.
        auto has = [&](const std::string& line) {
            return std::find(plain.begin(), plain.end(), line) != plain.end();
        };
        if (viaDos) {
            EXPECT_TRUE(has("\\DIR2\\SUB0|DATA|32|18"));
        } else {
            EXPECT_TRUE(has("\\DIR4\\SUB2|NEW.TXT|32|3"));
            EXPECT_TRUE(has("\\DIR2|RENAMED|16|0"));
            EXPECT_TRUE(has("\\DIR2\\SUB2\\DEEP|GROWN|16|0"));
            EXPECT_FALSE(has("\\DIR4\\SUB0|DATA|32|14"));
        }
    }
}

// Given up part-way, the walk's read-ahead stops at once and holds nothing; a new walk starts
// afresh and a listing without read-ahead is unchanged.
TEST_F(DosAhead, AbandonedWalkStopsClean) {
    Tree(root_);
    usleep(150000);
    std::vector<std::string> plain = Walk('C', true);
    pc::dosimpl::SetReadAheadWorkers(2);
    for (int round = 0; round < 20; ++round) {
        pc::ReadAheadTrees(true);
        pc::SearchRec rec;
        EXPECT_EQ(pc::FindFirstNames("C:\\*.*", 0x31, rec), pc::kErrNone);
        EXPECT_EQ(pc::FindFirstNames("C:\\DIR0\\*.*", 0x31, rec), pc::kErrNone);
        if (round % 2) usleep(1000);
        pc::ReadAheadTrees(false);
    }
    EXPECT_EQ(Walk('C', true), plain);
}

}  // namespace
