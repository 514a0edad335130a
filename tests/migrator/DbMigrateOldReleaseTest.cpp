// Small 3.x and 4.x companies on SQLite, built from their releases' table descriptions,
// migrated into a new company database of each product: references arrive translated,
// duplicate names renamed and logged, units hung under the new database's roots, the users sign
// in with their old passwords, and a row that cannot be migrated ends the run with its dump,
// password masked. The same companies also go through the library's entry, which recognises
// the release and creates the destination itself.
#include "business/people/VBLLoginStore.h"
#include "business/people/VBLPassword.h"
#include "migrator/MigratorDbSupport.h"
#include "migrator/engine/MigratorExports.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/engine/VersionTable.h"
#include "migrator/from3x4x/VMigratorFrom3x.h"
#include "migrator/from3x4x/VMigratorFrom4x.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file of tests/migrator/sources, read once: the old releases' tables and companies, each
// written from what the release held.
const char* OldSource(const char* name) {
    static std::map<std::string, std::string> files;
    auto [file, added] = files.try_emplace(name);
    if (added) {
        std::ifstream in(std::string(ZQ_SOURCE_DIR "/tests/migrator/sources/") + name);
        std::stringstream text;
        text << in.rdbuf();
        file->second = text.str();
    }
    EXPECT_FALSE(file->second.empty()) << name;
    return file->second.c_str();
}

// The users of both releases' companies, with keys far from the new database's own, so that a
// key copied untranslated shows.
const char kPeople[] =
    "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, EndDate, "
    "ExternalId, Disabled, LanguageId) VALUES "
    "(601, 'System', 'Root', '', '', '1899-12-31', '2100-01-01', '', 0, 1), "
    "(602, 'Ann', 'Lee', '', '', '1899-12-31', '2100-01-01', '', 0, 1), "
    "(603, 'Bob', 'Ray', '', '', '1899-12-31', '2100-01-01', '', 0, 1);\n"
    // The old stored form: MD5 of the login name and the password, in upper-case hex.
    "INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
    "ForcePasswordChange, DisablePasswordChange) VALUES "
    "(601, 'root', '8370D3785AC99562A614BA51EC7998F6', '2100-01-01', '2100-01-01', 0, 0), "
    "(602, 'ann', '861D6E2FD09BB05300CAB8B823203344', '2100-01-01', '2100-01-01', 0, 0), "
    "(603, 'bob', 'C40218FB8A9B0F5BBD96C665F0A8FF79', '2100-01-01', '2100-01-01', 0, 0);\n"
    "INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES "
    "(602, 603, '1899-12-31', '2100-01-01');\n"
    "INSERT INTO Role (Id, Name, Description, Disabled) VALUES (701, 'Approvers', '', 0);\n"
    "INSERT INTO UserRole (UserId, RoleId) VALUES (603, 701);\n";

const char kRows[] =
    "INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES (501, '$', 'Dollar', 0), "
    "(502, '', 'Euro', 0), (503, '', 'Krona', 0);\n"
    "INSERT INTO TaskRate (Id, Description) VALUES (511, 'Standard');\n"
    "INSERT INTO EmployeeType (Id, Name) VALUES (521, 'Staff'), (522, 'Staff'), (523, 'Staff');\n"
    "INSERT INTO ApprovalPath (Id, Name, Type, Disabled) VALUES (1401, 'Sheets', 0, 0), "
    "(1402, 'Expenses', 1, 0);\n"
    "INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, BaseCurrencyId, "
    "BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, DftTimeOffReqApprPathId, "
    "DefaultLanguageId, DefaultThemeId, BuildNumber, NonBillableTaskRateId) VALUES "
    "(601, '1899-12-31 00:00:00', '2100-01-01 00:00:00', 501, '$', 1401, 1402, 0, 1, 7, "
    "'4.9.1.0', 0);\n"
    "INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, UnitHeadId, Disabled, "
    "DisabledSetting) VALUES (801, 801, NULL, 1, 'Departments', NULL, 0, 0), "
    "(802, 802, NULL, 0, 'Clients', NULL, 0, 0), (803, 801, 801, 1, 'Sales', 603, 0, 0), "
    "(804, 802, 802, 1, 'Acme', NULL, 0, 0), (805, 805, NULL, 1, 'Loose', NULL, 0, 0);\n"
    "INSERT INTO Project (Id, TaskRateId, ProjectLeaderId, AllAssignments, "
    "ClientBillingAllocationMethod) VALUES (901, 511, 603, 0, 0);\n"
    "INSERT INTO Task (Id, ProjectId, RootId, ParentId, Name, TimeEntryAllowed, ActualHours, "
    "ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate, "
    "ClosedCount, AssignmentFlag, Billable, LevelCount, ApprovalRequired, HierarchyTaskName, "
    "Level1) VALUES "
    "(1001, 901, 1001, NULL, 'Build', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
    "'2100-01-01', 0, 0, 1, 1, 0, 'Build', NULL), "
    "(1002, 901, 1001, 1001, 'Design', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
    "'2100-01-01', 0, 0, 1, 2, 0, 'Build/Design', 1001), "
    "(1003, 901, 1001, 1001, 'Design', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
    "'2100-01-01', 0, 0, 1, 2, 0, 'Build/Design', 1001), "
    "(1004, 901, 1001, 1001, 'Design (2)', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
    "'2100-01-01', 0, 0, 1, 2, 0, 'Build/Design (2)', 1001);\n"
    "INSERT INTO ReportPeriod (Id, UserId, SupervisorId, StartDate, EndDate, ApprovalStatus, "
    "UnitId, DueDate, Paid) VALUES "
    "(1101, 602, 603, '2026-03-02', '2026-03-08', 2, 803, '2026-03-09', 0), "
    "(1102, 602, 603, '2026-03-09', '2026-03-15', 1, 803, '2026-03-16', 0);\n"
    // The second line's approver is gone: its pending approval is closed.
    "INSERT INTO TaskTimesheet (Id, TaskId, ReportPeriodId, Billable, TaskApproverId, "
    "TaskApprovalStatus) VALUES (1201, 1002, 1101, 1, 603, 2), (1202, 1003, 1102, 1, 699, 1);\n"
    "INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, Comments) VALUES "
    "(1301, 1201, '2026-03-03', 7.5, replace(hex(zeroblob(2500)), '0', 'x')), "
    "(1302, 1202, '2026-03-10', 4, 'short');\n";

// A login of a user that the source no longer has.
const char kOrphanLogin[] =
    "INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
    "ForcePasswordChange, DisablePasswordChange) VALUES "
    "(699, 'ghost', '3A7543BB363DA4AB39D4CB2800FD29F9', '2100-01-01', '2100-01-01', 0, 0);\n";

// A 3.3 company: tasks without projects, one name with blanks around it.
const char k3xRows[] =
    "INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES (501, '$', 'Dollar', 0), "
    "(502, '', 'Euro', 0);\n"
    "INSERT INTO TaskRate (Id, Description) VALUES (511, 'Standard');\n"
    "INSERT INTO EmployeeType (Id, Name) VALUES (521, 'Staff'), (522, 'Staff');\n"
    "INSERT INTO CategoryGroups (Id, Name) VALUES (531, 'Phases');\n"
    // The build number begins with the 3.3 release's label.
    "INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, BaseCurrencyId, "
    "BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, DftTimeOffReqApprPathId, "
    "DefaultLanguageId, DefaultThemeId, BuildNumber, NonBillableTaskRateId) VALUES "
    "(601, '1899-12-31 00:00:00', '2100-01-01 00:00:00', 501, '$', 1, 2, 3, 1, 7, "
    "'(3.3) 3.3.0.7', 0);\n"
    "INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, UnitHeadId, Disabled, "
    "DisabledSetting) VALUES (801, 801, NULL, 1, 'Departments', NULL, 0, 0), "
    "(802, 802, NULL, 0, 'Clients', NULL, 0, 0), (803, 801, 801, 1, 'Sales', 603, 0, 0), "
    "(804, 802, 802, 1, 'Acme', NULL, 0, 0);\n"
    "INSERT INTO Task (Id, TaskRateId, RootId, ParentId, Name, TimeEntryAllowed, ActualHours, "
    "ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate, "
    "ClosedCount, AssignmentFlag, Billable, LevelCount, ApprovalRequired, HierarchyTaskName) "
    "VALUES "
    "(1001, 511, 1001, NULL, 'Build', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
    "'2100-01-01', 0, 0, 1, 1, 0, 'Build'), "
    "(1002, 511, 1001, 1001, 'Design', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
    "'2100-01-01', 0, 0, 1, 2, 0, 'Build/Design'), "
    "(1003, 511, 1001, 1001, ' Design ', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
    "'2100-01-01', 0, 0, 1, 2, 0, 'Build/Design');\n"
    "INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, UnitId, DueDate, "
    "Paid) VALUES (1101, 602, '2026-03-02', '2026-03-08', 2, 803, '2026-03-09', 0), "
    "(1102, 602, '2026-03-09', '2026-03-15', 1, 803, '2026-03-16', 0);\n"
    "INSERT INTO TaskTimesheet (Id, TaskId, ReportPeriodId, Billable, TaskApproverId, "
    "TaskApprovalStatus) VALUES (1201, 1002, 1101, 1, 603, 2), (1202, 1003, 1102, 1, 699, 1);\n"
    "INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, Comments) VALUES "
    "(1301, 1201, '2026-03-03', 7.5, 'first'), (1302, 1202, '2026-03-10', 4, 'second');\n";

// Rows whose references are gone: history keeps placeholders, export status rows are left out;
// the time entries keep their new keys for the export status.
const char kVanished[] =
    "INSERT INTO TSHistory (Id, ReportPeriodId, EffectiveDate, Action, ApprovalComments, "
    "TaskTimesheetId, SheetHours, IsLastSubmit) VALUES "
    "(1601, 1101, '2026-03-09 10:00:00', 1, '', 1298, 0, 0), "
    "(1602, 1101, '2026-03-09 11:00:00', 2, '', 1299, 0, 0), "
    "(1603, 1101, '2026-03-09 12:00:00', 3, '', 1201, 0, 0);\n"
    "INSERT INTO QuickBooks_ExportStatus (Id, TimesheetEntryId, ExportedOn) VALUES "
    "(1701, 1301, '2026-03-20 08:00:00'), (1702, 1399, '2026-03-20 08:00:00');\n";

