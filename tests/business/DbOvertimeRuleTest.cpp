// Overtime rules on both products: the rule's row, its settings as each template type stores
// and reads them, deleting a rule with its settings, and the worked examples of every
// template computed from stored timesheets through stored rules.
#include "business/FakeTimesheetData.h"
#include "business/OvertimeWorkedExamples.h"
#include "business/RefusalCheck.h"
#include "business/RulesDbFixture.h"
#include "business/rules/OvertimeRuleSettings.h"
#include "business/rules/OvertimeRuleTemplateParameters.h"
#include "business/rules/TimesheetRuleData.h"
#include "business/rules/VBLOvertimeRule.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Vantrel;

class DbOvertimeRule : public RulesDb {
protected:
    // A saved rule of the type.
    VSQLDatum MakeRule(const char16_t* name, int type) {
        VBLOvertimeRule rule(tdb);
        rule.SetName(name);
        rule.SetTemplateType(type);
        rule.Save();
        return rule.GetId();
    }
    void SaveSettings(const VSQLDatum& rule, int type,
                      const IOvertimeRuleTemplateParameters& parameters) {
        OvertimeRuleTemplateParametersFactory(tdb).SaveOvertimeRuleTemplateParameters(rule, type,
                                                                                      &parameters);
    }
    template <class Parameters>
    std::shared_ptr<Parameters> Load(const VSQLDatum& rule, int type) {
        return std::dynamic_pointer_cast<Parameters>(
            OvertimeRuleTemplateParametersFactory(tdb).GetOvertimeRuleTemplateParameters(rule,
                                                                                         type));
    }
    // Stored rows by hand.
    void Store(const VSQLDatum& rule, std::map<std::u16string, std::u16string> settings) {
        for (const auto& [name, value] : settings)
            Sql(u"INSERT INTO OvertimeRuleSettings (OvertimeRuleId, Name, SettingValue) VALUES (" +
                Decimal(rule.Value()) + u", '" + name + u"', '" + value + u"')");
    }
    // The stored setting names, in name order, and how many there are.
    std::u16string Names(const VSQLDatum& rule) {
        std::unique_ptr<OvertimeRuleSettingMap> map = OvertimeRuleSettingStore(tdb).Load(rule);
        std::u16string names;
        for (VStringPair* pair = map->First(); pair != nullptr; pair = map->Next())
            names += (names.empty() ? u"" : u" ") + std::u16string(pair->name.GetView());
        return names;
    }
    long long Settings(const VSQLDatum& rule) {
        return Sql(u"SELECT COUNT(*) FROM OvertimeRuleSettings WHERE OvertimeRuleId = " +
                   Decimal(rule.Value()));
    }
};

// Every worked example, its parameters stored and read back through the rule, on the hours of
// a stored two-week timesheet from a Sunday.
TEST_P(DbOvertimeRule, WorkedExamplesOnStoredTimesheets) {
    UsePeriods(2, 0);
    for (const OvertimeExample& example : OvertimeExamples()) {
        SCOPED_TRACE(example.name);
        const std::u16string name(example.name.begin(), example.name.end());
        const uint32_t owner = MakeOwner(name.c_str());
        auto sheet = SheetOn(owner, D(2026, 3, 15));
        const VSQLDatum start = sheet->GetPeriod().GetDateRange().GetStartDate();
        ASSERT_EQ(start.ValueDate().DayOfWeek(), 0);
        Fill(*sheet, start, example.hours);

        const VSQLDatum id = MakeRule(name.c_str(), example.type);
        SaveSettings(id, example.type, *example.parameters());
        VBLOvertimeRule rule(tdb, id);
        VBLUserPreferences preferences(tdb, Ref(owner));
        TimesheetRuleData data(tdb, *sheet, preferences);
        RecordingResult result;
        rule.CalculateOvertime(data, result);
        EXPECT_EQ(result.entries, example.expected);
        EXPECT_EQ(CompareDates(result.start, start), 0);
        EXPECT_EQ(CompareDates(result.end, start.PlusDays(13)), 0);
    }
}

