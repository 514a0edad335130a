/*
 * Reads the waiting records of one reminder from a database view, gathers them into a text table
 * and an HTML table per recipient, and sends a template message for each gathered table. A
 * constant Member describes each reminder, and Remind drives them all: it checks the hour, reads
 * every row through ReadLines, then stamps and lists row by row. RecipientTable holds one message
 * at a time, so the rows must arrive sorted by recipient. The macro sets in the run are shared by
 * all messages; Flush fills them before each send and Remind empties the per-recipient ones at the
 * end.
 */
#include "notify/ApproverReminders.h"

#include "base/VStringPairSet.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "notify/ReminderMacros.h"
#include "notify/ReminderSupport.h"
#include "notify/VNotificationService.h"
#include "notify/VReminderTable.h"

#include <vector>

using Vantrel::String;
using namespace ReminderSupport;

namespace ApproverReminders {

namespace {

// Decides the view, the stamp table, the recipient and record id fields, the sort order and the
// table columns. A new value needs a case in each of those places, because ViewOf and StampTableOf
// give the expense names to whatever they don't match.
enum class Kind { OverduePeriods, TimesheetRequests, ExpenseRequests };

// Which due dates a member selects, from today plus the template's offset.
enum class Due { UpToBound, OnBound, Any };

// One reminder as data. The functions below branch on these fields and not on the template number,
// so a reminder that differs only in these settings needs no code in Remind.
struct Member {
    int templateId;
    Kind kind;
    // UpToBound takes DueDate <= today + offset and OnBound takes DueDate == today + offset. With
    // today the 10th and an offset of 2, the first selects everything due through the 12th, the
    // second just the 12th.
    Due due;
    // The stamp; with "DisableRepeatOverdueNotification" = "1" a stamped record is left out.
    const char16_t* stampField;
    // When false, the preference isn't read and stamped records stay in the selection.
    bool repeatSwitch;
    // When true, a recipient for whom WeeklyDaysOff::PassesOver holds is skipped before the stamp,
    // so the records stay unstamped and can be picked up by a later run.
    bool weeklyDaysOff;
    // Consecutive rows of one recipient, employee and period are listed once.
    bool samePeriodOnce;
    // After the company's address in the link; null links to the address alone.
    const char16_t* linkPath;
};

// Ends in a comma because Flush appends the recipient's id directly: for id 42 the link closes
// with "startpageuserid,42".
constexpr const char16_t* timesheetLink =
    u"?assign=startpage,approvals/timesheet&assign=startpageuserid,";
constexpr const char16_t* expenseLink =
    u"?assign=startpage,approvals/expense&assign=startpageuserid,";

const Member overdueBatch{.templateId = 4,
                          .kind = Kind::OverduePeriods,
                          .due = Due::UpToBound,
                          .stampField = u"OverDueBatchSent",
                          .repeatSwitch = true,
                          .weeklyDaysOff = true,
                          .samePeriodOnce = false,
                          .linkPath = nullptr};
// A given due date equals the bound on a single day as long as the offset stays the same, so this
// reminder doesn't depend on the stamp to avoid repeats. The stamp is written all the same.
const Member timesheetDue{.templateId = 6,
                          .kind = Kind::TimesheetRequests,
                          .due = Due::OnBound,
                          .stampField = u"ReminderSent",
                          .repeatSwitch = false,
                          .weeklyDaysOff = false,
                          .samePeriodOnce = true,
                          .linkPath = timesheetLink};
const Member timesheetOverdue{.templateId = 7,
                              .kind = Kind::TimesheetRequests,
                              .due = Due::UpToBound,
                              .stampField = u"OverdueSent",
                              .repeatSwitch = true,
                              .weeklyDaysOff = true,
                              .samePeriodOnce = true,
                              .linkPath = timesheetLink};
// With Due::Any no due date condition is added, so the template's offset has no influence on what
// is selected.
const Member timesheetWaiting{.templateId = 5,
                              .kind = Kind::TimesheetRequests,
                              .due = Due::Any,
                              .stampField = u"WaitingBatchSent",
                              .repeatSwitch = true,
                              .weeklyDaysOff = true,
                              .samePeriodOnce = true,
                              .linkPath = timesheetLink};
const Member expenseDue{.templateId = 11,
                        .kind = Kind::ExpenseRequests,
                        .due = Due::OnBound,
                        .stampField = u"ReminderSent",
                        .repeatSwitch = false,
                        .weeklyDaysOff = false,
                        .samePeriodOnce = false,
                        .linkPath = expenseLink};
const Member expenseOverdue{.templateId = 12,
                            .kind = Kind::ExpenseRequests,
                            .due = Due::UpToBound,
                            .stampField = u"OverdueSent",
                            .repeatSwitch = true,
                            .weeklyDaysOff = true,
                            .samePeriodOnce = false,
                            .linkPath = expenseLink};

// The expense case leaves the switch and shares the final return, which gives every path a value.
const char16_t* ViewOf(Kind kind) {
    switch (kind) {
    case Kind::OverduePeriods:
        return u"OverdueTimesheetSupervisors";
    case Kind::TimesheetRequests:
        return u"TimesheetApprovalReminders";
    case Kind::ExpenseRequests:
        break;
    }
    return u"ExpenseApprovalReminders";
}

// The table that owns the record id read by LineOf. It must match ViewOf for the same kind, since
// the id read from the view is the one stamped here.
const char16_t* StampTableOf(Kind kind) {
    switch (kind) {
    case Kind::OverduePeriods:
        return u"ReportPeriod";
    case Kind::TimesheetRequests:
        return u"TSApprovalRequest";
    case Kind::ExpenseRequests:
        break;
    }
    return u"ExpApprovalRequest";
}

// One listed row, copied out of its page.
struct Line {
    VSQLDatum recipient;
    VSQLDatum lastName;
    VSQLDatum firstName;
    VSQLDatum start;
    VSQLDatum end;
    VSQLDatum due;
    VSQLDatum billable;
    VSQLDatum nonBillable;
    VSQLDatum timeOff;
    VSQLDatum total;
    VSQLDatum description;
    VSQLDatum recordId;
};

// Copies the fields by value, so a Line stays usable after the row set is gone. Supervisors and
// approvers end up in the same recipient field, which lets the rest of the code ignore the
// difference.
Line LineOf(const Row& row, Kind kind) {
    Line line;
    const bool periods = kind == Kind::OverduePeriods;
    line.recipient = row.GetField(periods ? u"SupervisorId" : u"ApproverId");
    line.due = row.GetField(u"DueDate");
    line.recordId = row.GetField(periods ? u"ReportPeriodId" : u"RequestId");
    // Expense rows return early: the name, period and hours fields stay default-constructed, and
    // Add doesn't read them for this kind.
    if (kind == Kind::ExpenseRequests) {
        line.description = row.GetField(u"Description");
        return line;
    }
    line.lastName = row.GetField(u"LastName");
    line.firstName = row.GetField(u"FirstName");
    line.start = row.GetField(u"StartDate");
    line.end = row.GetField(u"EndDate");
    line.billable = row.GetField(u"BillableHours");
    line.nonBillable = row.GetField(u"NonBillableHours");
    line.timeOff = row.GetField(u"TimeoffHours");
    line.total = row.GetField(u"TotalHours");
    return line;
}

// The same recipient, employee and period.
bool SamePeriod(const Line& a, const Line& b) {
    return a.recipient == b.recipient && a.lastName == b.lastName && a.firstName == b.firstName &&
           a.start == b.start && a.end == b.end;
}

// The member's rows in one selection, all read before any is stamped: stamps that take rows
// out of the selection cannot hide others, and the view is evaluated once rather than once
// per page, which kept a run from growing linearly with the company.
std::vector<Line> ReadLines(const VReminderRun& run, const Member& member, int offset,
                            bool repeatsOff) {
    const VSQLDatum bound = run.today.PlusDays(offset);
    // Rows without a recipient are excluded from the start, as there would be nobody to send them
    // to.
    VSQLQuery condition =
        WhereIsNotNull(member.kind == Kind::OverduePeriods ? u"SupervisorId" : u"ApproverId");
    if (member.due == Due::UpToBound)
        condition = WhereAnd(condition, WhereLessEqual(u"DueDate", bound));
    else if (member.due == Due::OnBound)
        condition = WhereAnd(condition, WhereEqual(u"DueDate", bound));
    // Supervision has a first and a last day, both inclusive. Without this condition a former or
    // future supervisor would be told about the employee's periods too.
    if (member.kind == Kind::OverduePeriods)
        condition = WhereAnd(condition, WhereAnd(WhereLessEqual(u"SupervisedFrom", run.today),
                                                 WhereGreaterEqual(u"SupervisedTo", run.today)));
    // Leaves just the records whose stamp field is still null, that is, those this reminder has
    // not stamped yet.
    if (repeatsOff)
        condition = WhereAnd(condition, WhereIsNull(member.stampField));
    condition = WhereBound(condition);

    // The recipient comes first because Remind starts a new message whenever the recipient
    // changes; scattered rows would give one person several messages. The names follow so that
    // rows of one employee lie together, which SamePeriod needs as it compares neighbours.
    VSQLSortOrder order;
    if (member.kind == Kind::ExpenseRequests) {
        order = VSQLSortOrder::VSQLSortOrderFromFields(
            {VSQLSortField(u"ApproverId"), VSQLSortField(u"DueDate")});
    } else {
        order = VSQLSortOrder::VSQLSortOrderFromFields(
            {VSQLSortField(member.kind == Kind::OverduePeriods ? u"SupervisorId" : u"ApproverId"),
             VSQLSortField(u"LastName"), VSQLSortField(u"FirstName"), VSQLSortField(u"DueDate")});
    }

    VSQLRowSet rows(&run.database, ViewOf(member.kind));
    rows.Select(condition, &order);
    std::vector<Line> lines;
    lines.reserve(rows.GetRowCount());
    for (int i = 0; i < rows.GetRowCount(); ++i)
        lines.push_back(LineOf(rows.GetRow(i), member.kind));
    return lines;
}

// The message of one recipient being gathered.
class RecipientTable {
public:
    // Keeps references to all three arguments, so they must outlive the table. Remind holds them
    // for its whole run.
    RecipientTable(const VReminderRun& run, const Member& member, const String& url)
        : m_run(run), m_member(member), m_url(url) {}