// A second login whose name differs from another's only in case: the new schema refuses it.
const char kDuplicateLogin[] =
    "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, EndDate, "
    "ExternalId, Disabled, LanguageId) VALUES "
    "(604, 'Ann', 'Other', '', '', '1899-12-31', '2100-01-01', '', 0, 1);\n"
    "INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
    "ForcePasswordChange, DisablePasswordChange) VALUES "
    "(604, 'ANN', '3A7543BB363DA4AB39D4CB2800FD29F9', '2100-01-01', '2100-01-01', 0, 0);\n";

struct Progress {
    std::string text;
    int current;
    int total;
};
std::vector<Progress> g_progress;
std::vector<std::string> g_errors;

void KeepProgress(const char16_t* text, int current, int total) {
    g_progress.push_back(
        {text ? std::string(Vantrel::WideToUtf8(text).GetText()) : std::string(), current, total});
}

void KeepError(const char16_t* message, const char16_t* details) {
    g_errors.push_back(std::string(Vantrel::WideToUtf8(message).GetText()) + "|" +
                       Vantrel::WideToUtf8(details).GetText());
}

// The texts of the progress reports, in order.
std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const Progress& p : g_progress)
        if (!p.text.empty())
            texts.push_back(p.text);
    return texts;
}

class DbMigrateOldRelease : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        g_progress.clear();
        g_errors.clear();
    }

    // Runs the 4.x migrator from the source into a new company; the console text goes to
    // console.
    template <typename Migrator = VMigratorFrom4x>
    bool Migrate(const TestDatabase& source, const TestDatabase& destination, std::string& console,
                 int version = 17) {
        VMigrationContext context(log.Get());
        context.SetupRawOdbcSource(source.ConnectionString().GetText());
        context.SetupRawOdbcDestination(destination.ConnectionString().GetText());
        EXPECT_EQ(context.SourceVersion(), version);
        Migrator migrator(nullptr, log.Get());
        migrator.SetContext(&context);
        migrator.SetProgressCallback(KeepProgress);
        migrator.SetErrorCallback(KeepError);
        testing::internal::CaptureStdout();
        bool result = false;
        try {
            result = migrator.Execute();
        } catch (const Vantrel::Exception& e) {
            console = testing::internal::GetCapturedStdout();
            const auto* v = dynamic_cast<const VException*>(&e);
            // Where the run stopped, for a failure that was not expected.
            std::cerr << "run ended: " << e.GetCode() << " "
                      << (v ? Vantrel::WideToUtf8(v->GetMessage()).GetText() : "") << "\n"
                      << console.substr(console.size() > 400 ? console.size() - 400 : 0) << "\n";
            throw;
        }
        console = testing::internal::GetCapturedStdout();
        return result;
    }

    TemporaryLog log;
};

long long Number(TestDatabase& db, const std::u16string& sql) {
    return db.Kept().Exec(sql);
}

// The users' logins and supervisor arrive with them, and the business layer signs them in with
// their old passwords.
void ExpectUsersSignIn(TestDatabase& destination) {
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Login l JOIN UserInfo u ON u.Id = "
                                  u"l.UserId"),
              3);
    EXPECT_EQ(Number(destination,
                     u"SELECT COUNT(*) FROM UserHierarchy h JOIN UserInfo u ON u.Id = h.UserId "
                     u"JOIN UserInfo s ON s.Id = h.SupervisorId WHERE u.FirstName = 'Ann' AND "
                     u"s.FirstName = 'Bob'"),
              1);
    OpenedCompany company(destination.ConnectionString());
    for (auto [name, password] : {std::pair{u"ann", u"secret1"}, std::pair{u"bob", u"secret2"}}) {
        VBLLoginRecord record;
        ASSERT_EQ(VBLLoginStore::FindForSignIn(company.Db(), name, record), 1);
        EXPECT_FALSE(record.disabled);
        EXPECT_EQ(VerifyStoredPassword(record.stored, record.loginName, password),
                  VBLPasswordMatch::RightOldForm);
        EXPECT_EQ(VerifyStoredPassword(record.stored, record.loginName, u"wrong"),
                  VBLPasswordMatch::Wrong);
    }
}

TEST_P(DbMigrateOldRelease, Copies4xCompanyWithNewKeysAndRepairs) {
    TestDatabase source(Product::SQLite, {OldSource("Release49Tables.sql"), kPeople, kRows});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    std::string console;
    // Renamed duplicates count as changed data.
    EXPECT_FALSE(Migrate(source, destination, console));
    EXPECT_TRUE(g_errors.empty());

    // The fixed step texts, in order, for a source of the newest 4.x build: no step of the
    // first build, each step of a table the source has.
    const std::vector<std::string> texts = Texts();
    const std::vector<std::string> first(texts.begin(), texts.begin() + 10);
    EXPECT_EQ(first,
              (std::vector<std::string>{"Migrating Actions", "Migrating Currency Info",
                                        "Migrating Task Rates", "Migrating Task Rate Entries",
                                        "Migrating Payroll Rates", "Migrating Payroll Rate Entries",
                                        "Migrating Employee Types", "Migrating Tax Codes",
                                        "Migrating Payment Methods", "Migrating Expense Types"}));
    const std::vector<std::string> last(texts.end() - 4, texts.end());
    EXPECT_EQ(last,
              (std::vector<std::string>{"Updating Hierarchy Information", "Updating Task Hierarchy",
                                        "Updating Unit Hierarchy", "Migrating Servers"}));
    for (const char* absent :
         {"Migrating Category Groups", "Migrating Payroll Items", "Migrating Timekeepers"})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), absent), 0) << absent;
    ASSERT_FALSE(g_progress.empty());
    // The run ends at its total, which counts each source table once.
    EXPECT_EQ(g_progress.back().current, g_progress.back().total);
    for (size_t i = 1; i + 1 < g_progress.size(); ++i)
        EXPECT_GE(g_progress[i].current, g_progress[i - 1].current);
    // Each table's console line: the two passes of the task tree count their own rows.
    std::string task = "Task:";
    task.append(55 - task.size(), ' ');
    EXPECT_NE(console.find(task + std::string(21, '\b') + "     1 Records Copied\n"),
              std::string::npos);
    EXPECT_NE(console.find(task + std::string(21, '\b') + "     3 Records Copied\n"),
              std::string::npos);
    std::string empty = "TaskNote:";
    empty.append(55 - empty.size(), ' ');
    EXPECT_NE(console.find(empty + std::string(16, '\b') + "0 Records Copied\n"),
              std::string::npos);

    // References arrive translated: every reference names a migrated row.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM UserInfo"), 3);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM UserInfo WHERE Id >= 600"), 0);
    ExpectUsersSignIn(destination);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM UserRole r JOIN Role o ON o.Id = "
                                  u"r.RoleId JOIN UserInfo u ON u.Id = r.UserId WHERE o.Name = "
                                  u"'Approvers' AND u.FirstName = 'Bob'"),
              1);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM SystemInformation s JOIN UserInfo u ON "
                                  u"u.Id = s.RootUserId JOIN CurrencyInfo c ON c.Id = "
                                  u"s.BaseCurrencyId JOIN ApprovalPath p ON p.Id = "
                                  u"s.DftTSApprPathId WHERE u.FirstName = 'System' AND c.Name = "
                                  u"'Dollar' AND p.Name = 'Sheets'"),
              1);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM TimesheetEntry e JOIN TaskTimesheet t "
                                  u"ON t.Id = e.TaskTimesheetId JOIN ReportPeriod p ON p.Id = "
                                  u"t.ReportPeriodId JOIN Task k ON k.Id = t.TaskId JOIN "
                                  u"UserInfo u ON u.Id = p.UserId WHERE u.FirstName = 'Ann'"),
              2);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Task k JOIN Project p ON p.Id = "
                                  u"k.ProjectId JOIN UserInfo u ON u.Id = p.ProjectLeaderId "
                                  u"WHERE u.FirstName = 'Bob'"),
              4);
    // The task tree: every task under its migrated root, levels rebuilt.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Task k JOIN Task r ON r.Id = k.RootId "
                                  u"AND r.Name = 'Build' WHERE k.HierarchyLevel <> ' '"),
              4);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Task k JOIN Task r ON r.Id = k.Level1 "
                                  u"AND r.Name = 'Build'"),
              3);

    // Duplicate names made unique, each change logged.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Task WHERE Name IN ('Design', "
                                  u"'Design (2)', 'Design (2) (2)')"),
              3);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(DISTINCT Name) FROM EmployeeType WHERE Name "
                                  u"IN ('Staff', 'Staff (2)', 'Staff (3)')"),
              3);
    const std::string logged = log.Text();
    EXPECT_NE(logged.find("The second occurance of 'Design' has been changed to 'Design (2)'"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("The second occurance of 'Design (2)' has been changed to "
                          "'Design (2) (2)'"),
              std::string::npos);
    EXPECT_NE(logged.find("The second occurance of 'Staff' has been changed to 'Staff (3)'"),
              std::string::npos);

    // Currencies without a symbol get one; a long comment is cut.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM CurrencyInfo WHERE Name = 'Krona' AND "
                                  u"Symbol = 'K'"),
              1);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM CurrencyInfo WHERE Name = 'Euro' AND "
                                  u"Symbol = '\u20ac'"),
              1);
    EXPECT_EQ(Number(destination, u"SELECT MAX(LENGTH(Comments)) FROM TimesheetEntry"), 3999);

    // Units under the new database's roots: departments 1, clients 2.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Unit"), 5);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Unit WHERE Name = 'Sales' AND ParentId "
                                  u"= 1 AND RootId = 1 AND Billable = 0"),
              1);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Unit WHERE Name = 'Acme' AND ParentId = "
                                  u"2 AND RootId = 2 AND Billable = 1"),
              1);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Unit WHERE Name = 'Loose' AND ParentId "
                                  u"= 1 AND RootId = 1 AND Billable = 0"),
              1);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Unit u JOIN UserInfo h ON h.Id = "
                                  u"u.UnitHeadId WHERE u.Name = 'Sales' AND h.FirstName = 'Bob'"),
              1);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM SystemPreferences WHERE (Name = "
                                  u"'ClientRootId' AND PreferenceValue = '2') OR (Name = "
                                  u"'DepartmentRootId' AND PreferenceValue = '1')"),
              2);
    EXPECT_EQ(Number(destination,
                     u"SELECT COUNT(*) FROM SystemPreferences WHERE Name LIKE 'Client.Info%'"),
              9);

    // The timesheet periods keep their approval states.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM ReportPeriod p JOIN UserInfo u ON u.Id "
                                  u"= p.UserId JOIN UserInfo s ON s.Id = p.SupervisorId JOIN "
                                  u"Unit n ON n.Id = p.UnitId WHERE u.FirstName = 'Ann' AND "
                                  u"s.FirstName = 'Bob' AND n.Name = 'Sales' AND ((p.StartDate = "
                                  u"'2026-03-02' AND p.ApprovalStatus = 2) OR (p.StartDate = "
                                  u"'2026-03-09' AND p.ApprovalStatus = 1))"),
              2);
}

