#include "reporting/dashboard/KestrixScheduler.h"

#include "data/ISQLDatabase.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixLock.h"
#include "reporting/dashboard/KestrixSchedule.h"

void KestrixInitialize(ISQLDatabase& database) {
    VSQLFieldList only;
    only.AddField(u"OccursEvery");
    VSQLRowSet values(&database, u"DashboardObject", only);
    values.AddRow()
        ->GetField(u"OccursEvery")
        .SetValue(static_cast<int32_t>(KestrixSchedule::kRequested));
    database.UpdateWhere(values.GetRow(0), WhereEqual(u"Enabled", VSQLBit::VSQLBitFromValue(true)));
}

std::vector<VSQLDatum> KestrixGetObjectIds(KestrixContext& context) {
    VSQLRowSet rows(&context.GetDatabase(), u"DashboardObject");
    rows.Select(nullptr);
    std::vector<VSQLDatum> ids;
    for (int i = 0; i < rows.GetRowCount(); ++i)
        ids.push_back(
            VSQLReference::VSQLReferenceFromValue(rows.GetRow(i).GetField(u"Id").Value()));
    return ids;
}

int KestrixRunScheduler(KestrixContext& context) {
    const sql_datetime now = context.GetNow();
    const std::vector<VSQLDatum> ids = KestrixGetObjectIds(context);
    const int last = static_cast<int>(ids.size()) - 1;
    context.Progress(0, last);
    const VSQLDatum enabled = VSQLBit::VSQLBitFromValue(true);
    int result = 0;
    for (int i = 0; i <= last; ++i) {
        if (context.IsStopping())
            return result;
        VSQLRowSet rows(&context.GetDatabase(), u"DashboardObject");
        rows.Select(WhereAnd(WhereEqual(u"Id", ids[static_cast<size_t>(i)]),
                             WhereEqual(u"Enabled", enabled)));
        if (rows.GetRowCount() > 0 && KestrixSchedule::FromRow(rows.GetRow(0)).IsDue(now) &&
            KestrixRunObject(context, ids[static_cast<size_t>(i)]) == 1)
            result = 1;
        context.Progress(i, last);
    }
    return result;
}
