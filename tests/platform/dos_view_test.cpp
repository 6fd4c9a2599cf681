// The view of one large directory as its reading builds it: entries in host name order, the DOS
// order, the subdirectories a walk enters with the inodes of their own entries, what the stats
// made beside the reading tell, look-ups by either name, and the same DOS names as the naming
// gives the same host names in any order.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "dos_internal.h"
#include "tests/platform/dos_fixture.h"

namespace {

class DosView : public DosTest {};

TEST_F(DosView, LargeDirectoryInHostOrderWithItsIndices) {
    // Names of every kind, created in a shuffled order: 8.3 names, long names that share their
    // first bytes (aliases), case twins, dotless executables and files, subdirectories and links
    // to them among the files.
    std::vector<std::string> names;
    for (int i = 0; i < 1500; ++i) names.push_back("f" + std::to_string(i) + ".txt");
    for (int i = 0; i < 1500; ++i) names.push_back("Report " + std::to_string(i) + " final draft.txt");
    for (int i = 0; i < 200; ++i) names.push_back("x" + std::to_string(i));
    for (const char* twin : {"readme.txt", "README.TXT", "ReadMe.txt", "tool", "TOOL.EXE"})
        names.push_back(twin);
    std::mt19937 rng(7);
    std::shuffle(names.begin(), names.end(), rng);
    std::set<std::string> directories;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (i % 50 == 0) {
            Dir("big/" + name);
            directories.insert(name);
        } else {
            File("big/" + name, "", name == "tool" || name[0] == 'x' ? 0755 : 0644);
        }
    }
    Link("f7.txt", "big/link-to-file");
    names.push_back("link-to-file");
    Link(*directories.begin(), "big/link-to-dir");
    names.push_back("link-to-dir");

    int error = 0;
    std::shared_ptr<pc::dosimpl::View> view = pc::dosimpl::BuildView(Host("big"), error);
    ASSERT_TRUE(view) << error;
    const std::vector<pc::dosimpl::ViewEntry>& entries = view->entries;
    ASSERT_EQ(entries.size(), names.size());

    std::vector<std::string> hostNames, dosNames;
    std::vector<bool> executables;
    for (const pc::dosimpl::ViewEntry& e : entries) {
        hostNames.emplace_back(e.HostName());
        dosNames.emplace_back(e.name);
        executables.push_back(e.flags & pc::dosimpl::kExecutableNoDot);
    }
    std::vector<std::string> expectedHost = names;
    std::sort(expectedHost.begin(), expectedHost.end());
    EXPECT_EQ(hostNames, expectedHost) << "entries in host name order";
    EXPECT_EQ(pc::dosimpl::DosNamesOf(hostNames, executables), dosNames) << "the naming of the same names";

    // The DOS order: every entry once, by name.
    ASSERT_EQ(view->byDos.size(), entries.size());
    std::vector<bool> seen(entries.size());
    for (size_t k = 0; k < view->byDos.size(); ++k) {
        uint32_t i = view->byDos[k];
        ASSERT_LT(i, entries.size());
        EXPECT_FALSE(seen[i]);
        seen[i] = true;
        if (k > 0) {
            EXPECT_LT(std::strcmp(view->InDosOrder(k - 1).name, entries[i].name), 0) << entries[i].name;
        }
    }

    // The subdirectories a walk enters, in DOS order, each with the inode of the directory its
    // entry names (a link to a directory is not entered).
    std::vector<std::string> entered;
    const pc::dosimpl::ViewEntry* previous = nullptr;
    for (const pc::dosimpl::Subdirectory& s : view->subdirectories) {
        ASSERT_LT(s.entry, entries.size());
        const pc::dosimpl::ViewEntry& e = entries[s.entry];
        entered.emplace_back(e.HostName());
        struct stat st;
        ASSERT_EQ(lstat(Host("big/" + std::string(e.HostName())).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << e.HostName();
        EXPECT_EQ(s.ino, st.st_ino) << e.HostName();
        if (previous) {
            EXPECT_LT(std::strcmp(previous->name, e.name), 0) << e.name;
        }
        previous = &e;
    }
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, std::vector<std::string>(directories.begin(), directories.end()));

    // What the stats tell (made beside the reading of a directory this large): executables
    // without a dot show as .EXE, a link to a directory is a system entry that is not entered,
    // a link to a file is that file. The same as the reading of a walk's worker, which makes
    // its stats itself.
    for (const pc::dosimpl::ViewEntry& e : entries) {
        std::string host(e.HostName());
        bool executable = (host[0] == 'x' || host == "tool") && !directories.count(host);
        EXPECT_EQ(bool(e.flags & pc::dosimpl::kExecutableNoDot), executable) << host;
        std::string name = e.name;
        if (executable) {
            EXPECT_EQ(name.substr(name.size() - 4), ".EXE") << host;
        }
    }
    const pc::dosimpl::ViewEntry* linkToDir = view->FindHost("link-to-dir");
    ASSERT_NE(linkToDir, nullptr);
    EXPECT_TRUE(linkToDir->IsDirectory());
    EXPECT_EQ(linkToDir->attr, pc::kAttrDirectory | pc::kAttrSystem);
    const pc::dosimpl::ViewEntry* linkToFile = view->FindHost("link-to-file");
    ASSERT_NE(linkToFile, nullptr);
    EXPECT_EQ(linkToFile->attr & (pc::kAttrDirectory | pc::kAttrSystem), 0);
    struct stat dirStat;
    ASSERT_EQ(stat(Host("big").c_str(), &dirStat), 0);
    pc::dosimpl::Expected expected{dirStat.st_dev, dirStat.st_ino};
    std::shared_ptr<pc::dosimpl::View> ahead = pc::dosimpl::BuildView(Host("big"), error, &expected);
    ASSERT_TRUE(ahead) << error;
    ASSERT_EQ(ahead->entries.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const pc::dosimpl::ViewEntry &a = ahead->entries[i], &e = entries[i];
        EXPECT_EQ(std::string(a.name) + " " + std::to_string(a.attr) + " " + std::to_string(a.flags) + " " +
                      std::to_string(a.size) + " " + std::to_string(a.time),
                  std::string(e.name) + " " + std::to_string(e.attr) + " " + std::to_string(e.flags) + " " +
                      std::to_string(e.size) + " " + std::to_string(e.time))
            << e.HostName();
    }

    // Each entry found by its host name, its DOS name and its host name in another case.
    for (const pc::dosimpl::ViewEntry& e : entries) {
        EXPECT_EQ(view->FindHost(e.HostName()), &e) << e.HostName();
        EXPECT_EQ(view->FindDos(e.name), &e) << e.name;
    }
    EXPECT_EQ(view->FindHost("f7.tx"), nullptr);
    EXPECT_EQ(view->FindHost("zzz"), nullptr);
    const pc::dosimpl::ViewEntry* twin = view->FindHostNoCase("REPORT 12 FINAL DRAFT.TXT");
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->HostName(), "Report 12 final draft.txt");
}

}  // namespace
