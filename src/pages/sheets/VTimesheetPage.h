// The timesheet page's module: every timesheet of the posted form (its rows, cells, row
// order, approval action and favourite tasks) becomes changes of the stored timesheet, each
// timesheet saved or rolled back by itself, with its notifications sent after its commit.
// The entry grid posts every day of every line: a day posted blank (no hours, nothing else)
// makes no entry where there is none and empties the one there is; a new line posted with no
// task and only blank days is no line. A day posted with "delete" loses its entry.
//
// Who acts comes from the session: the acting user is the session's user (or the user it
// works for through a proxy). A posted access mode is a request the session must qualify for:
// owner only for the sheet's owner, administrator only for root or a holder of the
// administration menu; approver mode is judged by the sheet's workflow. The posted modifying
// user must be the acting user.
#pragma once

#include "base/StringT.h"

class IFormModuleHost;

namespace VTimesheetPage {

// The module "updatetimesheet".
Vantrel::String UpdateTimesheet(IFormModuleHost& host);

// The module "opentimesheetday" of the timesheet list: the posted "day" read as a date under
// the user's formats goes on to the timesheet page as year-month-day; one that is no date is
// refused on the field, for the error page, with the text as typed left to show.
Vantrel::String OpenTimesheetDay(IFormModuleHost& host);

} // namespace VTimesheetPage
