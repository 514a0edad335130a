// A company on SQLite moved into an empty database of each product with the library's exports,
// and back: every table's rows and keys arrive as they were, the destination's keys carry on
// past the copied ones, and a destination that holds a company is refused.
#include "base/VLogger.h"
#include "data/VSQLDialect.h"
#include "migrator/MigratorDbSupport.h"
#include "migrator/engine/MigratorExports.h"
#include "migrator/engine/VMigratorException.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A few rows in every table of the company, beside its initial rows, each field with a value
// of its type: keys other than sequences count from 90000 so that they meet no initial row. The
// system information keeps its one row, and the report security its rows, which the migration
// completes with the rows of role 0.
int SeedEveryTable(OpenedCompany& company, int rowsPerTable) {
    int seeded = 0;
    for (const std::u16string& table : company.PlainTables()) {
        if (table == u"SystemInformation" || table == u"RpTbSecurity")
            continue;
        VSQLRowSet rows(&company.Db(), table.c_str());
        try {
            for (int i = 0; i < rowsPerTable; ++i) {
                FillRow(*rows.AddRow(), *rows.GetRowDefinition(), i);
            }
            rows.Insert(1);
            ++seeded;
        } catch (const Vantrel::Exception& e) {
            ADD_FAILURE() << "no rows for " << Vantrel::WideToUtf8(table.c_str()).GetText() << ": "
                          << e.GetCode();
        }
    }
    return seeded;
}

// A copy of the first user; the database chooses its key (an insert sends no sequence value).
long long AddUser(OpenedCompany& company) {
    VSQLRowSet users(&company.Db(), u"UserInfo");
    users.Select(nullptr, nullptr, 0, 1);
    VSQLRowSet added(&company.Db(), u"UserInfo");
    Row& user = *added.AddRow();
    user.Assign(users.GetRow(0));
    added.Insert(1);
    return added.GetRow(0).GetField(u"Id").Value();
}

std::vector<std::string> g_errors;
std::vector<std::string> g_texts;
int g_lastPosition = -1;

void KeepError(const char16_t* message, const char16_t* details) {
    g_errors.push_back(std::string(Vantrel::WideToUtf8(message).GetText()) + "|" +
                       Vantrel::WideToUtf8(details).GetText());
}

void KeepProgress(const char16_t* text, int current, int total) {
    if (text)
        g_texts.push_back(Vantrel::WideToUtf8(text).GetText());
    if (total == 100000) {
        EXPECT_LE(current, 100000);
        g_lastPosition = current;
    }
}

class DbMoveCompany : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        g_errors.clear();
        g_texts.clear();
        g_lastPosition = -1;
    }
    void TearDown() override { CleanUp(); }

    // Migrates the source into the destination through the exports.
    bool Move(const Vantrel::String& source, const Vantrel::String& destination) {
        ProgressCallback(KeepProgress);
        ErrorCallback(KeepError);
        EXPECT_TRUE(SetupRawOdbcSrc(source.GetText(), log.Get()));
        EXPECT_TRUE(SetupRawOdbcDst(destination.GetText()));
        const bool result = Migrate(26);
        EXPECT_EQ(GetSrcVersion(), 26);
        // The log of the last step is the caller's.
        char16_t name[1024];
        GetLogFileName(name, 1024);
        EXPECT_EQ(std::u16string(name), std::u16string(log.Get()->GetPath().GetText()));
        char16_t cut[4];
        GetLogFileName(cut, 4);
        EXPECT_EQ(std::u16string(cut), std::u16string(log.Get()->GetPath().GetText()).substr(0, 3));
        CleanUp();
        return result;
    }

    static void ExpectSameRows(OpenedCompany& expected, OpenedCompany& actual) {
        int tables = 0;
        for (const std::u16string& table : expected.PlainTables()) {
            EXPECT_EQ(expected.Rows(table), actual.Rows(table))
                << Vantrel::WideToUtf8(table.c_str()).GetText();
            ++tables;
        }
        EXPECT_GT(tables, 100);
    }

    TemporaryLog log;
};

