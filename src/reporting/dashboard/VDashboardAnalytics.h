// The dashboard analytics the database monitor runs: the scheduler of the dashboard objects on
// each company database, with the monitor thread's stop flag and log.
#pragma once

#include "app/IDashboardAnalytics.h"

class VDashboardAnalytics : public IDashboardAnalytics {
public:
    void InitializeKestrixObjects(ISQLDatabase& proxy) override;
    bool RunKestrixScheduler(ISQLDatabase& proxy, VKestrixSchedulerContext& context) override;
};
