// Other processes and this machine as the installer actions see them.
#pragma once

#include <string>

namespace Vantrel::Platform {

// Asks the process to stop as its stop signal does (SIGTERM); false when it cannot be signalled.
bool AskProcessToStop(int pid);
// The machine's host name.
std::string GetComputerName();

} // namespace Vantrel::Platform
