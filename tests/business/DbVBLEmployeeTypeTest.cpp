// Employee types: their row with five user-defined values, saved only when changed, and their
// period definitions.
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/RefusalCheck.h"
#include "business/TestSystemContext.h"
#include "business/organisation/VBLEmployeeType.h"
#include "business/organisation/VBLTimesheetPeriodDefinitionSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Saves employee types and reads them back through second objects opened by Id, to show what
// reaches the row and when. SetUp defines two of the five user-defined fields before a type is
// made: index 0 is a text of at most 5 characters and index 4 a number, while the rest stay
// undefined. TextOf and NumberOf unwrap the values of those two fields. Period definitions are
// inserted with SQL for types already saved and then read as a set.
class DbVBLEmployeeType : public BusinessDb {
protected:
    // The user-defined fields are read through a system context.
    void SetUp() override {
        BusinessDb::SetUp();
        if (!company)
            return;
        // This needs the company from the base fixture, and udb is valid only as long as settings
        // holds the context.
        settings = std::make_unique<TestSystemContext>(*company);
        udb = settings->db;
        settings->Set(u"EmployeeType.info1.type", u"Text");
        settings->Set(u"EmployeeType.info1.maximum", u"5");
        settings->Set(u"EmployeeType.info5.type", u"Number");
    }
    void TearDown() override {
        // Released first, since the context refers to the company that the base fixture is about
        // to take down.
        settings.reset();
        BusinessDb::TearDown();
    }
    // The cast is unchecked, so the caller must pass a value of a text field, here index 0.
    static std::u16string TextOf(VBLUserDefinedFieldValue& value) {
        return Text(static_cast<VBLUserDefinedFieldValueText&>(value).GetText());
    }
    // Likewise unchecked: the value must be one that holds a datum, here the number at index 4.
    static double NumberOf(VBLUserDefinedFieldValue& value) {
        return static_cast<VBLUserDefinedFieldValueDatum&>(value).GetDatum().ValueNumeric().Value();
    }

    std::unique_ptr<TestSystemContext> settings;
    ISQLDatabase* udb = nullptr;
};

TEST_P(DbVBLEmployeeType, SavesOnlyWhatChanged) {
    VBLEmployeeType untouched(udb);
    untouched.Save();
    EXPECT_TRUE(untouched.IsNull()) << "a type never set is not inserted";
    // Only the new company's own type.
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM EmployeeType"));

    VBLEmployeeType type(udb);
    // A type that was never stored can be read without an error: its text is empty and its values
    // are null.
    EXPECT_EQ(u"", Text(type.GetDescription()));
    EXPECT_TRUE(type.GetUserDefinedFieldValue(4).IsNull());
    type.SetName(u"Full time");
    type.SetDescription(u"Forty hours a week");
    type.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"FT"));
    type.SetUserDefinedFieldValue(4, VBLUserDefinedFieldValueNumber(N(40)));
    type.SaveEmployeeType();
    // Saving gives the object its Id and clears the changed mark, so the same object can go on
    // being used.
    ASSERT_FALSE(type.IsNull());
    EXPECT_FALSE(type.IsDirty());

    VBLEmployeeType stored(udb, type.GetId());
    EXPECT_EQ(u"Full time", Text(stored.GetName()));
    EXPECT_EQ(u"Forty hours a week", Text(stored.GetDescription()));
    EXPECT_EQ(u"FT", TextOf(stored.GetUserDefinedFieldValue(0)));
    EXPECT_EQ(40.0, NumberOf(stored.GetUserDefinedFieldValue(4))) << "index 4 is the fifth";
    // Index 1 has no setting, and an undefined field answers with the kind UDF_NONE instead of a
    // refusal.
    EXPECT_EQ(UDF_NONE, stored.GetUserDefinedFieldValue(1).GetKind());
    EXPECT_REFUSED(stored.GetUserDefinedFieldValue(5), 616,
                   u"VBLEmployeeType::GetUserDefinedFieldValue - Invalid index.");
    EXPECT_REFUSED(stored.SetUserDefinedFieldValue(5, VBLUserDefinedFieldValueText(u"x")), 616,
                   u"VBLEmployeeType::SetUserDefinedFieldValue - Invalid index.");

    // A value the definition refuses changes nothing, and the type is not marked changed.
    EXPECT_REFUSED(stored.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"Too long")),
                   640, u"VBLUserDefinedFieldText::Validate - String too long.");
    // "Too long" has 8 characters and the field takes 5. The check comes before the value is
    // stored, so "FT" is still there.
    EXPECT_EQ(u"FT", TextOf(stored.GetUserDefinedFieldValue(0)));
    EXPECT_FALSE(stored.IsDirty());

    // Construction and first read are both inside the lambda, so the refusal is caught whichever
    // of them loads the record.
    ExpectRefused([&] { VBLEmployeeType(udb, Ref(9999)).GetName(); }, 600,
                  u"VBLEmployeeType::Load - Record does not exist.");
}

