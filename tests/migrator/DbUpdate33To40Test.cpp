// The upgrade from 3.3 to 4.0 (row 10) on both products: each conversion on small tables made
// of the columns it reads and writes, and the step end to end with stub scripts that move the
// build number.
#include "migrator/RepairFixture.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/updates/VUpdate11To12.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

#define STUB(id, text)                                                                             \
    { id, text, sizeof(text) - 1 }
// 9300 changes nothing and 9310 moves the build number to 4.0a.0, so giving row 10 the script 9300
// makes the upgrade miss its version. The entry with id 0 ends the list.
const VScriptResource kStubs[] = {
    STUB(9300, "UPDATE SystemInformation SET BaseCurrencyId = BaseCurrencyId\n;\n"),
    STUB(9310, "UPDATE SystemInformation SET BuildNumber = '4.0a.0'\n;\n"),
    {0, nullptr, 0},
};
#undef STUB

// The tables of both schemas at once: the 3.3 columns the conversions before the scripts read
// and the 4.0 columns the conversions after them write.
std::vector<std::string> Tables(Product product) {
    // Both key types fill in an Id that an INSERT leaves out. With SERIAL, rows inserted with
    // their own Id do not advance the sequence, so a generated Id can collide with a low seeded
    // one.
    const std::string serial =
        product == Product::SQLite ? "INTEGER PRIMARY KEY" : "SERIAL PRIMARY KEY";
    // The order matters: a table the base fixture already made is dropped before it is created
    // again with other columns. The primary keys on the project tables are part of the tests,
    // since a conversion that wrote the same project and user twice would fail on them.
    return {
        "DROP TABLE Task",
        "CREATE TABLE Task (Id " + serial +
            ", ParentId INT, RootId INT, Name VARCHAR(255), Description VARCHAR(255), Comments "
            "TEXT, TaskCode VARCHAR(50), TaskDefinitionId INT, TaskRateId INT, TimeEntryAllowed "
            "INT, EntryStartDate DATE, EntryEndDate DATE, ClosedDate DATE, ClosedCount INT "
            "DEFAULT 0, HierarchyLevel VARCHAR(255), LevelCount INT, Level1 INT, Level2 INT, "
            "Level3 INT, Level4 INT, ProjectId INT)",
        "DROP TABLE TaskTimesheet",
        "CREATE TABLE TaskTimesheet (Id " + serial +
            ", TaskId INT, ReportPeriodId INT, TaskApprovalStatus INT DEFAULT 0, "
            "ClientApprovalStatus INT DEFAULT 0)",
        "DROP TABLE TimesheetEntry",
        "CREATE TABLE TimesheetEntry (Id INT PRIMARY KEY, TaskTimesheetId INT, PayrollTimesheetId "
        "INT, EntryDate DATE)",
        "DROP TABLE Unit",
        "CREATE TABLE Unit (Id INT PRIMARY KEY, ParentId INT, RootId INT, Billable INT, Name "
        "VARCHAR(255), HierarchyLevel VARCHAR(255))",
        "DROP TABLE TimesheetUserConfig",
        "CREATE TABLE TimesheetUserConfig (UserId INT PRIMARY KEY, PayrollRateId INT, "
        "EmployeeTypeId INT)",
        "CREATE TABLE TaskDefinition (Id INT PRIMARY KEY, ParentId INT)",
        "CREATE TABLE TaskRootInfo (TaskId INT, Draft INT)",
        "CREATE TABLE PayrollItem (Id INT PRIMARY KEY, ParentId INT, Name VARCHAR(255), "
        "Description VARCHAR(255), Comments TEXT, PayrollCode VARCHAR(50), TimeEntryAllowed INT, "
        "EntryStartDate DATE, EntryEndDate DATE, ClosedDate DATE, ClosedCount INT, HierarchyLevel "
        "VARCHAR(255))",
        "CREATE TABLE PayrollTimesheet (Id INT PRIMARY KEY, PayrollItemId INT, ReportPeriodId INT)",
        "CREATE TABLE ReportPeriod (Id INT PRIMARY KEY, Closed INT)",
        "CREATE TABLE TimesheetUserPreferences (UserId INT, Name VARCHAR(255))",
        "CREATE TABLE TaskUnit (TaskId INT, UnitId INT)",
        "CREATE TABLE UserTaskAssignments (TaskId INT, UserId INT)",
        "CREATE TABLE UnitTaskAssignments (TaskId INT, UnitId INT)",
        "CREATE TABLE EmployeeTypeTaskAssignments (TaskId INT, EmployeeTypeId INT)",
        "CREATE TABLE AllTaskAssignments (TaskId INT)",
        "CREATE TABLE Project (Id INT PRIMARY KEY, TaskRateId INT, AllAssignments INT DEFAULT 0)",
        "CREATE TABLE UserProjectAssignments (ProjectId INT, UserId INT, PRIMARY KEY (ProjectId, "
        "UserId))",
        "CREATE TABLE UnitProjectAssignments (ProjectId INT, UnitId INT, PRIMARY KEY (ProjectId, "
        "UnitId))",
        "CREATE TABLE ProjectUserRateType (ProjectId INT, TaskRateId INT, RateTypeId INT, UserId "
        "INT, PRIMARY KEY (ProjectId, UserId))",
        "CREATE TABLE ProjectUnitRateType (ProjectId INT, TaskRateId INT, RateTypeId INT, UnitId "
        "INT, PRIMARY KEY (ProjectId, UnitId))",
        "CREATE TABLE ProjectAllRateType (ProjectId INT PRIMARY KEY, TaskRateId INT, RateTypeId "
        "INT)",
        "CREATE TABLE UserTimekeeper (UserId INT, TimekeeperId INT, Expiry DATE)",
        "CREATE TABLE DepartmentalTimekeepers (Id INT PRIMARY KEY, UserId INT)",
        "CREATE TABLE ApprovalForward (ApproverId INT, ForwardToId INT)",
        "CREATE TABLE SubstituteUsers (UserId INT, SubstituteUserId INT, StartDate DATE, EndDate "
        "DATE, TimesheetAccess INT, ExpenseAccess INT, ApprovalsAccess INT, FullAccess INT, "
        "TimesheetNotify INT, ExpenseNotify INT, ApprovalsNotify INT, FullNotify INT)",
    };
}

