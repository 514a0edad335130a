// The statement reader: terminator lines, a last statement without one, a statement far longer
// than a fixed buffer, and a line longer than one read.
#include "setup/ScriptReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes the text to a temporary file, reads it back statement by statement until Next answers
// false, and removes the file. When positions is given, it receives the reader's offset after each
// statement, in step with the returned list.
std::vector<std::string> ReadAll(const std::string& text,
                                 std::vector<int64_t>* positions = nullptr) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("zq_setup_script_" + std::to_string(getpid()) + ".sql");
    // Binary mode keeps the bytes as given, so the size check holds. The unnamed stream is closed
    // at the end of this line, which puts the text on disk before the reader opens it.
    std::ofstream(path, std::ios::binary) << text;
    VScriptReader reader;
    EXPECT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.Size(), static_cast<int64_t>(text.size()));
    std::vector<std::string> statements;
    Vantrel::String statement;
    while (reader.Next(statement)) {
        statements.push_back(Vantrel::WideToUtf8(statement).GetText());
        if (positions)
            positions->push_back(reader.Position());
    }
    reader.Close();
    std::filesystem::remove(path);
    return statements;
}

} // namespace

// A line ends the statement if it is ; or / or begins with go in either case after leading blanks,
// so even GOBBLE splits. Lines lose their outer blanks and carriage returns, and a terminator with
// nothing before it yields an empty statement.
TEST(ScriptReader, SplitsAtTerminatorLinesOfEveryForm) {
    std::vector<int64_t> positions;
    const std::string script = "CREATE TABLE a (x int)\nGO\n  insert into a\r\n values (1)  \n"
                               ";\nselect 1\n/\nselect 2\ngo -- any text after go\n\n;\n"
                               "select 3\n  GOBBLE\nselect 4";
    EXPECT_EQ(ReadAll(script, &positions),
              (std::vector<std::string>{"CREATE TABLE a (x int)", "insert into a\nvalues (1)",
                                        "select 1", "select 2", "", "select 3", "select 4"}));
    // The last statement has no terminator, so reading it must bring the position to the end of
    // the file.
    EXPECT_EQ(positions.back(), static_cast<int64_t>(script.size()));
    EXPECT_TRUE(VScriptReader::IsTerminator("Go"));
    EXPECT_FALSE(VScriptReader::IsTerminator("g"));
}

TEST(ScriptReader, AStatementGrowsAsLongAsTheScriptNeedsAndLongLinesComeInParts) {
    std::string longStatement = "INSERT INTO t VALUES ('";
    // This makes a statement of more than 150,000 bytes across 30,000 lines.
    for (int i = 0; i < 30000; ++i)
        longStatement += "abcd\n";
    longStatement += "')";
    // 25,000 bytes come as two full parts and a rest of 4,522.
    std::string longLine(25000, 'x');
    const std::vector<std::string> statements =
        ReadAll(longStatement + "\n;\n" + longLine + "\n;\nselect 1\n");
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].size(), longStatement.size());
    // Parts of 10,239 bytes, each given its own line feed.
    EXPECT_EQ(statements[1], longLine.substr(0, 10239) + "\n" + longLine.substr(10239, 10239) +
                                 "\n" + longLine.substr(20478));
    EXPECT_EQ(statements[2], "select 1");
}
