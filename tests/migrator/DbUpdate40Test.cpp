// The update steps of the 4.0 releases (rows 11 to 14) end to end on both products with stub
// scripts that move the build number: the expense and name repairs, the role grants of 4.0 and
// 4.1 and the version checks.
#include "migrator/RepairFixture.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/updates/VUpdate12To14.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

#define STUB(id, text)                                                                             \
    { id, text, sizeof(text) - 1 }
const VScriptResource kStubs[] = {
    STUB(9200, "UPDATE SystemInformation SET BaseCurrencyId = BaseCurrencyId\n;\n"),
    STUB(9213, "UPDATE SystemInformation SET BuildNumber = '4.0b.0'\n;\n"),
    STUB(9215, "UPDATE SystemInformation SET BuildNumber = '4.1.0.1'\n;\n"),
    {0, nullptr, 0},
};
#undef STUB

class DbUpdate40 : public StepFixture {
protected:
    void SetUp() override {
        StepFixture::SetUp();
        if (IsSkipped())
            return;
        // Indexed by row minus 11, so row 13 gets 9213 and row 15 gets 9215. Row 15 is not run
        // itself, but row 14 needs its script to reach 4.1.0.1.
        const int ids[] = {9200, 9200, 9213, 9200, 9215};
        for (int row = 11; row <= 15; ++row)
            SetScript(row, ids[row - 11]);
        Sql("INSERT INTO SystemInformation (BaseCurrencyId, BuildNumber) VALUES (3, '4.0a.0')");
    }
    bool RunRow(int row) { return StepFixture::RunRow(kStubs, row); }
    // Looks roles up by name because the walk creates the role Expenses, whose id the test cannot
    // know. There is no DISTINCT, so a grant made twice would show as two lines.
    Lines Grants(const std::string& role) {
        return Rows("SELECT p.ActionId FROM RolePermission p, Role r WHERE p.RoleId = r.Id AND "
                    "r.Name = '" +
                    role + "' ORDER BY p.ActionId");
    }
};

TEST_P(DbUpdate40, RowsElevenToFourteenBringA40DatabaseTo41) {
    Sql("INSERT INTO Role (Id, Name) VALUES (101, 'Administrator'), (102, 'Supervisor'), "
        "(103, 'Project Leader'), (104, 'Project Leader - Limited access'), (105, 'Reports'), "
        "(106, 'All Reports'), (107, 'Timesheet'), (108, 'Kestrix')");
    Sql("INSERT INTO Action VALUES (25), (3001), (3002)");
    // Reports holds action 25 before the walk, and it must still be listed once afterwards.
    Sql("INSERT INTO RolePermission VALUES (105, 25)");
    Sql("INSERT INTO SystemPreferences VALUES ('Timesheet.AllowUnsubmit', '0'), "
        "('Timesheet.AllowCopyPreviousTime', '1')");
    Sql("INSERT INTO Expense (Id, ApprovalStatus, Closed) VALUES (501, 0, 0), (502, 0, 1)");
    // Entries 1 to 3 belong to no expense, while entry 4 already belongs to 501 and must stay
    // there.
    Sql("INSERT INTO ExpenseEntry VALUES (1, 4, NULL), (2, 9, NULL), (3, 4, NULL), (4, 4, 501)");
    Sql("INSERT INTO EmailNotifyTmplt VALUES (1, 'Note: $LASTACCESSINFO')");
    Sql("INSERT INTO Task VALUES (5, 'Admin', NULL), (7, 'Admin', NULL)");
    Sql("INSERT INTO TaskRate VALUES (1)");
    Sql("INSERT INTO TimesheetUserConfig VALUES (1, 10)");

    // Row 12 already reaches 4.0b.0 through the script of row 13, so that build appears twice.
    const char* builds[] = {"4.0a.0", "4.0b.0", "4.0b.0", "4.1.0.1"};
    for (int row = 11; row <= 14; ++row) {
        EXPECT_TRUE(RunRow(row)) << "row " << row << "\n" << log.Text();
        EXPECT_EQ(Rows("SELECT BuildNumber FROM SystemInformation"), Lines{builds[row - 11]});
    }
    EXPECT_EQ(context->SourceVersion(), 14);

    // Each pair is a range with both ends included: {1018, 1024} stands for seven actions.
    EXPECT_EQ(Grants("Project Leader"), ActionLines({{20, 20}, {24, 25}, {1018, 1024}}));
    // The longer name begins with Project Leader, so a grant matched on the start of the name
    // would show up here.
    EXPECT_TRUE(Grants("Project Leader - Limited access").empty());
    EXPECT_EQ(Grants("All Reports"),
              ActionLines({{25, 25}, {132, 132}, {1003, 1003}, {1010, 1011}, {1013, 1031}}));
    EXPECT_EQ(Grants("Reports"),
              ActionLines(
                  {{25, 25}, {132, 132}, {1003, 1003}, {1010, 1011}, {1013, 1037}, {1103, 1103}}));
    // Unsubmitting is off, copying the previous time on.
    EXPECT_EQ(Grants("Timesheet"), ActionLines({{25, 25}, {132, 132}, {147, 148}, {150, 150}}));
    EXPECT_EQ(Grants("Kestrix"), ActionLines({{3001, 3002}}));
    // No such role was seeded: the walk has to create it, enabled and with its description, before
    // it can grant to it.
    EXPECT_EQ(Grants("Expenses"), ActionLines({{23, 23}, {25, 25}, {119, 120}, {145, 145}}));
    EXPECT_EQ(Rows("SELECT Description, Disabled FROM Role WHERE Name = 'Expenses'"),
              Lines{"General permission with the ability to submit expenses.\t0"});
    const Lines administrator = Grants("Administrator");
    // The sum is 56. Since Grants does not remove duplicates, a doubled grant would raise the
    // count as well.
    EXPECT_EQ(administrator.size(), 30u + 2 + 1 + 16 + 6 + 1);
    EXPECT_EQ(administrator.back(), "3002");

    // User 4's loose entries share one new expense, user 9's has another.
    EXPECT_EQ(Rows("SELECT Id, ApprovalStatus FROM Expense WHERE Id IN (501, 502) ORDER BY Id"),
              (Lines{"501\t3", "502\t0"}));
    // Sorted by entry id, so index 0 is entry 1 and index 3 is entry 4.
    const Lines expenses = Rows("SELECT ExpenseId FROM ExpenseEntry ORDER BY Id");
    EXPECT_EQ(expenses[0], expenses[2]);
    EXPECT_NE(expenses[0], expenses[1]);
    EXPECT_EQ(expenses[3], "501");
    // Only the placeholder is replaced; the text before it stays.
    EXPECT_EQ(Rows("SELECT Body FROM EmailNotifyTmplt"),
              Lines{"Note: According to the system, you last saved your timesheet on $LASTSAVED"});
    // Task 5 keeps its name. Task 7 gets the number of the repetition, 2, and not its id.
    EXPECT_EQ(Rows("SELECT Name FROM Task ORDER BY Id"), (Lines{"Admin", "Admin (2)"}));
    // Rate 1 and payroll rate 10 were seeded without entries, and the walk gives each of them
    // exactly one.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TaskRateEntry WHERE TaskRateId = 1"), Lines{"1"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM PayrollRateEntry WHERE PayrollRateId = 10"), Lines{"1"});
}

