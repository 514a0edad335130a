// In-place updates through the exports: the fix-up step of the newest version on a company of
// each product, and the stop of a walk that needs a script older releases never had there.
#include "migrator/MigratorDbSupport.h"
#include "migrator/engine/MigratorExports.h"
#include "migrator/engine/VMigratorException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

class DbUpdateStep : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        company = std::make_unique<TestDatabase>(GetParam(), NewCompany(GetParam()));
        ASSERT_TRUE(SetupRawOdbcSrc(company->ConnectionString().GetText(), log.Get()));
    }
    void TearDown() override { CleanUp(); }
    std::string Log() const { return log.Text(); }

    std::unique_ptr<TestDatabase> company;
    TemporaryLog log;
};

TEST_P(DbUpdateStep, TheNewestVersionsFixUpRecordsItsBuildAndKeepsReportSecurityWhole) {
    AdminConnection& direct = company->Kept();
    direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
    direct.Exec(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
                u"ColumnList, WhereStmt, Enabled) VALUES (4242, 7, 'v', 'p', 'c', '', 1)");
    EXPECT_EQ(GetSrcDBMS(), GetParam() == Product::SQLite ? 5 : 6);
    EXPECT_TRUE(CanUpdateSrc(26));
    EXPECT_TRUE(UpdateSrc(26));
    EXPECT_FALSE(FatalError());
    EXPECT_EQ(direct.Rows(u"SELECT BuildNumber, IsReleaseVersion FROM SystemInformation"),
              std::vector<std::string>{"6.7.0.8\t1"});
    // Role 7 holds no permission for the report: its row goes; role 0 keeps a copy with
    // "NOACCESS" for the empty condition.
    EXPECT_EQ(direct.Rows(u"SELECT RoleId, WhereStmt FROM RpTbSecurity WHERE RootActionId = 4242"),
              std::vector<std::string>{"0\tNOACCESS"});
    const std::string logged = Log();
    EXPECT_NE(logged.find("| Beginning Update"), std::string::npos) << logged;
    EXPECT_NE(logged.find("| Completed Update"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
}

// A company from before overtime rule names were unique, with a name twice (in two cases):
// the fix-up keeps both rules, tells the later one apart by its Id, and then holds every name
// once.
TEST_P(DbUpdateStep, TheFixUpMakesOvertimeRuleNamesUnique) {
    AdminConnection& direct = company->Kept();
    direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
    direct.Exec(u"DROP INDEX OvertimeRule_Name_unique");
    for (const char16_t* name : {u"Weekly over 40", u"WEEKLY OVER 40", u"Daily over 8"})
        direct.Exec(u"INSERT INTO OvertimeRule (Name, Enabled, TemplateType) VALUES ('" +
                    std::u16string(name) + u"', 1, 1)");
    const std::string later =
        direct.Rows(u"SELECT MAX(Id) FROM OvertimeRule WHERE Name <> 'Daily over 8'").at(0);
    ASSERT_TRUE(UpdateSrc(26)) << Log();
    EXPECT_EQ(direct.Rows(u"SELECT Name FROM OvertimeRule ORDER BY Id"),
              (std::vector<std::string>{"Weekly over 40", "WEEKLY OVER 40 (" + later + ")",
                                        "Daily over 8"}));
    EXPECT_FALSE(direct.TryExec(u"INSERT INTO OvertimeRule (Name, Enabled, TemplateType) VALUES "
                                u"('daily OVER 8', 1, 1)"));
    // Run again, it changes nothing.
    direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
    ASSERT_TRUE(UpdateSrc(26)) << Log();
    EXPECT_EQ(direct.Rows(u"SELECT COUNT(*) FROM OvertimeRule WHERE Name LIKE '%(%'"),
              std::vector<std::string>{"1"});
}

// A company made before the indexes of the reads by date: the fix-up creates them as a new
// company is made with them (same names, same definitions), and a second run changes nothing.
TEST_P(DbUpdateStep, TheFixUpGivesAnOlderCompanyTheIndexesANewCompanyIsMadeWith) {
    AdminConnection& direct = company->Kept();
    const bool sqlite = GetParam() == Product::SQLite;
    const std::u16string listing =
        sqlite ? u"SELECT name, trim(sql, char(10, 13, 32)) FROM sqlite_master WHERE type = "
                 u"'index' AND name LIKE "
                 u"'%\\_index' ESCAPE '\\' ORDER BY name"
               : u"SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = "
                 u"current_schema() AND indexname LIKE '%\\_index' ESCAPE '\\' ORDER BY indexname";
    const std::vector<std::string> made = direct.Rows(listing);
    ASSERT_FALSE(made.empty());
    std::string all;
    for (const std::string& index : made)
        all += index + "\n";
    std::transform(all.begin(), all.end(), all.begin(), ::tolower);
    for (const char* columns :
         {"(entrydate, tasktimesheetid, duration)", "(entrydate, timeofftimesheetid, duration)"})
        EXPECT_NE(all.find(columns), std::string::npos) << columns << " in " << all;
    for (const std::string& index : made)
        direct.Exec(u"DROP INDEX " +
                    std::u16string(
                        Vantrel::Utf8ToWide(index.substr(0, index.find('\t')).c_str()).GetText()));
    ASSERT_TRUE(direct.Rows(listing).empty());
    direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
    ASSERT_TRUE(UpdateSrc(26)) << Log();
    EXPECT_EQ(direct.Rows(listing), made);
    direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
    ASSERT_TRUE(UpdateSrc(26)) << Log();
    EXPECT_EQ(direct.Rows(listing), made);
}

TEST_P(DbUpdateStep, AWalkFromAnOlderReleaseStopsAtItsMissingScript) {
    company->Kept().Exec(u"UPDATE SystemInformation SET BuildNumber = '6.5.0.0'");
    EXPECT_EQ(GetSrcVersion(), 25);
    // Not offered as an update: the installer moves such a company instead.
    EXPECT_FALSE(CanUpdateSrc(26));
    try {
        UpdateSrc(26);
        FAIL();
    } catch (const VException& e) {
        const std::string kind = GetParam() == Product::SQLite ? "5" : "6";
        EXPECT_EQ(std::string(Vantrel::WideToUtf8(e.GetMessage()).GetText()),
                  "Invalid script resource: no script of the step from Gavrok to Gavrok for "
                  "database kind " +
                      kind);
    }
    EXPECT_NE(Log().find("| ERROR: Invalid script resource"), std::string::npos);
    // Nothing was marked: the database is still at its version.
    EXPECT_EQ(GetSrcVersion(), 25);
}

TEST_P(DbUpdateStep, RefusesTargetsItCannotReach) {
    EXPECT_FALSE(CanUpdateSrc(6));
    EXPECT_THROW(UpdateSrc(25), VMigratorException);
    company->Kept().Exec(u"UPDATE SystemInformation SET IsReleaseVersion = 0");
    EXPECT_FALSE(IsSrcDbReleaseVersion());
    EXPECT_THROW(UpdateSrc(26), VMigratorException);
}

INSTANTIATE_LIVE(DbUpdateStep);

// A company made before the expense report's net and tax columns, the rejection notice's
// reason and the new page texts, with the rows as they were shipped then; beside
// it, rows the customer changed. The fix-up brings the shipped rows to those of a new company,
// keeps the customer's, and a second run changes nothing.
class DbUpdateStepShippedRows : public DbUpdateStep {
protected:
    static constexpr const char16_t* kReportRows =
        u"SELECT Name, PreferenceValue FROM SystemPreferences WHERE Name LIKE 'R\\_1104.%' "
        u"ESCAPE '\\' ORDER BY Name";
    static constexpr const char16_t* kRejectionBody =
        u"SELECT Body FROM EmailNotifyTmpltContent WHERE TemplateId = 14 AND LanguageId = 1";
    static constexpr const char16_t* kNewTexts =
        u"SELECT e.Name, e.ParameterCount, c.TextValue FROM LanguageTextEntry e JOIN "
        u"LanguageContent c ON c.LanguageTextEntryId = e.Id AND c.LanguageId = 1 WHERE e.Name IN "
        u"('Page.Main.Dashboard.TargetHours', 'Page.Main.Dashboard.HoursWorked', "
        u"'Error.TimesheetList.NotADay') ORDER BY e.Name";

    // The rows and the view as the release before shipped them.
    void MakeOlder(AdminConnection& direct) {
        direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
        direct.Exec(Body(u"has been rejected.' || NL || NL || 'Please correct"));
        direct.Exec(u"DELETE FROM SystemPreferences WHERE Name LIKE 'R\\_1104.%netamount' ESCAPE "
                    u"'\\' OR Name LIKE 'R\\_1104.%taxamount' ESCAPE '\\' OR Name IN "
                    u"('R_1104.fieldlist5', 'R_1104.fieldlist6')");
        direct.Exec(u"UPDATE SystemPreferences SET PreferenceValue = '5' WHERE Name = "
                    u"'R_1104.fieldlist'");
        direct.Exec(u"UPDATE SystemPreferences SET PreferenceValue = 'amount' WHERE Name = "
                    u"'R_1104.fieldlist4'");
        direct.Exec(u"UPDATE SystemPreferences SET PreferenceValue = '2' WHERE Name IN "
                    u"('R_1104.FieldConsolidateAttr.projectname', "
                    u"'R_1104.FieldConsolidateAttr.expensetypename', "
                    u"'R_1104.FieldConsolidateAttr.description')");
        direct.Exec(u"DELETE FROM LanguageContent WHERE LanguageTextEntryId IN (SELECT Id FROM "
                    u"LanguageTextEntry WHERE Name IN ('Page.Main.Dashboard.TargetHours', "
                    u"'Page.Main.Dashboard.HoursWorked', 'Error.TimesheetList.NotADay'))");
        direct.Exec(u"DELETE FROM LanguageTextEntry WHERE Name IN "
                    u"('Page.Main.Dashboard.TargetHours', 'Page.Main.Dashboard.HoursWorked', "
                    u"'Error.TimesheetList.NotADay')");
        direct.Exec(u"DROP VIEW Rp_V_ExpenseEntries");
        direct.Exec(u"CREATE VIEW Rp_V_ExpenseEntries AS SELECT ee.Id AS expenseentryid, "
                    u"ee.EntryDate AS expensedate, x.UserId AS userid, ee.Description AS "
                    u"description, ee.NetAmount AS amount, x.ApprovalStatus AS approvalstatus "
                    u"FROM ExpenseEntry ee JOIN Expense x ON x.Id = ee.ExpenseId");
    }

    // The statement that sets the rejection body, the text between its sentence and the
    // request to correct given in SQL (NL a line feed).
    std::u16string Body(const std::u16string& middle) const {
        const std::u16string nl = GetParam() == Product::SQLite ? u"char(10)" : u"chr(10)";
        std::u16string text = u"UPDATE EmailNotifyTmpltContent SET Body = 'Dear $FIRSTNAME,' || "
                              u"NL || NL || 'Your expense sheet \"$EXPNAME\" of $EXPDATE " +
                              middle +
                              u" it and submit it again:' || NL || '$URL' WHERE TemplateId = 14 "
                              u"AND LanguageId = 1";
        for (size_t at = text.find(u"NL"); at != std::u16string::npos; at = text.find(u"NL", at))
            text.replace(at, 2, nl);
        return text;
    }
};

TEST_P(DbUpdateStepShippedRows, OlderShippedRowsBecomeANewCompanysAndTheViewGainsItsColumns) {
    AdminConnection& direct = company->Kept();
    const std::vector<std::string> report = direct.Rows(kReportRows);
    const std::vector<std::string> body = direct.Rows(kRejectionBody);
    const std::vector<std::string> texts = direct.Rows(kNewTexts);
    ASSERT_EQ(texts.size(), 3u);
    ASSERT_NE(body.at(0).find("$COMMENT"), std::string::npos);
    MakeOlder(direct);
    ASSERT_NE(direct.Rows(kReportRows), report);
    ASSERT_EQ(direct.Rows(kRejectionBody).at(0).find("$COMMENT"), std::string::npos);
    ASSERT_FALSE(direct.TryExec(u"SELECT netamount FROM Rp_V_ExpenseEntries"));

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
        ASSERT_TRUE(UpdateSrc(26)) << Log();
        EXPECT_EQ(direct.Rows(kReportRows), report);
        EXPECT_EQ(direct.Rows(kRejectionBody), body);
        EXPECT_EQ(direct.Rows(kNewTexts), texts);
    }
    // The view of this release: a line of 100.00 net with 20.00 and 5.00 of taxes.
    direct.Exec(u"INSERT INTO Expense (Id, ApprovalStatus, UserId, ExpenseDate, Description, "
                u"SavedOn, Paid) VALUES (900, 0, 1, '2026-03-02', 'Trip', '2026-03-02 10:00:00', "
                u"0)");
    direct.Exec(u"INSERT INTO ExpenseEntry (ExpenseId, ExpenseTypeId, EntryDate, Amount, "
                u"NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue, "
                u"TaxAmount1, TaxAmount2) VALUES (900, (SELECT MIN(Id) FROM ExpenseType), "
                u"'2026-03-02', 125, 100, 1, 1, 0, 1, 20, 5)");
    EXPECT_EQ(direct.Rows(u"SELECT CAST(netamount AS INTEGER), CAST(taxamount AS INTEGER), "
                          u"CAST(amount AS INTEGER) FROM Rp_V_ExpenseEntries"),
              std::vector<std::string>{"100\t25\t125"});
}

TEST_P(DbUpdateStepShippedRows, RowsTheCustomerChangedAreKept) {
    AdminConnection& direct = company->Kept();
    MakeOlder(direct);
    // The customer's own notice text, an Expenses report without its description and a count
    // of projects asked for as a sum.
    direct.Exec(Body(u"was refused.' || NL || NL || 'Correct"));
    direct.Exec(u"UPDATE SystemPreferences SET PreferenceValue = '4' WHERE Name = "
                u"'R_1104.fieldlist'");
    direct.Exec(u"UPDATE SystemPreferences SET PreferenceValue = 'amount' WHERE Name = "
                u"'R_1104.fieldlist3'");
    direct.Exec(u"DELETE FROM SystemPreferences WHERE Name = 'R_1104.fieldlist4'");
    direct.Exec(u"UPDATE SystemPreferences SET PreferenceValue = '1' WHERE Name = "
                u"'R_1104.FieldConsolidateAttr.projectname'");
    const std::vector<std::string> body = direct.Rows(kRejectionBody);
    const std::u16string kept =
        u"SELECT Name, PreferenceValue FROM SystemPreferences WHERE Name LIKE "
        u"'R\\_1104.fieldlist%' ESCAPE '\\' OR Name = 'R_1104.FieldConsolidateAttr.projectname' "
        u"ORDER BY Name";
    const std::vector<std::string> list = direct.Rows(kept);
    ASSERT_TRUE(UpdateSrc(26)) << Log();
    EXPECT_EQ(direct.Rows(kRejectionBody), body);
    EXPECT_EQ(direct.Rows(kept), list);
    // The new columns are described, ready to be chosen, and the other counts are mended.
    EXPECT_EQ(direct.Rows(u"SELECT PreferenceValue FROM SystemPreferences WHERE Name = "
                          u"'R_1104.FieldHeading.taxamount'"),
              std::vector<std::string>{"Tax"});
    EXPECT_EQ(direct.Rows(u"SELECT PreferenceValue FROM SystemPreferences WHERE Name = "
                          u"'R_1104.FieldConsolidateAttr.description'"),
              std::vector<std::string>{"0"});
}

// A company of an older release lacks this release's keys, here the timesheet page's and the
// time-off notices' (texts of several lines), and the English text of another key; it has a
// text of its own and a second language of one text. The fix-up adds every shipped key and
// English text it lacks and keeps its own text and its other language as they are.
TEST_P(DbUpdateStepShippedRows, EveryShippedTextTheCompanyLacksIsAddedAndItsOwnAreKept) {
    AdminConnection& direct = company->Kept();
    const std::u16string english =
        u"SELECT e.Name, e.ParameterCount, c.TextValue FROM LanguageTextEntry e JOIN "
        u"LanguageContent c ON c.LanguageTextEntryId = e.Id AND c.LanguageId = 1 ORDER BY e.Name";
    std::vector<std::string> shipped = direct.Rows(english);
    ASSERT_GT(shipped.size(), 1000u);
    const auto lacking = [&](const std::u16string& condition) {
        direct.Exec(u"DELETE FROM LanguageContent WHERE LanguageTextEntryId IN (SELECT Id FROM "
                    u"LanguageTextEntry WHERE " +
                    condition + u")");
        direct.Exec(u"DELETE FROM LanguageTextEntry WHERE " + condition);
    };
    lacking(u"Name LIKE 'Page.Timesheet.%' OR Name LIKE 'Email.TimeOffRequest.%'");
    direct.Exec(u"DELETE FROM LanguageContent WHERE LanguageTextEntryId = (SELECT Id FROM "
                u"LanguageTextEntry WHERE Name = 'Menu.Reports')");
    direct.Exec(u"UPDATE LanguageContent SET TextValue = 'Stunden' WHERE LanguageTextEntryId = "
                u"(SELECT Id FROM LanguageTextEntry WHERE Name = 'Page.Main.Dashboard.Hours')");
    direct.Exec(u"INSERT INTO Language (Id, Name, ISOName) VALUES (2, 'Deutsch', 'de')");
    direct.Exec(u"INSERT INTO LanguageContent (LanguageId, LanguageTextEntryId, TextValue) "
                u"SELECT 2, Id, 'Berichte' FROM LanguageTextEntry WHERE Name = 'Menu.Reports'");
    const size_t left = direct.Rows(english).size();
    ASSERT_LT(left + 30, shipped.size());
    for (std::string& row : shipped)
        if (row.rfind("Page.Main.Dashboard.Hours\t", 0) == 0)
            row = "Page.Main.Dashboard.Hours\t0\tStunden";

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
        ASSERT_TRUE(UpdateSrc(26)) << Log();
        EXPECT_EQ(direct.Rows(english), shipped);
        EXPECT_EQ(direct.Rows(u"SELECT COUNT(*), MIN(TextValue) FROM LanguageContent WHERE "
                              u"LanguageId = 2"),
                  std::vector<std::string>{"1\tBerichte"});
        EXPECT_EQ(direct.Rows(u"SELECT COUNT(*) FROM LanguageTextEntry GROUP BY UPPER(Name) "
                              u"HAVING COUNT(*) > 1"),
                  std::vector<std::string>{});
    }
}

INSTANTIATE_LIVE(DbUpdateStepShippedRows);

} // namespace
