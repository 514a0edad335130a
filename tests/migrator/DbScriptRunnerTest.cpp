// The script runner on a live database: statements cut at their terminator lines, failures of
// drops ignored, other failures logged and flagged while the script goes on, drops skipped when
// asked, and the progress of every hundredth statement.
#include "migrator/MigratorDbSupport.h"
#include "migrator/engine/VMigratorBase.h"
#include "migrator/engine/VScriptResourceFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A step whose Run does nothing and whose total is 0, so that a test calls RunScript or
// ReportDroppedRecord itself and then reads the flags they leave.
class ScriptStep : public VMigratorBase {
public:
    ScriptStep(VModuleHandle module, VLogger* log) : VMigratorBase(module, log) {}
    void Run() override {}
    int GetProgressTotal() override { return 0; }
    // RunText compares this position with the length of the script in bytes.
    int Current() const { return m_current; }
    using VMigratorBase::m_error_flag;
    using VMigratorBase::m_fatal;
    using VMigratorBase::m_progress;
};

// The progress callback is a plain function with no context argument, so its texts land in a
// global that SetUp clears before each test.
std::vector<std::string> g_texts;

// Calls with a null text only move the position and are not kept.
void KeepText(const char16_t* text, int, int) {
    if (text)
        g_texts.push_back(Vantrel::WideToUtf8(text).GetText());
}

class DbScriptRunner : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        database = std::make_unique<TestDatabase>(GetParam());
        // Every test has a database of its own, so Sample starts empty and Count sees only the
        // rows of the script under test.
        database->Kept().Exec(u"CREATE TABLE Sample (Id INTEGER, Name VARCHAR(20))");
        company = std::make_unique<OpenedCompany>(database->ConnectionString());
        g_texts.clear();
    }
    // Also harmless after a skipped SetUp, since resetting an empty pointer does nothing.
    void TearDown() override { company.reset(); }

    // Runs the text as script 1 of a module of its own; the step that ran it.
    std::unique_ptr<ScriptStep> RunText(const std::string& text, bool skipDrops) {
        // The entry with number 0 ends the table. The table and the text it points into belong to
        // this call and its caller, so use the returned step only for its flags and position.
        const VScriptResource module[] = {{1, text.c_str(), text.size()}, {0, nullptr, 0}};
        auto step = std::make_unique<ScriptStep>(module, log.Get());
        step->SetProgressCallback(KeepText);
        VScriptResourceFile file(module, 1);
        step->RunScript(company->Db(), file.GetPath(), true, skipDrops);
        // The position ends at the script's full length even when statements failed, which shows
        // that the whole text was consumed.
        EXPECT_EQ(step->Current(), static_cast<int>(text.size()));
        return step;
    }
    long long Count() { return database->Kept().Exec(u"SELECT COUNT(*) FROM Sample"); }
    std::string Log() const { return log.Text(); }

    // Declared before company so that it is destroyed after it: the connection goes before its
    // database.
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<OpenedCompany> company;
    TemporaryLog log;
};

TEST_P(DbScriptRunner, RunsEachStatementOnceAndGoesOnAfterAFailure) {
    // Five statements, cut by lines holding only ";", "GO" or "/", with either line ending. The
    // semicolons in 'one;' and after 'two') share their line with other text and cut nothing, and
    // the last statement runs without a terminator.
    auto step = RunText("INSERT INTO Sample VALUES (1, 'one;')\n"
                        ";\n"
                        "DROP TABLE NoSuchTable\n"
                        "GO\n"
                        "UPDATE NoSuchTable SET Name = 'x'\r\n"
                        "/\r\n"
                        "INSERT INTO Sample\n  VALUES (2, 'two');\n"
                        ";\n"
                        "INSERT INTO Sample VALUES (3, 'three')",
                        false);
    EXPECT_EQ(Count(), 3);
    // The failed UPDATE alone raises both flags.
    EXPECT_EQ(step->GetErrorFlag(), 1);
    EXPECT_EQ(step->GetFatalFlag(), 1);
    const std::string logged = Log();
    EXPECT_NE(logged.find("The following SQL error was returned:"), std::string::npos);
    // One failure only: the drop of a missing table is silent.
    EXPECT_EQ(logged.find("The following SQL error", logged.find("returned:") + 1),
              std::string::npos)
        << logged;
}

