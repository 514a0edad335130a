// The platform's messaging interface for mail profiles (the one the MAPI mail client talks
// to). This system has none: every question is answered as on a machine where it is not
// installed, so the mail settings offer SMTP and POP3 only.
#pragma once

#include <string>
#include <vector>

namespace Vantrel::Platform {

// Whether the messaging interface can be loaded: never here.
bool IsMessagingInstalled();
// Prepares the interface for this process; false when it cannot be (always here).
bool InitializeMessaging();
// Releases what InitializeMessaging prepared; nothing here.
void ShutdownMessaging();
// The names of the mail profiles of the machine: none here.
std::vector<std::string> ListMessagingProfiles();

} // namespace Vantrel::Platform
