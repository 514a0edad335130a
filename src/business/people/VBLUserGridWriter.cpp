#include "business/people/VBLUserGridWriter.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

namespace VBLUserGridWriter {

VSQLDatum FindTimeOffType(ISQLDatabase& database, uint32_t id) {
    VSQLRowSet types(&database, u"Timeoff");
    types.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(id)), nullptr, 0, 1);
    if (types.GetRowCount() == 0)
        return VSQLReference(SQL_NULLABLE);
    return types.GetRow(0).GetField(u"Id");
}

namespace {

bool SameValue(const VSQLDatum& a, const VSQLDatum& b) {
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a.ValueNumeric().Value() == b.ValueNumeric().Value();
}

// A date of no lower bound, null or the minimum date, reads as the minimum date.
sql_date DateOf(const VSQLDatum& date) {
    return date.IsNull() ? sql_date::MinimumDate() : date.ValueDate();
}

// The history's action codes for an allowance given and one whose hours changed.
constexpr int ADDED = 1;
constexpr int HOURS_CHANGED = 2;

} // namespace

void SetAllowances(ISQLDatabase& database, const VSQLDatum& timeOffId,
                   const std::vector<VBLAllowanceEntry>& entries, const VSQLDatum& modifierId,
                   const sql_datetime& at) {
    VSQLTransaction transaction(&database);
    VSQLDateTime now;
    now.SetValue(at);
    VSQLRowSet changed(&database, u"UserTimeoff");
    VSQLRowSet added(&database, u"UserTimeoff");
    VSQLRowSet history(&database, u"UserTimeOffHistory");
    for (const VBLAllowanceEntry& entry : entries) {
        VSQLRowSet stored(&database, u"UserTimeoff");
        stored.Select(
            WhereAnd(WhereEqual(u"UserId", entry.userId), WhereEqual(u"TimeoffId", timeOffId)),
            nullptr, 0, 1);
        const bool held = stored.GetRowCount() == 1;
        // An allowance as it is stays untouched, and a user without one who is given none
        // gets none: the grid saves every row it shows.
        if (held && SameValue(stored.GetRow(0).GetField(u"TotalHoursAllowed"), entry.hours) &&
            DateOf(stored.GetRow(0).GetField(u"ResetDate")) == DateOf(entry.resetDate))
            continue;
        if (!held && (entry.hours.IsNull() || entry.hours.ValueNumeric().Value() == 0) &&
            DateOf(entry.resetDate) == sql_date::MinimumDate())
            continue;
        // Only a user there is can be given an allowance; for any other the update fails as
        // for a row that is gone, and the grid is saved not at all.
        bool exists = held;
        if (!held) {
            VSQLRowSet user(&database, u"UserInfo");
            user.Select(WhereEqual(u"Id", entry.userId), nullptr, 0, 1);
            exists = user.GetRowCount() == 1;
        }
        Row& row = *(held || !exists ? changed : added).AddRow();
        row.GetField(u"UserId") = entry.userId;
        row.GetField(u"TimeoffId") = timeOffId;
        row.GetField(u"TotalHoursAllowed") = entry.hours;
        row.GetField(u"ResetDate") = entry.resetDate;
        // The user's own accrual and reset stay; a new allowance has none.
        for (const char16_t* column : {u"AccrueFrequencyType", u"AccrueExecuteDate", u"AccrueHours",
                                       u"ResetFrequencyType", u"ResetExecuteDate", u"ResetHours"}) {
            if (held)
                row.GetField(column) = stored.GetRow(0).GetField(column);
            else
                row.GetField(column).Null();
        }
        Row& change = *history.AddRow();
        change.GetField(u"UserId") = entry.userId;
        change.GetField(u"TimeoffId") = timeOffId;
        change.GetField(u"ResetDate") = entry.resetDate;
        change.GetField(u"TotalHoursAllowed") = entry.hours;
        change.GetField(u"ModifiedDate") = now;
        change.GetField(u"ModifierId") = modifierId;
        change.GetField(u"Action") = held ? HOURS_CHANGED : ADDED;
    }
    if (changed.GetRowCount() > 0)
        changed.Update();
    if (added.GetRowCount() > 0)
        added.Insert();
    if (history.GetRowCount() > 0)
        history.Insert();
    transaction.Commit();
}

void SetPlannedHours(ISQLDatabase& database, int year, const std::vector<VBLPlannedHours>& plans) {
    VSQLTransaction transaction(&database);
    VSQLRowSet old(&database, u"UserMonthlyUtilization");
    VSQLDate first, last;
    first.SetValue(sql_date(year, 1, 1));
    last.SetValue(sql_date(year, 12, 31));
    for (const VBLPlannedHours& plan : plans)
        old.DeleteWhere(WhereAnd(WhereEqual(u"UserId", plan.userId),
                                 WhereAnd(WhereGreaterEqual(u"UtilizationDate", first),
                                          WhereLessEqual(u"UtilizationDate", last))));
    VSQLRowSet planned(&database, u"UserMonthlyUtilization");
    for (const VBLPlannedHours& plan : plans) {
        for (int month = 1; month <= 12; ++month) {
            Row& row = *planned.AddRow();
            row.GetField(u"UserId") = plan.userId;
            row.GetField(u"UtilizationDate").SetValue(sql_date(year, month, 1));
            row.GetField(u"MonthlyHours") = plan.monthly[month - 1];
        }
    }
    if (planned.GetRowCount() > 0)
        planned.Insert();
    transaction.Commit();
}

} // namespace VBLUserGridWriter
