// Other processes and this machine as the installer actions see them.
#pragma once

#include <string>

namespace Vantrel::Platform {

// Asks the process to stop as its stop signal does (SIGTERM); false when it cannot be signalled.
bool AskProcessToStop(int pid);
// The machine's host name.
std::string GetComputerName();

// Sends what the process writes to its standard output to its standard error until the
// restore; the handle to restore with, or -1 when nothing was changed.
int SendStandardOutputToError();
void RestoreStandardOutput(int saved);

} // namespace Vantrel::Platform
