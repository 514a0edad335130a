// The refresh of one dashboard object: its refresh group is marked running, its refresher runs
// over the month window (with the quarters and years the window touches) and the group is
// marked done, "Successful" or still "Failed". Also the system preferences that steer the
// refreshers.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "data/sql_date.h"

#include <cstddef>

#include <vector>

class KestrixContext;
class VException;

// Refreshes the object's refresh group; outcomes go to the DashboardObject rows and the log.
void KestrixRefreshObject(KestrixContext& context, const VSQLDatum& objectId);

// Where the refresh of a group stands when it gave the thread back between two of its steps
// (each step one transaction: a month, quarter or year of a table, or a table rebuilt whole).
// The group stays marked as running meanwhile.
struct KestrixGroupRefresh {
    int objectId = 0;
    // The moment the refresh began: its window and its today, for every step.
    sql_datetime now;
    int window = 0;
    size_t nextStep = 0;
    bool IsUnderWay() const { return objectId != 0; }
};
// The same refresh in parts: an idle refresh begins (the group is marked running); steps run
// until the last, which marks the group done, or until the context asks to yield after one,
// which leaves refresh under way for the next call. A stop request or a refresh of another
// object ends it without marking.
void KestrixRefreshObjectPart(KestrixContext& context, const VSQLDatum& objectId,
                              KestrixGroupRefresh& refresh);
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