TEST_P(DbOvertimeRule, RuleWithoutSettingsReadsDefaults) {
    const VSQLDatum id = MakeRule(u"Bare", 3);
    auto both = Load<BiConditionalOvertimeRuleTemplateParameters>(id, 3);
    EXPECT_FALSE(both->GetDailyOvertimeGreaterEnabled());
    EXPECT_FALSE(both->GetWeeklyOvertimeGreaterEnabled());
    EXPECT_EQ(both->GetStraightHourThreshold(), 8.0);
    EXPECT_EQ(Load<BiConditionalOvertimeRuleTemplateParameters>(id, 4)->GetStraightHourThreshold(),
              8.0);
    EXPECT_EQ(
        Load<CaliforniaOvertimeRuleTemplateParameters>(id, 1)->GetCaliforniaStraightHourThreshold(),
        0);
    EXPECT_EQ(Load<DailyOvertimeRuleTemplateParameters>(id, 6)->GetDayCount(), 0);
    EXPECT_EQ(Load<SingleConditionOvertimeRuleTemplateParameters>(id, 2)->GetPeriodType(), 0);
    for (int type : {0, 7})
        ExpectRefused(
            [&] {
                OvertimeRuleTemplateParametersFactory(tdb).GetOvertimeRuleTemplateParameters(id,
                                                                                             type);
            },
            618,
            u"OvertimeRuleTemplateParametersFactory::GetOvertimeRuleTemplateParameters - Unknown "
            u"Template Type.");
}

// A group is read only when its flag is stored, whatever the flag's value; a member not stored
// keeps its default.
TEST_P(DbOvertimeRule, GroupsAreReadByTheirFlagsPresence) {
    const VSQLDatum id = MakeRule(u"Stored", 3);
    Store(id, {{u"DailyOvertimeGreaterEnabled", u"0"},
               {u"DailyOvertimeGreaterStart", u"8"},
               {u"DailyOvertimeGreaterRate", u"1.5"},
               {u"WeeklyOvertimeGreaterStart", u"40"},
               {u"StraightHourThreshold", u"6"}});
    auto p = Load<BiConditionalOvertimeRuleTemplateParameters>(id, 3);
    EXPECT_FALSE(p->GetDailyOvertimeGreaterEnabled());
    EXPECT_EQ(p->GetDailyOvertimeGreaterStart(), 8);
    EXPECT_EQ(p->GetDailyOvertimeGreaterRate(), 1.5);
    // No weekly flag: its members stay at their defaults.
    EXPECT_EQ(p->GetWeeklyOvertimeGreaterStart(), 0);
    EXPECT_EQ(p->GetStraightHourThreshold(), 8.0);
}

TEST_P(DbOvertimeRule, SavingWritesOnlySwitchedOnGroups) {
    const VSQLDatum id = MakeRule(u"Both", 3);
    BiConditionalOvertimeRuleTemplateParameters p;
    p.SetDailyOvertimeGreaterEnabled(true);
    p.SetDailyOvertimeGreaterStart(8);
    p.SetDailyOvertimeGreaterRate(1.5);
    p.SetWeeklyOvertimeGreaterStart(40);
    p.SetStraightHourThreshold(6);
    SaveSettings(id, 3, p);
    EXPECT_EQ(Names(id),
              u"DailyOvertimeGreaterEnabled DailyOvertimeGreaterRate DailyOvertimeGreaterStart");
    auto back = Load<BiConditionalOvertimeRuleTemplateParameters>(id, 3);
    EXPECT_FALSE(back->GetWeeklyOvertimeGreaterEnabled());
    EXPECT_EQ(back->GetStraightHourThreshold(), 8.0);

    p.SetWeeklyOvertimeGreaterEnabled(true);
    SaveSettings(id, 3, p);
    EXPECT_EQ(Settings(id), 7);
    EXPECT_EQ(Load<BiConditionalOvertimeRuleTemplateParameters>(id, 3)->GetStraightHourThreshold(),
              6);
    // Type 4 leaves the straight hours out.
    SaveSettings(id, 4, p);
    EXPECT_EQ(Settings(id), 6);

    SingleConditionOvertimeRuleTemplateParameters single;
    SaveSettings(id, 2, single);
    EXPECT_EQ(Names(id), u"DayTypes.All DayTypes.Holidays DayTypes.WeeklyDaysOff DayTypes.WorkDays "
                         u"Hours PeriodType Rate");
    SaveSettings(id, 5, BiConditionalAndOvertimeRuleTemplateParameters());
    EXPECT_EQ(Names(id), u"DailyOvertimeGreaterStart OvertimeGreaterRate "
                         u"WeeklyOvertimeGreaterStart");
    // An unknown type writes nothing.
    SaveSettings(id, 7, single);
    EXPECT_EQ(Settings(id), 3);
}

