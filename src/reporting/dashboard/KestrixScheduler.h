// The dashboard scheduler: which dashboard objects are due, run one pass over them.
#pragma once

#include "data/VSQLDatum.h"

#include <vector>

class ISQLDatabase;
class KestrixContext;

// Marks every enabled object to be refreshed by the first pass before 08:00.
void KestrixInitialize(ISQLDatabase& database);
// The Id of every DashboardObject row.
std::vector<VSQLDatum> KestrixGetObjectIds(KestrixContext& context);
// One pass: each enabled object that is due is locked, refreshed and unlocked. 1 when at least
// one refresh ran, 0 otherwise.
int KestrixRunScheduler(KestrixContext& context);
