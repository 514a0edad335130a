// What the e-mails about a timesheet's state changes tell: the period, its hour totals, one
// approver's share of them, the owner's billable hours of a month, the names and language of
// the people involved and the commented approvals and rejections of the period. Each reader
// returns plain values, read through whatever transaction the caller is in; none of them writes.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <optional>
#include <vector>

class ISQLDatabase;
class Row;

namespace VBLTimesheetNoticeFacts {

// A ReportPeriod row's key, owner and dates.
struct Period {
    VSQLDatum id;
    VSQLDatum userId;
    VSQLDatum startDate;
    VSQLDatum endDate;
};

// The period of the Id; nothing when there is no such period.
std::optional<Period> ReadPeriod(ISQLDatabase& database, const VSQLDatum& periodId);
// The same values taken from a ReportPeriod row already read.
Period PeriodOf(const Row& reportPeriod);

// A user's names; nothing for an unknown user.
struct PersonName {
    Vantrel::String firstName;
    Vantrel::String lastName;
};
std::optional<PersonName> ReadPersonName(ISQLDatabase& database, const VSQLDatum& userId);

// The user's language; a null reference (the database's default) for an unknown user.
VSQLDatum ReadUserLanguageId(ISQLDatabase& database, const VSQLDatum& userId);

// The hours of the whole sheet: billable hours summed over its task rows, and the sheet's
// non-billable and time-off hours; nothing when the sheet has no rows to total.
struct SheetHours {
    double billable = 0.0;
    double nonBillable = 0.0;
    double timeOff = 0.0;
};
std::optional<SheetHours> ReadSheetHours(ISQLDatabase& database, const VSQLDatum& periodId);

// The user's billable hours of the calendar month holding the day (0 when there are none).
double ReadMonthBillableHours(ISQLDatabase& database, const VSQLDatum& userId,
                              const sql_date& dayInMonth);

// One approver's share of the sheet's hours: zeros for an approver who answers for none of
// the sheet; nothing only when the share's view gives no row.
struct ApproverShare {
    double billable = 0.0;
    double nonBillable = 0.0;
    double timeOff = 0.0;
    double total = 0.0;
};
std::optional<ApproverShare> ReadApproverShare(ISQLDatabase& database, const VSQLDatum& periodId,
                                               const VSQLDatum& approverId);

// The approvals (action 2) and rejections (action 3) of the period's history that a message
// shows: those with a comment, only the first of several entries with the same effective date.
struct HistoryEntry {
    int action = 0;
    VSQLDatum effectiveDate;
    Vantrel::String firstName;
    Vantrel::String lastName;
    Vantrel::String comments;
};
struct ShownHistory {
    bool anyEntries = false; // whether the period has any history at all
    std::vector<HistoryEntry> shown;
};
ShownHistory ReadShownHistory(ISQLDatabase& database, const VSQLDatum& periodId);

} // namespace VBLTimesheetNoticeFacts