// Gives each test fresh tables and an upgrade object for row 10, so a test can call a single
// conversion without running the scripts.
class DbUpdate33To40 : public StepFixture {
protected:
    void SetUp() override {
        StepFixture::SetUp();
        // The base class may have skipped the test; going on would send statements without a
        // server.
        if (IsSkipped())
            return;
        for (const std::string& statement : Tables(GetParam()))
            Sql(statement);
        SetScript(10, 9310);
        // Row 10 runs the script of row 11 after its own, so both rows need a stub.
        SetScript(11, 9300);
        Sql("INSERT INTO SystemInformation (BaseCurrencyId, BuildNumber) VALUES (3, '3.3.0.1')");
        upgrade = std::make_unique<VUpdate11To12>(kStubs, log.Get(), 10, context.get());
    }
    void TearDown() override {
        // The upgrade holds a plain pointer to the context, so it goes before the base class takes
        // down its state. After a skipped SetUp the pointer is empty and the reset does nothing.
        upgrade.reset();
        StepFixture::TearDown();
    }
    bool RunRow(int row) { return StepFixture::RunRow(kStubs, row); }
    // Returns the role's action ids in number order, ready to compare with ActionLines, whose
    // pairs give the first and last id of a run.
    Lines Grants(int role) {
        return Rows("SELECT ActionId FROM RolePermission WHERE RoleId = " + std::to_string(role) +
                    " ORDER BY ActionId");
    }

    std::unique_ptr<VUpdate11To12> upgrade;
};

// The last number is raised as a number and not as a digit, so "4.9." becomes "4.10."; the numbers
// before it and the closing dot stay.
TEST(Update33To40, HierarchyLevelsAdvanceTheirLastNumber) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"4.0.", u"4.1."}, {u"4.9.", u"4.10."}, {u"7.", u"8."}, {u"3.0.2.", u"3.0.3."}};
    for (const auto& [before, after] : cases) {
        Vantrel::String level(before);
        VUpdate11To12::IncrementHierarchyLevel(level);
        EXPECT_TRUE(level.EqualsText(after)) << Vantrel::WideToUtf8(level).GetText();
    }
}

// Of two statuses the one that comes first in 3, 0, 1, 2 wins, whichever side it is on: 2 merged
// with 1 gives 1, and 1 merged with 2 stays 1.
TEST(Update33To40, MergedApprovalStatusIsTheFirstInTheOrder3012) {
    // Rows: current; columns: incoming 0..3.
    const int merged[4][4] = {{0, 0, 0, 3}, {0, 1, 1, 3}, {0, 1, 2, 3}, {3, 3, 3, 3}};
    for (int current = 0; current < 4; ++current)
        for (int incoming = 0; incoming < 4; ++incoming) {
            int status = current;
            // The flag starts false for each pair, so a change reported for one pair cannot pass
            // for the next.
            bool changed = false;
            VUpdate11To12::MergeApprovalStatus(status, incoming, changed);
            EXPECT_EQ(status, merged[current][incoming]) << current << " <- " << incoming;
            EXPECT_EQ(changed, status != current);
        }
    // A status outside 0 to 3 has no place in the order and throws, even when the incoming one is
    // valid.
    int status = 4;
    bool changed = false;
    EXPECT_THROW(VUpdate11To12::MergeApprovalStatus(status, 0, changed), VMigratorException);
}

