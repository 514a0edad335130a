// The update steps of rows 15 to 21 run end to end on both products with stub scripts: each
// moves the build number as its release's script did, the upgrades check the version they
// reach, and the conversions run where their step puts them.
#include "migrator/RepairFixture.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/updates/VUpdate14To17.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

enum StubScript : int {
    kFix14 = 9015,
    kTo15 = 9016,
    kFix15 = 9017,
    kTo16 = 9018,
    kFix16 = 9019,
    kTo17 = 9020,
    kFix17 = 9021,
    kStays = 9022,
};

// The size leaves out the terminating zero, which works only while text is a string literal; with
// a pointer, sizeof would give the pointer's size.
#define STUB(id, text)                                                                             \
    { id, text, sizeof(text) - 1 }
// The kTo scripts only create a table; the kFix scripts move the build number. kStays updates a
// row without changing it, so the build number stays put. The entry with id 0 ends the list.
const VScriptResource kStubs[] = {
    STUB(kFix14, "UPDATE SystemInformation SET BuildNumber = '4.1.0.1'\n;\n"),
    STUB(kTo15, "CREATE TABLE ExchangeRate (Id INT)\n;\n"),
    STUB(kFix15, "UPDATE SystemInformation SET BuildNumber = '4.5.0.0'\n;\n"),
    STUB(kTo16, "CREATE TABLE ServerStatus (Id INT)\n;\n"),
    STUB(kFix16, "UPDATE SystemInformation SET BuildNumber = '4.6.0.0'\n;\n"),
    STUB(kTo17, "CREATE TABLE ApprovalPath (Id INT)\n;\n"),
    STUB(kFix17, "UPDATE SystemInformation SET BuildNumber = '4.9.0.1'\n;\n"),
    STUB(kStays, "UPDATE SystemInformation SET BaseCurrencyId = BaseCurrencyId\n;\n"),
    {0, nullptr, 0},
};
#undef STUB

class DbScriptedStep : public StepFixture {
protected:
    void SetUp() override {
        StepFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // statements below would run with no server.
        if (IsSkipped())
            return;
        // The position decides the row: index 0 is row 15, index 6 is row 21.
        const int ids[] = {kFix14, kTo15, kFix15, kTo16, kFix16, kTo17, kFix17};
        for (int row = 15; row <= 21; ++row)
            SetScript(row, ids[row - 15]);
        Sql("INSERT INTO SystemInformation (BaseCurrencyId, BuildNumber) VALUES (3, '4.1.0.0')");
    }
    bool RunRow(int row) { return StepFixture::RunRow(kStubs, row); }
    std::string Build() { return Rows("SELECT BuildNumber FROM SystemInformation")[0]; }
};

