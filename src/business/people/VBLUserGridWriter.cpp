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

void SetAllowances(ISQLDatabase& database, const VSQLDatum& timeOffId,
                   const std::vector<VBLAllowanceEntry>& entries, const VSQLDatum& modifierId,
                   const sql_datetime& at) {
    VSQLTransaction transaction(&database);
    VSQLDateTime now;
    now.SetValue(at);
    VSQLRowSet allowances(&database, u"UserTimeoff");
    VSQLRowSet history(&database, u"UserTimeOffHistory");
    for (const VBLAllowanceEntry& entry : entries) {
        Row& row = *allowances.AddRow();
        row.GetField(u"UserId") = entry.userId;
        row.GetField(u"TimeoffId") = timeOffId;
        row.GetField(u"TotalHoursAllowed") = entry.hours;
        row.GetField(u"ResetDate") = entry.resetDate;
        VSQLRowSet stored(&database, u"UserTimeoff");
        stored.Select(
            WhereAnd(WhereEqual(u"UserId", entry.userId), WhereEqual(u"TimeoffId", timeOffId)),
            nullptr, 0, 1);
        if (stored.GetRowCount() == 1)
            for (const char16_t* column :
                 {u"AccrueFrequencyType", u"AccrueExecuteDate", u"AccrueHours",
                  u"ResetFrequencyType", u"ResetExecuteDate", u"ResetHours"})
                row.GetField(column) = stored.GetRow(0).GetField(column);
        Row& change = *history.AddRow();
        change.GetField(u"UserId") = entry.userId;
        change.GetField(u"TimeoffId") = timeOffId;
        change.GetField(u"ResetDate") = entry.resetDate;
        change.GetField(u"TotalHoursAllowed") = entry.hours;
        change.GetField(u"ModifiedDate") = now;
        change.GetField(u"ModifierId") = modifierId;
        change.GetField(u"Action") = 2;
    }
    if (allowances.GetRowCount() > 0) {
        allowances.Update();
        history.Insert();
    }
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
