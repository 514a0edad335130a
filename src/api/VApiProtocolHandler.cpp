/*
 * Finds the server's log through the system context, null when either is missing, and defines the
 * handlers' virtual destructor.
 */
#include "api/VApiProtocolHandler.h"

#include "app/IApplicationServer.h"
#include "app/VSystemContext.h"

VLogger* VApiRequestContext::GetLog() const {
    if (systemContext == nullptr || systemContext->GetServer() == nullptr)
        return nullptr;
    return systemContext->GetServer()->GetMainLogger();
}

VApiProtocolHandler::~VApiProtocolHandler() = default;