TEST_P(DbVBLEmployeeType, AssignmentTakesTheSourcesValues) {
    VBLEmployeeType source(udb);
    source.SetName(u"Part time");
    source.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"PT"));
    source.Save();
    VBLEmployeeType target(udb);
    target.SetName(u"Contractor");
    // Set so that the assignment has something to remove: the source has no value at index 4.
    target.SetUserDefinedFieldValue(4, VBLUserDefinedFieldValueNumber(N(10)));

    // The Id is taken over too, so target now stands for the stored row of source and no longer
    // for a new type.
    target = source;
    EXPECT_EQ(source.GetId().Value(), target.GetId().Value());
    EXPECT_EQ(u"Part time", Text(target.GetName()));
    EXPECT_EQ(u"PT", TextOf(target.GetUserDefinedFieldValue(0)));
    // The 10 set above is gone. Assignment replaces all the values, including those that are null
    // in the source.
    EXPECT_TRUE(target.GetUserDefinedFieldValue(4).IsNull());
    EXPECT_REFUSED(target.GetUserDefinedFieldValue(5), 616,
                   u"VBLEmployeeType::GetUserDefinedFieldValue - Invalid index.");

    // The copy changes alone.
    target.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"X"));
    EXPECT_EQ(u"PT", TextOf(source.GetUserDefinedFieldValue(0)));
}

TEST_P(DbVBLEmployeeType, PeriodDefinitionsOfTheType) {
    VBLEmployeeType hourly(udb);
    hourly.SetName(u"Hourly");
    hourly.Save();
    VBLEmployeeType salaried(udb);
    salaried.SetName(u"Salaried");
    salaried.Save();
    // The type must have been saved before, because its Id is written into the statement.
    const auto add = [&](const VBLEmployeeType& type, const char16_t* date, int kind, int offset) {
        Sql(u"INSERT INTO EmployeeTypeRPType (EmployeeTypeId, EffectiveDate, ReportPeriodTypeId, "
            u"ReportPeriodOffset, PeriodCorrectionType) VALUES (" +
            Decimal(type.GetId().Value()) + u", '" + date + u"', " + Decimal(kind) + u", " +
            Decimal(offset) + u", 0)");
    };
    add(hourly, u"2026-01-05", 2, 1);
    add(hourly, u"1899-12-31", 1, 0);
    add(salaried, u"1899-12-31", 3, 1);

    const VBLTimesheetPeriodDefinitionSet set(hourly);
    EXPECT_EQ(VBLTimesheetPeriodDefinitionSet::EmployeeTypeLevel, set.GetLevel());
    // Two of the three rows belong to hourly; the one of salaried must not appear.
    ASSERT_EQ(2u, set.GetCount());
    // This row was inserted second but has the earlier date, so the set is ordered by effective
    // date.
    EXPECT_EQ(VBLTimesheetPeriodDefinition::Weekly, set.ElementAt(0).GetKind());
    EXPECT_EQ(VBLTimesheetPeriodDefinition::BiWeekly, set.ElementAt(1).GetKind());
    // A type without an Id reads no definitions and is not an error.
    EXPECT_EQ(0u, VBLTimesheetPeriodDefinitionSet(VBLEmployeeType(udb)).GetCount());
    // By Id, as the user object asks.
    EXPECT_EQ(1u, VBLTimesheetPeriodDefinitionSet(
                      udb, VBLTimesheetPeriodDefinitionSet::EmployeeTypeLevel, salaried.GetId())
                      .GetCount());

    // Type 4 is the monthly definition, and 29 is outside the offsets it accepts. The valid row of
    // 1899 does not save the set: building it fails as a whole.
    add(salaried, u"2026-02-01", 4, 29);
    EXPECT_REFUSED(VBLTimesheetPeriodDefinitionSet{salaried}, 618,
                   u"VBLTimesheetPeriodDefinitionMonthly::SetOffset - Invalid offset.");
}

INSTANTIATE_BUSINESS_DB(DbVBLEmployeeType);
