// The update steps of the 3.x releases (rows 0 to 9) end to end on both products with stub
// scripts that move the build number: the version checks, the billable units, the copy of
// action 6, the role grants and the naming preferences.
#include "migrator/RepairFixture.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/updates/VUpdate6To11.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

#define STUB(id, text)                                                                             \
    { id, text, sizeof(text) - 1 }
// The entry with id 0 ends the list, and the tests also use 0 to leave a row without a script, so
// a stub needs another id. The stored length leaves out the closing null character that sizeof
// counts.
const VScriptResource kStubs[] = {
    STUB(9100, "UPDATE SystemInformation SET BaseCurrencyId = BaseCurrencyId\n;\n"),
    STUB(9101, "UPDATE SystemInformation SET BuildNumber = '3.2.0.1'\n;\n"),
    STUB(9103, "UPDATE SystemInformation SET BuildNumber = '3.2b.0'\n;\n"),
    STUB(9105, "UPDATE SystemInformation SET BuildNumber = '3.2c.0'\n;\n"),
    STUB(9107, "UPDATE SystemInformation SET BuildNumber = '3.3b.0'\n;\n"),
    STUB(9109, "UPDATE SystemInformation SET BuildNumber = '3.3.0.1'\n;\n"),
    {0, nullptr, 0},
};
#undef STUB

class DbUpdate3x : public StepFixture {
protected:
    void SetUp() override {
        StepFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this test the
        // statements below would still run.
        if (IsSkipped())
            return;
        // Upgrades run a script that changes nothing; the fix-ups move the build number.
        for (int row = 0; row <= 9; ++row)
            SetScript(row, row % 2 ? 9100 + row : 9100);
        // The stubs are UPDATE statements: without this row they would change nothing and the
        // build number could not move.
        Sql("INSERT INTO SystemInformation (BaseCurrencyId, BuildNumber) VALUES (3, '3.1.0')");
    }
    // Declaring RunRow here hides the base overload, so the call has to name StepFixture.
    bool RunRow(int row) { return StepFixture::RunRow(kStubs, row); }
    Lines Grants(int role) {
        return Rows("SELECT ActionId FROM RolePermission WHERE RoleId = " + std::to_string(role) +
                    " ORDER BY ActionId");
    }
};

// Keeps the order it is given, while Grants sorts by action, so pass the ids in ascending order.
Lines Actions(std::vector<int> ids) {
    Lines lines;
    for (int id : ids)
        lines.push_back(std::to_string(id));
    return lines;
}

