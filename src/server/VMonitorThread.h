// The monitor thread: every tick (20 seconds) it hands each hour that began since the last
// tick to the server's hourly work (when batch processing is on) and expires idle sessions;
// at its end it logs out every session.
#pragma once

#include "server/VNamedThread.h"

// The local-time hour, 0 to 23, converted under the process-wide time mutex.
int GetCurrentHour();

class VMonitorThread : public VNamedThread {
public:
    static constexpr unsigned int kTickInterval = 20000;

    VMonitorThread(VServer* server, int batchProcessing);
    ~VMonitorThread() override;

    void Run() override;

    int GetBatchProcessing() const { return m_batchProcessing; }
    // The time between two ticks; set before Start.
    void SetTickInterval(unsigned int milliseconds) { m_tickInterval = milliseconds; }

protected:
    // The hour the ticks compare with; GetCurrentHour.
    virtual int GetHour();

private:
    void Tick(int& hour, int& pending, int threadIndex);

    int m_batchProcessing;
    unsigned int m_tickInterval = kTickInterval;
};
