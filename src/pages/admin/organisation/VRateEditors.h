// The administration modules of rates and periods: the effective-dated entries of a rate
// owner's rate, the timesheet period definitions of the system, a unit or an employee type,
// and expense types with their rate and tax codes. Each is reached through VAdminModule::Run.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VRateEditors {

// "updaterate": adds an entry to the rate of the owner that RateId.FieldName and the owner's
// key name, or edits an entry; a new rate is linked to its owner.
Vantrel::String UpdateRate(IAdminModuleHost& host);
// "updatereportperiod": adds, edits or deletes one period definition; the offset is checked
// against the period kind, and a manual kind's offset is computed from its end date.
Vantrel::String UpdateReportPeriod(IAdminModuleHost& host);
// "updateexpensetype": a plain or rate-based expense type with up to five tax codes.
Vantrel::String UpdateExpenseType(IAdminModuleHost& host);

} // namespace VRateEditors