    // The m_begun test makes the first line start a message, whatever a default-constructed
    // recipient compares equal to.
    bool IsFor(const VSQLDatum& recipient) const { return m_begun && m_recipient == recipient; }

    // Discards whatever was gathered, so Flush has to run first. The date format, language and
    // joining word are looked up once here and reused for every row of this recipient.
    void Begin(const VSQLDatum& recipient) {
        m_begun = true;
        m_recipient = recipient;
        m_text.Clear();
        m_html.Clear();
        m_rows = 0;
        m_dateFormat = ReminderMacros::GetUserDateFormat(m_run.database, recipient);
        m_languageId = LanguageOf(m_run, recipient);
        m_to = Title(m_member.kind == Kind::OverduePeriods ? u"To" : u"to").ToLower();
    }

    // Appends the row to both the text and the HTML version, which must stay in step because Flush
    // sends them together. Begin must have run, since the dates use the recipient's format.
    void Add(const Line& line) {
        ++m_rows;
        const String due = Date(line.due);
        if (m_member.kind == Kind::ExpenseRequests) {
            const String description = line.description.Format();
            m_text += FormatString(u"%s: %s\n", due, description);
            m_html += FormatString(u"<TR><TD NOWRAP ALIGN=LEFT>&nbsp;%s&nbsp;</TD>\n"
                                   u"<TD NOWRAP ALIGN=LEFT>&nbsp;%s&nbsp;</TD>\n</TR>\n",
                                   Html(due), Html(description));
            return;
        }
        const String name = line.lastName.Format() + u", " + line.firstName.Format();
        const String start = Date(line.start);
        const String end = Date(line.end);
        const String billable = HoursOf(line.billable);
        const String nonBillable = HoursOf(line.nonBillable);
        const String timeOff = HoursOf(line.timeOff);
        const String total = HoursOf(line.total);
        m_text += FormatString(u"%-18s | %-20s | %18s %s %-18s | %8s | %12s | %8s | %5s\n", due,
                               name, start, m_to, end, billable, nonBillable, timeOff, total);
        // The four right-aligned hour cells and the closing of the row, shared by both branches
        // below, which open the row and leave it unfinished.
        const char16_t* const cells = u"<TD NOWRAP ALIGN=RIGHT>&nbsp;%s&nbsp;</TD>\n"
                                      u"<TD NOWRAP ALIGN=RIGHT>&nbsp;%s&nbsp;</TD>\n"
                                      u"<TD NOWRAP ALIGN=RIGHT>&nbsp;%s&nbsp;</TD>\n"
                                      u"<TD NOWRAP ALIGN=RIGHT>&nbsp;%s&nbsp;</TD>\n</TR>\n";
        if (m_member.kind == Kind::OverduePeriods)
            m_html += FormatString(u"<TR><TD NOWRAP ALIGN=LEFT>&nbsp;%s&nbsp;</TD>\n"
                                   u"<TD NOWRAP ALIGN=LEFT>&nbsp;%s&nbsp;</TD>\n"
                                   u"<TD NOWRAP ALIGN=LEFT>&nbsp;%s to %s&nbsp;</TD>\n",
                                   Html(due), Html(name), Html(start), Html(end));
        else
            m_html += FormatString(u"<TR><TD NOWRAP ALIGN=LEFT>&nbsp;%s&nbsp;</TD>\n"
                                   u"<TD NOWRAP ALIGN=LEFT>&nbsp;%s&nbsp;</TD>\n"
                                   u"<TD NOWRAP ALIGN=LEFT>&nbsp;%s %s %s&nbsp;</TD>\n",
                                   Html(due), Html(name), Html(start), Html(m_to), Html(end));
        m_html += FormatString(cells, billable, nonBillable, timeOff, total);
    }