// An expense sheet whose line uses a tax code and a payment method, and user permissions, a
// table today's schema dropped.
const char kExpenseRows[] =
    "INSERT INTO TaxCode (Id, Name, Formula, Disabled) VALUES (1451, 'VAT', '$net*0.2', 0), "
    "(1452, 'GST ''federal''', '$net*0.05', 0);\n"
    "INSERT INTO PaymentMethod (Id, Name, Description, Disabled) VALUES "
    "(1461, 'Company card', 'Corporate Visa', 0);\n"
    "INSERT INTO ExpenseType (Id, Name, Disabled, TaxCodeId1, Formula1) VALUES "
    "(1471, 'Hotel', 0, 1452, '$net*0.05');\n"
    "INSERT INTO Expense (Id, ApprovalStatus, UserId, ExpenseDate, SubmittedOn, Description, "
    "SavedOn, ReimbursementCurrencyId, Paid) VALUES (1481, 1, 602, '2026-03-04', "
    "'2026-03-05 09:00:00', 'Trip to Malm\u00f6', '2026-03-05 09:00:00', 501, 0);\n"
    "INSERT INTO ExpenseEntry (Id, ExpenseId, ProjectId, ExpenseTypeId, EntryDate, Amount, "
    "NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue, "
    "PaymentMethodId, TaxCodeId1, TaxAmount1, UserId, TaskId) VALUES (1491, 1481, 901, 1471, "
    "'2026-03-04', 105, 100, 501, 1, 0, 1, 1461, 1452, 5, 602, 1002);\n"
    "INSERT INTO UserPermission (UserId) VALUES (602), (603);\n";

TEST_P(DbMigrateOldRelease, Copies4xExpenseTablesAndNamesWhatTodaysSchemaDroppedWithCounts) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release49Tables.sql"), kPeople, kRows, kExpenseRows});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    std::string console;
    // Rows left behind make the run not successful.
    EXPECT_FALSE(Migrate(source, destination, console));
    EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
    // The line arrives under its sheet, with its tax code, payment method and type translated.
    EXPECT_EQ(Number(destination,
                     u"SELECT COUNT(*) FROM ExpenseEntry e JOIN Expense x ON x.Id = e.ExpenseId "
                     u"JOIN UserInfo u ON u.Id = x.UserId JOIN TaxCode t ON t.Id = e.TaxCodeId1 "
                     u"JOIN PaymentMethod m ON m.Id = e.PaymentMethodId JOIN ExpenseType y ON "
                     u"y.Id = e.ExpenseTypeId JOIN Project p ON p.Id = e.ProjectId WHERE "
                     u"u.FirstName = 'Ann' AND t.Name = 'GST ''federal''' AND m.Name = 'Company "
                     u"card' AND y.Name = 'Hotel' AND e.NetAmount = 100 AND x.Description = "
                     u"'Trip to Malm\u00f6'"),
              1);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM TaxCode WHERE Name IN ('VAT', 'GST "
                                  u"''federal''')"),
              2);
    const std::string logged = log.Text();
    for (const char* line :
         {"TaxCode: 2 records read", "PaymentMethod: 1 records read", "Expense: 1 records read",
          "ExpenseEntry: 1 records read",
          "The table UserPermission is not part of the current schema: 2 rows were not migrated."})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    EXPECT_EQ(logged.find("is not read from this release"), std::string::npos) << logged;
}

// The companies without the duplicate names, so that a run changes no data.
const char kDistinctNames[] = "UPDATE Task SET Name = 'Review' WHERE Id = 1003;\n"
                              "UPDATE Task SET Name = 'Test' WHERE Id = 1004;\n"
                              "UPDATE EmployeeType SET Name = 'Staff ' || Id;\n";

// An old release stored 8-bit text as it came: Python's own SQLite module writes such bytes
// into the users' text columns, and the migrated users hold them as Windows-1252 text while
// UTF-8 text, NULL, empty and long texts arrive as they were.
TEST_P(DbMigrateOldRelease, ReadsTextThatIsNotUtf8AsWindows1252) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release49Tables.sql"), kPeople, kRows, kDistinctNames});
    ASSERT_TRUE(WriteWithPython(
        source, "u = 'UPDATE UserInfo SET FirstName = CAST(? AS TEXT), LastName = CAST(? AS "
                "TEXT), OfflineEmail = NULL, ExternalEmail = \\'\\' WHERE Id = ?'\n"
                "c.execute(u, (b'Malm\\xf6', b'Zo\\x80\\x9f', 602))\n"
                "c.execute(u, ('J\\u00e9r\\u00f4me \\U0001F600'.encode(), b'Ray', 603))\n"
                "u = 'UPDATE Unit SET Comments = CAST(? AS TEXT) WHERE Id = ?'\n"
                "c.execute(u, (b'Caf\\xe9 \\x80 ' * 800, 803))\n"
                "c.execute(u, ('\\u00fc'.encode() * 3000, 804))\n"
                "c.execute('INSERT INTO EmailNotifyTmplt (Id, NotifyTypeName, ReplyTo) VALUES "
                "(1, \\'Late\\', CAST(? AS TEXT))', (b'b\\xfcro@example.com',))\n"));
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    std::string console;
    // Text read otherwise than it was stored counts as changed data.
    EXPECT_FALSE(Migrate(source, destination, console));
    EXPECT_TRUE(g_errors.empty());

    EXPECT_EQ(ClientLines(GetParam(), destination,
                          "SELECT FirstName || '|' || LastName || '|' || COALESCE(OfflineEmail, "
                          "'<null>') || '|' || ExternalEmail || '|' FROM UserInfo WHERE Id <> 1"),
              (std::set<std::string>{"Malm\xc3\xb6|Zo\xe2\x82\xac\xc5\xb8|<null>||",
                                     "J\xc3\xa9r\xc3\xb4me \xf0\x9f\x98\x80|Ray|<null>||",
                                     "System|Root|<null>||"}));
    std::string cafe;
    for (int i = 0; i < 800; ++i)
        cafe += "Caf\xc3\xa9 \xe2\x82\xac ";
    std::string umlauts;
    for (int i = 0; i < 3000; ++i)
        umlauts += "\xc3\xbc";
    EXPECT_EQ(ClientLines(GetParam(), destination,
                          "SELECT Name || '|' || COALESCE(Comments, '<null>') FROM Unit WHERE Name "
                          "IN ('Sales', 'Acme', 'Loose')"),
              (std::set<std::string>{"Sales|" + cafe, "Acme|" + umlauts, "Loose|<null>"}));

    EXPECT_EQ(ClientLines(GetParam(), destination,
                          "SELECT ReplyTo FROM EmailNotifyTmplt WHERE ReplyTo LIKE '%example%'"),
              (std::set<std::string>{"b\xc3\xbcro@example.com"}));

    const std::string logged = log.Text();
    for (const char* line :
         {"UserInfo: 2 text values were not UTF-8 and were read as Windows-1252 text.",
          "Unit: 1 text values were not UTF-8 and were read as Windows-1252 text.",
          "EmailNotifyTmplt: 1 text values were not UTF-8 and were read as Windows-1252 text."})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
}

TEST_P(DbMigrateOldRelease, ReadsOnlyThe4xTablesTheSourceHas) {
    // A build from before the approval paths had their nodes.
    TestDatabase source(Product::SQLite, {OldSource("Release49Tables.sql"), kPeople, kRows,
                                          "DROP TABLE ApprovalPathNodes;"});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    const long long seeded = Number(destination, u"SELECT COUNT(*) FROM ApprovalPathNodes");
    std::string console;
    Migrate(source, destination, console);
    EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
    ExpectUsersSignIn(destination);
    // The new company's own nodes stay where the source has none to replace them.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM ApprovalPathNodes"), seeded);
}

TEST_P(DbMigrateOldRelease, Ends4xAtARowThatCannotBeMigrated) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release49Tables.sql"), kPeople, kRows, kOrphanLogin});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    std::string console;
    try {
        Migrate(source, destination, console);
        FAIL() << "the run went on";
    } catch (const VMigratorException& e) {
        EXPECT_EQ(e.GetCode(), 1100);
        EXPECT_EQ(std::u16string(e.GetMessage().GetText()), u"Data consistency failure");
    }
    ASSERT_EQ(g_errors.size(), 1u);
    const std::string& error = g_errors[0];
    EXPECT_EQ(error.rfind("Data consistency failure|Dropping Record:\nTable Name: Login\n", 0), 0u)
        << error;
    EXPECT_NE(error.find("LoginName: ghost\n"), std::string::npos) << error;
    EXPECT_NE(error.find("Password: ********\n"), std::string::npos) << error;
    EXPECT_EQ(error.find("3A7543BB"), std::string::npos);
    const std::string logged = log.Text();
    EXPECT_NE(logged.find("ERROR: Data consistency failure"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("3A7543BB"), std::string::npos);
    // The dump in the log one line per field, as the report has it, never with escaped breaks.
    for (const char* line : {"| Dropping Record:", "| Table Name: Login", "| LoginName: ghost",
                             "| Password: ********"})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    EXPECT_EQ(logged.find("\\n"), std::string::npos) << logged;
    // Each table copied before it is counted in the log.
    EXPECT_NE(logged.find("| UserInfo: 3 records read"), std::string::npos) << logged;
    // Nothing is undone: the users are there, the logins of that page are not.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM UserInfo"), 3);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Login"), 0);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Task"), 0);
}

TEST_P(DbMigrateOldRelease, RefusesADestinationThatHoldsACompany) {
    TestDatabase source(Product::SQLite, {OldSource("Release49Tables.sql"), kPeople, kRows});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    destination.Kept().Exec(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) "
                            u"VALUES (1, '2026-03-03', 1)");
    std::string console;
    EXPECT_THROW(Migrate(source, destination, console), VMigratorException);
    EXPECT_EQ(g_errors, std::vector<std::string>{"The destination database is not empty.|Please "
                                                 "create a clean Orvane Database."});
    EXPECT_TRUE(g_progress.empty() || Texts().empty());
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM UserInfo"), 2);
}

