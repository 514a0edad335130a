// The account the server process runs under, as templates show it.
#pragma once

#include <string>

namespace Vantrel::Platform {

// The name of the process's effective user; its number when the account has no name.
std::string GetProcessAccountName();

} // namespace Vantrel::Platform
