// The mailer and the e-mail worker: two of the application's background threads. They run
// from the server's start to its stop and wait for their stop request; their mail work joins
// them with the mail transport and the daily work. The mailer's pass already keeps each company
// database's heartbeat row of this server fresh, so that the servers of a cluster see it alive.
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

class VEmailWorkerThread : public VApplicationThread {
public:
    VEmailWorkerThread(VServer* server, int threadIndex);
    ~VEmailWorkerThread() override;

protected:
    void Run() override;
};