TEST_P(DbMigrateOldRelease, Copies3xCompanyWithNewKeysAndRepairs) {
    TestDatabase source(Product::SQLite, {OldSource("Release33Tables.sql"), kPeople, k3xRows});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    std::string console;
    EXPECT_FALSE(Migrate<VMigratorFrom3x>(source, destination, console, 11));
    EXPECT_TRUE(g_errors.empty());

    // A 3.3 source has the system information and substitutes, not the older tables.
    const std::vector<std::string> texts = Texts();
    const std::vector<std::string> first(texts.begin(), texts.begin() + 4);
    EXPECT_EQ(first,
              (std::vector<std::string>{"Migrating Currency Info", "Migrating Task Rates",
                                        "Migrating Task Rate Entries", "Migrating Payroll Rates"}));
    for (const char* absent : {"Migrating System Info Timesheet", "Migrating User Proxies",
                               "Migrating System Info User Managment", "Updating Roles"})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), absent), 0) << absent;
    for (const char* present :
         {"Migrating System Information", "Migrating Substitute Users",
          "Migrating User Task Favorites", "Migrating Timekeepers", "Migrating User Unit Maps"})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), present), 1) << present;
    const std::vector<std::string> last(texts.end() - 3, texts.end());
    EXPECT_EQ(last, (std::vector<std::string>{"Updating Unit Hierarchy", "Updating Billable Units",
                                              "Migrating Servers"}));
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(g_progress.back().current, g_progress.back().total);
    std::string task = "Task:";
    task.append(55 - task.size(), ' ');
    EXPECT_NE(console.find(task + std::string(21, '\b') + "     2 Records Copied\n"),
              std::string::npos);

    // References translated through the id maps.
    ExpectUsersSignIn(destination);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM TimesheetEntry e JOIN TaskTimesheet t "
                                  u"ON t.Id = e.TaskTimesheetId JOIN ReportPeriod p ON p.Id = "
                                  u"t.ReportPeriodId JOIN Task k ON k.Id = t.TaskId JOIN "
                                  u"UserInfo u ON u.Id = p.UserId JOIN Unit n ON n.Id = p.UnitId "
                                  u"WHERE u.FirstName = 'Ann' AND n.Name = 'Sales'"),
              2);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM SystemInformation s JOIN UserInfo u ON "
                                  u"u.Id = s.RootUserId JOIN CurrencyInfo c ON c.Id = "
                                  u"s.BaseCurrencyId WHERE u.FirstName = 'System' AND c.Name = "
                                  u"'Dollar'"),
              1);
    // Task names trimmed, then made unique per parent; the change logged on one line.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Task k JOIN Task r ON r.Id = k.ParentId "
                                  u"AND r.Name = 'Build' WHERE k.Name IN ('Design', 'Design (2)')"),
              2);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Task k JOIN Task r ON r.Id = k.RootId "
                                  u"AND r.Name = 'Build'"),
              3);
    const std::string logged = log.Text();
    EXPECT_NE(logged.find("A duplicate task name was found and has been changed: 'Design' to "
                          "'Design (2)'"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("The second occurance of 'Staff' has been changed to 'Staff (2)'"),
              std::string::npos);
    // The count of every table read, in the log as on the console.
    for (const char* line : {"| CurrencyInfo: 2 records read", "| UserInfo: 3 records read",
                             "| TimesheetEntry: 2 records read"})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    // Rows of a table the current schema no longer has are left out, and said so.
    EXPECT_NE(logged.find("The table CategoryGroups is not part of the current schema: 1 rows "
                          "were not migrated."),
              std::string::npos);
    // Units under the new roots, billable under the clients.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Unit WHERE (Name = 'Sales' AND "
                                  u"ParentId = 1 AND Billable = 0) OR (Name = 'Acme' AND "
                                  u"ParentId = 2 AND Billable = 1)"),
              2);

    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM ReportPeriod WHERE (StartDate = "
                                  u"'2026-03-02' AND ApprovalStatus = 2) OR (StartDate = "
                                  u"'2026-03-09' AND ApprovalStatus = 1)"),
              2);
}

// A sheet and an expense waiting for Bob: the new schema keeps waiting approvals as requests on
// the sheet's approval path and shows them through views of the old names.
const char k3xWaiting[] =
    "INSERT INTO TimesheetApprovalRequest (Id, ReportPeriodId, ApproverId) VALUES "
    "(1501, 1102, 603);\n"
    "INSERT INTO Expense (Id, ApprovalStatus, UserId, SupervisorId, UsersUnitId, ExpenseDate, "
    "SubmittedOn, Description, SavedOn, Paid) VALUES (1801, 1, 602, 603, 803, '2026-03-11', "
    "'2026-03-12 09:30:00', 'Fares to the site', '2026-03-12 09:00:00', 0);\n"
    "INSERT INTO ExpenseApprovalRequest (Id, ExpenseId, ApproverId) VALUES (1502, 1801, 603);\n";

TEST_P(DbMigrateOldRelease, Keeps3xApprovalsWaiting) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release33Tables.sql"), kPeople, k3xRows, k3xWaiting});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    std::string console;
    Migrate<VMigratorFrom3x>(source, destination, console, 11);
    EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
    // Waiting for the supervisor's approver type.
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM TSApprovalRequest r JOIN "
                                  u"ReportPeriod p ON p.Id = r.ReportPeriodId JOIN UserInfo u ON "
                                  u"u.Id = p.UserId JOIN UserInfo a ON a.Id = r.ApproverId WHERE "
                                  u"u.FirstName = 'Ann' AND a.FirstName = 'Bob' AND p.StartDate = "
                                  u"'2026-03-09' AND p.ApprovalStatus = 1 AND r.DueDate = "
                                  u"'2026-03-16' AND r.ApproverTypeId = 4"),
              1);
    EXPECT_EQ(
        Number(
            destination,
            u"SELECT COUNT(*) FROM ExpApprovalRequest r JOIN Expense e "
            u"ON e.Id = r.ExpenseId JOIN UserInfo a ON a.Id = r.ApproverId "
            u"WHERE e.Description = 'Fares to the site' AND a.FirstName = "
            u"'Bob' AND e.ApprovalStatus = 1 AND r.ApproverTypeId = 4 AND r.EffectiveDate IS NOT "
            u"NULL"),
        1);
    // Each on a path of one step that is not approved yet.
    for (const char16_t* path : {u"TSApprovalPath", u"ExpApprovalPath"})
        EXPECT_EQ(Number(destination, std::u16string(u"SELECT COUNT(*) FROM ") + path +
                                          u" WHERE NodeId = 1 AND IsApproved = 0"),
                  1)
            << Vantrel::WideToUtf8(path).GetText();
}

// A source whose table lacks a column the run cannot do without ends it before anything is
// written, naming the table and the column.
TEST_P(DbMigrateOldRelease, EndsOnASourceWithoutAColumnItNeedsNamingTableAndColumn) {
    struct Case {
        const char* tables;
        const char* rows;
        int version;
        const char* drop;
        const char* message;
    };
    const Case cases[] = {
        {"Release49Tables.sql", kRows, 17, "ALTER TABLE Task DROP COLUMN Name;",
         "The table Task of the source database lacks its column Name."},
        {"Release33Tables.sql", k3xRows, 11, "ALTER TABLE Unit DROP COLUMN ParentId;",
         "The table Unit of the source database lacks its column ParentId."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        g_errors.clear();
        TestDatabase source(Product::SQLite, {OldSource(c.tables), kPeople, c.rows, c.drop});
        TestDatabase destination(GetParam(), NewCompany(GetParam()));
        const std::string before = Dump(GetParam(), destination);
        std::string console;
        try {
            if (c.version < 12)
                Migrate<VMigratorFrom3x>(source, destination, console, c.version);
            else
                Migrate(source, destination, console, c.version);
            ADD_FAILURE() << "the run went on";
        } catch (const VMigratorException& e) {
            EXPECT_EQ(e.GetCode(), 1100);
            EXPECT_EQ(Vantrel::WideToUtf8(e.GetMessage()).GetText(), std::string(c.message));
        }
        ASSERT_EQ(g_errors.size(), 1u);
        EXPECT_EQ(g_errors[0].rfind(c.message, 0), 0u) << g_errors[0];
        EXPECT_NE(log.Text().find(c.message), std::string::npos) << log.Text();
        EXPECT_EQ(Dump(GetParam(), destination), before);
    }
}

TEST_P(DbMigrateOldRelease, Ends3xAtARowThatCannotBeMigrated) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release33Tables.sql"), kPeople, k3xRows, kOrphanLogin});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    std::string console;
    EXPECT_THROW(Migrate<VMigratorFrom3x>(source, destination, console, 11), VMigratorException);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(
        g_errors[0].rfind("Data consistency failure|Dropping Record:\nTable Name: Login\n", 0), 0u)
        << g_errors[0];
    EXPECT_NE(g_errors[0].find("Password: ********\n"), std::string::npos);
    EXPECT_EQ(log.Text().find("3A7543BB"), std::string::npos);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Login"), 0);
}

TEST_P(DbMigrateOldRelease, KeepsHistoryOfVanishedSheetsAndSkipsStaleExportStatus) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release49Tables.sql"), kPeople, kRows, kVanished});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    std::string console;
    Migrate(source, destination, console);
    EXPECT_TRUE(g_errors.empty());
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM TSHistory WHERE TaskTimesheetId IN "
                                  u"(2147483647, 2147483646)"),
              2);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM TSHistory h JOIN TaskTimesheet t ON "
                                  u"t.Id = h.TaskTimesheetId JOIN ReportPeriod p ON p.Id = "
                                  u"h.ReportPeriodId"),
              1);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM QuickBooks_ExportStatus"), 1);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM QuickBooks_ExportStatus q JOIN "
                                  u"TimesheetEntry e ON e.Id = q.TimesheetEntryId WHERE "
                                  u"e.EntryDate = '2026-03-03'"),
              1);
}

