// The mass update of projects ("massupdateproject"): one form of changes applied to every
// project of an Id list, each project in a transaction of its own. "verify" only flags the
// projects that would refuse the new date ranges or the client change; "update" applies the
// changes. Every field has a keep value that leaves its attribute as it is. The walk's
// progress is kept in session values that the session's other requests can read.
//
// Also the helpers that the mass update of tasks shares with it.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <vector>

class IAdminModuleHost;
class VFormField;
class VFormFieldGroup;

namespace VProjectMassUpdate {

Vantrel::String MassUpdateProject(IAdminModuleHost& host);

// --- Shared with the mass update of tasks ---

// The field when it is posted with a value other than its keep value (letter case ignored),
// else null.
const VFormField* Given(const VFormFieldGroup& form, const char16_t* name, const char16_t* keep);
// The list boxes' posted values as "allowedlistbox.<j>" and "deniedlistbox.<j>".
void EchoListBoxes(IAdminModuleHost& host, const VFormFieldGroup& form);
// The posted fields with "." and "addmore" into page variables.
void EchoForm(IAdminModuleHost& host);
// "Invalid entry in field." on the module prefix + name, the form echoed; the posted
// "errorpage" as posted when it is posted at all, else the current page.
Vantrel::String ReportInvalidEntry(IAdminModuleHost& host, const Vantrel::String& name);
// The page text of a business refusal by its code.
const char16_t* BusinessErrorText(uint16_t code);
// The Ids of the posted "MassEdit.IdList" ("[Id]in('12','15')"); false when it is not
// posted in that form.
bool ReadSelection(const VFormFieldGroup& form, std::vector<uint32_t>& ids);
// A session-only value of the signed-in user.
void SetProgress(IAdminModuleHost& host, const char16_t* name, const Vantrel::String& value);
// The end of a walk: the done flag, the collected error with the posted "errorpage" as the
// page when it is not empty, the echo.
Vantrel::String FinishWalk(IAdminModuleHost& host, const char16_t* doneName,
                           const Vantrel::String& error);

} // namespace VProjectMassUpdate
