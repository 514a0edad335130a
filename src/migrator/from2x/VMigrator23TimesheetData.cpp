// The flat 2.x timesheet becomes lines per task within each user's report period, with an entry
// per day. Time outside every period and second entries of a day are logged, not migrated.
#include "migrator/from2x/VMigrator23.h"

#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/sql_numeric.h"

#include <memory>

using Vantrel::String;

namespace {

// A line is billed at its project's rate, or at its user's rate on the project.
constexpr int kProjectRate = 1;
constexpr int kUserRate = 2;

} // namespace

// Visits the matching 2.x rows page by page, sorted by task and then by date. Both callers rely on
// that order: a change of TaskId marks a new task, and two rows for one day of a task arrive next
// to each other.
template <typename Visit>
void VMigrator23::ForEachTimesheetRow(const VSQLQuery& condition, Visit visit) {
    VSQLSortOrder order;
    order.Parse(u"TaskId,Date");
    // Kept outside the page callback so that it is true for one row of the whole run. If it
    // started anew with each page, a task whose rows cross a page boundary would get a second
    // heading or a second line.
    bool first = true;
    ForEachSourcePage(u"Timesheet", &condition, &order, kPage, [&](VSQLRowSet& page) {
        for (int i = 0; i < page.GetRowCount(); ++i) {
            visit(page.GetRow(i), first);
            first = false;
        }
        // Progress counts the rows read, including those the visitor logs or skips.
        m_current += page.GetRowCount();
    });
}

// Looks up one text field of a source row by its Id and gives an empty string when there is no
// such row. Each call runs a query of its own, so the callers use it for log text and not for
// every copied row.
Vantrel::String VMigrator23::SourceText(const char16_t* table, int32_t id, const char16_t* field) {
    VSQLRowSet rows(&Source(), table);
    const VSQLQuery condition = WhereEqual(u"Id", IntValue(id));
    rows.Select(&condition, nullptr, 0, 1);
    return rows.GetRowCount() > 0 ? rows.GetRow(0).GetField(field).Format() : String();
}

// Logs the rows that match the condition, grouped by task, and sets the error flag if there are
// any. The flag is set even without a logger, and a condition that matches nothing leaves both the
// log and the flag alone.
void VMigrator23::ReportUnmigratedTime(const VSQLQuery& condition, int32_t sourceUser) {
    int32_t task = 0;
    ForEachTimesheetRow(condition, [&](const Row& row, bool first) {
        if (first) {
            m_error_flag = 1;
            if (m_log)
                m_log->PrintfW(u"The following time for user %s, %s was not migrated because the "
                               u"report period for the time was deleted.",
                               SourceText(u"UserInfo", sourceUser, u"LastName"),
                               SourceText(u"UserInfo", sourceUser, u"FirstName"));
        }
        const int32_t rowTask = row.GetField(u"TaskId").ValueInt();
        if (m_log) {
            // The test of first is needed because task starts at 0: a first row with TaskId 0
            // would otherwise get no task heading.
            if (first || rowTask != task)
                m_log->PrintfW(u"   Task: %s", SourceText(u"TaskInfo", rowTask, u"TaskName"));
            m_log->PrintfW(u"      %s: %s hours", row.GetField(u"Date").Format(),
                           row.GetField(u"Hours").Format());
        }
        task = rowTask;
    });
}

// Walks each migrated user's destination periods by start date, copying the time inside each one
// and reporting the time between them. The user ids and the report periods must already be
// migrated, because both are read here.
void VMigrator23::MigrateTimesheetData() {
    unsigned long written = 0;
    VSQLDatum zeroHours = VSQLDatum::VSQLDatumOfType(TYPE_REAL);
    zeroHours.SetReal(0.0);
    for (auto* item = static_cast<VIdMapItem*>(m_userIds.First()); item != nullptr;
         item = static_cast<VIdMapItem*>(m_userIds.Next())) {
        const int32_t old = static_cast<int32_t>(item->sourceId);
        const int32_t user = item->destinationId;
        const VSQLQuery ofUser = WhereEqual(u"UserId", IntValue(old));
        const VSQLQuery withHours = WhereNotEqual(u"Hours", zeroHours);
        // Holds the end of the period handled last. Starting from the minimum date makes the time
        // before the user's first period count as a gap too.
        VSQLDatum lastEnd = VSQLDatum::MinDate();
        VSQLRowSet periods(&Destination(), u"ReportPeriod");
        VSQLSortOrder byStart;
        byStart.Parse(u"StartDate");
        const VSQLQuery periodsOfUser = WhereEqual(u"UserId", IntValue(user));
        // The user's periods are read at once: the fillers come later, and a page would see
        // none of the lines written meanwhile anyway.
        periods.Select(&periodsOfUser, &byStart, 0, -1);
        for (int p = 0; p < periods.GetRowCount(); ++p) {
            const Row& period = periods.GetRow(p);
            const VSQLDatum& start = period.GetField(u"StartDate");
            const VSQLDatum& end = period.GetField(u"EndDate");
            // Both bounds are strict because the end days belong to the periods themselves. With
            // periods of 1 to 7 and 15 to 21 January, the second pass reports the rows of 8 to 14
            // January that have hours other than zero.
            ReportUnmigratedTime(WhereAnd(WhereAnd(ofUser, WhereAnd(WhereGreater(u"Date", lastEnd),
                                                                    WhereLess(u"Date", start))),
                                          withHours),
                                 old);
            lastEnd = end;
            // The bounds are inclusive here and hours are not tested, so a row with zero hours
            // inside a period still becomes an entry.
            CopyPeriodTime(period, old,
                           WhereAnd(ofUser, WhereAnd(WhereGreaterEqual(u"Date", start),
                                                     WhereLessEqual(u"Date", end))),
                           written);
            Progress(nullptr);
        }
        // Covers the time after the last period. For a user without periods lastEnd is still the
        // minimum date, so all of that user's later time with hours is reported.
        ReportUnmigratedTime(WhereAnd(WhereAnd(ofUser, WhereGreater(u"Date", lastEnd)), withHours),
                             old);
    }
    // Rows of users that were not migrated, and rows without hours outside every period, have
    // no line of their own above: the count names them too.
    LogCopied(u"Timesheet", u"TimesheetEntry", written);
}