TEST_P(DbScriptedStep, RowsFifteenToTwentyOneBringA41DatabaseTo49) {
    // Task.Info2 is blank, so it and its enable flag vanish although the flag is '1'; User.Info1
    // has a name and gains a type and a required setting.
    Sql("INSERT INTO SystemPreferences VALUES ('User.Info1', 'Badge'), ('Task.Info2', ' '), "
        "('Task.EnableInfo2', '1'), ('R_7.Filter.opt.startdate', '2006-01-02')");
    Sql("INSERT INTO UserPreferences VALUES (1, 'R_5.Filter.opt.startdate', 'Mar 5, 2004'), "
        "(1, 'R_5.Filter.opt.enddate', 'no date')");
    Sql("INSERT INTO TaskTimesheet (TaskId, ReportPeriodId) VALUES (40, 50)");
    const std::string sheet = Rows("SELECT Id FROM TaskTimesheet")[0];
    // Two entries on one timesheet and one day are the duplicate that has to be split over two
    // timesheets.
    Sql("INSERT INTO TimesheetEntry VALUES (1, " + sheet + ", '2006-03-01'), (2, " + sheet +
        ", '2006-03-01')");
    Sql("INSERT INTO CurrencyInfo VALUES (1, '$', 'US Dollar'), (2, '$', 'Canadian Dollar')");

    struct Case {
        int row;
        const char* build;
    };
    const Case cases[] = {{15, "4.1.0.1"}, {16, "4.5.0.0"}, {17, "4.5.0.0"}, {18, "4.6.0.0"},
                          {19, "4.6.0.0"}, {20, "4.9.0.1"}, {21, "4.9.0.1"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(RunRow(c.row)) << "row " << c.row << "\n" << log.Text();
        EXPECT_EQ(Build(), c.build) << "row " << c.row;
        EXPECT_EQ(context->SourceVersion(), table[static_cast<size_t>(c.row)].to);
    }
    // Row 16: information fields and the users' filter dates (the unreadable one stays until
    // rows 17 and 18 drop it); rows 17 and 18: duplicate entries, currencies, all filter dates.
    EXPECT_EQ(Rows("SELECT Name, PreferenceValue FROM SystemPreferences ORDER BY Name"),
              (Lines{"R_7.Filter.opt.startdate\tJanuary 02, 2006", "User.Info1\tBadge",
                     "User.Info1.required\t0", "User.Info1.type\tText"}));
    EXPECT_EQ(Rows("SELECT Name, PreferenceValue FROM UserPreferences ORDER BY Name"),
              (Lines{"R_5.Filter.opt.startdate\tMarch 05, 2004"}));
    EXPECT_EQ(Rows("SELECT COUNT(DISTINCT TaskTimesheetId) FROM TimesheetEntry"), Lines{"2"});
    EXPECT_EQ(Rows("SELECT Symbol FROM CurrencyInfo ORDER BY Id"), (Lines{"$", "$(2)"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ApprovalPath"), Lines{"0"});
}

TEST_P(DbScriptedStep, AnUpgradeThatMissesItsVersionStopsBeforeItsLaterConversions) {
    Sql("UPDATE SystemInformation SET BuildNumber = '4.5.0.0'");
    SetScript(19, kStays);
    Sql("INSERT INTO UserPreferences VALUES (1, 'R_5.Filter.opt.startdate', 'Mar 5, 2004')");
    Sql("INSERT INTO CurrencyInfo VALUES (1, '$', 'US Dollar'), (2, '$', 'Canadian Dollar')");
    try {
        RunRow(18);
        FAIL();
    } catch (const VMigratorException& e) {
        EXPECT_EQ(std::string(Vantrel::WideToUtf8(e.GetMessage()).GetText()),
                  "Update was not successful.");
    }
    // The currencies were repaired before the scripts; the filter dates were not converted.
    EXPECT_EQ(Rows("SELECT Symbol FROM CurrencyInfo ORDER BY Id"), (Lines{"$", "$(2)"}));
    EXPECT_EQ(Rows("SELECT PreferenceValue FROM UserPreferences"), Lines{"Mar 5, 2004"});
    // The query works only if the table exists, so the first script did run before the step
    // stopped.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ServerStatus"), Lines{"0"});
}

TEST_P(DbScriptedStep, TheProgressTotalCountsScriptsAndTheRecordsToConvert) {
    Sql("UPDATE SystemInformation SET BuildNumber = '4.5.0.0'");
    Sql("INSERT INTO UserPreferences VALUES (1, 'R_5.Filter.opt.startdate', 'Mar 5, 2004')");
    Sql("INSERT INTO SystemPreferences VALUES ('R_7.Filter.opt.startdate', '2006-01-02')");
    Sql("INSERT INTO TimesheetEntry VALUES (1, 7, '2006-03-01'), (2, 7, '2006-03-01'), "
        "(3, 7, '2006-03-02')");
    // Four records at 100 units each add 400 to the sizes of the two scripts; the fix-up below
    // counts its script alone.
    VUpdate15To16 upgrade(kStubs, log.Get(), 18, context.get());
    EXPECT_EQ(upgrade.GetProgressTotal(),
              StubSize(kStubs, kTo16) + StubSize(kStubs, kFix16) + 100 * (2 + 1 + 1));
    VUpdate17To17 fixUp(kStubs, log.Get(), 21, context.get());
    EXPECT_EQ(fixUp.GetProgressTotal(), StubSize(kStubs, kFix17));
    // A product without a script of the row runs none and counts none.
    SetScript(21, 0);
    VUpdate17To17 bare(kStubs, log.Get(), 21, context.get());
    EXPECT_EQ(bare.GetProgressTotal(), 0);
    EXPECT_TRUE(bare.Execute());
    EXPECT_EQ(Build(), "4.5.0.0");
}

INSTANTIATE_LIVE(DbScriptedStep);

} // namespace