TEST_P(DbMoveCompany, MovesEveryRowWithItsKeyAndBack) {
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    {
        OpenedCompany company(source.ConnectionString());
        EXPECT_GT(SeedEveryTable(company, 3), 100);
        EXPECT_EQ(source.Kept().Exec(u"SELECT COUNT(*) FROM TimesheetEntry"), 3);
    }
    TestDatabase destination(GetParam());
    ASSERT_TRUE(Move(source.ConnectionString(), destination.ConnectionString()));
    EXPECT_TRUE(g_errors.empty());
    ASSERT_FALSE(g_texts.empty());
    EXPECT_EQ(g_texts.back(), "Update Complete");
    EXPECT_GT(g_lastPosition, 0);

    OpenedCompany original(source.ConnectionString());
    OpenedCompany moved(destination.ConnectionString());
    ExpectSameRows(original, moved);

    // New rows take keys past the copied ones.
    const long long largest = source.Kept().Exec(u"SELECT MAX(Id) FROM UserInfo");
    EXPECT_GT(AddUser(moved), largest);

    // And back into a new SQLite file.
    TestDatabase back(Product::SQLite);
    ASSERT_TRUE(Move(destination.ConnectionString(), back.ConnectionString()));
    OpenedCompany returned(back.ConnectionString());
    OpenedCompany movedAgain(destination.ConnectionString());
    ExpectSameRows(movedAgain, returned);
}

TEST_P(DbMoveCompany, RefusesADestinationThatHoldsACompany) {
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    {
        OpenedCompany company(destination.ConnectionString());
        AddUser(company);
    }
    const long long before = destination.Kept().Exec(u"SELECT COUNT(*) FROM UserInfo");
    EXPECT_TRUE(SetupRawOdbcSrc(source.ConnectionString().GetText(), log.Get()));
    ErrorCallback(KeepError);
    EXPECT_TRUE(SetupRawOdbcDst(destination.ConnectionString().GetText()));
    EXPECT_THROW(Migrate(26), VMigratorException);
    EXPECT_EQ(g_errors, std::vector<std::string>{"The destination database is not empty.|Please "
                                                 "create a clean Orvane database."});
    EXPECT_EQ(destination.Kept().Exec(u"SELECT COUNT(*) FROM UserInfo"), before);
    const std::string logged = log.Text();
    EXPECT_NE(logged.find("| ERROR: The destination database is not empty."), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("| ERROR: User Specified"), std::string::npos) << logged;
}

TEST_P(DbMoveCompany, TextsWithQuotesBracesAndLineBreaksArriveAsTheyWere) {
    const std::vector<std::string> comments{"It's \"done\"",
                                            "C:\\temp\\new",
                                            "{a,b}",
                                            "first line\nsecond line",
                                            "NULL",
                                            "",
                                            "\xc3\xa9t\xc3\xa9 100",
                                            "tab\there, comma",
                                            "'{\"x\"}'"};
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    for (size_t i = 0; i < comments.size(); ++i) {
        std::string quoted;
        for (char c : comments[i])
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        const Vantrel::String insert = Vantrel::Utf8ToWide(
            ("INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, Comments, "
             "RowPosition, IsReportable) VALUES (" +
             std::to_string(700 + i) + ", 1, '2026-03-0" + std::to_string(1 + i % 9) +
             "', 7.25, '" + quoted + "', " + std::to_string(i) + ", 1)")
                .c_str());
        source.Direct().Exec(std::u16string(insert.GetText(), insert.GetLength()));
    }
    source.Direct().Exec(u"INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, "
                         u"Comments, RowPosition, IsReportable) VALUES (800, 1, '2026-03-10', 0, "
                         u"NULL, 0, 0)");
    TestDatabase destination(GetParam());
    ASSERT_TRUE(Move(source.ConnectionString(), destination.ConnectionString()));
    std::vector<std::string> expected;
    for (size_t i = 0; i < comments.size(); ++i)
        expected.push_back(std::to_string(700 + i) + "\t" + comments[i]);
    expected.push_back("800\t\\N");
    EXPECT_EQ(destination.Direct().Rows(u"SELECT Id, Comments FROM TimesheetEntry ORDER BY Id"),
              expected);
}