// Turns one user's rows of one period into lines and entries. Each line is inserted at once
// because its entries store its Id, while the entries are gathered and inserted together at the
// end. A task with time in two periods gets a line in each.
void VMigrator23::CopyPeriodTime(const Row& period, int32_t sourceUser, const VSQLQuery& inPeriod,
                                 unsigned long& written) {
    VSQLRowSet entries(&Destination(), u"TimesheetEntry");
    int32_t task = 0;
    int32_t line = 0;
    int32_t position = 0;
    // Stays set for the remaining rows of an unmapped task, so the inconsistency is logged once
    // per task and period and not once per row.
    bool skipping = false;
    // Needs no reset when the task changes: the first row of a task takes the branch that starts a
    // line and is not compared with this date.
    VSQLDatum previousDate;
    ForEachTimesheetRow(inPeriod, [&](const Row& row, bool first) {
        const int32_t rowTask = row.GetField(u"TaskId").ValueInt();
        if (first || rowTask != task) {
            task = rowTask;
            const std::optional<int32_t> mapped =
                FindMapped(m_taskIds, static_cast<uint32_t>(rowTask));
            skipping = !mapped;
            if (skipping) {
                LogChange("DATA INCONSISTENCY: Timesheet time for a task that was not migrated:",
                          String(u"   User: ") + SourceText(u"UserInfo", sourceUser, u"LastName") +
                              u", Task Id: " + Decimal(rowTask));
                return;
            }
            VSQLRowSet lines(&Destination(), u"TaskTimesheet");
            Row& added = *lines.AddRow();
            added.GetField(u"TaskId").SetValue(*mapped);
            added.GetField(u"ReportPeriodId").Assign(period.GetField(u"Id"));
            // 2.x billed time at the rate of its user on the task, which the user's rate on
            // the project now keeps.
            const std::optional<int32_t> rate = UserRateOfTask(*mapped, period.GetField(u"UserId"));
            // Without a user rate the line falls back to the project rate and its TaskRateId is
            // left unset.
            added.GetField(u"Billable").SetValue(rate ? kUserRate : kProjectRate);
            if (rate)
                added.GetField(u"TaskRateId").SetValue(*rate);
            // Positions count from 0 and skipped tasks use none: if the second of three tasks is
            // unmapped, the others get 0 and 1.
            added.GetField(u"RowPosition").SetValue(position++);
            lines.Insert(1);
            line = lines.GetRow(0).GetField(u"Id").ValueInt();
        } else if (skipping) {
            return;
        } else if (row.GetField(u"Date").Compare(previousDate) == 0) {
            // The row read first keeps the day. The sort covers task and date only, so it does not
            // settle which of two rows for the same day that is.
            m_error_flag = 1;
            if (m_log)
                m_log->PrintfW(
                    u"DATA INCONSISTENCY: A second timesheet entry was found for the "
                    u"following:\n   Date: %s\n   User: %s, %s\n   Task: %s\nThis duplicate "
                    u"record cannot be maintained so please verify that the time for this date is "
                    u"correct, and if not, please enter the correct value.",
                    previousDate.Format(), SourceText(u"UserInfo", sourceUser, u"LastName"),
                    SourceText(u"UserInfo", sourceUser, u"FirstName"),
                    SourceText(u"TaskInfo", task, u"TaskName"));
            return;
        }
        previousDate = row.GetField(u"Date");
        Row& entry = *entries.AddRow();
        entry.GetField(u"TaskTimesheetId").SetValue(line);
        entry.GetField(u"EntryDate").Assign(row.GetField(u"Date"));
        entry.GetField(u"Duration").SetValue(sql_numeric(row.GetField(u"Hours").ValueReal()));
        // Comments are taken from version 3 sources that have the column. Blank text is left out,
        // and longer text is cut to 3999 characters.
        if (m_sourceVersion == 3 && row.FindFieldIndex(u"Comments") != -1 &&
            !row.GetField(u"Comments").IsNull()) {
            const String comments = row.GetField(u"Comments").Format().Trim();
            if (!comments.IsEmpty())
                entry.GetField(u"Comments").SetValue(comments.Left(3999));
        }
    });
    if (entries.GetRowCount() > 0)
        entries.Insert(0);
    written += static_cast<unsigned long>(entries.GetRowCount());
}

// Both ids are those of the destination, not of 2.x. A task without a known root, or a period
// without a user, gives no rate, and the caller then bills the line at the project rate.
std::optional<int32_t> VMigrator23::UserRateOfTask(int32_t task, const VSQLDatum& user) {
    const std::optional<int32_t> root = FindMapped(m_taskRoots, static_cast<uint32_t>(task));
    if (!root || user.IsNull())
        return std::nullopt;
    return GetUserProjectRate(*root, user.ValueInt());
}