// The new root goes after the highest top level compared as numbers: with '1.', '2.' and '10.' it
// becomes '11.', where a text comparison would have picked '2.' as the last. The items keep their
// old level behind that prefix, so C moves from '0.0.' to '11.0.0.'.
TEST_P(DbUpdate33To40, PayrollItemsBecomeTasksUnderPayrollItems) {
    // The ids 3 and 4 come back below as the definition and rate of the root and of the converted
    // items.
    Sql("INSERT INTO TaskDefinition VALUES (3, NULL)");
    Sql("INSERT INTO TaskRate VALUES (4)");
    // Ids the new tasks' key sequence does not reach.
    Sql("INSERT INTO Task (Id, ParentId, RootId, Name, HierarchyLevel) VALUES (101, NULL, 101, "
        "'A', '1.'), (102, NULL, 102, 'B', '2.'), (103, NULL, 103, 'C', '10.'), (104, 103, 103, "
        "'C1', '10.0.')");
    // P holds C; Q is a second top item; time on P and C in a closed period, on Q in an open one.
    Sql("INSERT INTO PayrollItem (Id, ParentId, Name, PayrollCode, TimeEntryAllowed, ClosedCount, "
        "HierarchyLevel) VALUES (21, NULL, 'P', 'PC', 1, 2, '0.'), (22, 21, 'C', 'CC', 1, 0, "
        "'0.0.'), (23, NULL, 'Q', 'QC', 0, 0, '1.')");
    Sql("INSERT INTO ReportPeriod VALUES (7, 1), (8, 0)");
    Sql("INSERT INTO PayrollTimesheet VALUES (31, 21, 7), (32, 22, 7), (33, 23, 8)");
    // Entries 1 and 2 share payroll timesheet 31, so they must end on the same task timesheet.
    Sql("INSERT INTO TimesheetEntry (Id, TaskTimesheetId, PayrollTimesheetId) VALUES (1, NULL, "
        "31), (2, NULL, 31), (3, NULL, 32), (4, NULL, 33)");

    // The items go first, because the timesheets are then moved to the tasks made from them.
    ASSERT_TRUE(upgrade->ConvertPayrollItemsToTasks());
    upgrade->ConvertPayrollTimesheets();
    EXPECT_EQ(upgrade->GetErrorFlag(), 0) << log.Text();

    // The new tasks have generated ids, so the query prints 'root', 'top' or the parent's name
    // instead of numbers. Ordering by level as text is enough here, as all of them start with
    // '11.'.
    EXPECT_EQ(
        Rows("SELECT p.Name, p.HierarchyLevel, p.TaskCode, p.TimeEntryAllowed, "
             "p.ClosedCount, p.TaskDefinitionId, p.TaskRateId, CASE WHEN p.RootId = r.Id "
             "THEN 'root' END, CASE WHEN p.ParentId IS NULL THEN 'top' ELSE q.Name END "
             "FROM Task p LEFT JOIN Task q ON q.Id = p.ParentId, Task r WHERE r.Name = "
             "'Payroll Items' AND p.Id NOT IN (101, 102, 103, 104) ORDER BY p.HierarchyLevel"),
        (Lines{"Payroll Items\t11.\tPAY\t0\t0\t3\t4\troot\ttop",
               "P\t11.0.\tPC\t1\t2\t3\t4\troot\tPayroll Items",
               "C\t11.0.0.\tCC\t1\t0\t3\t4\troot\tP",
               "Q\t11.1.\tQC\t0\t0\t3\t4\troot\tPayroll Items"}));
    EXPECT_EQ(Rows("SELECT r.Draft FROM TaskRootInfo r, Task t WHERE r.TaskId = t.Id AND t.Name "
                   "= 'Payroll Items'"),
              Lines{"0"});
    // One task timesheet per payroll timesheet, approved in the closed period.
    EXPECT_EQ(Rows("SELECT t.Name, s.ReportPeriodId, s.TaskApprovalStatus, "
                   "s.ClientApprovalStatus FROM TaskTimesheet s, Task t WHERE s.TaskId = t.Id "
                   "ORDER BY t.Name"),
              (Lines{"C\t7\t2\t2", "P\t7\t2\t2", "Q\t8\t0\t0"}));
    // Asking for an empty PayrollTimesheetId also checks that the old link is cleared; an entry
    // that kept it would be missing from the result.
    EXPECT_EQ(Rows("SELECT e.Id, t.Name FROM TimesheetEntry e, TaskTimesheet s, Task t WHERE "
                   "e.TaskTimesheetId = s.Id AND s.TaskId = t.Id AND e.PayrollTimesheetId IS NULL "
                   "ORDER BY e.Id"),
              (Lines{"1\tP", "2\tP", "3\tC", "4\tQ"}));
}

// Covers the cases in which there is nothing to convert, in which the definition or the rate for
// the new tasks is missing, and in which an entry points to no payroll timesheet.
TEST_P(DbUpdate33To40, PayrollConversionFaults) {
    Sql("INSERT INTO PayrollItem (Id, ParentId, Name, HierarchyLevel) VALUES (21, NULL, 'P', "
        "'0.')");
    // Without payroll time nothing is made, even with payroll items.
    EXPECT_FALSE(upgrade->ConvertPayrollItemsToTasks());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Task"), Lines{"0"});

    // One entry with a payroll timesheet is enough to make the conversion necessary. It then needs
    // a task definition and a task rate, and throws while either is missing.
    Sql("INSERT INTO TimesheetEntry (Id, PayrollTimesheetId) VALUES (1, 31)");
    EXPECT_THROW(upgrade->ConvertPayrollItemsToTasks(), VMigratorException);
    Sql("INSERT INTO TaskDefinition VALUES (3, NULL)");
    EXPECT_THROW(upgrade->ConvertPayrollItemsToTasks(), VMigratorException);

    // The entry's payroll timesheet is missing: logged, flagged, and its entry cannot move.
    Sql("INSERT INTO TaskRate VALUES (4)");
    // Clears the table after the two failed calls, so that the successful one starts without
    // tasks.
    Sql("DELETE FROM Task");
    ASSERT_TRUE(upgrade->ConvertPayrollItemsToTasks());
    EXPECT_THROW(upgrade->ConvertPayrollTimesheets(), VMigratorException);
    // The flag is set although the call ended in an exception, so it can be read afterwards.
    EXPECT_EQ(upgrade->GetErrorFlag(), 1);
    EXPECT_NE(log.Text().find("non-existant PayrollTimesheet Id: 31"), std::string::npos)
        << log.Text();
}

// Timesheets with the same task and period are merged into the lowest Id. Sheets 1, 2 and 3 have
// task statuses 2, 1, 2, which merge to 1, and client statuses 2, 0, 3, which merge to 3. Sheet 6
// has the same task but another period and stays.
TEST_P(DbUpdate33To40, DuplicateTaskTimesheetsMergeIntoTheFirst) {
    Sql("INSERT INTO TaskTimesheet (Id, TaskId, ReportPeriodId, TaskApprovalStatus, "
        "ClientApprovalStatus) VALUES (1, 5, 9, 2, 2), (2, 5, 9, 1, 0), (3, 5, 9, 2, 3), (4, 6, "
        "9, 1, 1), (5, 6, 9, 1, 1), (6, 5, 10, 0, 0)");
    Sql("INSERT INTO TimesheetEntry (Id, TaskTimesheetId) VALUES (1, 1), (2, 2), (3, 3), (4, 5), "
        "(5, 6)");
    upgrade->MergeDuplicateTaskTimesheets();
    EXPECT_EQ(Rows("SELECT Id, TaskId, ReportPeriodId, TaskApprovalStatus, ClientApprovalStatus "
                   "FROM TaskTimesheet ORDER BY Id"),
              (Lines{"1\t5\t9\t1\t3", "4\t6\t9\t1\t1", "6\t5\t10\t0\t0"}));
    // Entries of a removed timesheet move to the one that stays: entry 4 goes from sheet 5 to
    // sheet 4.
    EXPECT_EQ(Rows("SELECT TaskTimesheetId FROM TimesheetEntry ORDER BY Id"),
              (Lines{"1", "1", "1", "4", "6"}));
}

