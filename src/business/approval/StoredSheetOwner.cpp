/*
 * Reads one row by Id, from ReportPeriod for a timesheet and otherwise from Expense, and returns
 * its UserId; no row gives a null datum.
 */
#include "business/approval/StoredSheetOwner.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

VSQLDatum StoredSheetOwner(ISQLDatabase& database, StoredSheet kind, const VSQLDatum& sheetId) {
    VSQLRowSet rows(&database, kind == StoredSheet::Timesheet ? u"ReportPeriod" : u"Expense");
    rows.Select(WhereEqual(u"Id", sheetId));
    if (rows.GetRowCount() == 0)
        return VSQLDatum();
    return rows.GetRow(0).GetField(u"UserId");
}
