// Users' timesheet periods: generated around a date from the user's period definitions, split
// around stored periods, cut by a later manual definition, saved with their due dates.
#include "business/RefusalCheck.h"
#include "business/UserDbFixture.h"
#include "business/organisation/VBLUserTimesheetPeriod.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drives the timesheet period generator against a live database and compares what it holds with
// expected date spans. A test puts definitions into SystemRPType, saves a user with an employment
// range, perhaps adds stored ReportPeriod rows, and then asks for the period holding a date.
// Generated periods live in memory until SaveReportPeriod writes one, so the tests look at both
// the held set and the table. The definitions must be in place before the generator is asked, and
// a user must be saved before a stored period can carry its Id. Dates are turned into text so that
// a failed comparison prints readable spans.
std::string Text(const VSQLDatum& datum) {
    const sql_date date = datum.ValueDate();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string Span(const VBLDateRange& range) {
    return Text(range.GetStartDate()) + ".." + Text(range.GetEndDate());
}

// Expected text of the 621 refusals, shared by the case without a definition and the cases with a
// date out of reach.
const std::u16string kUnable = u"VBLAutoUserTimesheetPeriod::GetUserTimesheetPeriodSet - Unable "
                               u"to generate timesheet period for date.";

} // namespace

class DbVBLUserTimesheetPeriod : public UserDb {
protected:
    // A skip in the base set-up ends just that function, so the flag is tested here before any SQL
    // runs. Clearing the table gives each test an empty set of definitions, which the first
    // refusal in DatesThatCannotHaveAPeriodAreRefused depends on.
    void SetUp() override {
        UserDb::SetUp();
        if (IsSkipped())
            return;
        Sql(u"DELETE FROM SystemRPType");
    }

    // The tests use kind 1 with offset 0 for weeks counted from the effective date, and kind 6
    // with the offset as the length in days.
    void AddSystemDefinition(const char16_t* date, int kind, int offset) {
        Sql(u"INSERT INTO SystemRPType (EffectiveDate, ReportPeriodTypeId, ReportPeriodOffset, "
            u"PeriodCorrectionType) VALUES ('" +
            std::u16string(date) + u"', " + Number(kind) + u", " + Number(offset) + u", 0)");
    }
    // The end date is also written as the due date, so a stored row ignores TimesheetDueDays.
    void AddStoredPeriod(const VBLUser& user, const char16_t* start, const char16_t* end) {
        Sql(u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, DueDate, Paid) "
            u"VALUES (" +
            Number(user.GetIdValue()) + u", '" + start + u"', '" + end + u"', 0, '" + end +
            u"', 0)");
    }
    // Widening char by char is enough because to_string yields plain digits and perhaps a minus
    // sign.
    static std::u16string Number(long long value) {
        const std::string text = std::to_string(value);
        return std::u16string(text.begin(), text.end());
    }
    // A saved user employed from the date on.
    VBLUser Employee(const char16_t* last, const VSQLDatum& start) {
        // The login is the last name in lower case, so users made in one test are given different
        // last names.
        VBLUser user(udb);
        user.SetLastName(last);
        user.SetLoginNameAndPassword(Vantrel::String(last).ToLower(), u"secret1");
        user.SetDateRange(VBLDateRange(start));
        user.Save();
        return user;
    }
    // The held periods, new ones marked "*".
    static std::vector<std::string> Held(const VBLAutoUserTimesheetPeriod& periods) {
        // IsNull is true while a period has no row of its own, which is what the star shows. Spans
        // are listed in the order the set holds them, so comparisons check order as well as
        // content.
        std::vector<std::string> out;
        for (unsigned int i = 0; i < periods.GetCount(); ++i) {
            const VBLUserTimesheetPeriod& period = periods.ElementAt(i);
            out.push_back(Span(period.GetDateRange()) + (period.IsNull() ? "*" : ""));
        }
        return out;
    }
};

