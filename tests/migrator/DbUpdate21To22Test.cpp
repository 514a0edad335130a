// The upgrade from 5.7 to 5.8 on a company holding date texts in the old free form: the report
// filter dates, the usage statistics' last attempt and a date-typed user-defined field (its
// settings and its values) take the "DMY:" form; "$Today" and empty texts stay, a text that is
// no date becomes empty, and texts of other names are left alone.
#include "migrator/MigratorDbSupport.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/steps/StepTable.h"
#include "migrator/updates/VUpdate21To22.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DbUpdate21To22 : public testing::TestWithParam<Product> {
protected:
    void SetUp() override { SKIP_WITHOUT_SERVER(); }
    TemporaryLog log;
};

TEST_P(DbUpdate21To22, StoredDateTextsTakeTheDayMonthYearForm) {
    TestDatabase company(GetParam(), NewCompany(GetParam()));
    AdminConnection direct = company.Direct();
    const char16_t* const rows[] = {
        u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES "
        u"(1, 'R_Hours.Filter.optStartdate', '2026-03-01'), "
        u"(1, 'R_Hours.Filter.optEnddate', '$today'), "
        u"(1, 'R_Hours.Filter.optUser', '2026-03-01'), "
        u"(1, 'R_Costs.Filter.optFromdate', '  '), "
        u"(1, 'Quickbooks.Lastdate', '2024-02-29')",
        u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
        u"('R_Costs.Filter.optFromdate', 'no date at all'), "
        u"('UsageStatisticsSendAttempt', '2026-02-03 04:05:06'), "
        u"('TimesheetEntry.Info1.type', 'date'), "
        u"('TimesheetEntry.Info1.minimum', '2026-01-01'), "
        u"('TimesheetEntry.Info2.type', 'Text')",
        u"INSERT INTO RpSettings (RootActionId, Name, SettingValue) VALUES "
        u"(5, 'Filter.optStartdate', '2025-12-31')",
        u"INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, RowPosition, "
        u"IsReportable, Info1, Info2) VALUES (501, 1, '2026-03-04', 1, 0, 1, '2026-03-04', "
        u"'2026-03-04'), (502, 1, '2026-03-05', 1, 0, 1, '', '')",
    };
    for (const char16_t* row : rows)
        direct.Exec(row);

    VMigrationContext context(log.Get());
    context.SetupRawOdbcSource(company.ConnectionString().GetText());
    context.SourceConnection().OpenForWriting();
    const int row = FindStepRow(21, 22);
    ASSERT_GE(row, 0);
    std::unique_ptr<VMigratorBase> made(
        GetStepTable()[static_cast<size_t>(row)].factory(VModuleHandle{}, log.Get(), row));
    auto* step = dynamic_cast<VUpdate21To22*>(made.get());
    ASSERT_NE(step, nullptr) << "row 30 runs the generic step";
    step->SetContext(&context);
    // Two filter preferences of people, one of the system, one report setting, the attempt,
    // the field's one value and its minimum.
    EXPECT_EQ(step->GetExtraWork(), 2 + 1 + 1 + 1 + 1 + 1 + 1);
    step->AfterUpdateScript();

    EXPECT_EQ(direct.Rows(u"SELECT Name, PreferenceValue FROM UserPreferences WHERE UserId = 1 "
                          u"AND (Name LIKE 'R_%' OR Name LIKE 'Quickbooks%') ORDER BY Name"),
              (std::vector<std::string>{"Quickbooks.Lastdate\tDMY:29/02/2024",
                                        "R_Costs.Filter.optFromdate\t  ",
                                        "R_Hours.Filter.optEnddate\t$today",
                                        "R_Hours.Filter.optStartdate\tDMY:01/03/2026",
                                        "R_Hours.Filter.optUser\t2026-03-01"}));
    EXPECT_EQ(direct.Rows(u"SELECT Name, PreferenceValue FROM SystemPreferences WHERE Name IN "
                          u"('R_Costs.Filter.optFromdate', 'UsageStatisticsSendAttempt', "
                          u"'TimesheetEntry.Info1.minimum') ORDER BY Name"),
              (std::vector<std::string>{"R_Costs.Filter.optFromdate\t",
                                        "TimesheetEntry.Info1.minimum\tDMY:01/01/2026",
                                        "UsageStatisticsSendAttempt\tDMY:03/02/2026 04:05:06"}));
    EXPECT_EQ(direct.Rows(u"SELECT SettingValue FROM RpSettings WHERE RootActionId = 5"),
              std::vector<std::string>{"DMY:31/12/2025"});
    EXPECT_EQ(direct.Rows(u"SELECT Id, Info1, Info2 FROM TimesheetEntry WHERE Id > 500 ORDER BY "
                          u"Id"),
              (std::vector<std::string>{"501\tDMY:04/03/2026\t2026-03-04", "502\t\t"}));
    context.DisconnectAll();
}

INSTANTIATE_LIVE(DbUpdate21To22);

} // namespace
