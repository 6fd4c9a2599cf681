#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "generator_fixture.h"

using namespace generator;

namespace {

TEST_F(GeneratorTest, LinksAreDroppedAndFoldedInPasses) {
    Program("c/BIN/VI.EXE");
    Program("c/BIN/LS.EXE");
    Program("c/BIN/CAT.EXE");
    WriteFile("inst/EMPTY.TMU", "From an earlier run\r\n");
    Table({"MENU|Root|TAVREN",
           "LINK|Editors menu|EDIT",  // one program: folded into this item
           "LINK|Empty menu|EMPTY",   // nothing found: dropped
           "LINK|Chain|CHAIN",        // its only link is dropped, so it goes in a later pass
           "LINK|Tools|TOOLS", "MENU|Editors|EDIT", "CMD|NOPE.EXE|Nope|NOPE", "CMD|VI.EXE|Vi editor|VI|-R",
           "MENU|Nothing|EMPTY", "CMD|NOPE.EXE|Nope|NOPE", "MENU|Chain|CHAIN", "LINK|Deeper|EMPTY",
           "MENU|Tools|TOOLS", "CMD|LS.EXE|List|LS", "CMD|CAT.EXE|Cat|CAT",
           "LINK|Editors again|EDIT"});  // the menu was folded away already: dropped
    RunGenerator();
    EXPECT_EQ(Work("TAVREN.TMU"),
              "Root\r\n"
              "Vi editor|C:\\BIN|VI|-R\r\n"
              "Tools||TAVREN|TOOLS.TMU\r\n");
    EXPECT_EQ(Work("TOOLS.TMU"), "Tools\r\nList|C:\\BIN|LS|\r\nCat|C:\\BIN|CAT|\r\n");
    // Menus left with nothing are neither written nor deleted.
    EXPECT_EQ(Work("EMPTY.TMU"), "From an earlier run\r\n");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"EMPTY.TMU", "TAVREN.TMU", "TOOLS.TMU"}));
}

TEST_F(GeneratorTest, OfTwoLinksToAOneItemMenuTheFirstGetsTheItem) {
    Program("c/BIN/VI.EXE");
    Program("c/BIN/LS.EXE");
    Table({"MENU|Root|TAVREN", "CMD|LS.EXE|List|LS", "LINK|Edit here|EDIT", "MENU|Other|OTHER",
           "CMD|LS.EXE|List|LS", "LINK|Edit there|EDIT", "MENU|Editors|EDIT", "CMD|VI.EXE|Vi|VI"});
    RunGenerator();
    EXPECT_EQ(Work("TAVREN.TMU"), "Root\r\nList|C:\\BIN|LS|\r\nVi|C:\\BIN|VI|\r\n");
    EXPECT_EQ(Work("OTHER.TMU"), "Other\r\nList|C:\\BIN|LS|\r\n");
    EXPECT_EQ(Work("EDIT.TMU"), "<none>");
}

// A link to a menu whose one item is a link: the link stays until that inner link has folded to
// a program, and is folded then; a chain that ends in a real menu stays a chain.
TEST_F(GeneratorTest, LinksToOneLinkMenus) {
    Program("c/BIN/VI.EXE");
    Program("c/BIN/LS.EXE");
    Program("c/BIN/CAT.EXE");
    Table({"MENU|Root|TAVREN", "LINK|Via one|ONE", "LINK|Via a|A", "MENU|One|ONE", "LINK|To two|TWO",
           "MENU|Two|TWO", "CMD|VI.EXE|Vi|VI", "MENU|A|A", "LINK|To b|B", "MENU|B|B", "CMD|LS.EXE|List|LS",
           "CMD|CAT.EXE|Cat|CAT"});
    RunGenerator();
    EXPECT_EQ(Work("TAVREN.TMU"), "Root\r\nVi|C:\\BIN|VI|\r\nVia a||TAVREN|A.TMU\r\n");
    EXPECT_EQ(Work("A.TMU"), "A\r\nTo b||TAVREN|B.TMU\r\n");
    EXPECT_EQ(Work("B.TMU"), "B\r\nList|C:\\BIN|LS|\r\nCat|C:\\BIN|CAT|\r\n");
    EXPECT_EQ(Work("ONE.TMU"), "<none>");
    EXPECT_EQ(Work("TWO.TMU"), "<none>");
}

TEST_F(GeneratorTest, MenusLinkedOnlyToEachOtherEnd) {
    Table({"MENU|Root|TAVREN", "LINK|To p|P", "MENU|P|P", "LINK|To q|Q", "MENU|Q|Q", "LINK|To p|P",
           "MENU|Self|SELF", "LINK|Me|SELF"});
    EXPECT_EQ(RunGenerator(), 0);
    EXPECT_EQ(Work("TAVREN.TMU"), "Root\r\nTo p||TAVREN|P.TMU\r\n");
    EXPECT_EQ(Work("P.TMU"), "P\r\nTo q||TAVREN|Q.TMU\r\n");
    EXPECT_EQ(Work("Q.TMU"), "Q\r\nTo p||TAVREN|P.TMU\r\n");
    EXPECT_EQ(Work("SELF.TMU"), "Self\r\nMe||TAVREN|SELF.TMU\r\n");
}

