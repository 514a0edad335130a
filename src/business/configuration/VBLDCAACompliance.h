// The compliance switch of the configuration form.
#pragma once

class ISQLDatabase;

namespace VBLDCAACompliance {

// Brings the company database into the compliance state in one transaction (joining the
// caller's, when there is one): the notifications of changes and reminders can no longer be
// switched off, blank resubmission and rejection comments are no longer allowed, and every role
// that administers and reports gets the timesheet audit trail report. Running it again changes
// nothing.
void Apply(ISQLDatabase& database);

} // namespace VBLDCAACompliance
