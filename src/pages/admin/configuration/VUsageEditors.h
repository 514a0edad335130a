// The usage statistics and integration application modules of the configuration menu.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VUsageEditors {

// "usageststastics": "clear" deletes the logins before the posted date and resets the two
// counters of attempts to send the statistics.
Vantrel::String UsageStatistics(IAdminModuleHost& host);
// "integrationsetup": authorizes or denies an integration application (fields under the
// module prefix).
Vantrel::String IntegrationSetup(IAdminModuleHost& host);

} // namespace VUsageEditors
