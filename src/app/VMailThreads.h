// The mailer: one of the application's background threads. It runs from the server's start
// to its stop and waits for its stop request; its mail work joins it with the mail transport
// and the daily work. Its pass already keeps each company database's heartbeat row of this
// server fresh, so that the servers of a cluster see it alive.
#pragma once

#include "server/VNamedThread.h"

class VMailerThread : public VApplicationThread {
public:
    // The time between two passes.
    static constexpr unsigned int kPassInterval = 20000;

    VMailerThread(VServer* server, int threadIndex);
    ~VMailerThread() override;

    // One pass: the heartbeat of every company database whose last one is more than the
    // cluster update interval old is written again.
    void RunPass();

protected:
    void Run() override;

private:
    // Runs the work; an error of the system's exception family is logged.
    template <typename Work>
    void Guarded(Work work);
};