// Meetings and Notes lay below the fifth level and become siblings of Travel under D. Each takes
// the names of the parents it lost as a prefix and the next free number, 0.0.0.0.1. and 0.0.0.0.2.
TEST_P(DbUpdate33To40, TasksDeeperThanFourLevelsAreLifted) {
    // A > B > C > D > Travel > Meetings > Notes, and X under A; the old levels are renumbered.
    Sql("INSERT INTO Task (Id, ParentId, RootId, Name, HierarchyLevel, ClosedCount, LevelCount) "
        "VALUES (1, NULL, 1, 'A', '05.', 0, NULL), (2, 1, 1, 'B', '05.00.', 0, NULL), (3, 2, 1, "
        "'C', '05.00.00.', 0, NULL), (4, 3, 1, 'D', '05.00.00.00.', 7, NULL), (5, 4, 1, "
        "'Travel', '05.00.00.00.00.', 1, NULL), (6, 5, 1, 'Meetings', '05.00.00.00.00.00.', 2, "
        "NULL), (7, 6, 1, 'Notes', '05.00.00.00.00.00.00.', 3, NULL), (8, 1, 1, 'X', '05.01.', "
        "0, 3), (9, NULL, 9, 'Solo', '06.', 0, NULL)");
    upgrade->ConvertTaskHierarchyLevels();
    EXPECT_EQ(upgrade->GetErrorFlag(), 0) << log.Text();
    // LevelCount is the number of ancestors and Level1 to Level4 are their ids from the top down,
    // so Travel has 4 and the ids 1, 2, 3, 4. The lifted tasks show ClosedCount 7, that of D,
    // their new parent, while Travel keeps its 1. The old LevelCount 3 of X is overwritten with 1.
    EXPECT_EQ(
        Rows("SELECT Id, ParentId, Name, HierarchyLevel, ClosedCount, LevelCount, Level1, "
             "Level2, Level3, Level4 FROM Task ORDER BY Id"),
        (Lines{"1\t\\N\tA\t0.\t0\t0\t\\N\t\\N\t\\N\t\\N", "2\t1\tB\t0.0.\t0\t1\t1\t\\N\t\\N\t\\N",
               "3\t2\tC\t0.0.0.\t0\t2\t1\t2\t\\N\t\\N", "4\t3\tD\t0.0.0.0.\t7\t3\t1\t2\t3\t\\N",
               "5\t4\tTravel\t0.0.0.0.0.\t1\t4\t1\t2\t3\t4",
               "6\t4\tTravel / Meetings\t0.0.0.0.1.\t7\t4\t1\t2\t3\t4",
               "7\t4\tTravel / Meetings / Notes\t0.0.0.0.2.\t7\t4\t1\t2\t3\t4",
               "8\t1\tX\t0.1.\t0\t1\t1\t\\N\t\\N\t\\N",
               "9\t\\N\tSolo\t1.\t0\t0\t\\N\t\\N\t\\N\t\\N"}));
}

// Levels are worked out from the parents, so a task whose parent 77 does not exist cannot be
// placed, and the step throws instead of skipping it.
TEST_P(DbUpdate33To40, ATaskWhoseParentIsMissingStopsTheLevels) {
    Sql("INSERT INTO Task (Id, ParentId, RootId, Name, HierarchyLevel) VALUES (1, NULL, 1, 'A', "
        "'0.'), (2, 77, 1, 'Orphan', '0.0.')");
    EXPECT_THROW(upgrade->ConvertTaskHierarchyLevels(), VMigratorException);
}

