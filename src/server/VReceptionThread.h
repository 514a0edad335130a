// The reception thread: listens on the configured port and address and accepts connections,
// which wait for their clients with the others (VWaitingConnections): idle workers take them
// from there. While no worker has been free lately, the reception hands the connections whose
// requests have come to the request queue. A request that finds the queue full waits for a
// place while the workers keep taking requests; once the full queue has stood still too long
// it gets the server's busy page and its connection is closed. The reception itself never waits
// for a free place.
#pragma once

#include "server/VNamedThread.h"

class VAppSocket;

class VReceptionThread : public VNamedThread {
public:
    // How long one accept waits before the stop flag is looked at again.
    static constexpr int kAcceptWait = 1000;
    // How long the listener is left alone after an accept failed.
    static constexpr int kAcceptPause = 100;

    explicit VReceptionThread(VServer* server);
    ~VReceptionThread() override;

    // Until the stop flag is set; hands requests to the server's request queue.
    void Run() override;

private:
    // Writes the busy page, one byte per character, and drops the connection.
    void Refuse(VAppSocket& connection);
};
