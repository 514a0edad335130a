/*
 * Supplies the interface's destructor and zero counts for servers that override neither.
 */
#include "app/IApplicationServer.h"

IApplicationServer::~IApplicationServer() = default;

unsigned long IApplicationServer::CountSessions(bool) {
    return 0;
}

unsigned int IApplicationServer::CountQueuedRequests() {
    return 0;
}