TEST_P(DbMigrateOldRelease, EndsAtALoginTheNewSchemaRefuses) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release49Tables.sql"), kPeople, kRows, kDuplicateLogin});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    std::string console;
    EXPECT_THROW(Migrate(source, destination, console), VMigratorException);
    // The page went in one transaction; row by row, the logins before the refused one stay.
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("Dropping Record:\nTable Name: Login\n"), std::string::npos)
        << g_errors[0];
    EXPECT_NE(g_errors[0].find("LoginName: ANN\n"), std::string::npos);
    EXPECT_NE(g_errors[0].find("Password: ********\n"), std::string::npos);
    EXPECT_EQ(log.Text().find("3A7543BB"), std::string::npos);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Login"), 3);
}

INSTANTIATE_LIVE(DbMigrateOldRelease);

// The library's entry as an installer calls it: the engine detects the release, creates the
// destination and runs the family's migrator and the newest version's final step.
class DbMigrateOldReleaseEntry : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        g_progress.clear();
        g_errors.clear();
    }
    void TearDown() override { CleanUp(); }

    bool Run(const TestDatabase& source, const TestDatabase& destination, int version,
             int target = VERSION_NEWEST) {
        ProgressCallback(KeepProgress);
        ErrorCallback(KeepError);
        EXPECT_TRUE(SetupRawOdbcSrc(source.ConnectionString().GetText(), log.Get()));
        EXPECT_EQ(GetSrcVersion(), version);
        EXPECT_TRUE(SetupRawOdbcDst(destination.ConnectionString().GetText()));
        testing::internal::CaptureStdout();
        try {
            const bool result = Migrate(target);
            testing::internal::GetCapturedStdout();
            // The context now holds the filled destination as its source.
            EXPECT_EQ(GetSrcVersion(), VERSION_NEWEST);
            return result;
        } catch (const Vantrel::Exception& e) {
            const std::string console = testing::internal::GetCapturedStdout();
            const auto* v = dynamic_cast<const VException*>(&e);
            std::cerr << "run ended: " << e.GetCode() << " "
                      << (v ? Vantrel::WideToUtf8(v->GetMessage()).GetText() : "") << "\n"
                      << console.substr(console.size() > 400 ? console.size() - 400 : 0) << "\n";
            throw;
        }
    }

    // The run reports its start, the destination's creation, then the migrator's steps on the
    // scale of the whole run, and its end.
    void ExpectWholeRun(const char* firstStep) const {
        ASSERT_GE(g_progress.size(), 3u);
        EXPECT_EQ(g_progress.front().text, "Initializing");
        EXPECT_EQ(g_progress.back().text, "Update Complete");
        const auto first = std::find_if(g_progress.begin(), g_progress.end(),
                                        [&](const Progress& p) { return p.text == firstStep; });
        ASSERT_NE(first, g_progress.end());
        EXPECT_NE(std::find_if(
                      g_progress.begin(), first,
                      [](const Progress& p) { return p.text == "Creating Destination Database"; }),
                  first);
        for (auto p = first; p + 1 < g_progress.end(); ++p) {
            EXPECT_EQ(p->total, 100000);
            if (p != first) {
                EXPECT_GE(p->current, (p - 1)->current);
            }
        }
        const std::string logged = log.Text();
        EXPECT_NE(logged.find("Beginning Migration"), std::string::npos) << logged;
        EXPECT_NE(logged.find("Completed Migration"), std::string::npos);
    }

    TemporaryLog log;
};

TEST_P(DbMigrateOldReleaseEntry, MigratesEachFamilyIntoANewDatabase) {
    struct Family {
        const char* name;
        TestScripts scripts;
        int version;
        const char* firstStep;
    };
    const Family families[] = {
        {"4.9",
         {OldSource("Release49Tables.sql"), kPeople, kRows, kDistinctNames},
         17,
         "Migrating Actions"},
        {"3.3",
         {OldSource("Release33Tables.sql"), kPeople, k3xRows, kDistinctNames,
          "DELETE FROM CategoryGroups;\n"},
         11,
         "Migrating Currency Info"},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        g_progress.clear();
        TestDatabase source(Product::SQLite, family.scripts);
        TestDatabase destination(GetParam());
        EXPECT_TRUE(Run(source, destination, family.version));
        EXPECT_TRUE(g_errors.empty());
        ExpectWholeRun(family.firstStep);
        ExpectUsersSignIn(destination);
        EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM ReportPeriod p JOIN UserInfo u ON "
                                      u"u.Id = p.UserId WHERE u.FirstName = 'Ann' AND "
                                      u"((p.StartDate = '2026-03-02' AND p.ApprovalStatus = 2) OR "
                                      u"(p.StartDate = '2026-03-09' AND p.ApprovalStatus = 1))"),
                  2);
        CleanUp();
    }
}

// The rows the log accounts for, by table (names compared without regard to case): the rows
// each copy read, and the rows of tables named as not migrated.
std::map<std::string, long long> AccountedRows(const std::string& logged) {
    std::map<std::string, long long> rows;
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    std::istringstream lines(logged);
    for (std::string line; std::getline(lines, line);) {
        const size_t bar = line.find("| ");
        const std::string text = bar == std::string::npos ? line : line.substr(bar + 2);
        char table[128];
        long long count = 0;
        char rest[16];
        if (std::sscanf(text.c_str(), "%127[A-Za-z0-9_]: %lld records rea%1s", table, &count,
                        rest) == 3 ||
            std::sscanf(text.c_str(),
                        "The table %127[A-Za-z0-9_] is not part of the current "
                        "schema: %lld rows wer%1s",
                        table, &count, rest) == 3 ||
            std::sscanf(text.c_str(),
                        "The table %127[A-Za-z0-9_] is not read from this "
                        "release: %lld rows wer%1s",
                        table, &count, rest) == 3)
            rows[lower(table)] += count;
    }
    return rows;
}

// Every table of the source that holds rows is accounted for in the log with its count, as
// the source's own table list and counts give them.
void ExpectEveryRowAccountedFor(TestDatabase& source, const std::string& logged) {
    const std::map<std::string, long long> accounted = AccountedRows(logged);
    const std::vector<std::string> tables =
        source.Kept().Rows(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    ASSERT_FALSE(tables.empty());
    for (const std::string& table : tables) {
        const long long rows =
            source.Kept().Exec(u"SELECT COUNT(*) FROM " + TestDatabase::Wide(table));
        if (rows == 0)
            continue;
        std::string key = table;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto found = accounted.find(key);
        EXPECT_EQ(found == accounted.end() ? -1 : found->second, rows) << table;
    }
}

TEST_P(DbMigrateOldReleaseEntry, MigratesACompanyOfEachReleaseAccountingForEveryRow) {
    struct Release {
        const char* name;
        const char* tables;
        const char* company;
        int version;
    };
    const Release releases[] = {
        {"4.1", "Release41Tables.sql", "Release41Company.sql", 14},
        {"4.5", "Release45Tables.sql", "Release45Company.sql", 15},
        {"4.9", "Release49Tables.sql", "Release49Company.sql", 17},
        {"3.3", "Release33Tables.sql", "Release33Company.sql", 11},
        {"3.2c", "Release32cTables.sql", "Release32cCompany.sql", 9},
        {"3.2", "Release32Tables.sql", "Release32Company.sql", 7},
    };
    for (const Release& release : releases) {
        SCOPED_TRACE(release.name);
        g_progress.clear();
        g_errors.clear();
        TestDatabase source(Product::SQLite,
                            {OldSource(release.tables), OldSource(release.company)});
        TestDatabase destination(GetParam());
        const size_t before = log.Text().size();
        // Logged changes (renamed names, rows a rule left out) make the run not successful.
        Run(source, destination, release.version);
        EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
        const std::string logged = log.Text().substr(before);
        CleanUp();
        ExpectEveryRowAccountedFor(source, logged);

        // The people sign in with their old passwords, non-ASCII ones among them.
        OpenedCompany company(destination.ConnectionString());
        for (auto [name, password] :
             {std::pair{u"ann", u"secret1"}, std::pair{u"zoe", u"p\u00e4ssword"}}) {
            VBLLoginRecord record;
            ASSERT_EQ(VBLLoginStore::FindForSignIn(company.Db(), name, record), 1);
            EXPECT_EQ(VerifyStoredPassword(record.stored, record.loginName, password),
                      VBLPasswordMatch::RightOldForm);
        }
        // Ann's sheets keep their states and lines; the long comment is cut to today's limit.
        EXPECT_EQ(destination.Kept().Rows(
                      u"SELECT p.StartDate, p.ApprovalStatus, COUNT(e.Id), MAX(LENGTH(e.Comments)) "
                      u"FROM ReportPeriod p JOIN UserInfo u ON u.Id = p.UserId JOIN TaskTimesheet "
                      u"t ON t.ReportPeriodId = p.Id JOIN TimesheetEntry e ON e.TaskTimesheetId = "
                      u"t.Id WHERE u.FirstName = 'Ann' GROUP BY p.StartDate, p.ApprovalStatus "
                      u"ORDER BY p.StartDate"),
                  (std::vector<std::string>{"2026-03-02\t2\t1\t3999", "2026-03-09\t1\t1\t16"}));
        EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM UserInfo WHERE FirstName = "
                                      u"'Zo\u00eb' AND LastName = 'O''Brien'"),
                  1);
        // The waiting week still waits on Bob.
        EXPECT_EQ(Number(destination,
                         u"SELECT COUNT(*) FROM TSApprovalRequest r JOIN ReportPeriod p ON p.Id = "
                         u"r.ReportPeriodId JOIN UserInfo a ON a.Id = r.ApproverId WHERE "
                         u"a.FirstName = 'Bob' AND p.ApprovalStatus = 1"),
                  1);
        // The waiting expense sheet still waits on Bob.
        EXPECT_EQ(Number(destination,
                         u"SELECT COUNT(*) FROM ExpApprovalRequest r JOIN Expense x ON x.Id = "
                         u"r.ExpenseId JOIN UserInfo a ON a.Id = r.ApproverId WHERE a.FirstName = "
                         u"'Bob' AND x.ApprovalStatus = 1"),
                  1);
        if (release.version < 11) {
            // Both supervisor links arrive, and the expense line read with its one approver
            // arrives under its sheet.
            EXPECT_EQ(Number(destination,
                             u"SELECT COUNT(*) FROM UserHierarchy h JOIN UserInfo s ON s.Id = "
                             u"h.SupervisorId WHERE s.FirstName = 'Bob'"),
                      2);
            EXPECT_EQ(destination.Kept().Rows(
                          u"SELECT e.Description, x.Description FROM ExpenseEntry e JOIN Expense x "
                          u"ON x.Id = e.ExpenseId WHERE e.Amount = 42.5"),
                      (std::vector<std::string>{"Train to Malm\xc3\xb6\tFares to the site"}));
        }
        if (release.version < 12)
            continue;
        // Rate entries of a build before their end dates arrive with the new schema's own.
        EXPECT_EQ(destination.Kept().Rows(u"SELECT e.EffectiveDate, e.EndDate, r.Description FROM "
                                          u"TaskRateEntry e JOIN TaskRate r ON r.Id = "
                                          u"e.TaskRateId ORDER BY e.HourlyRate"),
                  (std::vector<std::string>{"1899-12-31\t2100-01-01\tStandard",
                                            "2026-01-01\t2100-01-01\tSenior \"A\" rate"}));
        EXPECT_EQ(destination.Kept().Rows(u"SELECT EffectiveDate, EndDate FROM ExchangeRate"),
                  (std::vector<std::string>{"2026-01-01\t2100-01-01"}));
        // The expense line keeps its tax code, payment method and project.
        EXPECT_EQ(Number(destination,
                         u"SELECT COUNT(*) FROM ExpenseEntry e JOIN Expense x ON x.Id = "
                         u"e.ExpenseId JOIN TaxCode c ON c.Id = e.TaxCodeId1 JOIN PaymentMethod m "
                         u"ON m.Id = e.PaymentMethodId JOIN Project p ON p.Id = e.ProjectId "
                         u"WHERE x.Description = 'Trip to Malm\u00f6' AND c.Name = 'VAT' AND "
                         u"m.Name = 'Company card'"),
                  1);
        EXPECT_NE(logged.find("QuickBooks_ExportStatus: 1 of 2 rows were not migrated"),
                  std::string::npos)
            << logged;
    }
}