    // Sends the gathered message, if any.
    void Flush() {
        // Covers the call before the first recipient and a run in which nothing was listed, such
        // as one with the template disabled.
        if (m_rows == 0)
            return;
        // The rows were gathered without a heading; it is put in front here, when the column
        // titles can be taken in the recipient's language.
        String text;
        String html = u"<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=2 NOWRAP>\n<TR>";
        if (m_member.kind == Kind::ExpenseRequests) {
            text = m_text;
            html += ReminderMacros::MakeHeaderCell(Title(u"ApprovalDueDate")) + u"\n" +
                    ReminderMacros::MakeHeaderCell(Title(u"Desc"));
        } else {
            const bool periods = m_member.kind == Kind::OverduePeriods;
            const char16_t* const dueTitle = periods ? u"DueDate" : u"ApprovalDueDate";
            text = Title(dueTitle) + (periods ? u"           | " : u"  | ") + Title(u"UserName") +
                   u"            | " + Title(u"Period") + u"                                   | " +
                   Title(u"Billable") + u" | " + Title(u"NonBillable") + u" | " +
                   Title(u"TimeOff") + u" | " + Title(u"Total") + u"\n" + m_text;
            bool first = true;
            // The titles must stay in the order in which Add writes its cells: due date, name,
            // period, then the four hour columns.
            for (const char16_t* key : {dueTitle, u"UserName", u"Period", u"BillableHoursWithBR",
                                        u"NonBillableHoursWithBR", u"TimeOff", u"TotalHours"}) {
                if (!first)
                    html += u"\n";
                html += ReminderMacros::MakeHeaderCell(Title(key));
                first = false;
            }
        }
        html += u"\n</TR>\n" + m_html + u"</TABLE>";
        // The macros have to be in place before SendTemplate, which receives both sets. Each
        // message overwrites the body of the one before it.
        m_run.text.SetString(u"$BODY", text);
        m_run.html.SetString(u"$BODY", html);
        SetLinkMacro(m_run, m_url,
                     m_member.linkPath ? m_url + m_member.linkPath + m_recipient.Format() : m_url);
        // Every template of these reminders greets its recipient by name.
        ReminderMacros::SetApproverNameMacros(m_run.database, m_recipient, m_run.text, m_run.html);
        m_run.service.SendTemplate(m_run.database, m_member.templateId, m_recipient, &m_run.text,
                                   &m_run.html);
        // A second Flush without new rows then sends nothing. The gathered text itself stays until
        // the next Begin.
        m_rows = 0;
    }

private:
    String Title(const char16_t* key) const { return LanguageText(m_run, m_languageId, key); }
    // A null date gives an empty string, so the cell stays blank while the columns keep their
    // places.
    String Date(const VSQLDatum& value) const {
        return value.IsNull() ? String() : value.Format(m_dateFormat.GetText());
    }