// A SQLite company may hold 8-bit text that an older release stored: written here as bytes by
// Python's own SQLite module, it arrives as Windows-1252 text, counted in the log, while UTF-8
// text, NULL, empty and long texts arrive as they were.
TEST_P(DbMoveCompany, TextThatIsNotUtf8ArrivesAsWindows1252) {
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    ASSERT_TRUE(WriteWithPython(
        source, "u = 'INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, "
                "Comments, RowPosition, IsReportable) VALUES (?, 1, \\'2026-03-02\\', 1, "
                "CAST(? AS TEXT), 0, 1)'\n"
                "for key, text in [(701, b'Malm\\xf6'), (702, b'Zo\\x80 \\x85 \\x9f'),\n"
                "        (703, 'J\\u00e9r\\u00f4me \\U0001F600'.encode()), (704, None),\n"
                "        (705, b''), (706, b'na\\xefve \\x93q\\x94 ' * 700),\n"
                "        (707, ('\\u20ac\\U0001F600' * 1500).encode())]:\n"
                "    c.execute(u, (key, text))\n"
                // Past the first pages of every read, a last row that needs its bytes.
                "c.executemany(u, [(k, b'plain') for k in range(1000, 3200)])\n"
                "c.execute(u, (3200, b'fin\\xe9'))\n"));
    TestDatabase destination(GetParam());
    // Text read otherwise than it was stored counts as changed data.
    EXPECT_FALSE(Move(source.ConnectionString(), destination.ConnectionString()));
    EXPECT_TRUE(g_errors.empty());
    std::string quoted;
    for (int i = 0; i < 700; ++i)
        quoted += "na\xc3\xafve \xe2\x80\x9cq\xe2\x80\x9d ";
    std::string valid;
    for (int i = 0; i < 1500; ++i)
        valid += "\xe2\x82\xac\xf0\x9f\x98\x80";
    EXPECT_EQ(ClientLines(GetParam(), destination,
                          "SELECT Id || '|' || COALESCE(Comments, '<null>') FROM TimesheetEntry "
                          "WHERE Id > 700 AND (Id < 1000 OR Id = 3200)"),
              (std::set<std::string>{"701|Malm\xc3\xb6", "702|Zo\xe2\x82\xac \xe2\x80\xa6 \xc5\xb8",
                                     "703|J\xc3\xa9r\xc3\xb4me \xf0\x9f\x98\x80", "704|<null>",
                                     "705|", "706|" + quoted, "707|" + valid, "3200|fin\xc3\xa9"}));
    const std::string logged = log.Text();
    EXPECT_NE(logged.find("TimesheetEntry: 4 text values were not UTF-8 and were read as "
                          "Windows-1252 text."),
              std::string::npos)
        << logged;
}

// A date or time column of a SQLite file holds any text; one the reading cannot take is
// reported as a dropped row, with the text as it is stored, and nothing is moved.
TEST_P(DbMoveCompany, AnUnreadableDateInTheSourceIsReportedAndNothingIsMoved) {
    struct Case {
        const char* column;
        const char* value;
    };
    for (const Case& c : {Case{"TimeIn", "garbage"}, Case{"EntryDate", "31/02/2026"}}) {
        SCOPED_TRACE(c.column);
        TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
        const std::string insert =
            std::string("INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, TimeIn, "
                        "Duration, RowPosition, IsReportable) VALUES (901, 1, '2026-03-02', "
                        "'08:30:00', 1.5, 0, 1)");
        source.Direct().Exec(std::u16string(Vantrel::Utf8ToWide(insert.c_str()).GetText()));
        const std::string spoil = std::string("UPDATE TimesheetEntry SET ") + c.column + " = '" +
                                  c.value + "' WHERE Id = 901";
        source.Direct().Exec(std::u16string(Vantrel::Utf8ToWide(spoil.c_str()).GetText()));
        TestDatabase destination(GetParam(), NewCompany(GetParam()));
        const std::string before = Dump(GetParam(), destination);
        g_errors.clear();
        EXPECT_TRUE(SetupRawOdbcSrc(source.ConnectionString().GetText(), log.Get()));
        ErrorCallback(KeepError);
        EXPECT_TRUE(SetupRawOdbcDst(destination.ConnectionString().GetText()));
        EXPECT_THROW(Migrate(26), VMigratorException);
        CleanUp();
        ASSERT_EQ(g_errors.size(), 1u);
        const std::string& error = g_errors[0];
        EXPECT_EQ(error.rfind("A date or time of TimesheetEntry cannot be read; the company is "
                              "not moved.|Dropping Record:\nTable Name: TimesheetEntry\n",
                              0),
                  0u)
            << error;
        EXPECT_NE(error.find("\nId: 901\n"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("\n") + c.column + ": " + c.value + "\n"),
                  std::string::npos)
            << error;
        const std::string logged = log.Text();
        EXPECT_NE(logged.find("ERROR: A date or time of TimesheetEntry cannot be read"),
                  std::string::npos)
            << logged;
        EXPECT_EQ(FirstDifference(before, Dump(GetParam(), destination)), "");
    }
}

// Rows a person adds to a new company, each written as the product takes it.
const char16_t* const kAddedRows[] = {
    u"INSERT INTO Project (TaskRateId, AllAssignments, ClientBillingAllocationMethod) "
    u"VALUES (1, 1, 0)",
    u"INSERT INTO ExpenseType (Name, Description, Code, Disabled) VALUES ('Parking', "
    u"'Parking at the client', 'PARK', 0)",
    u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('CompanyMotto', 'Mine')",
};