// The action names each role holds, and the rights a new company's administrator holds.
std::vector<std::string> RightsOf(TestDatabase& database, const std::string& role) {
    return database.Kept().Rows(u"SELECT a.Name FROM RolePermission p JOIN Role r ON r.Id = "
                                u"p.RoleId JOIN Action a ON a.Id = p.ActionId WHERE r.Name = '" +
                                TestDatabase::Wide(role) + u"' ORDER BY a.Name");
}

TEST_P(DbMigrateOldReleaseEntry, RolesHoldTheirRightsByActionNameNotByTheOldNumbers) {
    TestDatabase fresh(GetParam(), NewCompany(GetParam()));
    const std::vector<std::string> administrator = RightsOf(fresh, "Administrator");
    ASSERT_GT(administrator.size(), 20u);
    struct Release {
        const char* name;
        const char* tables;
        const char* company;
        int version;
        const char* leftOut; // the log line of the grants that named no action
    };
    const Release releases[] = {
        {"4.5", "Release45Tables.sql", "Release45Company.sql", 15,
         "RolePermission: 1 grants were not migrated"},
        {"4.9", "Release49Tables.sql", "Release49Company.sql", 17,
         "RolePermission: 1 grants were not migrated"},
        // 3.x kept no names for its numbers: none of its nine grants can be carried.
        {"3.3", "Release33Tables.sql", "Release33Company.sql", 11,
         "RolePermission: 9 grants were not migrated"},
    };
    for (const Release& release : releases) {
        SCOPED_TRACE(release.name);
        const bool family4x = release.version >= 12;
        // A second spelling of one of the release's actions, granted to the company's own role.
        const char* twin = family4x ? "INSERT INTO Action (Id, ActionTypeId, Name, Description, "
                                      "ParentId, SortOrder, ToolTip) VALUES (1030, 1, "
                                      "'expensemenu', 'Expenses', 0, '30', '');\n"
                                      "INSERT INTO RolePermission (RoleId, ActionId) VALUES "
                                      "(701, 1030), (705, 1030);\n"
                                    : "";
        TestDatabase source(Product::SQLite,
                            {OldSource(release.tables), OldSource(release.company), twin});
        TestDatabase destination(GetParam());
        const size_t before = log.Text().size();
        Run(source, destination, release.version);
        const std::string logged = log.Text().substr(before);
        CleanUp();
        EXPECT_NE(logged.find(release.leftOut), std::string::npos) << logged;

        // The roles of the release's names hold today's rights of those names, whatever
        // numbers they were granted; the company's own role holds what its grants name.
        EXPECT_EQ(RightsOf(destination, "Timesheet"), std::vector<std::string>{"TimesheetMenu"});
        EXPECT_EQ(RightsOf(destination, "Expenses"), std::vector<std::string>{"ExpenseMenu"});
        EXPECT_EQ(
            RightsOf(destination, "Supervisor"),
            (std::vector<std::string>{"ApprovalMenu", "ApproveExpense", "ApproveTimesheetTask",
                                      "ApproveTimesheetTimeOff", "ReportMenu"}));
        EXPECT_EQ(RightsOf(destination, "Approvers"),
                  family4x ? (std::vector<std::string>{"ApprovalMenu", "ApproveTimesheetTask",
                                                       "ExpenseMenu"})
                           : std::vector<std::string>{});
        const std::vector<std::string> admin = RightsOf(destination, "Administrator");
        for (const std::string& right : administrator)
            EXPECT_NE(std::find(admin.begin(), admin.end(), right), admin.end()) << right;
        // The numbers the grants used belong to other rights here, which no role but the
        // administrator holds (and it not the classic timesheet).
        EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM RolePermission p JOIN Action a ON "
                                      u"a.Id = p.ActionId JOIN Role r ON r.Id = p.RoleId WHERE "
                                      u"a.Name = 'ClassicTimesheet' OR (r.Name <> 'Administrator' "
                                      u"AND a.Name IN ('ApproverEditTimesheetTask', "
                                      u"'ApproverViewAllTimesheetTimeOff'))"),
                  0);
        EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM RolePermission p LEFT JOIN Action a "
                                      u"ON a.Id = p.ActionId WHERE a.Id IS NULL"),
                  0);
        // One action of each name; the unknown one is added beside ours, not over one of them.
        EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Action GROUP BY LOWER(Name) "
                                      u"ORDER BY COUNT(*) DESC LIMIT 1"),
                  1);
        EXPECT_EQ(destination.Kept().Rows(u"SELECT Name FROM Action WHERE Id IN (1013, 1022) "
                                          u"ORDER BY Id"),
                  (std::vector<std::string>{"ClassicTimesheet", "ApproverEditExpense"}));
        if (family4x) {
            EXPECT_GT(Number(destination, u"SELECT Id FROM Action WHERE Name = 'PayrollMenu'"),
                      2029);
            EXPECT_NE(std::find(admin.begin(), admin.end(), "PayrollMenu"), admin.end());
        }
    }
}

