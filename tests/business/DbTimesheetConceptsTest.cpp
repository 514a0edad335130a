// The timesheet concepts read by the timesheet pages: copy and shift dates, list chunks, task
// display names, the month calendar of a user's periods and hierarchy depths.
#include "base/VTsException.h"
#include "business/BusinessTestValues.h"
#include "business/TaskDbFixture.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A concept is selected by name like a table, with its arguments passed as equality conditions.
// The helpers turn rows and exceptions into plain values, so that a test can compare a whole
// result in one expression.
class DbTimesheetConcepts : public TaskDb {
protected:
    // The concept's rows for the condition (null: no condition).
    std::unique_ptr<VSQLRowSet> Run(const char16_t* name, const VSQLQuery* condition,
                                    int rowCount = -1) {
        // The row set is owned before Select runs, so it is released if the concept raises an
        // exception. A rowCount of -1 returns all rows, while 0 returns none, as the calendar test
        // checks.
        auto rows = std::make_unique<VSQLRowSet>(db, name);
        rows->Select(condition, nullptr, 0, rowCount);
        return rows;
    }
    // One field of every row, dates as "YYYY-MM-DD", others as text.
    static std::vector<std::string> Column(const std::unique_ptr<VSQLRowSet>& rows,
                                           const char16_t* field) {
        // Lets a test pass the result of Run directly. The temporary lives until the end of the
        // full expression, and the strings returned are copies.
        return Column(*rows, field);
    }
    static std::vector<std::string> Column(const VSQLRowSet& rows, const char16_t* field) {
        std::vector<std::string> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const VSQLDatum& value = rows.GetRow(i).GetField(field);
            // Dates are formatted here instead of through ToString, so the expected texts have one
            // fixed form.
            if (value.GetType() == TYPE_DATE) {
                out.push_back(Iso(value.ValueDate()));
                continue;
            }
            const Vantrel::String text = value.ToString();
            // Each character is narrowed to a char, which is enough for the ASCII text these tests
            // expect.
            out.push_back(std::string(text.GetText(), text.GetText() + text.GetLength()));
        }
        return out;
    }
    static std::string Iso(const sql_date& d) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year(), d.Month(), d.Day());
        return text;
    }
    static std::u16string Iso16(const sql_date& d) {
        // The text holds only digits and hyphens, so widening it character by character is exact.
        const std::string text = Iso(d);
        return std::u16string(text.begin(), text.end());
    }
    // The code and text of the VTsHardException the call raises (0 when none).
    static std::pair<int, std::u16string> Fault(const std::function<void()>& call) {
        // Only VTsHardException is turned into a value. Other exceptions pass through and fail the
        // test, so a wrong type is not mistaken for a wrong code. The message is copied because
        // the exception ends with the handler.
        try {
            call();
        } catch (const VTsHardException& e) {
            return {e.GetCode(), std::u16string(e.GetMessage().GetView())};
        }
        return {0, u""};
    }
    // Joins the terms with AND from left to right. The first term is taken as it is, so the
    // default query is never joined into the condition; an empty list returns that default query.
    static VSQLQuery All(std::initializer_list<VSQLQuery> terms) {
        VSQLQuery all;
        bool first = true;
        for (const VSQLQuery& term : terms) {
            all = first ? term : WhereAnd(all, term);
            first = false;
        }
        return all;
    }
};

// The limit works in the direction of the shift. From 10 March, -14 gives 24 February, which is
// held at 1 March, and 5 gives 15 March, held at 12 March. A shift of -3 stays within its limit.
// Zero is treated like a forward shift, so a limit of 1 March pulls the date back to it.
TEST_P(DbTimesheetConcepts, DateDeltaIsHeldAtTheLimit) {
    struct Case {
        int delta;
        std::optional<VSQLDate> limit;
        const char* result;
    };
    const Case cases[] = {
        {-14, D(2006, 3, 1), "2006-03-01"}, {5, D(2006, 3, 12), "2006-03-12"},
        {-14, std::nullopt, "2006-02-24"},  {5, std::nullopt, "2006-03-15"},
        {-3, D(2006, 3, 1), "2006-03-07"},  {0, D(2006, 3, 1), "2006-03-01"},
    };
    for (const Case& c : cases) {
        VSQLQuery where = All({WhereEqual(u"Date", D(2006, 3, 10)),
                               WhereEqual(u"Delta", VSQLInt::VSQLIntFromValue(c.delta))});
        // CannotExceed is left out of the condition altogether when there is no limit, and the
        // plain sum is then expected.
        if (c.limit)
            where = WhereAnd(where, WhereEqual(u"CannotExceed", *c.limit));
        EXPECT_EQ(Column(Run(u"DateDeltaConcept", &where), u"ResultDate"),
                  std::vector<std::string>{c.result})
            << c.delta;
    }
    // A condition without the date gives an empty result, whereas no condition at all is a fault.
    const VSQLQuery noDate = WhereEqual(u"Delta", VSQLInt::VSQLIntFromValue(3));
    EXPECT_EQ(Run(u"DateDeltaConcept", &noDate)->GetRowCount(), 0);
    EXPECT_EQ(Fault([&] { Run(u"DateDeltaConcept", nullptr); }),
              std::make_pair(551, std::u16string(u"VTsCopyTimesheetDayListSet::Select: Primary "
                                                 u"key for record has not been specified.")));
}

