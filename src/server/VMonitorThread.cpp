#include "server/VMonitorThread.h"

#include "base/LocalTime.h"
#include "base/VException.h"
#include "base/VStringArray.h"
#include "server/VServer.h"

#include <ctime>

int GetCurrentHour() {
    return ToLocalTime(std::time(nullptr)).tm_hour;
}

VMonitorThread::VMonitorThread(VServer* server, int batchProcessing)
    : VNamedThread(server, u"monitor"), m_batchProcessing(batchProcessing) {}

VMonitorThread::~VMonitorThread() {
    Shutdown(destructorWaitMilliseconds);
}

int VMonitorThread::GetHour() {
    return GetCurrentHour();
}

void VMonitorThread::Run() {
    VServer* server = GetServer();
    // The monitor's database proxies follow the workers'.
    int threadIndex = static_cast<int>(server->GetWorkerCount());
    int hour = GetHour();
    int pending = 0;
    // The wait ends as soon as the thread is asked to stop, so that the sessions are still
    // logged out below within the time the server gives the monitor to end.
    while (!WaitForStop(m_tickInterval)) {
        try {
            Tick(hour, pending, threadIndex);
        } catch (const VException& e) {
            Log("* Exception %u [%s]", e.GetCode(), e.GetMessage());
        } catch (const Vantrel::Exception& e) {
            Log("* Exception %u [%s]", e.GetCode(), e.GetCodeName());
        }
    }

    Log("logging out active sessions");
    try {
        server->LogoutAllSessions(threadIndex);
    } catch (const VException& e) {
        Log("* Exception %u [%s]", e.GetCode(), e.GetMessage());
    } catch (const Vantrel::Exception& e) {
        Log("* Exception %u [%s]", e.GetCode(), e.GetCodeName());
    }
    Log("logging out active sessions finished");
}

void VMonitorThread::Tick(int& hour, int& pending, int threadIndex) {
    VServer* server = GetServer();
    bool work = true;
    if (GetHour() != hour) {
        // One hour per tick, so an hour skipped while the machine was busy or asleep still
        // gets its work on a later tick.
        hour = (hour + 1) % 24;
        pending = 1;
    } else if (!pending) {
        work = false;
    }

    if (work && m_batchProcessing) {
        VStringArray keys;
        server->GetIntervalDatabaseKeys(threadIndex, keys);
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            Log("Interval work starting (%d)", hour);
            pending = 0;
            server->DoIntervalWork(threadIndex, *keys.Get(i), hour);
            Log("Interval work finished (%d)", hour);
        }
    }

    unsigned long loggedOut =
        server->ExpireSessions(server->GetPassingTime(), server->GetLingeringTime(), threadIndex);
    if (loggedOut > 0)
        Log("logged out %lu session(s), remaining %lu", loggedOut, server->GetSessionCount());
}