// A 3.3 company meets the conversions of the 4.0 and later updates: the rows of its own file
// that each conversion changes, read back from the destination by plain selects.
TEST_P(DbMigrateOldReleaseEntry, Converts3xRowsAsTheLaterUpdatesWould) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release33Tables.sql"), OldSource("Release33Company.sql")});
    TestDatabase destination(GetParam());
    Run(source, destination, 11);
    EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
    const std::string logged = log.Text();
    CleanUp();
    using Lines = std::vector<std::string>;
    auto rows = [&](const std::u16string& sql) { return destination.Kept().Rows(sql); };

    // Symbols filled in from the name, then repeated ones numbered; a blank one becomes SYM.
    EXPECT_EQ(rows(u"SELECT Name, Symbol FROM CurrencyInfo ORDER BY Name"),
              (Lines{"Canadian dollar\t$(2)", "Dinar\tD", "Dollar\t$", "Dong\tD(2)",
                     "Euro\t\xe2\x82\xac", "Rupee\tSYM"}));
    EXPECT_NE(logged.find("Converted duplicate symbol for \"Dong\" to \"D(2)\" in CurrencyInfo"),
              std::string::npos)
        << logged;

    // Each top-level task is a project of its own rate, and every task of its tree belongs to
    // it; the payroll tree hangs under a project of its own.
    EXPECT_EQ(rows(u"SELECT t.Name, r.Description, COUNT(m.Id) FROM Task t JOIN Project p ON p.Id "
                   u"= t.ProjectId JOIN TaskRate r ON r.Id = p.TaskRateId JOIN Task m ON "
                   u"m.ProjectId = p.Id WHERE t.ParentId IS NULL GROUP BY t.Name, r.Description "
                   u"ORDER BY t.Name"),
              (Lines{"Build\tStandard\t4", "Payroll Items\tStandard\t3", "Support\tSupport\t1"}));
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Task WHERE ProjectId IS NULL"), 0);
    // Levels count the ancestors, top first.
    EXPECT_EQ(rows(u"SELECT t.Name, t.TaskCode, t.LevelCount, a.Name, b.Name FROM Task t JOIN "
                   u"Task a ON a.Id = t.Level1 LEFT JOIN Task b ON b.Id = t.Level2 WHERE "
                   u"t.Name IN ('Design', 'Overtime', 'Weekend work') ORDER BY t.Name"),
              (Lines{"Design\t\\N\t1\tBuild\t\\N", "Overtime\tOT\t1\tPayroll Items\t\\N",
                     "Weekend work\tOT-W\t2\tPayroll Items\tOvertime"}));

    // Zoë's payroll hours sit on a sheet line of the payroll item's task in her week; the
    // payroll sheet without hours is named in the log.
    EXPECT_EQ(rows(u"SELECT k.Name, p.StartDate, u.FirstName FROM TimesheetEntry e JOIN "
                   u"TaskTimesheet s ON s.Id = e.TaskTimesheetId JOIN Task k ON k.Id = s.TaskId "
                   u"JOIN ReportPeriod p ON p.Id = s.ReportPeriodId JOIN UserInfo u ON u.Id = "
                   u"p.UserId WHERE e.Comments = 'Stock count'"),
              (Lines{"Weekend work\t2026-03-09\tZo\xc3\xab"}));
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM TimesheetEntry WHERE TaskTimesheetId IS "
                                  u"NULL"),
              0);
    EXPECT_NE(logged.find("PayrollTimesheet: 1 of 2 rows were not migrated"), std::string::npos);
    // Two entries of one line on one day: the second has a line of its own.
    EXPECT_EQ(rows(u"SELECT COUNT(DISTINCT s.Id), COUNT(DISTINCT s.TaskId), COUNT(*) FROM "
                   u"TimesheetEntry e JOIN TaskTimesheet s ON s.Id = e.TaskTimesheetId WHERE "
                   u"e.EntryDate = '2026-03-11'"),
              (Lines{"2\t1\t2"}));

    // The first project keeps its one client; the second had two and keeps none, logged.
    EXPECT_EQ(rows(u"SELECT t.Name, n.Name FROM ProjectClient c JOIN Task t ON t.ProjectId = "
                   u"c.ProjectId AND t.ParentId IS NULL JOIN Unit n ON n.Id = c.UnitId WHERE "
                   u"c.BillingPercentage = 1"),
              (Lines{"Build\tAcme & S\xc3\xb6ner"}));
    EXPECT_NE(logged.find("ProjectId 1005 had multiple clients."), std::string::npos);

    // The client below a client lies below the client root, named by its path.
    EXPECT_EQ(rows(u"SELECT c.Name FROM Unit c JOIN Unit r ON r.Id = c.ParentId WHERE r.ParentId "
                   u"IS NULL AND r.Name = 'Clients' ORDER BY c.Name"),
              (Lines{"Acme & S\xc3\xb6ner", "Acme & S\xc3\xb6ner / North office", "Beta AB"}));

    // Task assignments became assignments to the task's project, each with a rate type of the
    // project's rate: Ann once for two tasks of one project, the staff type's Zoë, the unit.
    EXPECT_EQ(rows(u"SELECT t.Name, u.FirstName FROM UserProjectAssignments a JOIN Task t ON "
                   u"t.ProjectId = a.ProjectId AND t.ParentId IS NULL JOIN UserInfo u ON u.Id = "
                   u"a.UserId JOIN ProjectUserRateType r ON r.ProjectId = a.ProjectId AND "
                   u"r.UserId = a.UserId AND r.RateTypeId = 1 JOIN Project p ON p.Id = "
                   u"a.ProjectId AND p.TaskRateId = r.TaskRateId ORDER BY t.Name, u.FirstName"),
              (Lines{"Build\tAnn", "Build\tBob", "Support\tZo\xc3\xab"}));
    EXPECT_EQ(rows(u"SELECT t.Name, n.Name FROM UnitProjectAssignments a JOIN Task t ON "
                   u"t.ProjectId = a.ProjectId AND t.ParentId IS NULL JOIN Unit n ON n.Id = "
                   u"a.UnitId JOIN ProjectUnitRateType r ON r.ProjectId = a.ProjectId AND "
                   u"r.UnitId = a.UnitId"),
              (Lines{"Support\tSales"}));
    EXPECT_EQ(rows(u"SELECT t.Name, p.AllAssignments, COUNT(r.ProjectId) FROM Project p JOIN Task "
                   u"t ON t.ProjectId = p.Id AND t.ParentId IS NULL LEFT JOIN ProjectAllRateType "
                   u"r ON r.ProjectId = p.Id GROUP BY t.Name, p.AllAssignments ORDER BY t.Name"),
              (Lines{"Build\t0\t0", "Payroll Items\t0\t0", "Support\t1\t1"}));

    // Bob keeps Zoë's sheets up to her expiry around the quarter he already had; Ann holds
    // Bob's approvals without end.
    EXPECT_EQ(rows(u"SELECT u.FirstName, s.FirstName, x.StartDate, x.EndDate, x.TimesheetAccess, "
                   u"x.ApprovalsAccess, x.ApprovalsNotify FROM SubstituteUsers x JOIN UserInfo u "
                   u"ON u.Id = x.UserId JOIN UserInfo s ON s.Id = x.SubstituteUserId ORDER BY "
                   u"u.FirstName, x.StartDate"),
              (Lines{"Bob\tAnn\t1899-12-31\t2100-01-01\t0\t1\t1",
                     "Zo\xc3\xab\tBob\t1899-12-31\t2025-12-31\t1\t0\t0",
                     "Zo\xc3\xab\tBob\t2026-01-01\t2026-03-31\t1\t0\t0",
                     "Zo\xc3\xab\tBob\t2026-04-01\t2026-06-30\t1\t0\t0"}));

    // The rate that began in 2026 begins at the minimum date, at zero up to its first entry.
    EXPECT_EQ(rows(u"SELECT e.EffectiveDate, e.EndDate, e.Description FROM TaskRateEntry e JOIN "
                   u"TaskRate r ON r.Id = e.TaskRateId WHERE r.Description = 'Support' AND "
                   u"(e.HourlyRate = 0 OR e.HourlyRate = 60) ORDER BY e.EffectiveDate"),
              (Lines{"1899-12-31\t2025-12-31\tDefault Rate.", "2026-01-01\t2100-01-01\t\\N"}));

    // The blank information field is gone with its switch, the named one has a type; the
    // release's date format is set and the saved filter date is in the new form.
    EXPECT_EQ(rows(u"SELECT Name, PreferenceValue FROM SystemPreferences WHERE Name LIKE "
                   u"'Task.%Info2%' OR Name LIKE 'User.%Info1%' OR Name = 'UserPrefs.DateFormat' "
                   u"ORDER BY Name"),
              (Lines{"User.EnableInfo1\t1", "User.Info1\tBadge", "User.Info1.required\t0",
                     "User.Info1.type\tText", "UserPrefs.DateFormat\t%B %#d, %Y"}));
    EXPECT_EQ(rows(u"SELECT PreferenceValue FROM UserPreferences WHERE Name = "
                   u"'report.filter.7.startdate'"),
              (Lines{"March 02, 2026"}));

    // The converted tables are counted as read, not named as left out.
    for (const char* table : {"UserTaskAssignments", "AllTaskAssignments", "UserTimekeeper",
                              "ApprovalForward", "PayrollItem", "TaskUnit"})
        EXPECT_EQ(logged.find(std::string("The table ") + table + " is not part"),
                  std::string::npos)
            << table;
}

// Payroll time of a 3.3 source whose payroll sheet is gone has no sheet to go to: the entry is
// copied and named in the log.
TEST_P(DbMigrateOldReleaseEntry, NamesTimeThatNoConversionGaveASheet) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release33Tables.sql"), OldSource("Release33Company.sql"),
                         "DELETE FROM PayrollTimesheet WHERE Id = 1211;\n"});
    TestDatabase destination(GetParam());
    Run(source, destination, 11);
    const std::string logged = log.Text();
    CleanUp();
    EXPECT_NE(logged.find("TimesheetEntry: 1 time entries belong to no timesheet."),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("Record in TimesheetEntry pointed at non-existant PayrollTimesheet Id: "
                          "1211"),
              std::string::npos);
    EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM TimesheetEntry WHERE TaskTimesheetId IS "
                                  u"NULL AND Comments = 'Stock count'"),
              1);
}

// The updates to 3.2c and 3.3 set preferences, and the 4.1 update put the expense lines of no
// sheet on sheets: a 3.2 company gets all of it, a 3.3 company only what came after 3.3.
TEST_P(DbMigrateOldReleaseEntry, Converts32RowsOfTheUpdatesTo32cAnd33) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* name;
        const char* tables;
        const char* company;
        int version;
        Lines preferences;
    } releases[] = {
        {"3.2", "Release32Tables.sql", "Release32Company.sql", 7,
         Lines{"ProjectName\tProject", "ProjectNamePlural\tProjects", "TaskName\tTask",
               "TaskNamePlural\tTasks", "root\tExpenseEntry.DisplayTaskFullPathName\t1"}},
        {"3.3", "Release33Tables.sql", "Release33Company.sql", 11, Lines{}},
    };
    for (const auto& release : releases) {
        SCOPED_TRACE(release.name);
        g_errors.clear();
        TestDatabase source(Product::SQLite,
                            {OldSource(release.tables), OldSource(release.company)});
        TestDatabase destination(GetParam());
        Run(source, destination, release.version);
        EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
        CleanUp();
        Lines preferences = destination.Kept().Rows(
            u"SELECT Name, PreferenceValue FROM SystemPreferences WHERE Name LIKE 'ProjectName%' "
            u"OR Name LIKE 'TaskName%' ORDER BY Name");
        for (const std::string& line : destination.Kept().Rows(
                 u"SELECT l.LoginName, p.Name, p.PreferenceValue FROM UserPreferences p JOIN Login "
                 u"l ON l.UserId = p.UserId WHERE p.Name = 'ExpenseEntry.DisplayTaskFullPathName' "
                 u"ORDER BY l.LoginName"))
            preferences.push_back(line);
        EXPECT_EQ(preferences, release.preferences);
        EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM ExpenseEntry WHERE ExpenseId IS NULL"),
                  0);
    }
    // Bob's two lines of no sheet are on one new sheet of his, dated by the first of them.
    TestDatabase source(Product::SQLite,
                        {OldSource("Release32Tables.sql"), OldSource("Release32Company.sql")});
    TestDatabase destination(GetParam());
    Run(source, destination, 7);
    CleanUp();
    EXPECT_EQ(
        destination.Kept().Rows(
            u"SELECT u.FirstName, x.ExpenseDate, x.ApprovalStatus, COUNT(e.Id) FROM Expense x "
            u"JOIN UserInfo u ON u.Id = x.UserId JOIN ExpenseEntry e ON e.ExpenseId = x.Id "
            u"WHERE u.FirstName = 'Bob' GROUP BY u.FirstName, x.ExpenseDate, "
            u"x.ApprovalStatus"),
        (Lines{"Bob\t2026-03-04\t0\t2"}));
}