TEST_P(DbScriptRunner, SkipsDropsWhenAskedAndCountsEveryHundredthStatement) {
    std::string script = "DROP INDEX NoSuchIndex\n;\nDROP TABLE Sample\n;\n";
    for (int i = 0; i < 200; ++i)
        script += "INSERT INTO Sample VALUES (" + std::to_string(i) + ", 'n')\n;\n";
    auto step = RunText(script, true);
    EXPECT_EQ(step->GetErrorFlag(), 0);
    // Had DROP TABLE Sample run, the inserts would have had no table; 200 rows prove that it was
    // skipped.
    EXPECT_EQ(Count(), 200);
    EXPECT_EQ(g_texts, (std::vector<std::string>{"      100 statements processed",
                                                 "      200 statements processed"}));
}

TEST_P(DbScriptRunner, AMissingScriptFileIsReported) {
    ScriptStep step(g_scriptResources, log.Get());
    try {
        step.RunScript(company->Db(), u"/nonexistent/zq-no-such-script.sql", false, false);
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(std::string(Vantrel::WideToUtf8(e.GetMessage()).GetText()),
                  "Could not open script file - /nonexistent/zq-no-such-script.sql");
    }
    // An unknown script number fails in the constructor, before any step runs.
    EXPECT_THROW(VScriptResourceFile(g_scriptResources, 1999), Vantrel::Exception);
}

std::vector<std::string> g_reports;

// Joins both parts with "|" so that one comparison covers message and details.
void KeepReport(const char16_t* message, const char16_t* details) {
    g_reports.push_back(std::string(Vantrel::WideToUtf8(message).GetText()) + "|" +
                        Vantrel::WideToUtf8(details).GetText());
}

TEST_P(DbScriptRunner, ADroppedRecordIsReportedWithoutItsPassword) {
    ScriptStep step(g_scriptResources, log.Get());
    step.SetErrorCallback(KeepReport);
    g_reports.clear();
    // The row is never inserted; it exists only to be reported.
    VSQLRowSet logins(&company->Db(), u"Login");
    Row& login = *logins.AddRow();
    login.GetField(u"UserId").SetValue(7u);
    login.GetField(u"LoginName").SetValue(u"pat");
    login.GetField(u"Password").SetValue(u"$argon2id$secret-digest");
    // The throw comes after the report: the callback and the log have both been served by then.
    EXPECT_THROW(step.ReportDroppedRecord(u"Data consistency failure", login), VException);
    EXPECT_EQ(step.GetErrorFlag(), 1);
    // Unlike a failed statement in a script, a dropped record leaves the fatal flag at 0.
    EXPECT_EQ(step.GetFatalFlag(), 0);
    ASSERT_EQ(g_reports.size(), 1u);
    // rfind from position 0 matches only at the start, so further fields may follow the password.
    EXPECT_EQ(g_reports[0].rfind("Data consistency failure|Dropping Record:\nTable Name: Login\n"
                                 "UserId: 7\nLoginName: pat\nPassword: ********\n",
                                 0),
              0u)
        << g_reports[0];
    EXPECT_EQ(g_reports[0].find("secret"), std::string::npos);
    const std::string logged = Log();
    EXPECT_NE(logged.find("ERROR: Data consistency failure"), std::string::npos) << logged;
    // The log is written separately from the callback's text, so the mask is checked in both.
    EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
}

// Supplies the products that GetParam returns; a TEST_P body runs only for instantiated values.
INSTANTIATE_LIVE(DbScriptRunner);

} // namespace
