// The macros of the reminders, filled from live rows of the reminder views and of the task
// assignment log: period figures across a month's end, the month's productivity, the name
// macros and their HTML forms, the start test and the task tables.
#include "notify/NotifyDbFixture.h"

#include "base/VStringPairSet.h"
#include "business/language/VLanguage.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "notify/ReminderMacros.h"
#include "notify/VUserTaskChangeMap.h"

#include <initializer_list>
#include <utility>

using namespace ReminderMacros;

class DbReminderMacros : public NotifyDb {
protected:
    // A timesheet period of the user; savedOn null for one never saved.
    void AddPeriod(uint32_t id, uint32_t user, const char16_t* start, const char16_t* end,
                   int status = 0, const char16_t* savedOn = nullptr) {
        const std::u16string saved =
            savedOn ? u"'" + std::u16string(savedOn) + u"'" : std::u16string(u"NULL");
        Sql(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, DueDate, "
            u"Paid, SavedOn) VALUES (" +
            Decimal(id) + u", " + Decimal(user) + u", '" + start + u"', '" + end + u"', " +
            Decimal(status) + u", '" + end + u"', 0, " + saved + u")");
    }

    // Hours on a task row of the period, billable or not, on the day.
    void AddHours(uint32_t period, bool billable, const char16_t* day, const char16_t* hours) {
        ++m_rows;
        Sql(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId) VALUES (" +
            Decimal(m_rows) + u", 1, " + (billable ? u"1" : u"0") + u", " + Decimal(period) + u")");
        Sql(u"INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration) VALUES (" +
            Decimal(m_rows) + u", " + Decimal(m_rows) + u", '" + day + u"', " + hours + u")");
    }

    void AddTimeOff(uint32_t period, const char16_t* day, const char16_t* hours) {
        ++m_rows;
        Sql(u"INSERT INTO TimeOffTimesheet (Id, TimeOffId, ReportPeriodId, RowPosition) VALUES (" +
            Decimal(m_rows) + u", 1, " + Decimal(period) + u", 0)");
        Sql(u"INSERT INTO TimeOffEntry (Id, TimeOffTimesheetId, EntryDate, Duration, RowPosition, "
            u"IsUserModified) VALUES (" +
            Decimal(m_rows) + u", " + Decimal(m_rows) + u", '" + day + u"', " + hours + u", 0, 0)");
    }

    // The user's target hours of the month that starts on the day.
    void AddTarget(uint32_t user, const char16_t* firstDay, int hours) {
        Sql(u"INSERT INTO UserMonthlyUtilization (UserId, UtilizationDate, MonthlyHours) VALUES (" +
            Decimal(user) + u", '" + firstDay + u"', " + Decimal(hours) + u")");
    }

    void AddTask(uint32_t id, uint32_t parent, const char16_t* name, const char16_t* entryStart,
                 int closedCount, int timeEntryAllowed = 1) {
        Sql(u"INSERT INTO Task (Id, ParentId, Name, TimeEntryAllowed, ActualHours, ActualHours_RU, "
            u"EntryStartDate, EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate, "
            u"ClosedCount, AssignmentFlag, Billable, LevelCount, ApprovalRequired, "
            u"HierarchyTaskName) VALUES (" +
            Decimal(id) + u", " + (parent ? Decimal(parent) : std::u16string(u"NULL")) + u", '" +
            name + u"', " + Decimal(timeEntryAllowed) + u", 0, 0, '" + entryStart +
            u"', '2100-01-01', '1899-12-31', '2100-01-01', " + Decimal(closedCount) + u", 0, 1, " +
            u"1, 0, '" + name + u"')");
    }

    // A change of the user's assignment to the task, logged under the name.
    void LogChange(uint32_t task, uint32_t user, const char16_t* name) {
        Sql(u"INSERT INTO TaskUserAssignmentsChanges (TaskId, UserId, Type, AllowDeny, TaskName) "
            u"VALUES (" +
            Decimal(task) + u", " + Decimal(user) + u", 1, 2, '" + name + u"')");
    }

