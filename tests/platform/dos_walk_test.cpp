// A tree walk reads each directory once, however deep it lies or however wide its directories
// are, and lists what it would list without the read-ahead.
#include <sys/stat.h>

#include "dos_internal.h"
#include "tests/platform/dos_fixture.h"

namespace {

class DosWalk : public DosTest {
   protected:
    void TearDown() override {
        pc::ReadAheadTrees(false);
        pc::dosimpl::SetReadAheadWorkers(0);
        DosTest::TearDown();
    }

    // The walk of the generator: files and subdirectories of each directory with one listing,
    // depth first in DOS order. Gives the directories listed.
    static size_t Walk(const std::string& root, std::vector<std::string>* lines = nullptr) {
        std::vector<std::string> stack = {root};
        size_t directories = 0;
        while (!stack.empty()) {
            std::string dir = stack.back();
            stack.pop_back();
            ++directories;
            pc::SearchRec rec;
            std::vector<std::string> subdirs;
            std::string mask = dir + (dir.size() == 3 ? "*.*" : "\\*.*");
            for (int r = pc::FindFirstNames(mask.c_str(), 0x31, rec); r == pc::kErrNone;
                 r = pc::FindNext(rec)) {
                if (lines) lines->push_back(dir + "|" + rec.name + "|" + std::to_string(rec.attr));
                if (rec.attr == pc::kAttrDirectory && rec.name[0] != '.')
                    subdirs.push_back(dir + (dir.size() == 3 ? "" : "\\") + rec.name);
            }
            stack.insert(stack.end(), subdirs.rbegin(), subdirs.rend());
        }
        return directories;
    }
};

// 250 levels, each with a file: a walk used to read the levels above it again for every level
// below 32 (62 reads of a directory at depth 128, 128 at 250).
TEST_F(DosWalk, DeepChainsAreReadOncePerDirectory) {
    std::string relative;
    for (int depth = 0; depth < 250; ++depth) {
        relative += (depth ? "/" : "") + std::string("level") + std::to_string(depth);
        File(relative + "/file.txt", "x");
    }
    usleep(150000);  // old enough to be kept
    for (size_t workers : {size_t(0), size_t(2)}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        pc::dosimpl::ForgetViews();
        if (workers) {
            pc::dosimpl::SetReadAheadWorkers(workers);
            pc::ReadAheadTrees(true);
        }
        uint64_t before = pc::dosimpl::ViewsBuilt();
        std::vector<std::string> lines;
        EXPECT_EQ(Walk("C:\\", &lines), 251u);
        uint64_t built = pc::dosimpl::ViewsBuilt() - before;
        EXPECT_LE(built, 2u * 251u);
        // The root: the first level; each level: its file, the next level, "." and ".."; the last:
        // its file, "." and "..".
        EXPECT_EQ(lines.size(), 1u + 249u * 4u + 3u);
        pc::ReadAheadTrees(false);
    }
}

// A directory of many subdirectories, each with a few of its own: every one is read once, and the
// walk with the read-ahead lists exactly what it lists without.
TEST_F(DosWalk, WideTreesAreReadOncePerDirectory) {
    for (int i = 0; i < 300; ++i) {
        File("wide/d" + std::to_string(i) + "/a/f.txt", "x");
        File("wide/d" + std::to_string(i) + "/tool", "", 0755);
    }
    usleep(150000);
    std::vector<std::string> plain;
    uint64_t before = pc::dosimpl::ViewsBuilt();
    EXPECT_EQ(Walk("C:\\", &plain), 602u);
    EXPECT_LE(pc::dosimpl::ViewsBuilt() - before, 602u + 10u);
    for (size_t workers : {size_t(1), size_t(3), size_t(8)}) {
        pc::dosimpl::ForgetViews();
        pc::dosimpl::SetReadAheadWorkers(workers);
        pc::ReadAheadTrees(true);
        std::vector<std::string> ahead;
        before = pc::dosimpl::ViewsBuilt();
        EXPECT_EQ(Walk("C:\\", &ahead), 602u);
        EXPECT_EQ(ahead, plain) << "workers " << workers;
        EXPECT_LE(pc::dosimpl::ViewsBuilt() - before, 2u * 602u) << "workers " << workers;
        pc::ReadAheadTrees(false);
    }
}

}  // namespace
