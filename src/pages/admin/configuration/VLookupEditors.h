// The administration modules of the lookup tables: payment methods, activities, tax codes and
// time-off codes. Each is reached through VAdminModule::Run, which checks the user's permission
// first.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VLookupEditors {

// Payment methods, activities, tax codes and time-off codes, one row at a time.
Vantrel::String UpdatePaymentMethod(IAdminModuleHost& host);
Vantrel::String UpdateActivity(IAdminModuleHost& host);
// The formula must evaluate with "$net" = 1; a code that expense types use stays enabled.
Vantrel::String UpdateTaxCode(IAdminModuleHost& host);
// Accrual and reset dates and hours are read only for a frequency of 1 to 5.
Vantrel::String UpdateTimeOffCode(IAdminModuleHost& host);

} // namespace VLookupEditors
