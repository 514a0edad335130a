/*
 * Gathers facts about a timesheet, its user and its approval history as plain values. The reading
 * functions share no state and can be called in any order; each runs one select by the Ids it is
 * given and copies what it needs out of the rows. When nothing is found, the result is an empty
 * optional or a neutral value such as 0.0, not an exception raised here.
 */
#include "business/timesheet/VBLTimesheetNoticeFacts.h"

#include "data/DatumValues.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace VBLTimesheetNoticeFacts {

std::optional<Period> ReadPeriod(ISQLDatabase& database, const VSQLDatum& periodId) {
    VSQLRowSet rows(&database, u"ReportPeriod");
    rows.Select(WhereEqual(u"Id", periodId));
    if (rows.GetRowCount() == 0)
        return std::nullopt;
    return PeriodOf(rows.GetRow(0));
}

// Works on a row already read, so a caller that has one needs no second select; the row must carry
// all four named columns.
Period PeriodOf(const Row& reportPeriod) {
    return {reportPeriod.GetField(u"Id"), reportPeriod.GetField(u"UserId"),
            reportPeriod.GetField(u"StartDate"), reportPeriod.GetField(u"EndDate")};
}

std::optional<PersonName> ReadPersonName(ISQLDatabase& database, const VSQLDatum& userId) {
    VSQLRowSet rows(&database, u"UserInfo");
    rows.Select(WhereEqual(u"Id", userId), nullptr, 0, 1);
    if (rows.GetRowCount() == 0)
        return std::nullopt;
    const Row& user = rows.GetRow(0);
    return PersonName{user.GetField(u"FirstName").ValueString(),
                      user.GetField(u"LastName").ValueString()};
}

VSQLDatum ReadUserLanguageId(ISQLDatabase& database, const VSQLDatum& userId) {
    VSQLRowSet rows(&database, u"UserInfo");
    rows.Select(WhereEqual(u"Id", userId), nullptr, 0, 1);
    // A missing user gives a datum of reference type, so the caller gets no separate sign that the
    // user was not found.
    if (rows.GetRowCount() == 0)
        return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    return rows.GetRow(0).GetField(u"LanguageId");
}

std::optional<SheetHours> ReadSheetHours(ISQLDatabase& database, const VSQLDatum& periodId) {
    VSQLRowSet rows(&database, u"ListUserTimesheet");
    rows.Select(WhereEqual(u"ReportPeriodId", periodId));
    if (rows.GetRowCount() == 0)
        return std::nullopt;
    // Billable hours add up over all rows, while the other two come from the first row alone. Two
    // rows with 5 and 3 billable and 2 non-billable hours each give 8 and 2, not 8 and 4.
    SheetHours hours;
    for (int i = 0; i < rows.GetRowCount(); ++i)
        hours.billable += NumberOrZero(rows.GetRow(i).GetField(u"BillableHours"));
    hours.nonBillable = NumberOrZero(rows.GetRow(0).GetField(u"NonBillableHours"));
    hours.timeOff = NumberOrZero(rows.GetRow(0).GetField(u"TimeoffHours"));
    return hours;
}

double ReadMonthBillableHours(ISQLDatabase& database, const VSQLDatum& userId,
                              const sql_date& dayInMonth) {
    // Any day of the month will do: 14 February 2024 becomes 1 to 29 February. Both bounds are
    // matched by equality, so they must be exactly the month's first and last day.
    sql_date first = dayInMonth;
    first.SetDay(1);
    sql_date last = first;
    last.SetDay(first.DaysInMonth());
    VSQLRowSet rows(&database, u"BillableHoursByMonth");
    rows.Select(WhereAnd(WhereAnd(WhereEqual(u"UserId", userId),
                                  WhereEqual(u"StartDate", VSQLDate::VSQLDateFromValue(first))),
                         WhereEqual(u"EndDate", VSQLDate::VSQLDateFromValue(last))));
    return rows.GetRowCount() > 0 ? NumberOrZero(rows.GetRow(0).GetField(u"BillableHours")) : 0.0;
}

std::optional<ApproverShare> ReadApproverShare(ISQLDatabase& database, const VSQLDatum& periodId,
                                               const VSQLDatum& approverId) {
    VSQLRowSet rows(&database, u"TimesheetWaiting_OwnHours");
    rows.Select(
        WhereAnd(WhereEqual(u"ReportPeriodId", periodId), WhereEqual(u"ApproverId", approverId)));
    if (rows.GetRowCount() == 0)
        return std::nullopt;
    const Row& row = rows.GetRow(0);
    return ApproverShare{NumberOrZero(row.GetField(u"Billable_Hours")),
                         NumberOrZero(row.GetField(u"Non_Billable_Hours")),
                         NumberOrZero(row.GetField(u"Time_Off_Hours")),
                         NumberOrZero(row.GetField(u"total_hours"))};
}

ShownHistory ReadShownHistory(ISQLDatabase& database, const VSQLDatum& periodId) {
    VSQLRowSet rows(&database, u"pTSHistory_RpId");
    rows.Select(WhereEqual(u"ReportPeriodId", periodId));
    ShownHistory history;
    // Counted before filtering, so this can be true while the shown list stays empty.
    history.anyEntries = rows.GetRowCount() > 0;
    bool havePrevious = false;
    VSQLDatum previous;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const VSQLDatum& date = row.GetField(u"EffectiveDate");
        const String comments = TextOrEmpty(row.GetField(u"ApprovalComments"));
        const int action =
            row.GetField(u"Action").IsNull() ? 0 : row.GetField(u"Action").ValueInt();
        // A skipped row still sets the date to compare with: an uncommented row hides a commented
        // one of the same date right after it.
        if ((havePrevious && date.Compare(previous) == 0) || comments.IsEmpty()) {
            previous = date;
            havePrevious = true;
            continue;
        }
        // Here the remembered date stays as it was, so a following row of the same date can still
        // be shown. A null action, read as 0, ends here too.
        if (action != 2 && action != 3)
            continue;
        previous = date;
        havePrevious = true;
        history.shown.push_back({action, date, TextOrEmpty(row.GetField(u"FirstName")),
                                 TextOrEmpty(row.GetField(u"LastName")), comments});
    }
    return history;
}

} // namespace VBLTimesheetNoticeFacts
