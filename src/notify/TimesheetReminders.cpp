/*
 * Sends three kinds of timesheet reminders: for periods coming due, for overdue ones, and daily
 * during a running period. Each sender checks its template's hour, builds a condition and has
 * ForEachRow visit the matching rows of a view in employee order. The due and daily senders send
 * per row; the overdue sender gathers an employee's rows into one message, sent when the employee
 * changes and once more after the last row. The macro sets belong to the run and are shared, so
 * each sender fills them as it goes and clears period values at the end.
 */
#include "notify/TimesheetReminders.h"

#include "base/VStringPairSet.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "notify/ReminderMacros.h"
#include "notify/ReminderSupport.h"
#include "notify/VNotificationService.h"
#include "notify/VNotificationTypes.h"
#include "notify/VReminderTable.h"

#include <functional>

using Vantrel::String;
using namespace ReminderMacros;
using namespace ReminderSupport;

namespace TimesheetReminders {

namespace {

constexpr int dueTemplate = 1;
constexpr int overdueTemplate = 2;
constexpr int dailyTemplate = 21;
constexpr const char16_t* notSubmittedView = u"Rp_V_TSnotSubmittedEmail";
constexpr const char16_t* periodView = u"Rp_V_TSReminderEmail";

// A null Id gives an empty text, so a link built from it has nothing after that comma.
String Decimal(const VSQLDatum& id) {
    return id.IsNull() ? String() : id.Format();
}

// "$URL" of the employee: the link to the period's timesheet (in the HTML set showing the
// company's address).
void SetTimesheetLink(const VReminderRun& run, const String& url, const VSQLDatum& userId,
                      const VSQLDatum& periodId) {
    const String link = url + u"?assign=startpage,timesheet&assign=startpageuserid," +
                        Decimal(userId) + u"&assign=startpageobjectid," + Decimal(periodId);
    SetLinkMacro(run, url, link);
}

// Reads the rows of the view that meet the condition in key order (employee, then period
// start), all in one selection: the stamps the visit writes cannot shift rows still to come,
// and the view is evaluated once rather than once per page, which kept a run from growing
// linearly with the company.
void ForEachRow(const VReminderRun& run, const char16_t* view, const VSQLQuery& condition,
                const std::function<void(const Row&)>& visit) {
    // The employee comes first because callers depend on grouped rows: the overdue sender closes a
    // message when the employee changes, and WeeklyDaysOff keeps just its last answer. Split
    // groups would mean several messages for one employee.
    const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields(
        {VSQLSortField(u"userid"), VSQLSortField(u"StartDate")});
    // A period of no employee has nobody to remind.
    VSQLRowSet rows(&run.database, view);
    rows.Select(WhereBound(WhereAnd(condition, WhereIsNotNull(u"userid"))), &order);
    for (int i = 0; i < rows.GetRowCount(); ++i)
        visit(rows.GetRow(i));
}

// The sets outlive one reminder, so values left in them could show up in a later template that
// uses the same macros without setting them.
void ResetPeriodMacros(const VReminderRun& run) {
    for (const char16_t* name :
         {u"$RPID", u"$RPSTART", u"$RPEND", u"$LASTSAVED", u"$PERIOD", u"$BILLABLE",
          u"$NONBILLABLE", u"$OFFTIME", u"$CURRENTMONTH", u"$PRODUCTIVITY", u"$TARGETPRODUCTIVITY",
          u"$MONTHBILLABLE", u"$NAME"}) {
        run.text.SetString(name, String());
        run.html.SetString(name, String());
    }
}

// The overdue periods of one employee, gathered into the rows of the two tables.
struct OverdueEmployee {
    VSQLDatum userId;
    String textRows;
    String htmlRows;
    String dateFormat = u"%B %#d, %Y";
    VSQLDatum languageId;
    // Period of the first row gathered, which has the earliest start because the rows come sorted
    // by it; the message's link opens this one.
    VSQLDatum linkPeriod;
    VSQLDatum latestStart;
    // Period with the latest start among the employee's rows; it fills $RPID.
    VSQLDatum latestPeriod;
    // The employee's own start date, not a period's; null when the user has no record or no date,
    // and then no period is added.
    VSQLDatum startDate;
};

// Puts the gathered rows under translated titles and fills the macros. With the template disabled
// the body, link and $RPID are still set; just the names and the sending are left out.
void SendOverdueMessage(const VReminderRun& run, const OverdueEmployee& employee, bool enabled,
                        const String& url) {
    const auto title = [&](const char16_t* key) {
        return LanguageText(run, employee.languageId, key);
    };
    const String text = title(u"Period") + u"                                   | " +
                        title(u"Billable") + u" | " + title(u"NonBillable") + u" | " +
                        title(u"TimeOff") + u" | " + title(u"Total") + u" | " + title(u"Month") +
                        u"     | " + title(u"CurrentProductivity") + u"\n" + employee.textRows;
    String html = u"<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=2 NOWRAP>\n<TR>";
    for (const char16_t* key :
         {u"Period", u"BillableHoursWithBR", u"NonBillableHoursWithBR", u"TimeOff",
          u"TotalHoursWithBR", u"ProductivityMonthsWithBR", u"CurrentProductivity"})
        html += MakeHeaderCell(title(key)) + u"\n";
    html += u"</TR>\n" + employee.htmlRows + u"</TABLE>";

    run.text.SetString(u"$BODY", text);
    run.html.SetString(u"$BODY", html);
    SetTimesheetLink(run, url, employee.userId, employee.linkPeriod);
    const String latest = Decimal(employee.latestPeriod);
    run.text.SetString(u"$RPID", latest);
    run.html.SetString(u"$RPID", latest);
    if (enabled) {
        SetEmployeeNameMacros(run.database, employee.userId, run.text, run.html);
        run.service.SendTemplate(run.database, overdueTemplate, employee.userId, &run.text,
                                 &run.html);
    }
}

// Starts the gathering of the employee of the row.
void BeginEmployee(const VReminderRun& run, const Row& row, OverdueEmployee& employee) {
    // Starting from a fresh object drops the rows and dates of the employee before.
    employee = OverdueEmployee();
    employee.userId = row.GetField(u"userid");
    employee.dateFormat = GetUserDateFormat(run.database, employee.userId);
    employee.linkPeriod = row.GetField(u"reportperiodid");
    employee.latestStart = row.GetField(u"StartDate");
    employee.latestPeriod = employee.linkPeriod;
    VSQLFieldList fields;
    fields.AddField(u"StartDate");
    fields.AddField(u"LanguageId");
    VSQLRowSet user(&run.database, u"UserInfo", fields);
    user.Select(WhereEqual(u"Id", employee.userId));
    // Without a user record startDate stays null, which makes the caller turn away every period of
    // this employee.
    if (user.GetRowCount() > 0) {
        employee.startDate = user.GetRow(0).GetField(u"StartDate");
        employee.languageId = user.GetRow(0).GetField(u"LanguageId");
    }
}

// Adds the row's lines to the employee's tables.
void AddOverdueRow(const VReminderRun& run, const Row& row, OverdueEmployee& employee) {
    const String hours = LanguageText(run, employee.languageId, u"Hours").ToLower();
    const String to = LanguageText(run, employee.languageId, u"To").ToLower();
    const String start = row.GetField(u"StartDate").Format(employee.dateFormat.GetText());
    const String end = row.GetField(u"EndDate").Format(employee.dateFormat.GetText());
    const String billable = HoursOf(row.GetField(u"Billable_Hours"));
    const String nonBillable = HoursOf(row.GetField(u"Non_Billable_Hours"));
    const String timeOff = HoursOf(row.GetField(u"time_off_hours"));
    const String total = HoursOf(row.GetField(u"total_hours"));

    String text;
    // Fixed widths keep the columns in line: the start is right-aligned and the end left-aligned
    // in 18 characters, the length of "September 30, 2024". Longer dates are not cut but push the
    // rest of the line to the right.
    text.Printf(u"%18s to %-18s | %8s | %12s | %8s | %5s", start, end, billable, nonBillable,
                timeOff, total);
    String html;
    html.Printf(u"<TR><TD NOWRAP ALIGN=LEFT>&nbsp;%s %s %s&nbsp;</TD>\n"
                u"<TD NOWRAP ALIGN=RIGHT>&nbsp;%s&nbsp;</TD>\n"
                u"<TD NOWRAP ALIGN=RIGHT>&nbsp;%s&nbsp;</TD>\n"
                u"<TD NOWRAP ALIGN=RIGHT>&nbsp;%s&nbsp;</TD>\n"
                u"<TD NOWRAP ALIGN=RIGHT>&nbsp;%s&nbsp;</TD>\n",
                Html(start), Html(to), Html(end), billable, nonBillable, timeOff, total);

    // The month is that of the period's end: a period from January 29 to February 4 shows
    // February. The caller has already turned away rows without an end date, so there is a date to
    // take apart.
    const sql_date ends = row.GetField(u"EndDate").ValueDate();
    const String month =
        VSQLDate::VSQLDateFromValue(sql_date(ends.year, ends.month, 1)).Format(u"%B");
    const VSQLDatum& targetHours = row.GetField(u"Monthly_Target_Hours");
    const VSQLDatum& billableHours = row.GetField(u"Monthly_Billable_Hours");
    String target = HoursOf(targetHours);
    // An empty text would leave a bare slash in the output, so missing hours show as 0.
    if (target.IsEmpty())
        target = u"0";
    String monthBillable = HoursOf(billableHours);
    if (monthBillable.IsEmpty())
        monthBillable = u"0";
    String percentage;
    const double targetValue = NumberOf(targetHours);
    // Guards the division: 30 billable hours against a target of 120 give ", 25.0%", while a null
    // or zero target gives no percentage at all.
    if (targetValue != 0)
        percentage.Printf(u", %3.1f%%", NumberOf(billableHours) / targetValue * 100);
    String textMonth;
    textMonth.Printf(u" | %-9s | %s/%s hours%s", month, monthBillable, target, percentage);
    String htmlMonth;
    htmlMonth.Printf(u"<TD NOWRAP ALIGN=LEFT>&nbsp;%-9s&nbsp;</TD>\n"
                     u"<TD NOWRAP ALIGN=LEFT>&nbsp;%s/%s %s%s&nbsp;</TD>\n",
                     Html(month), monthBillable, target, Html(hours), percentage);
    employee.textRows += text + textMonth + u"\n";
    employee.htmlRows += html + htmlMonth + u"</TR>\n";
}

} // namespace

void SendTimesheetDueReminders(const VReminderRun& run) {
    NotificationTemplateSettings settings;
    if (!InItsHour(run, dueTemplate, settings))
        return;
    const String url = Preference(run, u"OrvaneURL");
    // With an offset of 2 on the 10th, periods due up to the 12th are taken, those already late
    // included. The ReminderSent condition pairs with the stamp written below: a stamped period
    // does not come up again.
    const VSQLQuery due = WhereAnd(WhereIsNull(u"ReminderSent"),
                                   WhereLessEqual(u"DueDate", run.today.PlusDays(settings.offset)));
    ForEachRow(run, notSubmittedView, due, [&](const Row& row) {
        const VSQLDatum& userId = row.GetField(u"userid");
        SetTimesheetLink(run, url, userId, row.GetField(u"reportperiodid"));
        if (settings.enabled &&
            PeriodStartsForUser(run.database, userId, row.GetField(u"EndDate"))) {
            SetPeriodMacros(run.database, row, run.text, run.html);
            SetEmployeeNameMacros(run.database, userId, run.text, run.html);
            run.service.SendTemplate(run.database, dueTemplate, userId, &run.text, &run.html);
        }
        // Stamped whether or not a message went: the period is dealt with.
        StampRecord(run, u"ReportPeriod", u"ReminderSent", row.GetField(u"reportperiodid"));
    });
    ResetPeriodMacros(run);
}

void SendDailyReminders(const VReminderRun& run) {
    NotificationTemplateSettings settings;
    if (!InItsHour(run, dailyTemplate, settings))
        return;
    const String url = Preference(run, u"OrvaneURL");
    WeeklyDaysOff daysOff(run);
    // The start day itself is left out: a period from the 1st to the 7th is reminded from the 2nd
    // to the 7th. No stamp is written, so the reminder can repeat on each of these days while the
    // view lists the period.
    const VSQLQuery current =
        WhereAnd(WhereLess(u"StartDate", run.today), WhereGreaterEqual(u"EndDate", run.today));
    ForEachRow(run, periodView, current, [&](const Row& row) {
        const VSQLDatum& userId = row.GetField(u"userid");
        if (daysOff.PassesOver(userId))
            return;
        SetTimesheetLink(run, url, userId, row.GetField(u"reportperiodid"));
        if (!settings.enabled ||
            !PeriodStartsForUser(run.database, userId, row.GetField(u"EndDate")))
            return;
        SetPeriodMacros(run.database, row, run.text, run.html);
        const String first = row.GetField(u"firstname").Format();
        const String last = row.GetField(u"lastname").Format();
        // The last name comes first; without a first name it stands alone, with no comma behind
        // it.
        const String name = first.IsEmpty() ? last : last + u", " + first;
        run.text.SetString(u"$FIRSTNAME", first);
        run.html.SetString(u"$FIRSTNAME", Html(first));
        run.text.SetString(u"$LASTNAME", last);
        run.html.SetString(u"$LASTNAME", Html(last));
        run.text.SetString(u"$NAME", name);
        run.html.SetString(u"$NAME", Html(name));
        run.service.SendTemplate(run.database, dailyTemplate, userId, &run.text, &run.html);
    });
    ResetPeriodMacros(run);
}

void SendTimesheetOverdueReminders(const VReminderRun& run) {
    NotificationTemplateSettings settings;
    if (!InItsHour(run, overdueTemplate, settings))
        return;
    const String url = Preference(run, u"OrvaneURL");
    // Repeating is the default: just the value "1" turns it off, and an unset preference is empty.
    const bool repeats = Preference(run, u"DisableRepeatOverdueNotification") != u"1";
    VSQLQuery overdue = WhereLessEqual(u"DueDate", run.today.PlusDays(settings.offset));
    // Without repeats a period that carries the OverdueSent stamp is left out; with them the stamp
    // is written again each time.
    if (!repeats)
        overdue = WhereAnd(overdue, WhereIsNull(u"OverdueSent"));

    WeeklyDaysOff daysOff(run);
    OverdueEmployee employee;
    bool current = false;
    // Sends what has been gathered so far. The checks cover the start, when there is no employee
    // yet, and an employee whose periods were all turned away.
    const auto sendGathered = [&] {
        if (current && !employee.textRows.IsEmpty() && !employee.htmlRows.IsEmpty())
            SendOverdueMessage(run, employee, settings.enabled != 0, url);
    };
    ForEachRow(run, notSubmittedView, overdue, [&](const Row& row) {
        const VSQLDatum& userId = row.GetField(u"userid");
        if (daysOff.PassesOver(userId))
            return;
        // For rows of employees A, A and B, the first row begins A, the second adds to it, and the
        // third sends A before BeginEmployee clears the gathered rows for B. The call after the
        // loop sends B.
        if (!current || employee.userId != userId) {
            sendGathered();
            BeginEmployee(run, row, employee);
            current = true;
        }
        const VSQLDatum& start = row.GetField(u"StartDate");
        if (start.Compare(employee.latestStart) > 0) {
            employee.latestStart = start;
            employee.latestPeriod = row.GetField(u"reportperiodid");
        }
        // A period that ended before the employee started does not concern the employee.
        const VSQLDatum& end = row.GetField(u"EndDate");
        // A period ending on the employee's start day gives 0 and stays in. A missing date on
        // either side turns the row away too, and rows turned away here get no stamp.
        if (employee.startDate.IsNull() || end.IsNull() || end.DaysBetween(employee.startDate) < 0)
            return;
        // Stamped while gathering, so before the message is sent and also when the template is
        // disabled.
        StampRecord(run, u"ReportPeriod", u"OverdueSent", row.GetField(u"reportperiodid"));
        AddOverdueRow(run, row, employee);
    });
    // No further row signals the end of the last employee; without this call that message would be
    // lost.
    sendGathered();
    // The same sets serve the reminders that follow, so this employee's body and name must not
    // stay in them.
    for (const char16_t* name : {u"$RPID", u"$NAME", u"$BODY"}) {
        run.text.SetString(name, String());
        run.html.SetString(name, String());
    }
}

void Register() {
    VReminderTable::Register(dueTemplate, SendTimesheetDueReminders);
    VReminderTable::Register(overdueTemplate, SendTimesheetOverdueReminders);
    VReminderTable::Register(dailyTemplate, SendDailyReminders);
}

} // namespace TimesheetReminders