TEST_P(DbMoveCompany, ADestinationWithOneRowMoreThanANewCompanyIsLeftAsItWas) {
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    for (const char16_t* added : kAddedRows) {
        SCOPED_TRACE(Vantrel::WideToUtf8(added).GetText());
        TestDatabase destination(GetParam(), NewCompany(GetParam()));
        destination.Direct().Exec(added);
        const std::string before = Dump(GetParam(), destination);
        ASSERT_GT(before.size(), 100000u) << before.substr(0, 1000);
        g_errors.clear();
        EXPECT_TRUE(SetupRawOdbcSrc(source.ConnectionString().GetText(), log.Get()));
        ErrorCallback(KeepError);
        EXPECT_TRUE(SetupRawOdbcDst(destination.ConnectionString().GetText()));
        EXPECT_THROW(Migrate(26), VMigratorException);
        CleanUp();
        EXPECT_EQ(g_errors, std::vector<std::string>{"The destination database is not empty."
                                                     "|Please create a clean Orvane database."});
        EXPECT_EQ(FirstDifference(before, Dump(GetParam(), destination)), "");
    }
}

TEST_P(DbMoveCompany, ASourceNamedAsItsOwnDestinationIsRefusedUntouched) {
    TestDatabase company(GetParam(), NewCompany(GetParam()));
    const std::string before = Dump(GetParam(), company);
    std::vector<Vantrel::String> names{company.ConnectionString()};
    if (GetParam() == Product::SQLite) {
        // The same file by another path.
        const std::filesystem::path file = ConnectionKey(company, "Database");
        names.push_back(Vantrel::AnsiToWide(
            ("DRIVER=SQLite3;Database=" + (file.parent_path() / "." / file.filename()).string())
                .c_str()));
    } else {
        names.push_back(company.ConnectionString(u";UseDeclareFetch=0"));
    }
    for (const Vantrel::String& destination : names) {
        EXPECT_TRUE(SetupRawOdbcSrc(company.ConnectionString().GetText(), log.Get()));
        EXPECT_TRUE(SetupRawOdbcDst(destination.GetText()));
        try {
            Migrate(26);
            ADD_FAILURE() << "moved onto itself";
        } catch (const VMigratorException& e) {
            EXPECT_NE(std::string(Vantrel::WideToUtf8(e.GetMessage()).GetText())
                          .find("the same database"),
                      std::string::npos);
        }
        CleanUp();
        EXPECT_EQ(FirstDifference(before, Dump(GetParam(), company)), "");
    }
    // Another database of the same product is no reason to refuse.
    TestDatabase other(GetParam());
    EXPECT_TRUE(Move(company.ConnectionString(), other.ConnectionString()));
}

TEST_P(DbMoveCompany, AMistypedSourceFileIsRefusedAndNotMade) {
    TestDatabase destination(GetParam());
    TestDatabase folder(Product::SQLite);
    const std::filesystem::path missing =
        std::filesystem::path(ConnectionKey(folder, "Database")).parent_path() / "compnay.db";
    for (const std::string& text : {"DRIVER=SQLite3;Database=" + missing.string(),
                                    "driver={SQLite3}; database=" + missing.string()}) {
        try {
            SetupRawOdbcSrc(Vantrel::AnsiToWide(text.c_str()).GetText(), log.Get());
            ADD_FAILURE() << "set up " << text;
        } catch (const VMigratorException& e) {
            EXPECT_NE(std::string(Vantrel::WideToUtf8(e.GetMessage()).GetText())
                          .find(missing.string() + " does not exist"),
                      std::string::npos);
        }
        CleanUp();
        EXPECT_FALSE(std::filesystem::exists(missing)) << text;
    }
}

// The command-line front end whose log beside it cannot be written (a folder holds its name):
// the move itself goes on, and no log is named that does not exist.
TEST_P(DbMoveCompany, TheToolNamesNoLogItCouldNotWrite) {
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    TestDatabase destination(GetParam());
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zq_move_tool_" + UniqueTestName());
    std::filesystem::create_directories(folder / "zqmigrate.log");
    std::filesystem::copy_file(ZQMIGRATE_PATH, folder / "zqmigrate");
    const std::string command = (folder / "zqmigrate").string() + " '" +
                                Vantrel::WideToUtf8(source.ConnectionString()).GetText() + "' '" +
                                Vantrel::WideToUtf8(destination.ConnectionString()).GetText() +
                                "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_EQ(output.find("Log: "), std::string::npos) << output;
    EXPECT_NE(output.find("No log was written: " + (folder / "zqmigrate.log").string()),
              std::string::npos)
        << output;
    EXPECT_EQ(destination.Direct().Exec(u"SELECT COUNT(*) FROM UserInfo"),
              source.Direct().Exec(u"SELECT COUNT(*) FROM UserInfo"));
}

