// The mailer and the e-mail worker: two of the application's background threads. They run
// from the server's start to its stop and wait for their stop request; their mail work joins
// them with the mail transport and the daily work.
#pragma once

#include "server/VNamedThread.h"

class VMailerThread : public VApplicationThread {
public:
    VMailerThread(VServer* server, int threadIndex);
    ~VMailerThread() override;

protected:
    void Run() override;
};

class VEmailWorkerThread : public VApplicationThread {
public:
    VEmailWorkerThread(VServer* server, int threadIndex);
    ~VEmailWorkerThread() override;

protected:
    void Run() override;
};
