// The currencies page (currencies, their exchange-rate histories and the base currency) and
// the holiday calendars page (a calendar with all its dates), which answer errors alike: as
// coded errors on the posted field.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VCurrencyHolidayPages {

// Module "updatecurrency".
Vantrel::String UpdateCurrency(IAdminModuleHost& host);
// Module "updateholiday": an update checks every posted date first, then replaces the
// calendar's dates in one transaction, so that a refused posting keeps the former dates.
Vantrel::String UpdateHoliday(IAdminModuleHost& host);

} // namespace VCurrencyHolidayPages
