// The facts that timesheet notices tell, read on both products: the period and the people, the
// owner's billable hours of the month holding a given day, and what each reader answers for a
// period or a user that is not there.
#include "business/BusinessDbFixture.h"
#include "business/timesheet/VBLTimesheetNoticeFacts.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

#include <gtest/gtest.h>

namespace facts = VBLTimesheetNoticeFacts;

// Gives the fact readers one user, Olga, with two adjoining weekly periods that meet at the end of
// May. The hours hang on the periods through task rows, so a reader must go from entry to task row
// to period to find whose they are. The tests compare each reader's answer with sums that can be
// worked out from these few rows, and ask for Id 99 where a missing row is wanted.
class DbVBLTimesheetNoticeFacts : public BusinessDb {
protected:
    void SetUp() override {
        // The base setup has to run first, since it provides the company and the database that the
        // inserts need. Without a company the inserts are left out.
        BusinessDb::SetUp();
        if (!company)
            return;
        Sql(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
            u"StartDate, EndDate, ExternalId, LanguageId) VALUES (3, 'Olga', 'Owner', 0, '', '', "
            u"'1899-12-31', '2100-01-01', '', 1)");
        // Period 7 covers 1 to 7 June and period 6 covers 25 to 31 May, so the edge between them
        // is also the edge of the month.
        Sql(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, DueDate, "
            u"Paid) VALUES (7, 3, '2026-06-01', '2026-06-07', 1, '2026-06-08', 0), (6, 3, "
            u"'2026-05-25', '2026-05-31', 0, '2026-06-01', 0)");
        // Billable 5.25 + 3 in June and 4 in May; 2.5 non-billable hours in June.
        Sql(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId) VALUES (1, 1, 1, "
            u"7), (2, 1, 0, 7), (3, 1, 1, 6)");
        // The third value of an entry row is its date, the second its task row: entry 4 belongs to
        // task row 3 and so to period 6.
        Sql(u"INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration) VALUES (1, 1, "
            u"'2026-06-01', 5.25), (2, 1, '2026-06-02', 3), (3, 2, '2026-06-02', 2.5), (4, 3, "
            u"'2026-05-31', 4)");
    }
    static VSQLDatum Ref(uint32_t id) { return VSQLReference::VSQLReferenceFromValue(id); }
    static std::u16string Text(const Vantrel::String& text) {
        return std::u16string(text.GetView());
    }
};

TEST_P(DbVBLTimesheetNoticeFacts, PeriodAndNamesOfKnownRowsNothingForUnknownOnes) {
    const std::optional<facts::Period> period = facts::ReadPeriod(*db, Ref(7));
    ASSERT_TRUE(period.has_value());
    EXPECT_EQ(7, period->id.ValueInt());
    EXPECT_EQ(3, period->userId.ValueInt());
    EXPECT_EQ(0, period->startDate.Compare(VSQLDate::VSQLDateFromValue(sql_date(2026, 6, 1))));
    EXPECT_EQ(0, period->endDate.Compare(VSQLDate::VSQLDateFromValue(sql_date(2026, 6, 7))));
    // Readers that return a record answer an unknown Id with an empty optional. The language
    // reader below has no optional and answers with a null value.
    EXPECT_FALSE(facts::ReadPeriod(*db, Ref(99)).has_value());

    const std::optional<facts::PersonName> owner = facts::ReadPersonName(*db, Ref(3));
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(u"Olga", Text(owner->firstName));
    EXPECT_EQ(u"Owner", Text(owner->lastName));
    EXPECT_FALSE(facts::ReadPersonName(*db, Ref(99)).has_value());

    EXPECT_EQ(1, facts::ReadUserLanguageId(*db, Ref(3)).ValueInt());
    EXPECT_TRUE(facts::ReadUserLanguageId(*db, Ref(99)).IsNull());

    // An approver with no request on the sheet has a share of nothing.
    const std::optional<facts::ApproverShare> share =
        facts::ReadApproverShare(*db, Ref(7), Ref(99));
    ASSERT_TRUE(share.has_value());
    // Hours are not negative, so a sum of zero means that each of the four shares is zero.
    EXPECT_DOUBLE_EQ(0.0, share->billable + share->nonBillable + share->timeOff + share->total);
    // The setup stores no history for the sheet, so there is nothing to show and nothing held back
    // either.
    const facts::ShownHistory none = facts::ReadShownHistory(*db, Ref(7));
    EXPECT_FALSE(none.anyEntries);
    EXPECT_TRUE(none.shown.empty());
}

TEST_P(DbVBLTimesheetNoticeFacts, SheetHoursTotalTheTaskRowsOfThePeriodOnly) {
    const std::optional<facts::SheetHours> june = facts::ReadSheetHours(*db, Ref(7));
    ASSERT_TRUE(june.has_value());
    // 5.25 + 3 = 8.25 from task row 1. The 4 hours of entry 4 are billable too but belong to
    // period 6.
    EXPECT_DOUBLE_EQ(8.25, june->billable);
    EXPECT_DOUBLE_EQ(2.5, june->nonBillable);
    EXPECT_DOUBLE_EQ(0.0, june->timeOff);
    // An unknown period gives no result at all, not a result full of zeros.
    EXPECT_FALSE(facts::ReadSheetHours(*db, Ref(99)).has_value());
}

TEST_P(DbVBLTimesheetNoticeFacts, MonthBillableHoursCoverTheWholeMonthOfTheDay) {
    const struct {
        sql_date day;
        uint32_t user;
        double hours;
    } cases[] = {{sql_date(2026, 6, 1), 3, 8.25}, {sql_date(2026, 6, 30), 3, 8.25},
                 {sql_date(2026, 5, 31), 3, 4.0}, {sql_date(2026, 5, 1), 3, 4.0},
                 {sql_date(2026, 7, 1), 3, 0.0},  {sql_date(2026, 6, 15), 4, 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.hours, facts::ReadMonthBillableHours(*db, Ref(c.user), c.day))
            << c.day.month << "/" << c.day.day << " user " << c.user;
}

TEST_P(DbVBLTimesheetNoticeFacts, ReadersSeeTheCallersUncommittedRows) {
    // The transaction is opened on db and not committed, so the change below is visible only
    // through that same proxy.
    VSQLTransaction transaction(db);
    VSQLRowSet periods(db, u"ReportPeriod");
    periods.Select(WhereEqual(u"Id", Ref(7)));
    // Assigning the field changes only the row set in memory; Update sends it to the database.
    periods.GetRow(0).GetField(u"UserId") = Ref(4);
    db->Update(periods);
    // The reader is handed the same proxy and must use it: read over another connection, the owner
    // could not be seen as 4 yet.
    const std::optional<facts::Period> period = facts::ReadPeriod(*db, Ref(7));
    ASSERT_TRUE(period.has_value());
    EXPECT_EQ(4, period->userId.ValueInt());
}

INSTANTIATE_BUSINESS_DB(DbVBLTimesheetNoticeFacts);
