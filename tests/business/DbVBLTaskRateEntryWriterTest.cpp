// The entry writer of an owner's task rate on both products: the owner is found by its own key
// only, an entry is written only when it differs from the latest one, and a refused or
// abandoned save leaves the owner, its rate and the entries as they were.
#include "business/BusinessDbFixture.h"
#include "business/money/VBLTaskRateEntryWriter.h"
#include "data/Row.h"
#include "data/VSQLTransaction.h"

#include <gtest/gtest.h>

using Vantrel::String;
using Outcome = VBLTaskRateEntryWriter::Outcome;

class DbVBLTaskRateEntryWriter : public BusinessDb {
protected:
    static VBLRateOwnerKeys Unit(uint32_t id) {
        VBLRateOwnerKeys keys;
        keys.unitId = VSQLReference::VSQLReferenceFromValue(id);
        return keys;
    }
    // A new entry of the amount in the base currency, to be effective on the date (unset: the
    // posted date did not read).
    static VBLTaskRateEntryWriter::Plan NewEntry(VBLTaskRateEntryWriter& writer,
                                                 const char16_t* amount, const char16_t* date) {
        writer.StartNew();
        writer.Column(u"CurrencyId").FromText(u"1");
        writer.Column(u"HourlyRate").FromText(amount);
        VBLTaskRateEntryWriter::Plan plan;
        if (date) {
            VSQLDatum effective = writer.Column(u"EffectiveDate");
            effective.FromText(date);
            plan.effectiveDate = effective;
        }
        return plan;
    }
    Outcome AddToDepartments(const char16_t* amount, const char16_t* date) {
        VBLTaskRateEntryWriter writer(db);
        const VBLTaskRateEntryWriter::Plan plan = NewEntry(writer, amount, date);
        EXPECT_TRUE(writer.FindOwner(String(u"TimesheetUnitConfig"), Unit(1)));
        return writer.Save(plan);
    }
};

TEST_P(DbVBLTaskRateEntryWriter, TheOwnerIsFoundByTheKeyOfItsOwnTableOnly) {
    VBLRateOwnerKeys user;
    user.userId = VSQLReference::VSQLReferenceFromValue(1);
    const struct {
        const char16_t* table;
        VBLRateOwnerKeys keys;
        bool found;
    } cases[] = {
        {u"TimesheetUnitConfig", Unit(1), true},
        {u"timesheetunitconfig", Unit(2), true},
        {u"TimesheetUnitConfig", Unit(99), false}, // no such unit
        {u"TimesheetUnitConfig", user, false},     // another owner kind's key
        {u"TimesheetUnitConfig", {}, false},       // no key at all
        {u"Unit", Unit(1), false},                 // no rate owner
        {u"UnitTaskRate", Unit(1), false},         // not held by this database
    };
    for (const auto& test : cases) {
        VBLTaskRateEntryWriter writer(db);
        EXPECT_EQ(test.found, writer.FindOwner(String(test.table), test.keys))
            << Vantrel::WideToUtf8(test.table).GetText();
    }
}

TEST_P(DbVBLTaskRateEntryWriter, AnEntryIsWrittenOnlyWhenItDiffersAndNeverTwiceOnADate) {
    ASSERT_EQ(Outcome::Stored, AddToDepartments(u"50", u"2026-01-01"));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaskRateEntry WHERE TaskRateId = 3 AND "
                     u"HourlyRate = 50 AND EffectiveDate = '2026-01-01'"));
    // The latest entry again: nothing to write, so an unreadable date does not matter.
    EXPECT_EQ(Outcome::Stored, AddToDepartments(u"50", nullptr));
    EXPECT_EQ(Outcome::SameDateExists, AddToDepartments(u"60", u"2026-01-01"));
    EXPECT_EQ(Outcome::UnreadableEffectiveDate, AddToDepartments(u"60", nullptr));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaskRateEntry WHERE TaskRateId = 3"));
    // The common non-billable rate is no unit's to change.
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaskRateEntry WHERE TaskRateId = 1"));
}

// Each entry holds until the next one takes effect, whatever order they were added in: on any
// day exactly one entry of the rate is in force.
TEST_P(DbVBLTaskRateEntryWriter, ANewEntryEndsTheOneBeforeIt) {
    ASSERT_EQ(Outcome::Stored, AddToDepartments(u"50", u"2026-01-01"));
    ASSERT_EQ(Outcome::Stored, AddToDepartments(u"70", u"2026-06-01"));
    ASSERT_EQ(Outcome::Stored, AddToDepartments(u"40", u"2025-07-01"));
    const struct {
        const char16_t* effective;
        const char16_t* end;
    } expected[] = {
        {u"2025-07-01", u"2025-12-31"},
        {u"2026-01-01", u"2026-05-31"},
        {u"2026-06-01", u"2100-01-01"},
    };
    for (const auto& entry : expected)
        EXPECT_EQ(1, Sql(std::u16string(u"SELECT COUNT(*) FROM TaskRateEntry WHERE TaskRateId = "
                                        u"3 AND EffectiveDate = '") +
                         entry.effective + u"' AND EndDate = '" + entry.end + u"'"))
            << Vantrel::WideToUtf8(entry.effective).GetText();
    for (const char16_t* day :
         {u"2025-07-01", u"2025-12-31", u"2026-01-01", u"2026-05-31", u"2026-06-01", u"2030-01-01"})
        EXPECT_EQ(1, Sql(std::u16string(u"SELECT COUNT(*) FROM TaskRateEntry WHERE TaskRateId = "
                                        u"3 AND EffectiveDate <= '") +
                         day + u"' AND EndDate >= '" + day + u"'"))
            << Vantrel::WideToUtf8(day).GetText();
}