TEST_P(DbUpdate40, TheUpgradeTo41StopsBeforeAnyGrantWhenItMissesItsVersion) {
    Sql("UPDATE SystemInformation SET BuildNumber = '4.0b.0'");
    Sql("INSERT INTO Role (Id, Name) VALUES (101, 'Administrator')");
    Sql("INSERT INTO ExpenseEntry VALUES (1, 4, NULL)");
    SetScript(15, 0);
    // With the script of row 15 taken away, 9200 leaves the build at 4.0b.0, so the version check
    // throws.
    EXPECT_THROW(RunRow(14), VMigratorException);
    EXPECT_TRUE(Grants("Administrator").empty());
    // The expense repairs ran before the scripts.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ExpenseEntry WHERE ExpenseId IS NULL"), Lines{"0"});
}

TEST_P(DbUpdate40, ProgressTotalsCountScriptsTasksAndLooseEntries) {
    Sql("INSERT INTO ExpenseEntry VALUES (1, 4, NULL), (2, 9, NULL), (3, 9, 77)");
    Sql("INSERT INTO Task VALUES (5, 'A', NULL), (6, 'B', 5), (7, 'C', NULL)");
    // Entries 1 and 2 have no expense and count 50 each, which adds 100. Entry 3 names expense 77
    // and adds nothing.
    VUpdate13To14 to41(kStubs, log.Get(), 14, context.get());
    EXPECT_EQ(to41.GetProgressTotal(), StubSize(kStubs, 9200) + StubSize(kStubs, 9215) + 50 * 2);
    // The three tasks count 100 each, whether or not their last column is set, which adds 300 to
    // the two scripts.
    VUpdate12To13 to40b(kStubs, log.Get(), 12, context.get());
    EXPECT_EQ(to40b.GetProgressTotal(), StubSize(kStubs, 9200) + StubSize(kStubs, 9213) + 100 * 3);
    SetScript(11, 0);
    VUpdate12To12 bare(kStubs, log.Get(), 11, context.get());
    // Without a script the total is -1 and not 0, so it cannot be taken for a step with no work.
    EXPECT_EQ(bare.GetProgressTotal(), -1);
}

INSTANTIATE_LIVE(DbUpdate40);

} // namespace