// Assignments move from tasks to the project of the task. Several tasks of one project can name
// the same user, unit or "all", and the result must hold that assignment once, along with a rate
// row carrying the project's own TaskRateId.
TEST_P(DbUpdate33To40, TaskAssignmentsBecomeProjectAssignments) {
    Sql("INSERT INTO Project (Id, TaskRateId) VALUES (100, 40), (200, 41)");
    Sql("INSERT INTO Task (Id, Name, ProjectId) VALUES (1, 'a', 100), (2, 'b', 100), (3, 'c', "
        "100), (4, 'd', 200), (5, 'e', 100)");
    // User 7 on three tasks of project 100; task 99 does not exist.
    Sql("INSERT INTO UserTaskAssignments VALUES (1, 7), (2, 7), (3, 7), (4, 8), (99, 9)");
    Sql("INSERT INTO UnitTaskAssignments VALUES (1, 50), (4, 50)");
    // Employee type 2 has two users, type 3 none.
    Sql("INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId) VALUES (11, 2), (12, 2)");
    // Type 2 turns into one assignment for each of its users, 11 and 12, on project 200; type 3
    // has no users and adds nothing.
    Sql("INSERT INTO EmployeeTypeTaskAssignments VALUES (4, 2), (4, 3)");
    // Project 100 is open to all through two of its tasks, once with project 200 between them.
    Sql("INSERT INTO AllTaskAssignments VALUES (1), (2), (4), (5)");

    // SystemInformation must hold exactly one row: the conversion throws with none and, after the
    // next insert, with two.
    Sql("DELETE FROM SystemInformation");
    EXPECT_THROW(upgrade->ConvertTaskAssignments(), VMigratorException);
    Sql("INSERT INTO SystemInformation (BaseCurrencyId) VALUES (3), (4)");
    EXPECT_THROW(upgrade->ConvertTaskAssignments(), VMigratorException);
    Sql("DELETE FROM SystemInformation WHERE BaseCurrencyId = 4");

    upgrade->ConvertTaskAssignments();
    EXPECT_EQ(Rows("SELECT ProjectId, UserId FROM UserProjectAssignments ORDER BY ProjectId, "
                   "UserId"),
              (Lines{"100\t7", "200\t8", "200\t11", "200\t12"}));
    // Project 100 passes on its rate 40 and project 200 its rate 41, and the rate type is 1
    // throughout.
    EXPECT_EQ(Rows("SELECT ProjectId, TaskRateId, RateTypeId, UserId FROM ProjectUserRateType "
                   "ORDER BY ProjectId, UserId"),
              (Lines{"100\t40\t1\t7", "200\t41\t1\t8", "200\t41\t1\t11", "200\t41\t1\t12"}));
    EXPECT_EQ(Rows("SELECT ProjectId, UnitId FROM UnitProjectAssignments ORDER BY ProjectId"),
              (Lines{"100\t50", "200\t50"}));
    EXPECT_EQ(Rows("SELECT ProjectId, TaskRateId, UnitId FROM ProjectUnitRateType ORDER BY "
                   "ProjectId"),
              (Lines{"100\t40\t50", "200\t41\t50"}));
    EXPECT_EQ(Rows("SELECT Id, AllAssignments FROM Project ORDER BY Id"),
              (Lines{"100\t1", "200\t1"}));
    // Task 5 brings project 100 up again after task 4 brought up project 200. ProjectId is the
    // primary key here, so comparing only with the project just before would not be enough.
    EXPECT_EQ(Rows("SELECT ProjectId, TaskRateId, RateTypeId FROM ProjectAllRateType ORDER BY "
                   "ProjectId"),
              (Lines{"100\t40\t1", "200\t41\t1"}));
    // The missing task 99 is only logged and flagged: user 9 gets no project and the other
    // assignments are still made.
    EXPECT_EQ(upgrade->GetErrorFlag(), 1);
    EXPECT_NE(log.Text().find("A UserTaskAssignment record pointed to a non-existant task."),
              std::string::npos);

    // A task of a project that is gone stops the step.
    Sql("INSERT INTO Task (Id, Name, ProjectId) VALUES (6, 'f', 300)");
    Sql("INSERT INTO UserTaskAssignments VALUES (6, 7)");
    EXPECT_THROW(upgrade->ConvertTaskAssignments(), VMigratorException);
}

// Below the client root the tree becomes a single level. Units are numbered parents first, so A1
// and A1x come between A and B, and B moves from '0.1.' to '0.3.'. A lifted unit takes its
// parents' names as a prefix, without the root's, as in "A / A1 / A1x".
TEST_P(DbUpdate33To40, ClientUnitsAreFlattenedAndProjectsKeepOneClient) {
    // The first billable root is the client root, whatever its name.
    Sql("INSERT INTO Unit VALUES (1, NULL, 1, 0, 'Company', '1.'), (10, NULL, 10, 1, 'Customers', "
        "'0.'), (11, 10, 10, 1, 'A', '0.0.'), (12, 10, 10, 1, 'B', '0.1.'), (13, 11, 10, 1, "
        "'A1', '0.0.0.'), (14, 13, 10, 1, 'A1x', '0.0.0.0.'), (2, 1, 1, 0, 'Staff', '1.0.')");
    Sql("INSERT INTO TaskUnit VALUES (1, 11), (2, 11), (2, 12), (2, 13), (3, 12)");
    upgrade->RemoveMultipleProjectClients();
    upgrade->FlattenClientUnits();
    // Task 2 had three clients and loses all of them; none is picked to stay. Tasks 1 and 3 had
    // one each and keep it.
    EXPECT_EQ(Rows("SELECT TaskId, UnitId FROM TaskUnit ORDER BY TaskId"),
              (Lines{"1\t11", "3\t12"}));
    EXPECT_EQ(Rows("SELECT Id, ParentId, Name, HierarchyLevel FROM Unit WHERE RootId = 10 ORDER "
                   "BY HierarchyLevel"),
              (Lines{"10\t\\N\tCustomers\t0.", "11\t10\tA\t0.0.", "13\t10\tA / A1\t0.1.",
                     "14\t10\tA / A1 / A1x\t0.2.", "12\t10\tB\t0.3."}));
    // A unit outside the client tree keeps its name and level.
    EXPECT_EQ(Rows("SELECT Name, HierarchyLevel FROM Unit WHERE Id = 2"), Lines{"Staff\t1.0."});
    EXPECT_EQ(upgrade->GetErrorFlag(), 1);
    EXPECT_NE(log.Text().find("ProjectId 2 had multiple clients.  Multiple clients per project "
                              "are no longer supported"),
              std::string::npos)
        << log.Text();

    // With no billable unit there is no client root. The call logs this and returns without an
    // exception, and the names stay as they are.
    Sql("UPDATE Unit SET Billable = 0");
    Sql("UPDATE Unit SET Name = 'kept' WHERE Id = 13");
    upgrade->FlattenClientUnits();
    EXPECT_NE(log.Text().find("Root Client unit could not be found."), std::string::npos);
    EXPECT_EQ(Rows("SELECT Name FROM Unit WHERE Id = 13"), Lines{"kept"});
}

