// The timesheet stopwatch: its start and running time kept in the user's own preferences, so
// that it survives going from page to page and signing out.
#pragma once

#include "base/StringT.h"

class IFormModuleHost;

namespace VStopwatchModule {

// "stopwatch": each of StartTime, StartDate and Duration posted under the module's prefix is
// stored as it is in Timesheet.Stopwatch.<name> (an empty value removes it); the changed
// preferences are then written. Nothing without a signed-in user. Answers the empty page.
Vantrel::String Stopwatch(IFormModuleHost& host);

} // namespace VStopwatchModule
