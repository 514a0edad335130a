// The reception thread: listens on the configured port and address, accepts connections and
// queues them for the workers. When the queue is full, the connection gets the server's busy
// page at once and is closed; the reception never waits for a free place.
#pragma once

#include "server/VNamedThread.h"

class VAppSocket;

class VReceptionThread : public VNamedThread {
public:
    // How long one accept waits before the stop flag is looked at again.
    static constexpr int kAcceptWait = 1000;

    explicit VReceptionThread(VServer* server);
    ~VReceptionThread() override;

    // Until the stop flag is set; queues into the server's request queue.
    void Run() override;

private:
    // Writes the busy page, one byte per character, and drops the connection.
    void Refuse(VAppSocket& connection);
};