// A time keeper becomes a substitute with timesheet access only. The new rows cover the time up to
// the expiry, less the days a row for the same pair already covers.
TEST_P(DbUpdate33To40, TimeKeepersBecomeSubstitutes) {
    struct Case {
        const char* expiry;
        const char* existing; // start and end of a row (4, 12) already there, or null
        Lines rows;           // the new rows' dates
    };
    // Without an existing row the span runs from 1899-12-31 to the expiry, or to 2100-01-01 when
    // that is NULL. An existing row cuts it: with January to March 2005 taken and an expiry on
    // 2005-06-30, one row ends on 2004-12-31 and the other starts on 2005-04-01. A row that lies
    // after the expiry cuts nothing, and one that covers the whole span leaves no new row.
    const Case cases[] = {
        {"'2005-06-30'", nullptr, {"1899-12-31\t2005-06-30"}},
        {"'2005-06-30'",
         "'2005-01-01', '2005-03-31'",
         {"1899-12-31\t2004-12-31", "2005-04-01\t2005-06-30"}},
        {"'2005-06-30'", "'2005-08-01', '2005-12-31'", {"1899-12-31\t2005-06-30"}},
        {"NULL", "'2005-01-01', '2100-01-01'", {"1899-12-31\t2004-12-31"}},
        {"NULL", "'1899-12-31', '2005-03-31'", {"2005-04-01\t2100-01-01"}},
        {"NULL", "'1899-12-31', '2100-01-01'", {}},
    };
    // UserTimekeeper names the time keeper's Id 9, and this row leads from there to user 12, who
    // becomes the substitute.
    Sql("INSERT INTO DepartmentalTimekeepers VALUES (9, 12)");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expiry) + " " + (c.existing ? c.existing : "-"));
        // Only the substitutes are cleared between cases; the conversion empties UserTimekeeper
        // itself, as the last check of the loop shows.
        Sql("DELETE FROM SubstituteUsers");
        Sql(std::string("INSERT INTO UserTimekeeper VALUES (4, 9, ") + c.expiry + ")");
        if (c.existing)
            Sql(std::string("INSERT INTO SubstituteUsers VALUES (4, 12, ") + c.existing +
                ", 0, 1, 0, 0, 0, 1, 0, 0)");
        upgrade->ConvertUserTimekeepers();
        // The sum must be 0, so a row with any other access or notice is left out. This also keeps
        // out the seeded row, which has expense access.
        EXPECT_EQ(Rows("SELECT StartDate, EndDate FROM SubstituteUsers WHERE UserId = 4 AND "
                       "SubstituteUserId = 12 AND TimesheetAccess = 1 AND TimesheetNotify = 1 "
                       "AND ExpenseAccess + ApprovalsAccess + FullAccess + ExpenseNotify + "
                       "ApprovalsNotify + FullNotify = 0 ORDER BY StartDate"),
                  c.rows);
        // Counts the whole table, so a lost seeded row or an extra row with other flags would
        // show.
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM SubstituteUsers"),
                  Lines{std::to_string(c.rows.size() + (c.existing ? 1 : 0))});
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM UserTimekeeper"), Lines{"0"});
    }
    EXPECT_EQ(upgrade->GetErrorFlag(), 0) << log.Text();

    // Two rows for one pair are replaced; a missing time keeper is skipped.
    Sql("DELETE FROM SubstituteUsers");
    Sql("INSERT INTO SubstituteUsers VALUES (4, 12, '2001-01-01', '2001-02-01', 0, 1, 0, 0, 0, 1, "
        "0, 0), (4, 12, '2002-01-01', '2002-02-01', 0, 1, 0, 0, 0, 1, 0, 0)");
    Sql("INSERT INTO UserTimekeeper VALUES (4, 9, NULL), (5, 77, NULL)");
    upgrade->ConvertUserTimekeepers();
    // Both old rows of the pair are gone and a single one covers the full span. User 5 has no row,
    // because time keeper 77 does not exist.
    EXPECT_EQ(Rows("SELECT UserId, StartDate, EndDate, TimesheetAccess FROM SubstituteUsers"),
              Lines{"4\t1899-12-31\t2100-01-01\t1"});
    EXPECT_EQ(upgrade->GetErrorFlag(), 1);
    EXPECT_NE(log.Text().find("more than one substitute user record found for UserId 4 / "
                              "SubstituteUserId 12.  They have been deleted."),
              std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find("A UserTimekeeper record pointed to a non-existant timekeeper."),
              std::string::npos);
}

// Rows that already exist for a pair are kept and gain approval access and notice. If the last of
// them ends before 2100-01-01, a new row with approvals only follows it: for 3 and 4 it starts on
// 2006-01-01, the day after 2005-12-31. No row is added before or between the existing ones. A
// pair without rows, like 7 and 8, gets the full span.
TEST_P(DbUpdate33To40, ApprovalForwardsBecomeApprovalSubstitutes) {
    Sql("INSERT INTO ApprovalForward VALUES (7, 8), (3, 4), (5, 6)");
    Sql("INSERT INTO SubstituteUsers VALUES (3, 4, '1899-12-31', '2005-03-31', 1, 0, 0, 0, 1, 0, "
        "0, 0), (3, 4, '2005-06-01', '2005-12-31', 1, 0, 0, 0, 1, 0, 0, 0), (5, 6, '2005-01-01', "
        "'2100-01-01', 1, 0, 0, 0, 1, 0, 0, 0)");
    upgrade->ConvertApprovalForwards();
    EXPECT_EQ(Rows("SELECT UserId, SubstituteUserId, StartDate, EndDate, TimesheetAccess, "
                   "ApprovalsAccess, TimesheetNotify, ApprovalsNotify FROM SubstituteUsers ORDER "
                   "BY UserId, StartDate"),
              (Lines{"3\t4\t1899-12-31\t2005-03-31\t1\t1\t1\t1",
                     "3\t4\t2005-06-01\t2005-12-31\t1\t1\t1\t1",
                     "3\t4\t2006-01-01\t2100-01-01\t0\t1\t0\t1",
                     "5\t6\t2005-01-01\t2100-01-01\t1\t1\t1\t1",
                     "7\t8\t1899-12-31\t2100-01-01\t0\t1\t0\t1"}));
    // Unlike the time keepers, the forwards are left in their table.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ApprovalForward"), Lines{"3"});
}