TEST_P(DbVBLTaskRateEntryWriter, ARefusedOrAbandonedSaveLeavesTheOwnerWithoutANewRate) {
    Sql(u"INSERT INTO ExpenseType (Name, Disabled) VALUES ('Taxi', 0)");
    VBLRateOwnerKeys taxi;
    taxi.expenseTypeId = VSQLReference::VSQLReferenceFromValue(
        static_cast<uint32_t>(Sql(u"SELECT Id FROM ExpenseType")));
    const long long rates = Sql(u"SELECT COUNT(*) FROM TaskRate");
    auto unchanged = [&] {
        EXPECT_EQ(rates, Sql(u"SELECT COUNT(*) FROM TaskRate"));
        EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM ExpenseType WHERE TaskRateId IS NULL"));
    };
    {
        VBLTaskRateEntryWriter writer(db);
        const VBLTaskRateEntryWriter::Plan plan = NewEntry(writer, u"40", nullptr);
        ASSERT_TRUE(writer.FindOwner(String(u"ExpenseType"), taxi));
        EXPECT_EQ(Outcome::UnreadableEffectiveDate, writer.Save(plan));
    }
    unchanged();
    {
        VSQLTransaction outer(db);
        VBLTaskRateEntryWriter writer(db);
        const VBLTaskRateEntryWriter::Plan plan = NewEntry(writer, u"40", u"2026-01-01");
        ASSERT_TRUE(writer.FindOwner(String(u"ExpenseType"), taxi));
        EXPECT_EQ(Outcome::Stored, writer.Save(plan));
        // No commit: the caller's transaction takes the new rate and its entry back.
    }
    unchanged();
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM TaskRateEntry WHERE HourlyRate = 40"));

    VBLTaskRateEntryWriter writer(db);
    const VBLTaskRateEntryWriter::Plan plan = NewEntry(writer, u"40", u"2026-01-01");
    ASSERT_TRUE(writer.FindOwner(String(u"ExpenseType"), taxi));
    EXPECT_EQ(Outcome::Stored, writer.Save(plan));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM ExpenseType E JOIN TaskRateEntry R ON "
                     u"R.TaskRateId = E.TaskRateId WHERE R.HourlyRate = 40"));
}

TEST_P(DbVBLTaskRateEntryWriter, AFoundEntryIsWrittenBackUnderItsOwnRate) {
    ASSERT_EQ(Outcome::Stored, AddToDepartments(u"50", u"2026-01-01"));
    const VSQLDatum id = VSQLReference::VSQLReferenceFromValue(
        static_cast<uint32_t>(Sql(u"SELECT Id FROM TaskRateEntry WHERE TaskRateId = 3")));
    VBLTaskRateEntryWriter writer(db);
    ASSERT_TRUE(writer.Find(id));
    writer.Column(u"HourlyRate").FromText(u"75");
    ASSERT_TRUE(writer.FindOwner(String(u"TimesheetUnitConfig"), Unit(1)));
    EXPECT_EQ(Outcome::Stored, writer.Save({}));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaskRateEntry WHERE TaskRateId = 3 AND "
                     u"HourlyRate = 75 AND EffectiveDate = '2026-01-01'"));

    Sql(u"DELETE FROM TaskRateEntry WHERE TaskRateId = 3");
    VBLTaskRateEntryWriter gone(db);
    EXPECT_FALSE(gone.Find(id));
    EXPECT_FALSE(gone.Find(VSQLReference(SQL_NULLABLE)));
}

// A form posts an empty description for one stored as empty text: saved back as it was shown,
// the entry is not written at all.
TEST_P(DbVBLTaskRateEntryWriter, AFoundEntrySavedUnchangedIsNotWritten) {
    ASSERT_EQ(Outcome::Stored, AddToDepartments(u"50", u"2026-01-01"));
    Sql(u"UPDATE TaskRateEntry SET Description = '' WHERE TaskRateId = 3");
    const VSQLDatum id = VSQLReference::VSQLReferenceFromValue(
        static_cast<uint32_t>(Sql(u"SELECT Id FROM TaskRateEntry WHERE TaskRateId = 3")));
    VBLTaskRateEntryWriter writer(db);
    ASSERT_TRUE(writer.Find(id));
    writer.Column(u"HourlyRate").FromText(u"50");
    writer.Column(u"Description").Null();
    ASSERT_TRUE(writer.FindOwner(String(u"TimesheetUnitConfig"), Unit(1)));
    EXPECT_EQ(Outcome::Stored, writer.Save({}));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaskRateEntry WHERE TaskRateId = 3 AND "
                     u"HourlyRate = 50 AND Description = ''"));

    // A changed description is written.
    VBLTaskRateEntryWriter edit(db);
    ASSERT_TRUE(edit.Find(id));
    edit.Column(u"Description").FromText(u"Senior");
    ASSERT_TRUE(edit.FindOwner(String(u"TimesheetUnitConfig"), Unit(1)));
    EXPECT_EQ(Outcome::Stored, edit.Save({}));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaskRateEntry WHERE TaskRateId = 3 AND "
                     u"Description = 'Senior'"));
}

INSTANTIATE_BUSINESS_DB(DbVBLTaskRateEntryWriter);
