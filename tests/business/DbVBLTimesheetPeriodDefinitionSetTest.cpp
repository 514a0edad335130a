// Period definitions read per level, with their effective dates.
#include "business/BusinessDbFixture.h"
#include "business/RefusalCheck.h"
#include "business/organisation/VBLTimesheetPeriodDefinitionSet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns a date into UTF-8 text, so that two dates compare as strings and a mismatch prints them
// readably.
std::string Text(const VSQLDatum& date) {
    return Vantrel::WideToUtf8(date.ToString()).GetText();
}

} // namespace

// Tests write SystemRPType rows with plain SQL and then construct a set, whose constructor reads
// them. The rows must be in place before the set is built.
class DbVBLTimesheetPeriodDefinitionSet : public BusinessDb {
protected:
    // The date goes into the statement between quotes, widened character by character, so it must
    // be plain ASCII such as 2026-01-01.
    void AddSystemRow(const char* date, int kind, int offset) {
        Sql(u"INSERT INTO SystemRPType (EffectiveDate, ReportPeriodTypeId, ReportPeriodOffset, "
            u"PeriodCorrectionType) VALUES ('" +
            std::u16string(date, date + std::char_traits<char>::length(date)) + u"', " +
            Number(kind) + u", " + Number(offset) + u", 0)");
    }
    static std::u16string Number(int value) {
        const std::string text = std::to_string(value);
        return std::u16string(text.begin(), text.end());
    }
};

TEST_P(DbVBLTimesheetPeriodDefinitionSet, SystemLevelReadsEveryDefinitionInDateOrder) {
    VBLTimesheetPeriodDefinitionSet none(db);
    EXPECT_EQ(3, none.GetLevel());
    EXPECT_EQ(0u, none.GetCount());

    // Inserted out of date order: only sorting by date puts 1899-12-31 at index 0.
    AddSystemRow("2026-01-01", 4, 1);
    AddSystemRow("1899-12-31", 1, 1);
    AddSystemRow("2026-06-01", 6, 14);
    const VBLTimesheetPeriodDefinitionSet system(db);
    ASSERT_EQ(3u, system.GetCount());
    EXPECT_EQ(Text(VSQLDate(1899, 12, 31)), Text(system.ElementAt(0).GetEffectiveDate()));
    EXPECT_EQ(VBLTimesheetPeriodDefinition::Weekly, system.ElementAt(0).GetKind());
    EXPECT_EQ(VBLTimesheetPeriodDefinition::Monthly, system.ElementAt(1).GetKind());
    EXPECT_EQ(14, system.ElementAt(2).GetOffset());

    // The definition in effect on a day is the latest one effective on or before it.
    const auto inEffect = [&](int year, int month, int day) {
        // GetHistoricalObject gives an index for ElementAt. For 2026-05-31 it is 1, as the row at
        // index 2 starts a day later.
        return system.ElementAt(system.GetHistoricalObject(VSQLDate(year, month, day))).GetKind();
    };
    EXPECT_EQ(VBLTimesheetPeriodDefinition::Weekly, inEffect(2025, 12, 31));
    EXPECT_EQ(VBLTimesheetPeriodDefinition::Monthly, inEffect(2026, 1, 1));
    EXPECT_EQ(VBLTimesheetPeriodDefinition::Monthly, inEffect(2026, 5, 31));
    EXPECT_EQ(VBLTimesheetPeriodDefinition::Manual, inEffect(2030, 1, 1));

    // Copies keep the definitions and the level; an empty set of a level reads nothing.
    VBLTimesheetPeriodDefinitionSet copy(system);
    EXPECT_EQ(3u, copy.GetCount());
    VBLTimesheetPeriodDefinitionSet assigned(db, 1);
    EXPECT_EQ(0u, assigned.GetCount());
    // Assignment replaces the level as well as the definitions: 1 becomes 3.
    assigned = system;
    EXPECT_EQ(3, assigned.GetLevel());
    EXPECT_EQ(3u, assigned.GetCount());
}

TEST_P(DbVBLTimesheetPeriodDefinitionSet, RowsOfUnknownKindsOrBadOffsetsFailTheLoad) {
    AddSystemRow("2026-01-01", 7, 1);
    ExpectRefused([&] { VBLTimesheetPeriodDefinitionSet set(db); }, 618,
                  u"VBLTimesheetPeriodDefinition::VBLTimesheetPeriodDefinition - Invalid type.");
    // The constructor reads the whole table, so the row of kind 7 must go before the offset can be
    // tested alone.
    Sql(u"DELETE FROM SystemRPType");
    // Kind 4 is monthly, which takes offset 1 in the test above but refuses 29.
    AddSystemRow("2026-01-01", 4, 29);
    ExpectRefused([&] { VBLTimesheetPeriodDefinitionSet set(db); }, 618,
                  u"VBLTimesheetPeriodDefinitionMonthly::SetOffset - Invalid offset.");
}

INSTANTIATE_BUSINESS_DB(DbVBLTimesheetPeriodDefinitionSet);