// Roles 7 to 10 hold few old permissions each, so what they gain can be traced to those. Roles 1
// to 6 hold none, and what they gain comes from their names and the preferences.
TEST_P(DbUpdate33To40, RolePermissionsOf40) {
    Sql("INSERT INTO Role (Id, Name) VALUES (1, 'Administrator'), (2, 'Supervisor'), (3, "
        "'Project Leader'), (4, 'Project Leader - Full access'), (5, 'Project Leader - Limited "
        "access'), (6, 'Client Representative'), (7, 'Holder16'), (8, 'Holder10'), (9, "
        "'Holder5'), (10, 'Holder6')");
    Sql("INSERT INTO RolePermission VALUES (7, 16), (7, 7), (8, 10), (9, 5), (10, 6), (10, 77)");
    // In the results a timesheet preference of '1' leads to 122 and an expense preference of '1'
    // to 123. The task approver's settings give the project leaders 122 only, the client
    // approver's give role 6 123 only, and the supervisor's '0' gives nothing.
    Sql("INSERT INTO SystemPreferences VALUES ('TaskApproverModifyTimesheet', '1'), "
        "('TaskApproverModifyExpense', '0'), ('ClientApproverModifyExpense', '1'), "
        "('SupervisorApproverModifyTimesheet', '0')");
    upgrade->ConvertRolePermissions();
    // Role 7 ends with a 10 it did not have, while role 8 loses its old 10, so taking the old ones
    // away must not undo this new grant.
    EXPECT_EQ(Grants(7), ActionLines({{1, 1},
                                      {7, 7},
                                      {10, 10},
                                      {13, 13},
                                      {16, 16},
                                      {86, 89},
                                      {97, 105},
                                      {107, 108},
                                      {110, 114}}));
    EXPECT_TRUE(Grants(8).empty());
    EXPECT_EQ(Grants(9), ActionLines({{5, 5}, {126, 127}, {1001, 1030}}));
    EXPECT_EQ(
        Grants(10),
        ActionLines({{6, 6}, {77, 80}, {82, 85}, {91, 96}, {124, 125}, {128, 131}, {3000, 3022}}));
    // The administrator gets both 122 and 123; the end-to-end test below expects the same without
    // any of these preferences.
    EXPECT_EQ(Grants(1), ActionLines({{122, 123}}));
    EXPECT_TRUE(Grants(2).empty());
    // Only the first two project leader roles.
    EXPECT_EQ(Grants(3), ActionLines({{122, 122}}));
    EXPECT_EQ(Grants(4), ActionLines({{122, 122}}));
    EXPECT_TRUE(Grants(5).empty());
    EXPECT_EQ(Grants(6), ActionLines({{123, 123}}));
}

// The symbol is the shortest start of the name, in capitals, that no stored symbol uses. C is
// taken, so Canadian Dollar gets CA; for Col both C and CO are taken, which leaves COL. An empty
// symbol counts as missing just as NULL does, and euro gets its own sign, written below as its
// UTF-8 bytes.
TEST_P(DbUpdate33To40, CurrenciesWithoutASymbolGetOneFromTheirName) {
    Sql("INSERT INTO CurrencyInfo VALUES (1, 'C', 'Canadian'), (2, NULL, 'Canadian Dollar'), (3, "
        "'', 'euro'), (4, NULL, 'Yen'), (5, 'CO', 'Col'), (6, NULL, 'Col'), (7, NULL, 'Yuan'), "
        "(8, '$', 'Dollar')");
    upgrade->FillCurrencySymbols();
    // Symbols chosen in the same pass do not count: Yen and Yuan both take Y.
    EXPECT_EQ(
        Rows("SELECT Id, Symbol FROM CurrencyInfo ORDER BY Id"),
        (Lines{"1\tC", "2\tCA", "3\t\xe2\x82\xac", "4\tY", "5\tCO", "6\tCOL", "7\tY", "8\t$"}));
}

