// The PL/SQL block that stores a long text through a large object.
#include "OracleFixture.h"

#include "base/VStringArray.h"

#include <regex>

using Vantrel::String;

namespace {

// The lengths of the WRITEAPPEND calls of a block.
std::vector<int> ChunkLengths(const std::string& block) {
    std::vector<int> lengths;
    static const std::regex call("DBMS_LOB\\.WRITEAPPEND\\(ParamPkg\\.LOB_LOC,([0-9]+),");
    for (auto it = std::sregex_iterator(block.begin(), block.end(), call);
         it != std::sregex_iterator(); ++it)
        lengths.push_back(std::stoi((*it)[1]));
    return lengths;
}

class OracleLobTest : public OracleTest {
protected:
    std::string Block(const std::u16string& text) {
        VStringArray fields;
        VStringArray values;
        fields.AddStringCopy(String(u"MemoId"));
        values.AddStringCopy(String(u"7"));
        VStringArray statements;
        statements.AddStringCopy(String(u"left over"));
        source->WriteLob(String(u"Memo"), String(u"Body"), fields, values, String(text.c_str()),
                         statements);
        EXPECT_EQ(statements.GetCount(), 1u);
        return Text(*statements.Get(0));
    }
};

TEST_F(OracleLobTest, SmallTextMakesTheWholeBlock) {
    VStringArray fields;
    VStringArray values;
    fields.AddStringCopy(String(u"CompanyId"));
    fields.AddStringCopy(String(u"MemoId"));
    values.AddStringCopy(String(u"1"));
    values.AddStringCopy(String(u"'A'"));
    VStringArray statements;
    source->WriteLob(String(u"Memo"), String(u"Body"), fields, values, String(u"It's"), statements);
    ASSERT_EQ(statements.GetCount(), 1u);
    EXPECT_EQ(Text(*statements.Get(0)),
              "BEGIN SELECT Body INTO ParamPkg.LOB_LOC FROM Memo WHERE CompanyId=1 AND "
              "MemoId='A' FOR UPDATE;\n"
              "DBMS_LOB.TRIM(ParamPkg.LOB_LOC,0);\n"
              "DBMS_LOB.WRITEAPPEND(ParamPkg.LOB_LOC,4,'It''s');\n"
              "COMMIT;\n"
              "END;");
}

TEST_F(OracleLobTest, ChunksEndAt4001CharactersOrBeforeANumberSignLine) {
    struct Case {
        std::u16string text;
        std::vector<int> lengths;
    } cases[] = {
        {std::u16string(10000, u'x'), {4001, 4001, 1998}},
        {std::u16string(4001, u'x'), {4001}},
        {std::u16string(4002, u'x'), {4001, 1}},
        {u"a\n#b", {2, 2}},
        {u"a\nb\n#c\n#", {4, 3, 1}},
        {u"a#\n\n", {4}}, // a number sign not at a line start does not cut
        {u"\n#", {1, 1}},
        {u"", {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChunkLengths(Block(c.text)), c.lengths) << c.text.size();
}

TEST_F(OracleLobTest, ChunksKeepTheirLineFeedAndStartWithTheNumberSign) {
    const std::string block = Block(u"a\n#b");
    EXPECT_NE(block.find("WRITEAPPEND(ParamPkg.LOB_LOC,2,'a\n');\n"), std::string::npos);
    EXPECT_NE(block.find("WRITEAPPEND(ParamPkg.LOB_LOC,2,'#b');\n"), std::string::npos);
}

} // namespace
