/*
 * Stateless answers for a system without messaging: false, an empty list, and a shutdown that does
 * nothing.
 */
#include "platform/Messaging.h"

namespace Vantrel::Platform {

bool IsMessagingInstalled() {
    return false;
}

bool InitializeMessaging() {
    return false;
}

void ShutdownMessaging() {}

std::vector<std::string> ListMessagingProfiles() {
    return {};
}

} // namespace Vantrel::Platform