TEST_P(DbTimesheetConcepts, DayMapAndPeriodMapRepeatTheSourceDay) {
    // A Wednesday onto Monday 6 March to Sunday 26 March 2006.
    const VSQLQuery days = All({WhereEqual(u"SourceDate", D(2006, 3, 1)),
                                WhereEqual(u"DestinationStartDate", D(2006, 3, 6)),
                                WhereEqual(u"DestinationEndDate", D(2006, 3, 26))});
    // The day map keeps the weekday: the Wednesdays between the two destination dates are the 8th,
    // 15th and 22nd.
    EXPECT_EQ(Column(Run(u"CopyTimesheetDayMap", &days), u"DestinationDate"),
              (std::vector<std::string>{"2006-03-08", "2006-03-15", "2006-03-22"}));
    // The third day of a source week, repeated in each of four destination weeks.
    const VSQLQuery map =
        All({WhereEqual(u"SourceStartDate", D(2006, 2, 5)),
             WhereEqual(u"SourceEndDate", D(2006, 2, 11)), WhereEqual(u"SourceDate", D(2006, 2, 7)),
             WhereEqual(u"DestinationStartDate", D(2006, 3, 5)),
             WhereEqual(u"DestinationEndDate", D(2006, 4, 1))});
    // The source day lies two days after its start date, so each destination week gives its own
    // start plus two: 5 March leads to the 7th, and steps of seven then reach the 28th.
    EXPECT_EQ(Column(Run(u"CopyTimesheetMap", &map), u"DestinationDate"),
              (std::vector<std::string>{"2006-03-07", "2006-03-14", "2006-03-21", "2006-03-28"}));

    // Only the destination dates are reversed here, and that is refused instead of giving an empty
    // list.
    const VSQLQuery backwards = All({WhereEqual(u"SourceDate", D(2006, 3, 1)),
                                     WhereEqual(u"DestinationStartDate", D(2006, 3, 26)),
                                     WhereEqual(u"DestinationEndDate", D(2006, 3, 6))});
    EXPECT_EQ(Fault([&] { Run(u"CopyTimesheetDayMap", &backwards); }),
              std::make_pair(
                  555, std::u16string(
                           u"VTsCopyTimesheetDayListSet::Select: Start date after end date.")));
    const VSQLQuery partial = WhereEqual(u"SourceDate", D(2006, 3, 1));
    // The two maps differ when the destination is missing: the day map returns no rows, the period
    // map raises 551.
    EXPECT_EQ(Run(u"CopyTimesheetDayMap", &partial)->GetRowCount(), 0);
    EXPECT_EQ(Fault([&] { Run(u"CopyTimesheetMap", &partial); }).first, 551);
}

