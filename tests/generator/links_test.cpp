#include <string>
#include <vector>

#include "generator_fixture.h"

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
