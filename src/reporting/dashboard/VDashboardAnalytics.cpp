#include "reporting/dashboard/VDashboardAnalytics.h"

#include "reporting/dashboard/KestrixContext.h"

namespace {

// The scheduler's context over the monitor's: its server status row, stop flag and log, and
// the time the part may hold the thread.
class MonitorKestrixContext : public KestrixContext {
public:
    MonitorKestrixContext(ISQLDatabase& database, VKestrixSchedulerContext& monitor,
                          std::chrono::milliseconds budget)
        : KestrixContext(database, monitor.GetStatusId()), m_monitor(monitor),
          m_until(std::chrono::steady_clock::now() + budget) {}
    bool IsStopping() override { return m_monitor.IsStopRequested(); }
    void Log(const Vantrel::String& line) override { m_monitor.Log(line); }
    bool ShouldYield() override { return std::chrono::steady_clock::now() >= m_until; }

private:
    VKestrixSchedulerContext& m_monitor;
    std::chrono::steady_clock::time_point m_until;
};

bool SameStatus(const VSQLDatum& a, const VSQLDatum& b) {
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a.Value() == b.Value();
}

} // namespace

void VDashboardAnalytics::InitializeKestrixObjects(ISQLDatabase& proxy) {
    KestrixInitialize(proxy);
}

bool VDashboardAnalytics::RunKestrixScheduler(ISQLDatabase& proxy,
                                              VKestrixSchedulerContext& context) {
    KestrixPass pass;
    {
        VScopedLock lock(m_mutex);
        const auto found = m_pending.find(&proxy);
        // A pass of another server status row (the database was opened anew) starts over.
        if (found != m_pending.end() && SameStatus(found->second.statusId, context.GetStatusId()))
            pass = std::move(found->second.pass);
        if (found != m_pending.end())
            m_pending.erase(found);
    }
    MonitorKestrixContext run(proxy, context, m_budget);
    const int result = KestrixRunSchedulerPart(run, pass);
    if (!pass.IsUnderWay())
        return result == 1;
    VScopedLock lock(m_mutex);
    m_pending[&proxy] = Pending{context.GetStatusId(), std::move(pass)};
    return true;
}