TEST_P(DbOvertimeRule, DailyDayRulesAreStoredByPosition) {
    using namespace overtime_examples;
    const VSQLDatum id = MakeRule(u"Daily", 6);
    DailyOvertimeDay noThresholds;
    noThresholds.SetDay(u"Sunday");
    auto p = std::dynamic_pointer_cast<DailyOvertimeRuleTemplateParameters>(
        Daily({DayRule(u"All Days", {{8, 1.5}, {12, 2.0}}), noThresholds}));
    SaveSettings(id, 6, *p);
    EXPECT_EQ(Names(id), u"Day0.Day Day0.Threshold0.Operator Day0.Threshold0.Rate "
                         u"Day0.Threshold0.StartHours Day0.Threshold1.Operator "
                         u"Day0.Threshold1.Rate Day0.Threshold1.StartHours Day0.ThresholdCount "
                         u"Day1.Day Day1.ThresholdCount DayCount");
    auto back = Load<DailyOvertimeRuleTemplateParameters>(id, 6);
    ASSERT_EQ(back->GetDayCount(), 2);
    EXPECT_EQ(back->GetDayRule(0).GetThreshold(1).GetStartHours(), 12);
    EXPECT_EQ(back->GetDayRule(0).GetThreshold(1).GetRate(), 2.0);
    EXPECT_EQ(back->GetDayRule(1).GetThresholdCount(), 0);

    // Refused saves store nothing: the rows stay as they were.
    auto lessThan = std::dynamic_pointer_cast<DailyOvertimeRuleTemplateParameters>(
        Daily({DayRule(u"All Days", {{8, 1.5}})}));
    lessThan->GetDayRule(0).GetThreshold(0).SetOperator(u"Less Than");
    auto counted = std::dynamic_pointer_cast<DailyOvertimeRuleTemplateParameters>(
        Daily({DayRule(u"All Days", {{8, 1.5}})}));
    counted->SetDayCount(2);
    for (auto [parameters, code] :
         {std::pair{lessThan, ERROR_NEVERHERE}, std::pair{counted, ERROR_OUTOFRANGE}}) {
        try {
            SaveSettings(id, 6, *parameters);
            ADD_FAILURE() << "saved";
        } catch (const Vantrel::Exception& e) {
            EXPECT_EQ(e.GetCode(), code);
        }
        EXPECT_EQ(Settings(id), 11);
    }

    // No day rules: no rows at all.
    SaveSettings(id, 6, DailyOvertimeRuleTemplateParameters());
    EXPECT_EQ(Settings(id), 0);
}

TEST_P(DbOvertimeRule, DailyOperatorIsReadWithoutRegardToCase) {
    const VSQLDatum id = MakeRule(u"Daily", 6);
    Store(id, {{u"DayCount", u"1"},
               {u"Day0.Day", u"All Days"},
               {u"Day0.ThresholdCount", u"1"},
               {u"Day0.Threshold0.Operator", u"greater than"},
               {u"Day0.Threshold0.StartHours", u"8"}});
    auto p = Load<DailyOvertimeRuleTemplateParameters>(id, 6);
    EXPECT_EQ(p->GetDayRule(0).GetThreshold(0).GetStartHours(), 8);
    EXPECT_EQ(p->GetDayRule(0).GetThreshold(0).GetRate(), 0);

    Sql(u"UPDATE OvertimeRuleSettings SET SettingValue = 'At Least' WHERE Name = "
        u"'Day0.Threshold0.Operator'");
    try {
        Load<DailyOvertimeRuleTemplateParameters>(id, 6);
        ADD_FAILURE() << "loaded";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), ERROR_NEVERHERE);
    }
}

