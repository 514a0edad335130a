// The dashboard scheduler: which dashboard objects are due, run one pass over them.
#pragma once

#include "data/VSQLDatum.h"
#include "data/sql_date.h"
#include "reporting/dashboard/KestrixRefresh.h"

#include <vector>

class ISQLDatabase;
class KestrixContext;

// Marks every enabled object to be refreshed by the first pass before 08:00.
void KestrixInitialize(ISQLDatabase& database);
// The Id of every DashboardObject row.
std::vector<VSQLDatum> KestrixGetObjectIds(KestrixContext& context);
// Where a pass that gave its thread back stands: the moment it judged the objects by and the
// objects it has still to look at, in order. Empty when no pass is under way.
struct KestrixPass {
    sql_datetime now;
    std::vector<VSQLDatum> remaining;
    bool ranAny = false;
    // The refresh of remaining's first object when the pass gave the thread back inside it.
    KestrixGroupRefresh group;
    bool IsUnderWay() const { return !remaining.empty(); }
};
// One pass: each enabled object that is due is locked, refreshed and unlocked. 1 when at least
// one refresh ran, 0 otherwise.
int KestrixRunScheduler(KestrixContext& context);
// The same pass in parts: after each object's refresh, and between the steps of one, it gives
// the thread back once the context says so (KestrixContext::ShouldYield), keeping its place in
// pass (a group cut short stays marked running and locked); the next call with
// that pass goes on from there with the same moment, so the objects refreshed and the figures
// written are those of a pass run whole. 1 when a refresh ran in the pass (so far), 0
// otherwise; pass.IsUnderWay() tells whether the pass is finished.
int KestrixRunSchedulerPart(KestrixContext& context, KestrixPass& pass);
