// The refresh of one dashboard object: its refresh group is marked running, its refresher runs
// over the month window (with the quarters and years the window touches) and the group is
// marked done, "Successful" or still "Failed". Also the system preferences that steer the
// refreshers.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <vector>

class KestrixContext;
class VException;

// Refreshes the object's refresh group; outcomes go to the DashboardObject rows and the log.
void KestrixRefreshObject(KestrixContext& context, const VSQLDatum& objectId);
// The objects refreshed and marked together with the object (empty outside 1 to 18).
std::vector<int> KestrixRefreshGroup(int objectId);
// The PreferenceValue of the named system preference as text; empty without one.
Vantrel::String KestrixGetSystemPreference(KestrixContext& context, const char16_t* name);
// Whether the refreshers read their sources of approved entries only.
bool KestrixIncludeOnlyApprovedHours(KestrixContext& context);
// The number of months the refresh walks back, the current one included.
int KestrixWindowSize(KestrixContext& context);

// One month of the window.
struct KestrixMonth {
    int month = 0;
    int year = 0;
};
// The months of a window of size months ending with the current month, oldest first; however
// long the window, every month number is 1 to 12.
std::vector<KestrixMonth> KestrixMonthWindow(int currentMonth, int currentYear, int size);

// Writes "* Exception <code> [<message>]".
void KestrixLogException(KestrixContext& context, const VException& e);