TEST_P(DbOvertimeRule, RuleRowLifecycle) {
    // A new rule is written by its first save even without a setter.
    VBLOvertimeRule bare(tdb);
    bare.Save();
    ASSERT_FALSE(bare.IsNull());
    VBLOvertimeRule stored(tdb, bare.GetId());
    EXPECT_TRUE(stored.GetName().IsEmpty());
    EXPECT_TRUE(stored.IsEnabled());
    EXPECT_EQ(stored.GetTemplateType(), 0);
    FakeTimesheetData data(D(2026, 3, 15), WorkHours({0, 0, 0, 0, 0, 0, 0}));
    RecordingResult result;
    ExpectRefused([&] { stored.CalculateOvertime(data, result); }, 618,
                  u"OvertimeRuleTemplateFactory::GetOvertimeRuleTemplate - Unknown Template Type.");

    stored.SetName(u"Weekly");
    stored.SetDescription(u"Above 40 hours");
    stored.SetEnabled(false);
    stored.SetTemplateType(2);
    stored.Save();
    VBLOvertimeRule again(tdb, bare.GetId());
    EXPECT_TRUE(again == stored);
    EXPECT_EQ(std::u16string(again.GetDescription().GetView()), u"Above 40 hours");
    EXPECT_FALSE(again.IsEnabled());
    VBLOvertimeRule copy(again);
    EXPECT_TRUE(copy == again);
    copy.SetName(u"Other");
    EXPECT_FALSE(copy == again);

    // An unchanged rule writes nothing.
    Sql(u"UPDATE OvertimeRule SET Name = 'Changed elsewhere' WHERE Id = " +
        Decimal(bare.GetId().Value()));
    again.Save();
    EXPECT_EQ(std::u16string(VBLOvertimeRule(tdb, bare.GetId()).GetName().GetView()),
              u"Changed elsewhere");

    ExpectRefused([&] { VBLOvertimeRule(tdb, Ref(bare.GetId().Value() + 100)).GetName(); }, 600,
                  u"VBLOvertimeRule::Load - Record does not exist.");
    ExpectRefused([&] { VBLOvertimeRule(tdb).Delete(); }, 602,
                  u"VBLOvertimeRule::Delete - Cannot delete a null Overtime Rule.");
}

// Deleting a rule takes its settings with it, in one transaction; a rule still assigned to a
// user is refused and keeps them.
TEST_P(DbOvertimeRule, DeleteTakesTheSettingsWithTheRule) {
    const VSQLDatum id = MakeRule(u"Gone", 5);
    SaveSettings(id, 5, *overtime_examples::And(8, 40, 1.5));
    ASSERT_EQ(Settings(id), 3);
    VBLOvertimeRule rule(tdb, id);
    rule.Delete();
    EXPECT_TRUE(rule.IsNull());
    EXPECT_EQ(Settings(id), 0);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM OvertimeRule WHERE Id = " + Decimal(id.Value())), 0);

    const VSQLDatum kept = MakeRule(u"Kept", 5);
    SaveSettings(kept, 5, *overtime_examples::And(8, 40, 1.5));
    const uint32_t owner = MakeOwner(u"Walker");
    Sql(u"INSERT INTO UserOvertimeRule (UserId, OvertimeRuleId, EffectiveDate, EndDate) VALUES (" +
        Decimal(owner) + u", " + Decimal(kept.Value()) + u", '2026-01-01', '2100-01-01')");
    VBLOvertimeRule assigned(tdb, kept);
    EXPECT_THROW(assigned.Delete(), VException);
    EXPECT_FALSE(assigned.IsNull());
    EXPECT_EQ(Settings(kept), 3);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM OvertimeRule WHERE Id = " + Decimal(kept.Value())), 1);
}

INSTANTIATE_BUSINESS_DB(DbOvertimeRule);
