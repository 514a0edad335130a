#include "reporting/dashboard/VDashboardAnalytics.h"

#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixScheduler.h"

namespace {

// The scheduler's context over the monitor's: its server status row, stop flag and log.
class MonitorKestrixContext : public KestrixContext {
public:
    MonitorKestrixContext(ISQLDatabase& database, VKestrixSchedulerContext& monitor)
        : KestrixContext(database, monitor.GetStatusId()), m_monitor(monitor) {}
    bool IsStopping() override { return m_monitor.IsStopRequested(); }
    void Log(const Vantrel::String& line) override { m_monitor.Log(line); }

private:
    VKestrixSchedulerContext& m_monitor;
};

} // namespace

void VDashboardAnalytics::InitializeKestrixObjects(ISQLDatabase& proxy) {
    KestrixInitialize(proxy);
}

bool VDashboardAnalytics::RunKestrixScheduler(ISQLDatabase& proxy,
                                              VKestrixSchedulerContext& context) {
    MonitorKestrixContext run(proxy, context);
    return KestrixRunScheduler(run) == 1;
}