TEST_P(DbTimesheetConcepts, ListsBreakIntoChunks) {
    struct Case {
        const char16_t* text;
        int items;
        std::vector<std::string> chunks;
    };
    // Five items in chunks of two leave a last chunk of one. A doubled bar at a chunk boundary
    // adds no empty item, but a leading bar uses up a place, so the first chunk of "|a|b|c" holds
    // only "a". A trailing bar is dropped, a size of 0 or below keeps the list whole, and an empty
    // list gives no rows.
    const Case cases[] = {
        {u"a|b||c|d|e", 2, {"a|b", "c|d", "e"}},
        {u"|a|b|c", 2, {"a", "b|c"}},
        {u"a|b|c|", 0, {"a|b|c"}},
        {u"a|b|c", -1, {"a|b|c"}},
        {u"a|b", 2, {"a|b"}},
        {u"", 2, {}},
    };
    for (const Case& c : cases) {
        const VSQLQuery where =
            All({WhereEqual(u"WhereString", VSQLVarchar::VSQLVarcharFromValue(c.text)),
                 WhereEqual(u"Items", VSQLInt::VSQLIntFromValue(c.items))});
        EXPECT_EQ(Column(Run(u"BreakOrSeparatedList", &where), u"BrokenWhere"), c.chunks)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    // Unlike the other concepts tested here, this one answers a missing condition with no rows.
    EXPECT_EQ(Run(u"BreakOrSeparatedList", nullptr)->GetRowCount(), 0);
}

TEST_P(DbTimesheetConcepts, TaskNamesFollowTheDisplayFlags) {
    const uint32_t root = AddRoot(u"Apollo");
    const uint32_t middle = AddTask(root, u"Design");
    const uint32_t leaf = AddTask(middle, u"Review");
    // The leaf and the root get codes, and the middle task is explicitly set to none, so that a
    // full path of codes has a gap to show.
    Sql(u"UPDATE Task SET TaskCode = 'RV' WHERE Id = " + Decimal(leaf));
    Sql(u"UPDATE Task SET TaskCode = 'AP' WHERE Id = " + Decimal(root));
    Sql(u"UPDATE Task SET TaskCode = NULL WHERE Id = " + Decimal(middle));
    // Each flag has its own bit, so a case can combine them with OR; the conditions below take
    // them apart again.
    enum Flag { TN = 1, TC = 2, PN = 4, PC = 8, FN = 16, FC = 32 };
    struct Case {
        int flags;
        const char16_t* taskName;
        const char16_t* taskCode;
        const char16_t* projectName;
        const char* name;
    };
    // Values passed in are used before stored ones. With PC and a project name given, the result
    // is "< No Code >" although the root has the code AP. The full path flags read the tree
    // instead, so FC finds AP and RV although the code passed in is blank.
    const Case cases[] = {
        {0, u"Review", u"RV", u"Apollo", "Review"},
        {TC, u"Review", u"", u"", "< No Code >"},
        {TN | TC | PN, u"Review", u"RV", u"Apollo", "Apollo / Review - RV"},
        {PC, u"Review", u"RV", u"Apollo", "< No Code > / Review"},
        {FN, u"Review", u"", u"", "Apollo / Design / Review"},
        {FC, u"Review", u"", u"", "AP / < No Code > / RV"},
        // No task name given: the path is read, first and top nodes by their own flags.
        {TN | PN, u"", u"", u"", "Apollo / Review"},
        {PN, u"Review", u"", u"", "Apollo / Review"},
    };
    for (const Case& c : cases) {
        // Gives a yes or no condition for one flag of the current case.
        auto bit = [&](int flag) { return VSQLBit::VSQLBitFromValue((c.flags & flag) != 0); };
        const VSQLQuery where = All(
            {WhereEqual(u"TaskId", Ref(leaf)),
             WhereEqual(u"TaskName", VSQLChar::VSQLCharFromValue(c.taskName)),
             WhereEqual(u"TaskCode", VSQLChar::VSQLCharFromValue(c.taskCode)),
             WhereEqual(u"ProjectName", VSQLChar::VSQLCharFromValue(c.projectName)),
             WhereEqual(u"DisplayTaskName", bit(TN)), WhereEqual(u"DisplayTaskCode", bit(TC)),
             WhereEqual(u"DisplayProjectName", bit(PN)), WhereEqual(u"DisplayProjectCode", bit(PC)),
             WhereEqual(u"DisplayFullPathName", bit(FN)),
             WhereEqual(u"DisplayFullPathCode", bit(FC))});
        EXPECT_EQ(Column(Run(u"TaskNamePreference", &where), u"Name"),
                  std::vector<std::string>{c.name})
            << c.flags;
    }
    const VSQLQuery missing =
        All({WhereEqual(u"TaskId", Ref(999999)),
             WhereEqual(u"DisplayFullPathName", VSQLBit::VSQLBitFromValue(1))});
    // Fault handles only VTsHardException, so this error is caught here as the more general
    // Vantrel::Exception. Returning normally counts as a failure.
    try {
        Run(u"TaskNamePreference", &missing);
        ADD_FAILURE() << "a missing task was named";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::ERROR_OUTOFRANGE);
    }
    EXPECT_EQ(Fault([&] { Run(u"TaskNamePreference", nullptr); }).first, 551);
}