// The definition starts on 1 March, so a request for 25 March makes the weeks starting on the 1st,
// 8th, 15th and 22nd and stops at the one holding the date. The user's earlier start of 20
// February adds nothing, as no definition covers those days.
TEST_P(DbVBLUserTimesheetPeriod, FourWeeksAroundADateAreMadeAndTheOneHoldingItSaved) {
    AddSystemDefinition(u"2026-03-01", 1, 0); // weekly from Sunday 1 March
    // Three days after the period's end: 28 March gives a due date of 31 March.
    udb->GetContext()->SetSystemPreference(u"TimesheetDueDays", u"3");
    VBLUser boss = Employee(u"Boss", D(2026, 1, 1));
    VBLUser user = Employee(u"Walker", D(2026, 2, 20));
    VBLUserSupervisorHistory supervisors(udb);
    // The assignment runs from 1 March and so covers the week of 22 March; its supervisor is
    // expected in the saved row below.
    supervisors.AddHistoricalObject(VBLUserSupervisorAssignment(boss, VBLDateRange(D(2026, 3, 1))));
    user.SetSupervisorSet(supervisors);
    user.Save();

    VBLAutoUserTimesheetPeriod periods(user);
    VBLUserTimesheetPeriod period = periods.GetUserTimesheetPeriod(D(2026, 3, 25));
    EXPECT_EQ((std::vector<std::string>{"2026-03-01..2026-03-07*", "2026-03-08..2026-03-14*",
                                        "2026-03-15..2026-03-21*", "2026-03-22..2026-03-28*"}),
              Held(periods));
    EXPECT_EQ("2026-03-22..2026-03-28", Span(period.GetDateRange()));
    EXPECT_TRUE(period.IsNull());
    EXPECT_EQ("2026-03-31", Text(period.GetDueDate()));
    EXPECT_EQ(0, period.GetApprovalStatus());
    // Generating wrote nothing; the row appears with SaveReportPeriod.
    EXPECT_EQ(0, CountRows(u"ReportPeriod"));

    period.SaveReportPeriod();
    // Asserted rather than expected, since the new Id is needed to find the row.
    ASSERT_FALSE(period.IsNull());
    VSQLRowSet rows(db, u"ReportPeriod");
    rows.Select(WhereEqual(u"Id", period.GetId()));
    ASSERT_EQ(1, rows.GetRowCount());
    const Row& row = rows.GetRow(0);
    EXPECT_EQ(user.GetIdValue(), row.GetField(u"UserId").Value());
    EXPECT_EQ(boss.GetIdValue(), row.GetField(u"SupervisorId").Value());
    EXPECT_EQ("2026-03-22", Text(row.GetField(u"StartDate")));
    EXPECT_EQ("2026-03-31", Text(row.GetField(u"DueDate")));
    EXPECT_EQ(0, row.GetField(u"Paid").ValueBit());

    // A fresh generator finds the saved period and makes only the gaps up to the date; asking
    // again for a covered date makes nothing.
    VBLAutoUserTimesheetPeriod again(user);
    VBLUserTimesheetPeriod stored = again.GetUserTimesheetPeriod(D(2026, 3, 23));
    EXPECT_EQ(period.GetId(), stored.GetId());
    // The 23rd lies in the stored week, so the three free weeks before it are not filled in yet.
    EXPECT_EQ(1u, again.GetCount());
    again.GetUserTimesheetPeriod(D(2026, 3, 9));
    // Filling stops at the week holding 9 March. The week of the 15th stays out although it lies
    // between that week and the stored one.
    EXPECT_EQ((std::vector<std::string>{"2026-03-01..2026-03-07*", "2026-03-08..2026-03-14*",
                                        "2026-03-22..2026-03-28"}),
              Held(again));

    // The stored period reads back; a copy of it is dirty and writes its row.
    VBLUserTimesheetPeriod loaded(udb, period.GetId());
    EXPECT_EQ("2026-03-22..2026-03-28", Span(loaded.GetDateRange()));
    EXPECT_FALSE(loaded.IsDirty());
    VBLUserTimesheetPeriod copy(loaded);
    // The copy is dirty before any change, while the loaded original is not. It keeps the Id, so
    // saving it updates the existing row and the count below stays at 1.
    EXPECT_TRUE(copy.IsDirty());
    copy.SetApprovalStatus(2);
    copy.SaveReportPeriod();
    EXPECT_FALSE(copy.IsDirty());
    // Read through a new object so that the status comes from the table and not from the copy.
    EXPECT_EQ(2, VBLUserTimesheetPeriod(udb, period.GetId()).GetApprovalStatus());
    EXPECT_EQ(1, CountRows(u"ReportPeriod"));
}