std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A backup is often a file that nobody may write, in a folder that nobody may write: it is
// moved in either journal mode and left byte for byte as it was, journal mode included, with no
// log or index file beside it.
TEST_P(DbMoveCompany, ASourceThatCannotBeWrittenIsMovedAndLeftAsItWas) {
    namespace fs = std::filesystem;
    for (const std::string mode : {"delete", "wal"}) {
        SCOPED_TRACE(mode);
        TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
        {
            OpenedCompany company(source.ConnectionString());
            EXPECT_GT(SeedEveryTable(company, 2), 100);
        }
        const fs::path file = ConnectionKey(source, "Database");
        const std::string setMode =
            "sqlite3 '" + file.string() + "' 'PRAGMA journal_mode=" + mode + "' >/dev/null";
        ASSERT_EQ(std::system(setMode.c_str()), 0);
        const std::string before = FileBytes(file);
        // The file format's versions: 1 for a rollback journal, 2 for a write-ahead log.
        ASSERT_GT(before.size(), 100u);
        ASSERT_EQ(before[18], mode == "wal" ? 2 : 1);
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        TestDatabase destination(GetParam());
        const bool moved = Move(source.ConnectionString(), destination.ConnectionString());
        fs::permissions(file.parent_path(), fs::perms::owner_all);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_TRUE(moved);
        EXPECT_TRUE(FileBytes(file) == before) << "the source changed";
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(file.string() + suffix)) << suffix;
        OpenedCompany original(source.ConnectionString());
        OpenedCompany copy(destination.ConnectionString());
        ExpectSameRows(original, copy);
    }
}

// A file that holds no company of a known release (a text, an empty file, another program's
// database) or an empty database is refused with the run's own error, and the log names it;
// neither it nor the destination is changed.
TEST_P(DbMoveCompany, ASourceThatIsNoCompanyIsNamedInTheLog) {
    namespace fs = std::filesystem;
    TestDatabase files(Product::SQLite);
    const fs::path folder = fs::path(ConnectionKey(files, "Database")).parent_path();
    struct Case {
        std::string name;    // the file, or the database on the server
        std::string content; // of the file
        std::string sql;     // run on the file by the sqlite3 program
    };
    std::vector<Case> cases{
        {(folder / "notes.txt").string(), "Milk\nEggs\nCall the plumber\n", ""},
        {(folder / "empty.db").string(), "", ""},
        {(folder / "recipes.db").string(), "",
         "CREATE TABLE Recipe (Name TEXT); INSERT INTO Recipe VALUES ('Soup');"}};
    const TestDatabase server(GetParam());
    if (GetParam() == Product::PostgreSQL)
        cases.push_back({ConnectionKey(server, "Database"), "", ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool onServer = GetParam() == Product::PostgreSQL && &c == &cases.back();
        Vantrel::String connection = server.ConnectionString();
        if (!onServer) {
            std::ofstream(c.name, std::ios::binary) << c.content;
            if (!c.sql.empty()) {
                ASSERT_EQ(std::system(("sqlite3 '" + c.name + "' \"" + c.sql + "\"").c_str()), 0);
            }
            connection = Vantrel::AnsiToWide(("DRIVER=SQLite3;Database=" + c.name).c_str());
        }
        const std::string file = onServer ? "" : FileBytes(c.name);
        TestDatabase destination(GetParam());
        const std::string before = Dump(GetParam(), destination);
        TemporaryLog caseLog;
        EXPECT_TRUE(SetupRawOdbcSrc(connection.GetText(), caseLog.Get()));
        EXPECT_TRUE(SetupRawOdbcDst(destination.ConnectionString().GetText()));
        try {
            Migrate(26);
            ADD_FAILURE() << "moved";
        } catch (const VMigratorException& e) {
            EXPECT_EQ(std::string(Vantrel::WideToUtf8(e.GetMessage()).GetText()),
                      "Version of Source Database is unknown");
        }
        CleanUp();
        const std::string logged = caseLog.Text();
        EXPECT_NE(logged.find("| The source \"" + c.name +
                              "\" is not a company database of a known release."),
                  std::string::npos)
            << logged;
        if (!onServer) {
            EXPECT_TRUE(FileBytes(c.name) == file) << "the source changed";
        }
        EXPECT_EQ(FirstDifference(before, Dump(GetParam(), destination)), "");
    }
}

INSTANTIATE_LIVE(DbMoveCompany);

} // namespace
