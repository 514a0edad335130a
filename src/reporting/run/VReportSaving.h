// Saved reports: a user's adjusted report (its settings are the user's preferences named after
// the report) saved as a new public or private report, updated or deleted. Each save or update
// runs in one transaction: a failure leaves nothing behind. A report is saved only from one the
// user may open; a private report is changed and deleted only by its owner; saving a public
// report and changing or deleting a public or system one need the report administration right
// (kReportAdministrationRight); a system report is never deleted.
#pragma once

#include "base/StringT.h"

class VReportContext;

// The page module updateuserreport: the posted "function" picks SavePublic, SavePrivate,
// DeleteReport, UpdatePublic or UpdatePrivate (case ignored); VTsHardException 555 for any
// other. Returns the next page (always empty).
Vantrel::String UpdateUserReport(VReportContext& context);
// The action Id of the report of that code name; a new report action when the code name is
// empty, or when no report has it and the type is not "0"; else empty.
Vantrel::String GetOrCreateReportActionId(VReportContext& context, const Vantrel::String& codeName,
                                          const Vantrel::String& actionType);
