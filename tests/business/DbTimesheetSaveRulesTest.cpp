// The business rules of a timesheet save end to end, on both products: a stored weekly
// timesheet, its rule input with the owner's weekly days off, a stored validation rule and a
// stored overtime rule assigned to the owner.
#include "business/RefusalCheck.h"
#include "business/RuleTestHelpers.h"
#include "business/RulesDbFixture.h"
#include "business/rules/ApplyBusinessRule.h"
#include "business/rules/OvertimeRuleTemplateParameters.h"
#include "business/rules/TimesheetRuleData.h"
#include "business/rules/TimesheetRuleStore.h"
#include "business/rules/VBLOvertimeRule.h"
#include "business/rules/VBLPayrollRateAdjustment.h"

#include "business/language/VLanguage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

class DbTimesheetSaveRules : public RulesDb {
protected:
    void SetUp() override {
        RulesDb::SetUp();
        if (!company)
            return;
        // The rules word their messages in the system's default language.
        Sql(u"UPDATE SystemInformation SET DefaultLanguageId = 1");
        VLanguageRegistry::LoadLanguages(*tdb);
        UsePeriods(1, 0);
        owner = MakeOwner(u"Ward");
        VBLUserPreferences preferences(tdb, Ref(owner));
        preferences.SetPreference(u"Timesheet.DayOfWeekHoliday0", u"1");
        preferences.SetPreference(u"Timesheet.DayOfWeekHoliday6", u"1");
    }

    void AssignBoth(const VSQLDatum& validation, const VSQLDatum& overtime) {
        for (const auto& [table, column, id] :
             {std::tuple{u"UserValidationRule", u"ValidationRuleId", validation},
              std::tuple{u"UserOvertimeRule", u"OvertimeRuleId", overtime}})
            Sql(u"INSERT INTO " + std::u16string(table) + u" (UserId, " + column +
                u", EffectiveDate, EndDate) VALUES (" + Decimal(owner) + u", " +
                Decimal(id.Value()) + u", '2026-01-01', '2100-01-01')");
    }

    // The save's rules as the timesheet page runs them: validation, then overtime unless the
    // validation reported an error; returns the validation messages.
    std::vector<std::string> ApplyRules(VBLTimesheet& sheet) {
        VBLUser user(tdb, Ref(owner));
        VBLUserPreferences preferences(tdb, Ref(owner));
        std::vector<std::string> messages;
        {
            TimesheetRuleData data(tdb, sheet, preferences);
            auto error = ApplyBusinessRule::ApplyValidationRules(tdb, user, data);
            for (unsigned int i = 0; i < error->GetSubMessages().GetCount(); ++i)
                messages.push_back(Narrow(*error->GetSubMessages().Get(i)));
            if (error->IsError())
                return messages;
        }
        TimesheetRuleData data(tdb, sheet, preferences);
        ApplyBusinessRule::ApplyOvertimeRules(user, tdb, data);
        return messages;
    }

    std::vector<std::string> Adjustments() { return ListAdjustments(tdb, owner); }

    uint32_t owner = 0;
};

using Strings = std::vector<std::string>;

TEST_P(DbTimesheetSaveRules, ASavedWeekIsValidatedAndItsOvertimeReplacesTheAdjustments) {
    const VSQLDatum validation =
        SaveValidationRule(tdb, u"Full days", true, u"day", u"WorkDays", u">=", u"8");
    const VSQLDatum overtimeId = SaveDailyAndWeeklyOvertime(tdb);
    AssignBoth(validation, overtimeId);

    // Sunday 15 to Saturday 21 March; an old adjustment on the Tuesday.
    VBLPayrollRateAdjustment(tdb, Ref(owner), D(2026, 3, 17), 5, 2).Save();
    std::unique_ptr<VBLTimesheet> sheet = SheetOn(owner, D(2026, 3, 16));
    Fill(*sheet, D(2026, 3, 16), {9, 9, 9, 9, 7.99});
    EXPECT_EQ(Strings{"Work days: the hours of each day must be greater than or equal to 8."},
              ApplyRules(*sheet));
    EXPECT_EQ(Strings{"03-17 5@2"}, Adjustments()) << "a refused sheet keeps its adjustments";

    VBLTimesheetRow* row = sheet->GetTimesheetTaskRowSequence().GetObject(0);
    const VSQLDatum later =
        VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 20, 18, 0, 0));
    sheet->GetTimesheetCell(row, sheet->GetTimesheetColumn(D(2026, 3, 20)))
        ->SetDuration(VBLDuration(9.0));
    sheet->Save(later);
    EXPECT_EQ(Strings{}, ApplyRules(*sheet));
    EXPECT_EQ((Strings{"03-16 1@1.5", "03-17 1@1.5", "03-18 1@1.5", "03-19 1@1.5", "03-20 1@1.5"}),
              Adjustments());

    // Four days of 9 hours make no week of more than 40: the adjustments go. Friday becomes a
    // day off, so that the validation rule does not look at it.
    VBLUserPreferences(tdb, Ref(owner)).SetPreference(u"Timesheet.DayOfWeekHoliday5", u"1");
    sheet->GetTimesheetCell(row, sheet->GetTimesheetColumn(D(2026, 3, 20)))
        ->SetDuration(VBLDuration(0.0));
    sheet->Save(later);
    EXPECT_EQ(Strings{}, ApplyRules(*sheet));
    EXPECT_EQ(Strings{}, Adjustments());
}

INSTANTIATE_BUSINESS_DB(DbTimesheetSaveRules);
