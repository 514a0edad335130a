/*
 * Keeps one process-wide pointer to the dashboard analytics, which starts at a built-in object
 * that does nothing and never asks for another pass. GetDashboardAnalytics reads the pointer and
 * SetDashboardAnalytics swaps it, atomically and without a lock.
 */
#include "app/IDashboardAnalytics.h"

#include "server/VNamedThread.h"

#include <atomic>

namespace {

class VIdleDashboardAnalytics : public IDashboardAnalytics {
public:
    void InitializeKestrixObjects(ISQLDatabase&) override {}
    bool RunKestrixScheduler(ISQLDatabase&, VKestrixSchedulerContext&) override { return false; }
};

VIdleDashboardAnalytics idleAnalytics;
std::atomic<IDashboardAnalytics*> currentAnalytics{&idleAnalytics};

} // namespace

VKestrixSchedulerContext::VKestrixSchedulerContext(const VSQLDatum& statusId, VNamedThread* thread)
    : m_statusId(statusId), m_thread(thread) {}

VKestrixSchedulerContext::~VKestrixSchedulerContext() = default;

VSQLDatum VKestrixSchedulerContext::GetStatusId() const {
    return m_statusId;
}

bool VKestrixSchedulerContext::IsStopRequested() const {
    return m_thread != nullptr && m_thread->GetStopFlag() != 0;
}

void VKestrixSchedulerContext::Log(const Vantrel::String& line) {
    if (m_thread != nullptr)
        m_thread->LogW(u"%s", line);
}

void VKestrixSchedulerContext::OnSchedulerEvent() {}

IDashboardAnalytics::~IDashboardAnalytics() = default;

IDashboardAnalytics& GetDashboardAnalytics() {
    return *currentAnalytics.load();
}

// Only the pointer is swapped atomically: a caller may still be using the reference it got before,
// so a replaced object must outlive such use.
void SetDashboardAnalytics(IDashboardAnalytics* analytics) {
    currentAnalytics.store(analytics != nullptr ? analytics : &idleAnalytics);
}
