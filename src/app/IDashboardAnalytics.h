// What the database monitor asks of the dashboard analytics: to prepare a company database's
// dashboard objects at start, and to run the dashboard scheduler on its regular passes. Until
// the reporting subsystem provides them, the process's analytics do nothing.
#pragma once

#include "data/VSQLDatum.h"

class ISQLDatabase;
class VNamedThread;

// What the scheduler is given for one database: this server's status row there, whether its
// thread is asked to stop, and the thread's log.
class VKestrixSchedulerContext {
public:
    // thread may be null: then no stop is ever requested and nothing is logged.
    VKestrixSchedulerContext(const VSQLDatum& statusId, VNamedThread* thread);
    virtual ~VKestrixSchedulerContext();

    VSQLDatum GetStatusId() const;
    bool IsStopRequested() const;
    void Log(const Vantrel::String& line);
    // Reserved for the scheduler; does nothing.
    virtual void OnSchedulerEvent();

private:
    VSQLDatum m_statusId;
    VNamedThread* m_thread;
};

class IDashboardAnalytics {
public:
    virtual ~IDashboardAnalytics();
    // Prepares the dashboard objects of the database behind the proxy.
    virtual void InitializeKestrixObjects(ISQLDatabase& proxy) = 0;
    // One scheduler pass; true when it wants to run again on the next pass.
    virtual bool RunKestrixScheduler(ISQLDatabase& proxy, VKestrixSchedulerContext& context) = 0;
};

// The process's analytics (not owned; null restores the one that does nothing).
IDashboardAnalytics& GetDashboardAnalytics();
void SetDashboardAnalytics(IDashboardAnalytics* analytics);