TEST_P(DbUpdate3x, RowsZeroToNineBringA31DatabaseTo33) {
    Sql("INSERT INTO Role (Id, Name) VALUES (1, 'Administrator'), (2, 'Project Leader'), "
        "(3, 'Project Leader - All Tasks'), (4, 'Project Leader - Full access')");
    // Holding action 6 earns a role action 26, so roles 1 and 2 get it and role 3 does not. Role 2
    // also has 28 already, which must be neither doubled nor treated as an error.
    Sql("INSERT INTO RolePermission VALUES (1, 6), (2, 6), (2, 28)");
    // Root 1 is billable, root 3 is not; unit 4 under root 3 is billable already.
    Sql("INSERT INTO Unit VALUES (1, 1, 1), (2, 1, 0), (3, 3, 0), (4, 3, 1), (5, 1, 0)");
    Sql("INSERT INTO SystemPreferences VALUES ('TaskName', 'Job')");
    Sql("INSERT INTO UserHiearchy VALUES (2, 1), (3, 1)");
    // The user of "admin" keeps their own value; the user of "root" gets one.
    Sql("INSERT INTO Login VALUES ('admin', 7), ('root', 8)");
    // The doubled quote stores it's. Preference rows are copied out and back, so a copy that put
    // the value into SQL unescaped would break on it.
    Sql("INSERT INTO UserPreferences VALUES (7, 'ExpenseEntry.DisplayTaskFullPathName', '0'), "
        "(8, 'Quote', 'it''s')");
    Sql("INSERT INTO UserSettings VALUES (7, 'Setting', NULL), (8, 'Other', 'v')");
    const char* builds[] = {"3.2.0.1", "3.2.0.1", "3.2b.0", "3.2b.0",  "3.2c.0",
                            "3.2c.0",  "3.3b.0",  "3.3b.0", "3.3.0.1", "3.3.0.1"};
    for (int row = 0; row <= 9; ++row) {
        EXPECT_TRUE(RunRow(row)) << "row " << row << "\n" << log.Text();
        EXPECT_EQ(Rows("SELECT BuildNumber FROM SystemInformation"), Lines{builds[row]})
            << "row " << row;
        EXPECT_EQ(context->SourceVersion(), table[static_cast<size_t>(row)].to);
    }
    // Action 6 was seeded and 26 to 31 are listed here; the loop adds the 45 actions from 32 to
    // 76, which makes 52.
    std::vector<int> administrator = {6, 26, 27, 28, 29, 30, 31};
    for (int action = 32; action <= 76; ++action)
        administrator.push_back(action);
    EXPECT_EQ(Grants(1), Actions(administrator));
    EXPECT_EQ(Grants(2), Actions({6, 26, 28, 29, 30, 31}));
    EXPECT_EQ(Grants(3), Actions({28, 29, 30, 31}));
    // Role 4 shares the start of its name with roles 2 and 3, so grants matched on that start
    // would show up here.
    EXPECT_TRUE(Grants(4).empty());
    // Units 2 and 5 take the flag of root 1. Unit 4 stays billable under root 3, which is not: the
    // step switches the flag on but does not clear it.
    EXPECT_EQ(Rows("SELECT Id, Billable FROM Unit ORDER BY Id"),
              (Lines{"1\t1", "2\t1", "3\t0", "4\t1", "5\t1"}));
    // The links move to the table with the other spelling. They had no dates before, so they get a
    // range wide enough to hold at any usual date.
    EXPECT_EQ(Rows("SELECT UserId, SupervisorId, StartDate, EndDate FROM UserHierarchy ORDER BY "
                   "UserId"),
              (Lines{"2\t1\t1899-12-31\t2100-01-01", "3\t1\t1899-12-31\t2100-01-01"}));
    EXPECT_EQ(Rows("SELECT UserId, Name, PreferenceValue FROM UserPreferences ORDER BY UserId, "
                   "Name"),
              (Lines{"7\tExpenseEntry.DisplayTaskFullPathName\t0",
                     "8\tExpenseEntry.DisplayTaskFullPathName\t1", "8\tQuote\tit's"}));
    // Rows prints NULL as \N, which shows that the rebuild did not turn it into empty text.
    EXPECT_EQ(Rows("SELECT UserId, Name, SettingValue FROM UserSettings ORDER BY UserId"),
              (Lines{"7\tSetting\t\\N", "8\tOther\tv"}));
    // The rebuilt tables have their keys, and no temporary table is left.
    EXPECT_FALSE(database->Kept().TryExec(u"INSERT INTO UserSettings VALUES (8, 'Other', 'w')"));
    EXPECT_FALSE(database->Kept().TryExec(u"SELECT * FROM TempUserPreferences"));
    // Names already set are kept and the missing ones filled with defaults; the plural is Tasks
    // even though the singular is Job.
    EXPECT_EQ(Rows("SELECT Name, PreferenceValue FROM SystemPreferences ORDER BY Name"),
              (Lines{"ProjectName\tProject", "ProjectNamePlural\tProjects", "TaskName\tJob",
                     "TaskNamePlural\tTasks"}));
}

TEST_P(DbUpdate3x, AnAdministratorHoldingANewActionFailsTheStepButNotTheWalk) {
    Sql("UPDATE SystemInformation SET BuildNumber = '3.2c.0'");
    Sql("INSERT INTO Role (Id, Name) VALUES (1, 'Administrator')");
    Sql("INSERT INTO RolePermission VALUES (1, 40)");
    // Made through the table's factory instead of RunRow, so that the step's flags can be read
    // after Execute.
    std::unique_ptr<VMigratorBase> step(table[6].factory(kStubs, log.Get(), 6));
    step->SetContext(context.get());
    EXPECT_FALSE(step->Execute());
    EXPECT_EQ(step->GetErrorFlag(), 1);
    EXPECT_EQ(step->GetFatalFlag(), 0);
    EXPECT_NE(log.Text().find("Failed to update Role Permissions, your administrator role may be "
                              "missing some permissions"),
              std::string::npos);
    // Action 40 is among those this step grants. Once it collides, none of the step's other grants
    // to the role may remain.
    EXPECT_EQ(Grants(1), Lines{"40"});
    // The version moves on in spite of the false result, so the rows after this one can still run.
    EXPECT_EQ(context->SourceVersion(), 10);
}