// Seeds a little of everything so that the conversions also meet each other's results, such as the
// payroll root being renumbered together with the old tasks.
TEST_P(DbUpdate33To40, RowTenBringsA33DatabaseTo40) {
    Sql("INSERT INTO Role (Id, Name) VALUES (1, 'Administrator'), (2, 'Timesheet')");
    Sql("INSERT INTO RolePermission VALUES (2, 23), (2, 10)");
    Sql("INSERT INTO TaskDefinition VALUES (3, NULL)");
    Sql("INSERT INTO TaskRate VALUES (4)");
    Sql("INSERT INTO Project (Id, TaskRateId) VALUES (100, 4)");
    // Two top tasks share a name, and the second one comes out as "Admin (2)".
    Sql("INSERT INTO Task (Id, ParentId, RootId, Name, HierarchyLevel, ProjectId) VALUES (101, "
        "NULL, 101, 'Admin', '1.', 100), (102, NULL, 102, 'Admin', '2.', 100)");
    Sql("INSERT INTO UserTaskAssignments VALUES (101, 7)");
    Sql("INSERT INTO PayrollItem (Id, ParentId, Name, PayrollCode, ClosedCount, HierarchyLevel) "
        "VALUES (21, NULL, 'Vacation', 'VAC', 0, '0.')");
    Sql("INSERT INTO ReportPeriod VALUES (7, 0)");
    Sql("INSERT INTO PayrollTimesheet VALUES (31, 21, 7)");
    Sql("INSERT INTO TimesheetEntry (Id, PayrollTimesheetId) VALUES (1, 31)");
    Sql("INSERT INTO TimesheetUserPreferences VALUES (7, 'Columns')");
    Sql("INSERT INTO Unit VALUES (10, NULL, 10, 1, 'Clients', '0.'), (11, 10, 10, 1, 'A', "
        "'0.0.'), (12, 11, 10, 1, 'B', '0.0.0.')");
    Sql("INSERT INTO DepartmentalTimekeepers VALUES (9, 12)");
    Sql("INSERT INTO UserTimekeeper VALUES (4, 9, NULL)");
    Sql("INSERT INTO ApprovalForward VALUES (7, 8)");
    Sql("INSERT INTO CurrencyInfo VALUES (1, NULL, 'Euro')");
    Sql("INSERT INTO TimesheetUserConfig (UserId, PayrollRateId) VALUES (7, 10)");

    // The callback is a lambda without captures and can reach only a static variable. The value
    // outlives the test, so it is set to 0 again for the run on the other product.
    static int reported;
    reported = 0;
    // Taken from the table's factory rather than from the fixture's upgrade, so that the entry of
    // row 10 is tested too.
    std::unique_ptr<VMigratorBase> step(table[10].factory(kStubs, log.Get(), 10));
    step->SetContext(context.get());
    step->SetProgressCallback([](const char16_t*, int current, int) { reported = current; });
    // Asked for before Execute, because the conversions use up the records it counts. The records
    // here add 50 x 18 = 900 to the sizes of the two scripts.
    const int total = step->GetProgressTotal();
    // Units: payroll 1 + 3 x 1, 2 tasks x 2, 1 user assignment x 2, 2 client units x 2, one time
    // keeper, one forward, one role holding 23 and one configuration.
    EXPECT_EQ(total, StubSize(kStubs, 9310) + StubSize(kStubs, 9300) + 50 * (4 + 4 + 2 + 4 + 4));
    EXPECT_TRUE(step->Execute()) << log.Text();
    // A value above the size of both scripts shows that the conversions report progress as well.
    EXPECT_GT(reported, StubSize(kStubs, 9310) + StubSize(kStubs, 9300));
    EXPECT_EQ(context->SourceVersion(), 12);
    EXPECT_EQ(Rows("SELECT BuildNumber FROM SystemInformation"), Lines{"4.0a.0"});

    // The payroll root was placed after '2.' and is renumbered with the rest, giving 0., 1. and 2.
    // Vacation's parent has a generated id, so the query prints 'parent' when Level1 matches it.
    EXPECT_EQ(Rows("SELECT Name, HierarchyLevel, TaskCode, LevelCount, CASE WHEN Level1 = "
                   "ParentId THEN 'parent' END FROM Task ORDER BY HierarchyLevel"),
              (Lines{"Admin\t0.\t\\N\t0\t\\N", "Admin (2)\t1.\t\\N\t0\t\\N",
                     "Payroll Items\t2.\tPAY\t0\t\\N", "Vacation\t2.0.\tVAC\t1\tparent"}));
    EXPECT_EQ(Rows("SELECT ProjectId, UserId FROM UserProjectAssignments"), Lines{"100\t7"});
    EXPECT_EQ(Rows("SELECT Name FROM Unit WHERE ParentId = 10 ORDER BY HierarchyLevel"),
              (Lines{"A", "A / B"}));
    // The time keeper gave timesheet access only and the forward approval access only.
    EXPECT_EQ(Rows("SELECT UserId, SubstituteUserId, TimesheetAccess, ApprovalsAccess FROM "
                   "SubstituteUsers ORDER BY UserId"),
              (Lines{"4\t12\t1\t0", "7\t8\t0\t1"}));
    // The 23 stays and brings 119 and 120, while the old 10 is removed.
    EXPECT_EQ(Grants(2), ActionLines({{23, 23}, {119, 120}}));
    EXPECT_EQ(Grants(1), ActionLines({{122, 123}}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TimesheetUserPreferences"), Lines{"0"});
    // The user configuration names payroll rate 10, and one entry is made for that rate.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM PayrollRateEntry WHERE PayrollRateId = 10"), Lines{"1"});
    // No date format was stored, so the step writes this default.
    EXPECT_EQ(Rows("SELECT PreferenceValue FROM SystemPreferences WHERE Name = "
                   "'UserPrefs.DateFormat'"),
              Lines{"%B %#d, %Y"});
}

TEST_P(DbUpdate33To40, RowTenStopsBeforeThe40ConversionsWhenItMissesItsVersion) {
    SetScript(10, 9300);
    Sql("INSERT INTO SystemPreferences VALUES ('UserPrefs.DateFormat', '%d/%m/%Y')");
    Sql("INSERT INTO TimesheetUserPreferences VALUES (7, 'Columns')");
    Sql("INSERT INTO Role (Id, Name) VALUES (1, 'Administrator')");
    Sql("INSERT INTO Unit VALUES (10, NULL, 10, 1, 'Clients', '0.')");
    EXPECT_THROW(RunRow(10), VMigratorException);
    // The conversions before the scripts ran; those after them did not.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TimesheetUserPreferences"), Lines{"0"});
    // The administrator's 122 and 123 are granted only after the version check.
    EXPECT_TRUE(Grants(1).empty());

    // The same context is used again with a script that does move the build number, and the step
    // then completes.
    SetScript(10, 9310);
    EXPECT_TRUE(RunRow(10)) << log.Text();
    // An existing date format stays.
    EXPECT_EQ(Rows("SELECT PreferenceValue FROM SystemPreferences WHERE Name = "
                   "'UserPrefs.DateFormat'"),
              Lines{"%d/%m/%Y"});
}

INSTANTIATE_LIVE(DbUpdate33To40);

} // namespace
