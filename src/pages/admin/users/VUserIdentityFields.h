// The user editor's handlers of the user's identity and organisation: names, e-mail addresses,
// external Id, login name with password or domain, disabled flag, unit, employee type,
// employment dates, timesheet period level, hours per day, holiday calendar, language,
// information fields, roles and user groups.
#pragma once

#include "pages/admin/users/VUserEditor.h"

namespace VUserIdentityFields {

// Takes the field when its name is one of the above (letter case and markers ignored; roles
// and groups by the beginning of the name).
bool Handle(IAdminModuleHost& host, VUserEditor::State& state, const Vantrel::String& name,
            const Vantrel::String& value);

} // namespace VUserIdentityFields