// Each case runs on weeks counted from Sunday 1 March and compares the whole held set, not just
// the period asked for.
TEST_P(DbVBLUserTimesheetPeriod, GapsAroundStoredPeriodsAndAManualCut) {
    struct Case {
        const char* name;
        VSQLDatum userStart;
        std::vector<std::pair<const char16_t*, const char16_t*>> stored;
        bool manualCut; // a 10-day manual definition from Wednesday 18 March
        VSQLDatum asked;
        std::vector<std::string> held;
    };
    // In the first case the week 8 to 14 March meets the stored 10 to 11 and leaves 8 to 9 and 12
    // to 14. In the second the 8 to 9 piece ends before the user's start on the 10th and is
    // dropped. In the last, the week from the 15th is cut to end on the 17th, and ten-day periods
    // follow: 18 to 27 March, then 28 March to 6 April.
    const std::vector<Case> cases = {
        {"split around a stored period",
         D(2026, 3, 1),
         {{u"2026-03-10", u"2026-03-11"}},
         false,
         D(2026, 3, 13),
         {"2026-03-01..2026-03-07*", "2026-03-08..2026-03-09*", "2026-03-10..2026-03-11",
          "2026-03-12..2026-03-14*"}},
        {"the part before a stored period ending before the user's start is left out",
         D(2026, 3, 10),
         {{u"2026-03-10", u"2026-03-11"}},
         false,
         D(2026, 3, 13),
         {"2026-03-10..2026-03-11", "2026-03-12..2026-03-14*"}},
        {"periods reaching over the user's start are made whole",
         D(2026, 3, 4),
         {},
         false,
         D(2026, 3, 9),
         {"2026-03-01..2026-03-07*", "2026-03-08..2026-03-14*"}},
        {"a later manual definition cuts the running period",
         D(2026, 3, 1),
         {},
         true,
         D(2026, 3, 30),
         {"2026-03-01..2026-03-07*", "2026-03-08..2026-03-14*", "2026-03-15..2026-03-17*",
          "2026-03-18..2026-03-27*", "2026-03-28..2026-04-06*"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Definitions apply to every user, so those of the previous case must go. Stored periods
        // may stay, as each case has its own user.
        Sql(u"DELETE FROM SystemRPType");
        AddSystemDefinition(u"2026-03-01", 1, 0);
        if (c.manualCut)
            AddSystemDefinition(u"2026-03-18", 6, 10);
        VBLUser user = Employee((u"Case" + Number(++n)).c_str(), c.userStart);
        for (const auto& [s, e] : c.stored)
            AddStoredPeriod(user, s, e);
        VBLAutoUserTimesheetPeriod periods(user);
        // The returned period is ignored; the call is made to fill the set.
        periods.GetUserTimesheetPeriod(c.asked);
        EXPECT_EQ(c.held, Held(periods));
    }
}

TEST_P(DbVBLUserTimesheetPeriod, DatesThatCannotHaveAPeriodAreRefused) {
    VBLUser user = Employee(u"Walker", D(2026, 3, 1));
    // Employee leaves the range open at the end; this one closes it on 30 June so that a date can
    // fall after it.
    VBLDateRange employed(D(2026, 3, 1), D(2026, 6, 30));
    user.SetDateRange(employed);
    user.Save();
    // No definition at all.
    ExpectRefused([&] { VBLAutoUserTimesheetPeriod(user).GetUserTimesheetPeriod(D(2026, 3, 5)); },
                  621, kUnable);
    // The definition begins a week after the user does. Thus 5 March is refused although the user
    // is employed, 1 July lies past the user's end, and 27 February precedes both starts.
    AddSystemDefinition(u"2026-03-08", 1, 0);
    for (const VSQLDatum& date : {D(2026, 3, 5), D(2026, 7, 1), D(2026, 2, 27)}) {
        SCOPED_TRACE(Text(date));
        ExpectRefused([&] { VBLAutoUserTimesheetPeriod(user).GetUserTimesheetPeriod(date); }, 621,
                      kUnable);
    }
    // The last period may run past the user's end.
    EXPECT_EQ("2026-06-28..2026-07-04", Span(VBLAutoUserTimesheetPeriod(user)
                                                 .GetUserTimesheetPeriod(D(2026, 6, 30))
                                                 .GetDateRange()));

    // Overlapping stored periods are refused when read.
    AddStoredPeriod(user, u"2026-03-08", u"2026-03-14");
    // Both ends of a range count as part of it, so sharing the single day 14 March is already an
    // overlap.
    AddStoredPeriod(user, u"2026-03-14", u"2026-03-20");
    ExpectRefused([&] { VBLAutoUserTimesheetPeriod(user).Load(); }, 608,
                  u"VBLHistoricalObjectSet::AddHistoricalObject - Historical object overlaps with "
                  u"existing historical data.");

    // A stored period whose row is gone, and value indexes past the fifth.
    VBLUserTimesheetPeriod gone(udb, VSQLReference::VSQLReferenceFromValue(999999));
    // Constructing from an unknown Id stands outside the check and must succeed; the absent row
    // shows at the first read.
    ExpectRefused([&] { gone.GetDueDate(); }, 600,
                  u"VBLUserTimesheetPeriod::Save - Timesheet Period does not exist.");
    VBLUserTimesheetPeriod fresh(user, employed);
    // Valid indexes run from 0 to 4, so 5 is the first one refused.
    ExpectRefused([&] { fresh.GetUserDefinedFieldValue(5); }, 616,
                  u"VBLUserTimesheetPeriod::GetUserDefinedFieldValue - Invalid index.");
    // The argument is read from index 0, which is valid, so the refusal can come just from the
    // setter.
    ExpectRefused([&] { fresh.SetUserDefinedFieldValue(5, fresh.GetUserDefinedFieldValue(0)); },
                  616, u"VBLUserTimesheetPeriod::SetUserDefinedFieldValue - Invalid index.");
}

// With an empty or non-numeric preference the due date equals the period's end, 7 March, and
// nothing is thrown.
TEST_P(DbVBLUserTimesheetPeriod, DueDaysThatAreNotANumberCountAsNone) {
    VBLUser user = Employee(u"Walker", D(2026, 3, 1));
    for (const char16_t* days : {u"", u"soon"}) {
        udb->GetContext()->SetSystemPreference(u"TimesheetDueDays", days);
        VBLUserTimesheetPeriod period(user, VBLDateRange(D(2026, 3, 1), D(2026, 3, 7)));
        EXPECT_EQ("2026-03-07", Text(period.GetDueDate()));
    }
    udb->GetContext()->SetSystemPreference(u"TimesheetDueDays", u"10");
    VBLUserTimesheetPeriod period(user, VBLDateRange(D(2026, 3, 25), D(2026, 3, 31)));
    // The days are added as calendar days across the month end: 31 March plus 10 is 10 April.
    EXPECT_EQ("2026-04-10", Text(period.GetDueDate()));
}

// TEST_P bodies run just for the parameters of an instantiation, so without this line the suite
// would not run.
INSTANTIATE_BUSINESS_DB(DbVBLUserTimesheetPeriod);
