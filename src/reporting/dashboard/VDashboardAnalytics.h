// The dashboard analytics the database monitor runs: the scheduler of the dashboard objects on
// each company database, with the monitor thread's stop flag and log. A pass gives the thread
// back after a step of an object's refresh (one month, quarter or year of a table) once it has
// held it for a few seconds, and goes on at the monitor's next pass, so that one company's
// refresh never holds the thread for minutes.
#pragma once

#include "app/IDashboardAnalytics.h"
#include "base/VMutex.h"
#include "reporting/dashboard/KestrixScheduler.h"

#include <chrono>
#include <map>

class VDashboardAnalytics : public IDashboardAnalytics {
public:
    // How long a pass holds the thread before it gives it back at the next step.
    static constexpr std::chrono::milliseconds kPassBudget{5000};

    explicit VDashboardAnalytics(std::chrono::milliseconds budget = kPassBudget)
        : m_budget(budget) {}
    void InitializeKestrixObjects(ISQLDatabase& proxy) override;
    // True also while a pass is under way: the monitor then comes back at its next pass.
    bool RunKestrixScheduler(ISQLDatabase& proxy, VKestrixSchedulerContext& context) override;

private:
    struct Pending {
        VSQLDatum statusId;
        KestrixPass pass;
    };
    std::chrono::milliseconds m_budget;
    VMutex m_mutex;
    // The passes under way, by the database they run on.
    std::map<const ISQLDatabase*, Pending> m_pending;
};