    const VReminderRun& m_run;
    const Member& m_member;
    const String& m_url;
    VSQLDatum m_recipient;
    String m_text;
    String m_html;
    String m_dateFormat;
    VSQLDatum m_languageId;
    String m_to;
    bool m_begun = false;
    int m_rows = 0;
};

// Handles one reminder from start to end. Lines of one recipient are consecutive, so a change of
// recipient is the signal to send the finished table and begin the next.
void Remind(const VReminderRun& run, const Member& member) {
    NotificationTemplateSettings settings;
    // Also fills the settings used below. Outside the template's hour nothing is read, stamped or
    // sent.
    if (!InItsHour(run, member.templateId, settings))
        return;
    const String url = Preference(run, u"OrvaneURL");
    // The preference is looked up just for members that honour it; just the exact value "1" turns
    // repeats off.
    const bool repeatsOff =
        member.repeatSwitch && Preference(run, u"DisableRepeatOverdueNotification") == u"1";
    const std::vector<Line> lines = ReadLines(run, member, settings.offset, repeatsOff);

    WeeklyDaysOff daysOff(run);
    RecipientTable table(run, member, url);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (member.weeklyDaysOff && daysOff.PassesOver(line.recipient))
            continue;
        // Comes before the two checks that leave a row out of the table, so a record is stamped
        // even when the template is disabled or the row is folded into the next one. Moving it
        // below them would leave such records unstamped.
        StampRecord(run, StampTableOf(member.kind), member.stampField, line.recordId);
        if (!settings.enabled)
            continue;
        if (!table.IsFor(line.recipient)) {
            table.Flush();
            table.Begin(line.recipient);
        }
        // The employee and period once per recipient, from the last of such rows.
        if (member.samePeriodOnce && i + 1 < lines.size() && SamePeriod(line, lines[i + 1]))
            continue;
        table.Add(line);
    }
    // The loop sends a table when the next recipient appears, so the last recipient's table is
    // still pending here.
    table.Flush();
    // The macro sets belong to the run and outlive this call; emptying these names keeps the last
    // recipient's table and name out of whatever uses the run next.
    for (const char16_t* name :
         {u"$BODY", u"$APPROVERFIRSTNAME", u"$APPROVERLASTNAME", u"$APPROVERNAME"}) {
        run.text.SetString(name, String());
        run.html.SetString(name, String());
    }
}

} // namespace

