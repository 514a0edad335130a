// The e-mail worker: one of the application's background threads. It runs from the server's
// start to its stop and waits for its stop request; its mail work joins it with the mail
// transport.
#pragma once

#include "server/VNamedThread.h"

class VEmailWorkerThread : public VApplicationThread {
public:
    VEmailWorkerThread(VServer* server, int threadIndex);
    ~VEmailWorkerThread() override;

protected:
    void Run() override;
};
