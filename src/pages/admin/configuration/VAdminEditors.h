// The administration modules of the lookup tables, themes, roles and the journal's date
// range. Each is reached through VAdminModule::Run, which checks the user's permission first.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VAdminEditors {

// Payment methods, activities, tax codes and time-off codes, one row at a time.
Vantrel::String UpdatePaymentMethod(IAdminModuleHost& host);
Vantrel::String UpdateActivity(IAdminModuleHost& host);
// The formula must evaluate with "$net" = 1; a code that expense types use stays enabled.
Vantrel::String UpdateTaxCode(IAdminModuleHost& host);
// Accrual and reset dates and hours are read only for a frequency of 1 to 5.
Vantrel::String UpdateTimeOffCode(IAdminModuleHost& host);
// A theme with its posted "ThemeSettings." fields; the default theme's style is rebuilt.
Vantrel::String UpdateThemes(IAdminModuleHost& host);
// A role, its permitted actions and its report security options, in one transaction.
Vantrel::String UpdateRole(IAdminModuleHost& host);
// The task-note journal's date range of the signed-in user: both dates and their order.
Vantrel::String UpdateJournal(IAdminModuleHost& host);

} // namespace VAdminEditors