// The depth is the number of dots less one: "1.2.3." has three and gives 2, "1." gives 0, and "7"
// without a dot gives -1.
TEST_P(DbTimesheetConcepts, HierarchyLevelCountsTheDots) {
    struct Case {
        const char16_t* level;
        const char* depth;
    };
    for (const Case& c : {Case{u"1.2.3.", "2"}, Case{u"7", "-1"}, Case{u"1.", "0"}}) {
        const VSQLQuery where = WhereEqual(u"HierarchyLevel", VSQLChar::VSQLCharFromValue(c.level));
        EXPECT_EQ(Column(Run(u"TaskHierarchyLevel", &where), u"Level"),
                  std::vector<std::string>{c.depth});
    }
    EXPECT_EQ(Fault([&] { Run(u"TaskHierarchyLevel", nullptr); }).first, 551);
}

TEST_P(DbTimesheetConcepts, CalendarGivesTheStateOfEachDay) {
    // Inserts one unpaid period for user 7, the user whose calendar is read below.
    auto period = [&](const char16_t* start, const char16_t* end, int status, const char16_t* due) {
        Sql(std::u16string(u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, "
                           u"DueDate, Paid) VALUES (7, '") +
            start + u"', '" + end + u"', " + Decimal(status) + u", '" + due + u"', 0)");
    };
    // The due date is far ahead, so the state 2 expected for these days comes from the rejection
    // and not from being late.
    period(u"2024-02-01", u"2024-02-07", 3, u"2099-01-01"); // rejected
    period(u"2024-02-08", u"2024-02-14", 0, u"2024-02-15"); // open and overdue
    // This period is past its due date too, but approval outweighs that and its days show 0.
    period(u"2024-02-15", u"2024-02-21", 2, u"2024-02-22"); // approved
    // Any day of the month selects the whole month, so the 20th still returns rows from the 1st
    // onwards.
    const VSQLQuery february =
        All({WhereEqual(u"UserId", Ref(7)), WhereEqual(u"FullDate", D(2024, 2, 20))});
    const auto rows = Run(u"TimesheetCalendar", &february);
    ASSERT_EQ(rows->GetRowCount(), 29); // a leap year
    const std::vector<std::string> status = Column(rows, u"Status");
    // The row index is the day less one: 0, 8, 16 and 25 stand for the 1st, 9th, 17th and 26th,
    // one in each of the three periods and one after them.
    EXPECT_EQ(status[0], "2");
    EXPECT_EQ(status[8], "2");
    EXPECT_EQ(status[16], "0");
    EXPECT_EQ(status[25], "0");                  // outside every period
    EXPECT_EQ(Column(rows, u"WeekDay")[0], "4"); // 1 February 2024 was a Thursday
    // Weekdays count from Sunday as 0, and three days after that Thursday is a Sunday.
    EXPECT_EQ(Column(rows, u"WeekDay")[3], "0");
    EXPECT_EQ(Column(rows, u"FullDate")[28], "2024-02-29");
    // The neighbouring months are given by their first day.
    EXPECT_EQ(Column(rows, u"PrevMonth")[0], "2024-01-01");
    EXPECT_EQ(Column(rows, u"NextMonth")[0], "2024-03-01");

    // The period holding today is the current one, whatever its state.
    const sql_date today = sql_date::Today();
    sql_date start = today, end = today;
    // The period reaches one day to each side, so today lies inside it and not on its edge.
    start.AddDays(-1);
    end.AddDays(1);
    // Rejected and long overdue would each give 2 on other days, so a 1 for today shows that being
    // current takes precedence.
    Sql(u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, DueDate, Paid) "
        u"VALUES (7, '" +
        Iso16(start) + u"', '" + Iso16(end) + u"', 3, '2000-01-01', 0)");
    const VSQLQuery now = All({WhereEqual(u"UserId", Ref(7)),
                               WhereEqual(u"FullDate", VSQLDate::VSQLDateFromValue(today))});
    EXPECT_EQ(Column(Run(u"TimesheetCalendar", &now), u"Status")[today.Day() - 1], "1");

    // The same query returned rows above, so the empty result is due to the row limit of 0.
    EXPECT_EQ(Run(u"TimesheetCalendar", &now, 0)->GetRowCount(), 0);
    // Both the date and the user are required, and leaving out the user raises 555 where other
    // concepts would give no rows.
    const VSQLQuery noUser = WhereEqual(u"FullDate", D(2024, 2, 20));
    EXPECT_EQ(Fault([&] { Run(u"TimesheetCalendar", &noUser); }),
              std::make_pair(
                  555, std::u16string(
                           u"TimesheetCalendar::Select: query must have FullDate and UserId")));
}

// Supplies the parameters that the TEST_P bodies above need in order to run.
INSTANTIATE_BUSINESS_DB(DbTimesheetConcepts);