void RemindTimesheetOverdueBatch(const VReminderRun& run) {
    Remind(run, overdueBatch);
}
void RemindTimesheetApprovalDue(const VReminderRun& run) {
    Remind(run, timesheetDue);
}
void RemindTimesheetApprovalOverdue(const VReminderRun& run) {
    Remind(run, timesheetOverdue);
}
void RemindTimesheetWaitingBatch(const VReminderRun& run) {
    Remind(run, timesheetWaiting);
}
void RemindExpenseApprovalDue(const VReminderRun& run) {
    Remind(run, expenseDue);
}
void RemindExpenseApprovalOverdue(const VReminderRun& run) {
    Remind(run, expenseOverdue);
}

// The numbers repeat the templateId of the Member each function passes to Remind. The two are
// written separately, so changing one means changing the other.
void Register() {
    VReminderTable::Register(4, RemindTimesheetOverdueBatch);
    VReminderTable::Register(6, RemindTimesheetApprovalDue);
    VReminderTable::Register(7, RemindTimesheetApprovalOverdue);
    VReminderTable::Register(5, RemindTimesheetWaitingBatch);
    VReminderTable::Register(11, RemindExpenseApprovalDue);
    VReminderTable::Register(12, RemindExpenseApprovalOverdue);
}

} // namespace ApproverReminders