    // The view's rows of the period.
    std::unique_ptr<VSQLRowSet> ViewRows(const char16_t* view, uint32_t period) {
        auto rows = std::make_unique<VSQLRowSet>(ndb, view);
        rows->Select(WhereEqual(u"reportperiodid", Ref(period)));
        return rows;
    }

    // The macro's value in the set, or "(absent)".
    static std::u16string Value(VStringPairSet& set, const char16_t* name) {
        const Vantrel::String* value = set.FindValue(Vantrel::String(name));
        return value ? Text(*value) : std::u16string(u"(absent)");
    }

    VStringPairSet text;
    VStringPairSet html;

private:
    uint32_t m_rows = 0;
};

// A period that runs from March into April: its own hours, dates in the user's format, and
// the figures of April, where it ends.
TEST_P(DbReminderMacros, PeriodMacrosAcrossTheEndOfAMonth) {
    AddUser(5, u"Ann", u"Lee", u"ann@example.com");
    AddUser(6, u"Bob", u"Ray", u"bob@example.com");
    Sql(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (5, 'DateFormat', "
        u"'%d.%m.%Y')");
    AddPeriod(40, 5, u"2026-03-30", u"2026-04-05", 0, u"2026-04-03 17:45:00");
    AddHours(40, true, u"2026-03-30", u"8");
    AddHours(40, true, u"2026-04-02", u"4");
    AddHours(40, false, u"2026-03-31", u"2");
    AddTimeOff(40, u"2026-04-01", u"8");
    // The next period is submitted; its April hours count towards the month all the same.
    AddPeriod(41, 5, u"2026-04-06", u"2026-04-12", 1);
    AddHours(41, true, u"2026-04-06", u"26");
    AddHours(41, false, u"2026-04-07", u"3");
    // Neither another user's hours nor those of March count for April.
    AddPeriod(50, 6, u"2026-03-30", u"2026-04-05");
    AddHours(50, true, u"2026-04-01", u"7");
    AddTarget(5, u"2026-03-01", 100);
    AddTarget(5, u"2026-04-01", 40);

    for (const char16_t* view : {u"Rp_V_TSnotSubmittedEmail", u"Rp_V_TSReminderEmail"}) {
        SCOPED_TRACE(Narrow(Vantrel::String(view)));
        auto rows = ViewRows(view, 40);
        ASSERT_EQ(1, rows->GetRowCount());
        text.SetText(u"$NAME", u"Lee, Ann");
        SetPeriodMacros(*ndb, rows->GetRow(0), text, html);
        const std::initializer_list<std::pair<const char16_t*, const char16_t*>> expected = {
            {u"$RPID", u"40"},
            {u"$RPSTART", u"30.03.2026"},
            {u"$RPEND", u"05.04.2026"},
            {u"$PERIOD", u"30.03.2026 - 05.04.2026"},
            {u"$LASTSAVED", u"03.04.2026"},
            {u"$BILLABLE", u"12.00"},
            {u"$NONBILLABLE", u"2.00"},
            {u"$OFFTIME", u"8.00"},
            {u"$CURRENTMONTH", u"April"},
            {u"$TARGETPRODUCTIVITY", u"40.00"},
            {u"$MONTHBILLABLE", u"30.00"},
            {u"$PRODUCTIVITY", u"75.0%"},
            {u"$NAME", u""},
        };
        for (const auto& [name, value] : expected) {
            EXPECT_EQ(std::u16string(value), Value(text, name)) << Narrow(Vantrel::String(name));
            EXPECT_EQ(std::u16string(value), Value(html, name)) << Narrow(Vantrel::String(name));
        }
    }
    // Only the daily reminder's view holds the submitted period.
    EXPECT_EQ(0, ViewRows(u"Rp_V_TSnotSubmittedEmail", 41)->GetRowCount());
    EXPECT_EQ(1, ViewRows(u"Rp_V_TSReminderEmail", 41)->GetRowCount());
}

// A month without a target gives no productivity; 30 billable hours give 75.0% of 40 and
// 428.6% of 7. An employee without hours or a saved timesheet gets zeros and the marker.
TEST_P(DbReminderMacros, ProductivityOfTheMonth) {
    struct Case {
        uint32_t user;
        int target; // 0: no target row
        const char16_t* hours;
        const char16_t* targetMacro;
        const char16_t* monthBillable;
        const char16_t* productivity;
    };
    const Case cases[] = {
        {5, 0, u"30", u"0.00", u"30.00", NoUtilization},
        {6, 40, u"30", u"40.00", u"30.00", u"75.0%"},
        {7, 7, u"30", u"7.00", u"30.00", u"428.6%"},
        {8, 40, nullptr, u"40.00", u"0.00", u"0.0%"},
    };
    for (const Case& c : cases) {
        AddUser(c.user, u"Ann", u"Lee", u"ann@example.com");
        AddPeriod(c.user * 10, c.user, u"2026-03-09", u"2026-03-15");
        if (c.hours)
            AddHours(c.user * 10, true, u"2026-03-10", c.hours);
        if (c.target)
            AddTarget(c.user, u"2026-03-01", c.target);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        auto rows = ViewRows(u"Rp_V_TSnotSubmittedEmail", c.user * 10);
        ASSERT_EQ(1, rows->GetRowCount());
        SetPeriodMacros(*ndb, rows->GetRow(0), text, html);
        EXPECT_EQ(std::u16string(c.targetMacro), Value(text, u"$TARGETPRODUCTIVITY"));
        EXPECT_EQ(std::u16string(c.monthBillable), Value(text, u"$MONTHBILLABLE"));
        EXPECT_EQ(std::u16string(c.productivity), Value(text, u"$PRODUCTIVITY"));
        EXPECT_EQ(std::u16string(c.hours ? u"30.00" : u"0.00"), Value(text, u"$BILLABLE"));
        EXPECT_EQ(u"0.00", Value(text, u"$OFFTIME"));
        EXPECT_EQ(std::u16string(NotSaved), Value(text, u"$LASTSAVED"));
        EXPECT_EQ(u"March", Value(text, u"$CURRENTMONTH"));
        // Without a format of the user's or the company's, dates take the default one.
        EXPECT_EQ(u"March 9, 2026 - March 15, 2026", Value(text, u"$PERIOD"));
    }
}

// The columns of the due and overdue reminders' view beyond those of the macros.
TEST_P(DbReminderMacros, NotSubmittedViewCarriesTheEmployeeAndTheStamps) {
    AddUser(5, u"Ann", u"Lee", u"ann@example.com");
    Sql(u"UPDATE UserInfo SET ExternalId = 'E-17' WHERE Id = 5");
    Sql(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
        u"ForcePasswordChange, DisablePasswordChange) VALUES (5, 'alee', '', '2100-01-01', "
        u"'2100-01-01', 0, 0)");
    Sql(u"INSERT INTO EmployeeType (Id, Name) VALUES (900, 'Contractor')");
    Sql(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, TsApprPathId, "
        u"ExpApprPathId, TimeOffReqApprPathId) VALUES (5, 900, 0, 0, 0, 0)");
    Sql(u"INSERT INTO Unit (Id, UnitAssignmentAllowed, Name, Billable, Disabled, DisabledSetting) "
        u"VALUES (700, 1, 'Design', 0, 0, 0)");
    AddPeriod(40, 5, u"2026-03-09", u"2026-03-15");
    Sql(u"UPDATE ReportPeriod SET UnitId = 700, ReminderSent = '2026-03-14 01:00:00' "
        u"WHERE Id = 40");
    AddHours(40, true, u"2026-03-09", u"8");
    AddHours(40, false, u"2026-03-10", u"1.5");
    AddTimeOff(40, u"2026-03-11", u"8");
    // A user without any of these still has his period.
    AddUser(6, u"Bob", u"Ray", u"bob@example.com");
    AddPeriod(60, 6, u"2026-03-09", u"2026-03-15");

    auto rows = ViewRows(u"Rp_V_TSnotSubmittedEmail", 40);
    ASSERT_EQ(1, rows->GetRowCount());
    const Row& row = rows->GetRow(0);
    EXPECT_EQ(u"E-17", Text(row.GetField(u"EmployeeId").Format()));
    EXPECT_EQ(u"alee", Text(row.GetField(u"LoginName").Format()));
    EXPECT_EQ(u"Contractor", Text(row.GetField(u"EmployeeTypeName").Format()));
    EXPECT_EQ(u"Lee, Ann", Text(row.GetField(u"user_name").Format()));
    EXPECT_EQ(u"ann@example.com", Text(row.GetField(u"email").Format()));
    EXPECT_EQ(700u, row.GetField(u"departmentid").Value());
    EXPECT_EQ(u"Design", Text(row.GetField(u"department").Format()));
    EXPECT_EQ(u"2026-03-14", Text(row.GetField(u"ReminderSent").Format(u"%Y-%m-%d")));
    EXPECT_TRUE(row.GetField(u"OverdueSent").IsNull());
    EXPECT_EQ(u"2026-03-15", Text(row.GetField(u"DueDate").Format(u"%Y-%m-%d")));
    EXPECT_EQ(u"17.50", Text(row.GetField(u"total_hours").Format(u"%i%p%2d")));

    rows = ViewRows(u"Rp_V_TSnotSubmittedEmail", 60);
    ASSERT_EQ(1, rows->GetRowCount());
    EXPECT_EQ(u"", Text(rows->GetRow(0).GetField(u"LoginName").Format()));
    EXPECT_TRUE(rows->GetRow(0).GetField(u"EmployeeTypeName").IsNull());
    EXPECT_TRUE(rows->GetRow(0).GetField(u"departmentid").IsNull());
    EXPECT_EQ(u"0.00", Text(rows->GetRow(0).GetField(u"total_hours").Format(u"%i%p%2d")));
}

// Names go into the text set as they are and into the HTML set as text; an unknown user
// leaves the macros as they were; approvers have macros of their own.
TEST_P(DbReminderMacros, NameMacros) {
    AddUser(5, u"", u"Lee", u"ann@example.com");
    AddUser(6, u"<b>Bob</b>", u"Ray & Sons", u"bob@example.com");

    SetEmployeeNameMacros(*ndb, Ref(5), text, html);
    EXPECT_EQ(u"", Value(text, u"$FIRSTNAME"));
    EXPECT_EQ(u"Lee", Value(text, u"$LASTNAME"));
    EXPECT_EQ(u"Lee, ", Value(text, u"$NAME"));

    SetApproverNameMacros(*ndb, Ref(6), text, html);
    EXPECT_EQ(u"<b>Bob</b>", Value(text, u"$APPROVERFIRSTNAME"));
    EXPECT_EQ(u"Ray & Sons, <b>Bob</b>", Value(text, u"$APPROVERNAME"));
    EXPECT_EQ(u"&lt;b&gt;Bob&lt;/b&gt;", Value(html, u"$APPROVERFIRSTNAME"));
    EXPECT_EQ(u"Ray &amp; Sons", Value(html, u"$APPROVERLASTNAME"));
    EXPECT_EQ(u"Ray &amp; Sons, &lt;b&gt;Bob&lt;/b&gt;", Value(html, u"$APPROVERNAME"));
    EXPECT_EQ(u"Lee, ", Value(html, u"$NAME")); // the employee's stay

    SetEmployeeNameMacros(*ndb, Ref(99), text, html);
    SetEmployeeNameMacros(*ndb, NullRef(), text, html);
    EXPECT_EQ(u"Lee, ", Value(text, u"$NAME"));
    EXPECT_EQ(u"Lee", Value(html, u"$LASTNAME"));
}

TEST_P(DbReminderMacros, DateFormatOfTheUserThenOfTheCompany) {
    AddUser(5, u"Ann", u"Lee", u"ann@example.com");
    AddUser(6, u"Bob", u"Ray", u"bob@example.com");
    Sql(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (5, 'DateFormat', "
        u"'%d.%m.%Y')");
    EXPECT_EQ(u"%d.%m.%Y", Text(GetUserDateFormat(*ndb, Ref(5))));
    EXPECT_EQ(u"%B %#d, %Y", Text(GetUserDateFormat(*ndb, Ref(6))));
    ndb->GetContext()->SetSystemPreference(u"UserPrefs.DateFormat", u"%Y-%m-%d");
    EXPECT_EQ(u"%Y-%m-%d", Text(GetUserDateFormat(*ndb, Ref(6))));
    EXPECT_EQ(u"%Y-%m-%d", Text(GetUserDateFormat(*ndb, Ref(99))));
    EXPECT_EQ(u"%d.%m.%Y", Text(GetUserDateFormat(*ndb, Ref(5))));
}

// A period that ends on the day the employee started counts; one that ends the day before
// does not, nor does any period of a user who is not there.
TEST_P(DbReminderMacros, PeriodStartsForUserFromTheStartDay) {
    AddUser(5, u"Ann", u"Lee", u"ann@example.com");
    Sql(u"UPDATE UserInfo SET StartDate = '2026-03-16' WHERE Id = 5");
    EXPECT_TRUE(PeriodStartsForUser(*ndb, Ref(5), D(2026, 3, 16)));
    EXPECT_TRUE(PeriodStartsForUser(*ndb, Ref(5), D(2027, 1, 1)));
    EXPECT_FALSE(PeriodStartsForUser(*ndb, Ref(5), D(2026, 3, 15)));
    EXPECT_FALSE(PeriodStartsForUser(*ndb, Ref(99), D(2026, 3, 16)));
    EXPECT_FALSE(PeriodStartsForUser(*ndb, Ref(5), NullDate()));
}

namespace {

std::u16string Cell(const char16_t* title) {
    return u"<TD NOWRAP BGCOLOR=\"B0C4DE\" ALIGN=CENTER>&nbsp;<FONT SIZE=\"-1\" FACE=\"MS Sans "
           u"Serif,Arial,Helvetica\" COLOR=\"#000000\"><B>" +
           std::u16string(title) + u"</B></FONT>&nbsp;</TD>";
}

void Fill(VIntPointerArray& list, std::initializer_list<int> tasks) {
    for (int task : tasks)
        list.AppendCopy(task);
}

} // namespace

// The tables of the task-assignment notice from the rows of vTUA_ChangedTasks: a task's name
// as the log recorded it last, written as text in the HTML table, its entry start (none for
// the minimum date), and no row for a task the view does not hold.
TEST_P(DbReminderMacros, TaskAssignmentTables) {
    AddTask(10, 0, u"Project", u"1899-12-31", 1);
    AddTask(11, 0, u"Design", u"2026-04-01", 0);
    AddTask(12, 0, u"Support", u"1899-12-31", 1);
    AddTask(13, 10, u"Old work", u"2026-01-05", 1, 0);
    LogChange(11, 5, u"Design");
    LogChange(11, 6, u"Design <UI> & Co");
    LogChange(12, 5, u"Support");
    LogChange(13, 5, u"Old work");
    LogChange(16, 5, u"Gone");

    VSQLRowSet changed(ndb, u"vTUA_ChangedTasks");
    changed.Select();
    ASSERT_EQ(4, changed.GetRowCount());
    struct Expected {
        uint32_t task;
        const char16_t* name;
        int timeEntry; // -1: null
        int closed;
    };
    // Closed counts the task's own closing, not its parent's; a task that is gone is open.
    for (const Expected& e :
         {Expected{11, u"Design <UI> & Co", 1, 0}, Expected{12, u"Support", 1, 1},
          Expected{13, u"Old work", 0, 0}, Expected{16, u"Gone", -1, 0}}) {
        SCOPED_TRACE(e.task);
        VSQLRowSet one(ndb, u"vTUA_ChangedTasks");
        one.Select(WhereEqual(u"TaskId", Ref(e.task)));
        ASSERT_EQ(1, one.GetRowCount());
        const Row& row = one.GetRow(0);
        EXPECT_EQ(std::u16string(e.name), Text(row.GetField(u"TaskName").Format()));
        if (e.timeEntry < 0)
            EXPECT_TRUE(row.GetField(u"TimeEntryAllowed").IsNull());
        else
            EXPECT_EQ(e.timeEntry, row.GetField(u"TimeEntryAllowed").ValueBit());
        EXPECT_EQ(e.closed, row.GetField(u"Closed").ValueInt());
    }

    VLanguageRegistry::LoadLanguages(*ndb);
    TaskAssignmentChange change;
    Fill(change.added, {11, 14, 12}); // 14 has no row
    Fill(change.removed, {16, 13});
    BuildTaskAssignmentTables(*context, Ref(1), *ndb, change, changed, text, html);
    EXPECT_EQ(u"Time entry from     | New task assignments\n"
              u"       April 1, 2026 | Design <UI> & Co\n"
              u"                     | Support\n"
              u"\n"
              u"Removed task assignments\n"
              u"Gone\n"
              u"Old work\n"
              u"\n",
              Value(text, u"$BODY"));
    EXPECT_EQ(u"<TABLE BORDER=0 CELLPADDING=3 CELLSPACING=2><TR>" + Cell(u"Time entry from") +
                  Cell(u"New task assignments") +
                  u"</TR>\n"
                  u"<TR><TD>April 1, 2026</TD><TD>Design &lt;UI&gt; &amp; Co</TD></TR>\n"
                  u"<TR><TD></TD><TD>Support</TD></TR>\n"
                  u"</TABLE>\n"
                  u"<TABLE BORDER=0 CELLPADDING=3 CELLSPACING=2><TR>" +
                  Cell(u"Removed task assignments") +
                  u"</TR>\n"
                  u"<TR><TD>Gone</TD></TR>\n"
                  u"<TR><TD>Old work</TD></TR>\n"
                  u"</TABLE>\n",
              Value(html, u"$BODY"));

    // Only removed tasks: no table of new ones. Tasks the view lacks: the heads alone.
    TaskAssignmentChange removedOnly;
    Fill(removedOnly.removed, {13});
    BuildTaskAssignmentTables(*context, Ref(1), *ndb, removedOnly, changed, text, html);
    EXPECT_EQ(u"Removed task assignments\nOld work\n\n", Value(text, u"$BODY"));
    TaskAssignmentChange unknown;
    Fill(unknown.added, {14});
    BuildTaskAssignmentTables(*context, Ref(1), *ndb, unknown, changed, text, html);
    EXPECT_EQ(u"Time entry from     | New task assignments\n\n", Value(text, u"$BODY"));
    EXPECT_EQ(u"<TABLE BORDER=0 CELLPADDING=3 CELLSPACING=2><TR>" + Cell(u"Time entry from") +
                  Cell(u"New task assignments") + u"</TR>\n</TABLE>\n",
              Value(html, u"$BODY"));
    // Nothing changed: an empty body.
    TaskAssignmentChange nothing;
    BuildTaskAssignmentTables(*context, Ref(1), *ndb, nothing, changed, text, html);
    EXPECT_EQ(u"", Value(text, u"$BODY"));
    EXPECT_EQ(u"", Value(html, u"$BODY"));
}

INSTANTIATE_BUSINESS_DB(DbReminderMacros);
