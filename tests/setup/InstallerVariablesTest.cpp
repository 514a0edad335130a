// The variable block: names between percent signs found regardless of case, values overwritten
// in place, appends only while count <= limit, and texts cut to their slots.
#include "setup/InstallerVariables.h"
#include "setup/SetupTestBlock.h"

#include <gtest/gtest.h>

TEST(InstallerVariables, FindsNamesRegardlessOfCaseAndOverwritesInPlace) {
    TestBlock block;
    block.Set("DLL_ERRMSG", "first").Set("DBTYPE", "SQLITE");
    EXPECT_EQ(std::string(block.block.names), "%DLL_ERRMSG%");
    EXPECT_EQ(block.Get("dll_errmsg"), "first");
    block.Set("Dll_ErrMsg", "second");
    EXPECT_EQ(block.block.count, 2);
    EXPECT_EQ(block.Get("DLL_ERRMSG"), "second");
    EXPECT_EQ(block.Get("MISSING"), "");
    // A name that only contains another is no match.
    EXPECT_EQ(block.Get("DLL_ERR"), "");
}

TEST(InstallerVariables, AFullBlockTakesNothingNew) {
    TestBlock block(3, 16, 16);
    block.block.limit = 1;
    block.Set("A", "1").Set("B", "2").Set("C", "3");
    EXPECT_EQ(block.block.count, 2);
    EXPECT_EQ(block.Get("C"), "");
    block.Set("A", "changed");
    EXPECT_EQ(block.Get("A"), "changed");
}

TEST(InstallerVariables, TextsAreCutToTheirSlotsAndTrimmedWhenRead) {
    TestBlock block(4, 8, 8);
    block.Set("LONGNAME", "x").Set("V", "0123456789");
    // "%LONGNAME%" does not fit 8 bytes: it is stored cut, and its slot stays inside the block.
    EXPECT_EQ(std::string(block.block.names, 7), "%LONGNA");
    EXPECT_EQ(block.Get("V"), "0123456");
    TestBlock wide;
    wide.Set("V", " \t padded \r\n");
    EXPECT_EQ(Vantrel::WideToUtf8(ReadVariable(&wide.block, "V")).GetText(), std::string("padded"));
    EXPECT_EQ(Vantrel::WideToUtf8(ReplaceLineBreaks(u"one\\ntwo")).GetText(),
              std::string("one\ntwo"));
}