// The repairs of the update to 4.1 reach a 4.0 company (the 4.1 company of its files as 4.0 had
// it, before the tax codes and payment methods) and not the 4.1 company itself.
TEST_P(DbMigrateOldReleaseEntry, RepairsA40CompanyAsThe41UpdateWould) {
    const char kAs40[] = "UPDATE ExpenseType SET TaxCodeId1 = NULL;\n"
                         "UPDATE ExpenseEntry SET TaxCodeId1 = NULL, PaymentMethodId = NULL;\n"
                         "DROP TABLE TaxCode;\n"
                         "DROP TABLE PaymentMethod;\n";
    // Two time-off types of one name, a line of Bob on no sheet, and a payroll rate in use
    // whose only entry begins in February.
    const char kRepaired[] =
        "INSERT INTO TimeOff (Id, Name, Code, SystemRequired, Disabled) VALUES "
        "(1502, 'Vacation', 'VC2', 0, 0);\n"
        "INSERT INTO ExpenseEntry (Id, ExpenseId, ProjectId, ExpenseTypeId, EntryDate, Amount, "
        "NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue, UserId, "
        "UsersUnitId, TaskId, Description) VALUES (1493, NULL, 901, 542, '2026-03-12', 9, 9, 501, "
        "1, 0, 1, 603, 803, 1002, 'Parking');\n"
        "INSERT INTO PayrollRate (Id, Description) VALUES (517, 'Evening');\n"
        "INSERT INTO PayrollRateEntry (Id, PayrollRateId, EffectiveDate, EndDate, CurrencyId, "
        "HourlyRate) VALUES (518, 517, '2026-02-01', '2100-01-01', 501, 30);\n"
        "UPDATE TimesheetUserConfig SET PayrollRateId = 517 WHERE UserId = 604;\n";
    using Lines = std::vector<std::string>;
    const struct {
        const char* name;
        const char* changes;
        int version;
        Lines timeOff;
        Lines parking;
        Lines rates;
    } releases[] = {
        {"4.0", kAs40, 13, Lines{"Vacation", "Vacation (2)"}, Lines{"Bob\t2026-03-12"},
         Lines{"Evening\t1899-12-31", "Senior \"A\" rate\t1899-12-31\tDefault Rate.",
               "Senior \"A\" rate\t2026-01-01\tFrom January"}},
        {"4.1", "", 14, Lines{"Vacation", "Vacation"}, Lines{"\\N\t\\N"},
         Lines{"Evening\t2026-02-01", "Senior \"A\" rate\t2026-01-01\tFrom January"}},
    };
    for (const auto& release : releases) {
        SCOPED_TRACE(release.name);
        g_errors.clear();
        TestDatabase source(Product::SQLite,
                            {OldSource("Release41Tables.sql"), OldSource("Release41Company.sql"),
                             kRepaired, release.changes});
        TestDatabase destination(GetParam());
        Run(source, destination, release.version);
        EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
        CleanUp();
        EXPECT_EQ(destination.Kept().Rows(u"SELECT Name FROM Timeoff WHERE Name LIKE 'Vacation%' "
                                          u"ORDER BY Name"),
                  release.timeOff);
        EXPECT_EQ(destination.Kept().Rows(
                      u"SELECT u.FirstName, x.ExpenseDate FROM ExpenseEntry e LEFT JOIN Expense x "
                      u"ON x.Id = e.ExpenseId LEFT JOIN UserInfo u ON u.Id = x.UserId WHERE "
                      u"e.Description = 'Parking'"),
                  release.parking);
        Lines rates = destination.Kept().Rows(
            u"SELECT r.Description, e.EffectiveDate FROM PayrollRateEntry e JOIN PayrollRate r "
            u"ON r.Id = e.PayrollRateId WHERE r.Description = 'Evening'");
        for (const std::string& line : destination.Kept().Rows(
                 u"SELECT r.Description, e.EffectiveDate, e.Description FROM TaskRateEntry e JOIN "
                 u"TaskRate r ON r.Id = e.TaskRateId WHERE r.Description LIKE 'Senior%' ORDER BY "
                 u"e.EffectiveDate"))
            rates.push_back(line);
        EXPECT_EQ(rates, release.rates);
    }
}

// The repairs of the 4.5 and 4.6 updates reach a 4.1 and a 4.5 company, not a 4.9 one, whose
// own update had made them: hand-written rows the repairs change, added to each release's file.
TEST_P(DbMigrateOldReleaseEntry, Repairs4xRowsOnlyWhereTheReleasePredatesTheRepair) {
    const char kRepaired[] =
        "INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES (591, 'kr', 'Krone', 0), "
        "(592, 'kr', 'Kroon', 0), (593, ' ', 'Rand', 0);\n"
        "INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('Task.Info3', ''), "
        "('Task.EnableInfo3', '1');\n";
    using Lines = std::vector<std::string>;
    const struct {
        const char* name;
        const char* tables;
        const char* company;
        int version;
        Lines symbols;
        long long infoFields;
    } releases[] = {
        {"4.1", "Release41Tables.sql", "Release41Company.sql", 14,
         Lines{"Krone\tkr", "Kroon\tkr(2)", "Rand\tSYM"}, 0},
        {"4.5", "Release45Tables.sql", "Release45Company.sql", 15,
         Lines{"Krone\tkr", "Kroon\tkr(2)", "Rand\tSYM"}, 2},
        {"4.9", "Release49Tables.sql", "Release49Company.sql", 17,
         Lines{"Krone\tkr", "Kroon\tkr", "Rand\t "}, 2},
    };
    for (const auto& release : releases) {
        SCOPED_TRACE(release.name);
        g_errors.clear();
        TestDatabase source(Product::SQLite,
                            {OldSource(release.tables), OldSource(release.company), kRepaired});
        TestDatabase destination(GetParam());
        Run(source, destination, release.version);
        EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
        CleanUp();
        EXPECT_EQ(destination.Kept().Rows(u"SELECT Name, Symbol FROM CurrencyInfo WHERE Id IN "
                                          u"(SELECT Id FROM CurrencyInfo WHERE Name IN ('Krone', "
                                          u"'Kroon', 'Rand')) ORDER BY Name"),
                  release.symbols);
        EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM SystemPreferences WHERE Name IN "
                                      u"('Task.Info3', 'Task.EnableInfo3')"),
                  release.infoFields);
    }
}

TEST_P(DbMigrateOldReleaseEntry, TheCommandLineToolMigratesA4xCompany) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release49Tables.sql"), kPeople, kRows, kDistinctNames});
    TestDatabase destination(GetParam());
    // The connection strings go in on standard input, as a password would.
    const std::string command = std::string(ZQMIGRATE_PATH) + " - - 2>&1 <<'EOF'\n" +
                                Vantrel::WideToUtf8(source.ConnectionString()).GetText() + "\n" +
                                Vantrel::WideToUtf8(destination.ConnectionString()).GetText() +
                                "\nEOF\n";
    FILE* tool = popen(command.c_str(), "r");
    ASSERT_NE(tool, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof buffer, tool))
        output.append(buffer, read);
    EXPECT_EQ(pclose(tool), 0) << output;
    EXPECT_NE(output.find("] Migrating Actions\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[100%] Update Complete\n"), std::string::npos) << output;
    ExpectUsersSignIn(destination);
}

// Whether the destination carries the mark of a migration that has not finished, read from
// the product's own table list.
bool MarkedUnfinished(TestDatabase& destination, Product product) {
    return Number(destination, product == Product::SQLite
                                   ? u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                     u"lower(name) = 'migrationunfinished'"
                                   : u"SELECT COUNT(*) FROM pg_tables WHERE tablename = "
                                     u"'migrationunfinished'") == 1;
}

std::string Release21Company() {
    std::ifstream file(ZQ_SOURCE_DIR "/tests/migrator/sources/Release21Company.sql");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_P(DbMigrateOldReleaseEntry, AFailedRunLeavesItsDestinationMarkedAndARerunRepeatsIt) {
    const std::string company21 = Release21Company();
    ASSERT_FALSE(company21.empty());
    // A task whose project the source lacks stops a 2.x run after its users and projects.
    const char orphanTask[] = "INSERT INTO TaskInfo VALUES (2, 77, 'Orphan task', NULL, 0, NULL, "
                              "NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'T2');";
    // A task of a project the source lacks stops a 4.x run after its system information.
    const char strayTask[] =
        "INSERT INTO Task (Id, ProjectId, RootId, ParentId, Name, TimeEntryAllowed, ActualHours, "
        "ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
        "ExpenseEntryEndDate, ClosedCount, AssignmentFlag, Billable, LevelCount, "
        "ApprovalRequired, HierarchyTaskName, Level1) VALUES (1005, 999, 1005, NULL, 'Stray', 1, "
        "0, 0, '1899-12-31', '2100-01-01', '1899-12-31', '2100-01-01', 0, 0, 1, 1, 0, 'Stray', "
        "NULL);";
    struct Family {
        const char* what;
        TestScripts failing;
        TestScripts good;
        int version;
    };
    const Family families[] = {
        {"2.1", {company21.c_str(), orphanTask}, {company21.c_str()}, 3},
        {"4.9",
         {OldSource("Release49Tables.sql"), kPeople, kRows, strayTask},
         {OldSource("Release49Tables.sql"), kPeople, kRows},
         17},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.what);
        TestDatabase destination(GetParam());
        {
            TestDatabase failing(Product::SQLite, family.failing);
            EXPECT_THROW(Run(failing, destination, family.version), VMigratorException);
            CleanUp();
        }
        EXPECT_TRUE(MarkedUnfinished(destination, GetParam()));
        // What was copied of the old release does not make the destination pass for it.
        EXPECT_EQ(destination.Kept().Rows(u"SELECT BuildNumber FROM SystemInformation"),
                  std::vector<std::string>{"6.7.0.8"});
        {
            TestDatabase good(Product::SQLite, family.good);
            g_errors.clear();
            Run(good, destination, family.version);
            CleanUp();
        }
        EXPECT_FALSE(MarkedUnfinished(destination, GetParam()));
        EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Task WHERE Name = 'Orphan task'"), 0);
        if (family.version == 17)
            ExpectUsersSignIn(destination);
        else
            EXPECT_EQ(Number(destination, u"SELECT COUNT(*) FROM Login WHERE LoginName = 'ann'"),
                      1);
    }
}

TEST_P(DbMigrateOldReleaseEntry, ARowThatCannotBeMigratedEndsTheRunAsAnyFailure) {
    TestDatabase source(Product::SQLite,
                        {OldSource("Release49Tables.sql"), kPeople, kRows, kOrphanLogin});
    TestDatabase destination(GetParam());
    EXPECT_THROW(Run(source, destination, 17), VMigratorException);
    EXPECT_FALSE(FatalError());
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("Password: ********\n"), std::string::npos) << g_errors[0];
    const std::string logged = log.Text();
    EXPECT_NE(logged.find("| ERROR: Data consistency failure"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("3A7543BB"), std::string::npos);
}

TEST_P(DbMigrateOldReleaseEntry, RefusesATargetBelowTheNewest) {
    TestDatabase source(Product::SQLite, {OldSource("Release49Tables.sql"), kPeople, kRows});
    TestDatabase destination(GetParam());
    try {
        Run(source, destination, 17, 17);
        FAIL() << "the run went on";
    } catch (const VMigratorException& e) {
        EXPECT_EQ(std::u16string(e.GetMessage().GetText()),
                  u"The given destination database cannot be updated to the requested version.");
    }
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Creating Destination Database"), 0);
}

INSTANTIATE_LIVE(DbMigrateOldReleaseEntry);

} // namespace
