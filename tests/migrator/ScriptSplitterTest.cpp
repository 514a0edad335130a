/*
 * Checks how a script text is cut into statements, first on small hand-written texts and then on
 * the scripts of the resource table. The table cases go through a helper that gathers what the
 * splitter hands to its callback, and the whole list is compared, so a missing, extra or altered
 * statement fails. The shipped scripts are scanned a second time line by line without the
 * splitter, and the terminator lines found there must equal the statements it reports. The last
 * test looks scripts up by id and checks a few landmarks in their text.
 */
#include "migrator/engine/ScriptSplitter.h"
#include "migrator/engine/ScriptResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Statements are gathered in callback order, so comparing the vectors also checks their order. The
// size_t that comes with each statement is not looked at.
std::vector<std::string> Split(const char16_t* text) {
    std::vector<std::string> statements;
    SplitScriptStatements(Vantrel::String(text), [&](const Vantrel::String& statement, size_t) {
        statements.push_back(Vantrel::WideToUtf8(statement).GetText());
    });
    return statements;
}

// The name becomes part of the gtest case name, so it must be unique and hold nothing but letters,
// digits and underscores.
struct SplitCase {
    const char* name;
    const char16_t* script;
    std::vector<std::string> statements;
};

class ScriptSplitter : public testing::TestWithParam<SplitCase> {};

TEST_P(ScriptSplitter, CutsStatementsOnlyAtLinesThatBeginWithATerminator) {
    EXPECT_EQ(Split(GetParam().script), GetParam().statements);
}

// The expected texts keep the line break before a terminator but not the terminator, and CRLF
// comes out as LF. "GO" matches in upper case at a line start without looking at what follows:
// "GOTO x" closes "SELECT 1\n" and leaves "TO x\n" as the next statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSplitter,
    testing::Values(
        SplitCase{"SemicolonAtLineEndStays",
                  u"UPDATE a SET b = 1;\nUPDATE c SET d = 2\n;\n",
                  {"UPDATE a SET b = 1;\nUPDATE c SET d = 2\n"}},
        SplitCase{"GoLines",
                  u"CREATE TABLE a (x int)\r\nGO\r\nCREATE TABLE b (y int)\r\nGO\r\n",
                  {"CREATE TABLE a (x int)\n", "CREATE TABLE b (y int)\n"}},
        SplitCase{"SlashLinesAndFinalStatementWithoutTerminator",
                  u"BEGIN x; END;\n/\nSELECT 1 FROM dual",
                  {"BEGIN x; END;\n", "SELECT 1 FROM dual"}},
        SplitCase{"LowerCaseGoAndGoInsideALine",
                  u"SELECT 1\ngo\nSELECT 2 GO\n;",
                  {"SELECT 1\ngo\nSELECT 2 GO\n"}},
        SplitCase{
            "GoFollowedByLettersEndsTheStatement", u"SELECT 1\nGOTO x\n", {"SELECT 1\n", "TO x\n"}},
        SplitCase{"OnlyTerminatorsAndBlankLines", u"\n;\n/\n \t;\r\n", {}},
        SplitCase{"EndsRightAfterATerminator", u"DELETE FROM a\n;", {"DELETE FROM a\n"}},
        SplitCase{"StatementBeginningWithG",
                  u"GRANT ALL ON a TO b\n;\nSELECT 3\n;\n",
                  {"GRANT ALL ON a TO b\n", "SELECT 3\n"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Every script the library ships keeps the authoring rule: a line that begins with ";" is a
// terminator line and nothing else, and no line of a statement begins with "/" or "GO", so that
// the runner cuts exactly the statements the script was written with.
TEST(ShippedScripts, KeepTheAuthoringRule) {
    int scripts = 0;
    // The table ends at the entry whose id is 0.
    for (const VScriptResource* script = g_scriptResources; script->id != 0; ++script) {
        ++scripts;
        const std::string text(script->text, script->size);
        size_t terminators = 0;
        size_t start = 0;
        int lineNumber = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // A last line without a line break runs to the end of the text; start then becomes
            // size + 1 and the loop ends.
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            ++lineNumber;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Searching backwards from position 0 can match nowhere but at 0, so this asks whether
            // the line begins with ";".
            if (line.rfind(";", 0) == 0) {
                EXPECT_EQ(line, ";") << "script " << script->id << " line " << lineNumber;
                ++terminators;
            }
            EXPECT_NE(line.rfind("/", 0), 0u) << "script " << script->id << " line " << lineNumber;
            EXPECT_NE(line.rfind("GO", 0), 0u) << "script " << script->id << " line " << lineNumber;
            start = end + 1;
        }
        size_t statements = 0;
        SplitScriptStatements(Vantrel::Utf8ToWide(text.c_str()),
                              [&](const Vantrel::String&, size_t) { ++statements; });
        // Two terminator lines with nothing between them would give one terminator too many, and
        // text after the last terminator one statement too many.
        EXPECT_EQ(statements, terminators) << "script " << script->id;
        // An empty script would pass the comparison above as 0 == 0.
        EXPECT_GT(statements, 0u) << "script " << script->id;
    }
    // Adding or removing a shipped script means changing this count.
    EXPECT_EQ(scripts, 4);
}

// The create scripts of this release are the generated scripts of a new company database.
TEST(ShippedScripts, CreateScriptsAreTheNewCompanyScripts) {
    for (int id : {SCRIPT_CREATE_SQLITE, SCRIPT_CREATE_POSTGRESQL}) {
        const VScriptResource* script = FindScriptResource(g_scriptResources, id);
        ASSERT_NE(script, nullptr);
        const std::string text(script->text, script->size);
        EXPECT_EQ(text.rfind("CREATE TABLE UserInfo (", 0), 0u) << id;
        EXPECT_NE(text.find("CREATE VIEW"), std::string::npos) << id;
        EXPECT_NE(text.find("INSERT INTO SystemInformation"), std::string::npos) << id;
    }
    EXPECT_EQ(FindScriptResource(g_scriptResources, 2070), nullptr);
}

} // namespace