TEST_F(GeneratorTest, DropsCountDownToEmptyMenusOnly) {
    Program("c/LS.EXE");
    // Three links to empty menus and one program: the menu keeps its program and is written.
    Table({"MENU|Root|TAVREN", "LINK|a|E1", "LINK|b|E2", "CMD|LS.EXE|List|LS", "LINK|c|E1", "MENU|E1|E1",
           "CMD|NO.EXE|No|NO", "MENU|E2|E2"});
    RunGenerator();
    EXPECT_EQ(Work("TAVREN.TMU"), "Root\r\nList|C:\\|LS|\r\n");
    EXPECT_EQ(MenuFiles(), (std::vector<std::string>{"TAVREN.TMU"}));
}

}  // namespace

namespace {

// The rule as written: passes over every link in table order until a pass changes nothing.
void DropAndFoldByPasses(std::deque<GenMenu>& menus) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (GenMenu& menu : menus) {
            for (GenItem& item : menu.items) {
                if (item.kind != 'L' || item.target < 0) continue;
                GenMenu& target = menus[size_t(item.target)];
                if (target.count == 0) {
                    item.kind = ' ';
                    --menu.count;
                    changed = true;
                } else if (target.count == 1) {
                    auto found = std::find_if(target.items.begin(), target.items.end(),
                                              [](const GenItem& i) { return !i.directory.Empty(); });
                    if (found == target.items.end()) continue;
                    item.title = found->title;
                    item.directory = found->directory;
                    item.command = found->command;
                    item.parameters = found->parameters;
                    item.kind = found->kind;
                    target.count = 0;
                    changed = true;
                }
            }
        }
    }
}

// Menus of random links (forwards, backwards, to themselves, many to one) and found or missing
// programs, as the search leaves them.
std::deque<GenMenu> RandomMenus(std::mt19937& rng) {
    std::deque<GenMenu> menus(1 + rng() % 12);
    for (size_t m = 0; m < menus.size(); ++m) {
        menus[m].name = "M" + std::to_string(m);
        menus[m].title = "Menu " + std::to_string(m);
        size_t items = rng() % 5;
        for (size_t i = 0; i < items; ++i) {
            GenItem& item = menus[m].items.emplace_back();
            item.title = "Item " + std::to_string(m) + "." + std::to_string(i);
            if (rng() % 2) {
                item.kind = 'L';
                item.target = int(rng() % menus.size());
                item.command = "TAVREN";
                item.parameters = "M" + std::to_string(item.target) + ".TMU";
                ++menus[m].count;
            } else {
                item.kind = 'C';
                item.command = "P";
                if (rng() % 3) {
                    item.directory = "C:\\P" + std::to_string(m);
                    ++menus[m].count;
                }
            }
        }
    }
    return menus;
}

std::string Describe(const std::deque<GenMenu>& menus) {
    std::string text;
    for (const GenMenu& menu : menus) {
        text += menu.name.Str() + " count " + std::to_string(menu.count) + ":";
        for (const GenItem& item : menu.items)
            text += std::string(" [") + item.kind + " " + item.title.Str() + "|" + item.directory.Str() +
                    "|" + item.parameters.Str() + "]";
        text += "\n";
    }
    return text;
}

TEST_F(GeneratorTest, LinksEndAsThePassesLeaveThem) {
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        std::mt19937 rng(seed);
        std::deque<GenMenu> menus = RandomMenus(rng);
        std::deque<GenMenu> reference = menus;
        DropAndFoldByPasses(reference);
        GenMenus() = menus;
        DropAndFoldLinks();
        ASSERT_EQ(Describe(GenMenus()), Describe(reference)) << "seed " << seed << "\n" << Describe(menus);
    }
}

// A chain of 40,000 menus, each opening the next, the last with one program: every link folds in
// turn from the bottom, one level a pass. Passes made this take 20 seconds; it must take a
// moment (the bound leaves room for the sanitizers and a busy machine).
TEST_F(GeneratorTest, LongChainsFoldInAMoment) {
    constexpr int kMenus = 40000;
    std::deque<GenMenu>& menus = GenMenus();
    menus.clear();
    for (int m = 0; m < kMenus; ++m) {
        GenMenu& menu = menus.emplace_back();
        menu.name = "M" + std::to_string(m);
        GenItem& item = menu.items.emplace_back();
        if (m + 1 < kMenus) {
            item.kind = 'L';
            item.target = m + 1;
            item.title = "Next";
        } else {
            item.kind = 'C';
            item.title = "Program";
            item.directory = "C:\\BIN";
        }
        menu.count = 1;
    }
    auto start = std::chrono::steady_clock::now();
    DropAndFoldLinks();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(menus[0].count, 1);
    EXPECT_EQ(menus[0].items[0].title, "Program");
    EXPECT_EQ(menus[0].items[0].directory, "C:\\BIN");
    for (int m = 1; m < kMenus; ++m) ASSERT_EQ(menus[size_t(m)].count, 0) << m;
    EXPECT_LT(seconds, 5.0);
}

}  // namespace
