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
    KestrixPass pass;
    int result = 0;
    do
        result = KestrixRunSchedulerPart(context, pass);
    while (pass.IsUnderWay() && !context.IsStopping());
    return result;
}

int KestrixRunSchedulerPart(KestrixContext& context, KestrixPass& pass) {
    if (!pass.IsUnderWay()) {
        pass.now = context.GetNow();
        pass.remaining = KestrixGetObjectIds(context);
        pass.ranAny = false;
        if (pass.remaining.empty())
            return 0;
    }
    // Progress counts over the objects this part looks at.
    const int count = static_cast<int>(pass.remaining.size());
    const int last = count - 1;
    context.Progress(0, last);
    const VSQLDatum enabled = VSQLBit::VSQLBitFromValue(true);
    for (int i = 0; i < count; ++i) {
        if (context.IsStopping()) {
            pass.remaining.clear();
            if (pass.group.IsUnderWay())
                KestrixUnlockAll(context, context.GetServerStatusId());
            pass.group = KestrixGroupRefresh();
            return pass.ranAny ? 1 : 0;
        }
        const VSQLDatum id = pass.remaining[static_cast<size_t>(i)];
        // A group cut short is taken up again whatever its row says now: it is marked running.
        bool due = pass.group.IsUnderWay();
        if (!due) {
            VSQLRowSet rows(&context.GetDatabase(), u"DashboardObject");
            rows.Select(WhereAnd(WhereEqual(u"Id", id), WhereEqual(u"Enabled", enabled)));
            due =
                rows.GetRowCount() > 0 && KestrixSchedule::FromRow(rows.GetRow(0)).IsDue(pass.now);
        }
        bool ran = false;
        if (due && KestrixRunObjectPart(context, id, pass.group) == 1) {
            pass.ranAny = true;
            ran = true;
        }
        if (pass.group.IsUnderWay()) {
            pass.remaining.erase(pass.remaining.begin(), pass.remaining.begin() + i);
            return 1;
        }
        context.Progress(i, last);
        if (ran && i < last && context.ShouldYield()) {
            pass.remaining.erase(pass.remaining.begin(), pass.remaining.begin() + i + 1);
            return 1;
        }
    }
    pass.remaining.clear();
    pass.group = KestrixGroupRefresh();
    return pass.ranAny ? 1 : 0;
}