TEST_P(DbUpdate3x, ActionSixIsCopiedPageByPageAndAMissedVersionStopsFirst) {
    std::string values;
    for (int role = 1; role <= 600; ++role)
        values += std::string(role > 1 ? ", " : "") + "(" + std::to_string(role) + ", 6)";
    // With 600 holders, a copy that ended after an early page would fall short of the count below.
    // The test adds no Role rows, so the copy works from RolePermission alone.
    Sql("INSERT INTO RolePermission VALUES " + values);
    // Without its fix-up script the upgrade stays at 3.1 and copies nothing.
    SetScript(1, 0);
    EXPECT_THROW(RunRow(0), VMigratorException);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM RolePermission WHERE ActionId = 26"), Lines{"0"});
    SetScript(1, 9101);
    // The failed try left the build at 3.1.0, since 9100 does not touch it, so the same row can
    // run again.
    EXPECT_TRUE(RunRow(0));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM RolePermission WHERE ActionId = 26"), Lines{"600"});
}

TEST_P(DbUpdate3x, The32cUpdateGoesOnWithoutTheOldHierarchyTable) {
    Sql("UPDATE SystemInformation SET BuildNumber = '3.2b.0'");
    Sql("DROP TABLE UserHiearchy");
    Sql("INSERT INTO UserPreferences VALUES (1, 'A', 'a'), (1, 'B', 'b')");
    // Row 4 takes 9100 from its own row and 9105 from row 5. The two preference rows count twice
    // each and add 4, and the dropped table has to count as no links instead of failing the total.
    VUpdate8To9 step(kStubs, log.Get(), 4, context.get());
    // Scripts, no links, and each preference row out and back.
    EXPECT_EQ(step.GetProgressTotal(), StubSize(kStubs, 9100) + StubSize(kStubs, 9105) + 2 * 2);
    EXPECT_TRUE(step.Execute()) << log.Text();
    EXPECT_EQ(Rows("SELECT BuildNumber FROM SystemInformation"), Lines{"3.2c.0"});
    EXPECT_EQ(Rows("SELECT Name FROM UserPreferences ORDER BY Name"), (Lines{"A", "B"}));
}

TEST_P(DbUpdate3x, AFailedRebuildLeavesTheTableAsItWas) {
    // Two settings of one key: the rebuilt table's key refuses the second.
    Sql("INSERT INTO UserSettings VALUES (8, 'Other', 'v'), (8, 'Other', 'w')");
    VUpdate8To9 step(kStubs, log.Get(), 4, context.get());
    // The argument 1 selects UserSettings. The rebuild is called on its own, so neither scripts
    // nor version checks play a part.
    EXPECT_ANY_THROW(step.RebuildPreferenceTable(1));
    EXPECT_EQ(Rows("SELECT SettingValue FROM UserSettings ORDER BY SettingValue"),
              (Lines{"v", "w"}));
    EXPECT_FALSE(database->Kept().TryExec(u"SELECT * FROM TempUserSettings"));
}

TEST_P(DbUpdate3x, FixUpsCountOneUnitOrNoneWithoutAScript) {
    Sql("UPDATE SystemInformation SET BuildNumber = '3.2.0.1'");
    VUpdate7To7 fixUp(kStubs, log.Get(), 1, context.get());
    // A fix-up counts as one unit whatever the length of its script, unlike the upgrades, whose
    // totals include the script sizes.
    EXPECT_EQ(fixUp.GetProgressTotal(), 1);
    SetScript(7, 0);
    VUpdate10To10 bare(kStubs, log.Get(), 7, context.get());
    EXPECT_EQ(bare.GetProgressTotal(), -1);
}

INSTANTIATE_LIVE(DbUpdate3x);

} // namespace
