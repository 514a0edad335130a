/*
 * Finds the period that covers a date for a user, or makes it, and gives back its first and last
 * day. The limit is worked out first, from the preference that fits the user's level. A stored
 * period is then looked for under the mutex and in a transaction, and the user's period
 * definitions are asked only when that fails. The catalogue reaches this through the function
 * pointer set at registration.
 */
#include "app/VTimesheetPeriodCreation.h"

#include "app/VStartupConstants.h"
#include "base/Exception.h"
#include "base/VMutex.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "business/organisation/VBLUserTimesheetPeriod.h"
#include "business/people/VBLUser.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "data/catalogue/TimesheetPeriodMaker.h"

#include <algorithm>

using Vantrel::String;

namespace {

// The generator's refusal when the user can have no period for the date.
constexpr uint16_t kNoPeriodForDate = 621;

// The preference that limits how many months ahead periods are made, by the level whose period
// definitions the user follows (1 unit, 2 employee type, 3 system).
const char16_t* LimitPreference(int level) {
    switch (level) {
    case 1:
        return u"Timesheet.UnitRPEndDate";
    case 2:
        return u"Timesheet.EmployeeTypeRPEndDate";
    default:
        return u"Timesheet.SystemRPEndDate";
    }
}

// The day the months after today, held to the last day of its month.
sql_date MonthsAhead(const sql_date& today, int months) {
    // For 30 November and 3 months, month is 14, which gives the next year and month 2, and the
    // day is held to 28 or 29.
    const int month = today.Month() + months;
    const int year = today.Year() + (month - 1) / 12;
    const int inYear = (month - 1) % 12 + 1;
    return sql_date(year, inYear, std::min(today.Day(), DaysInMonth(inYear, year)));
}

} // namespace

bool CreateTimesheetPeriod(ISQLDatabase& database, const VSQLDatum& userId, const sql_date& date,
                           sql_date& start, sql_date& end) {
    VBLUser user(&database, userId);
    IDatabaseContext* context = database.GetContext();
    if (!context)
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    String limitText;
    context->GetSystemPreference(limitText, LimitPreference(user.GetRPTypeLevel()));
    // A negative number counts as 0, which makes today the limit.
    const int months = std::max(0, limitText.Trim().ToInt());
    const sql_date limit = MonthsAhead(VBLClock::Today(), months);

    // Taken before the search and held until after the commit, so that two threads cannot both
    // miss the period and both store it.
    VScopedLock lock(GetPeriodGenerationMutex());
    VSQLTransaction transaction(&database);
    try {
        const VSQLDatum day = VSQLDate::VSQLDateFromValue(date);
        VSQLRowSet stored(&database, u"ReportPeriod");
        stored.Select(WhereAnd(
            WhereAnd(WhereLessEqual(u"StartDate", day), WhereGreaterEqual(u"EndDate", day)),
            WhereEqual(u"UserId", userId)));
        // A stored period is returned without regard to the limit, which holds only for periods
        // from the definitions.
        if (stored.GetRowCount() == 1) {
            start = stored.GetRow(0).GetField(u"StartDate").ValueDate();
            end = stored.GetRow(0).GetField(u"EndDate").ValueDate();
            transaction.Commit();
            return true;
        }
        VBLAutoUserTimesheetPeriod periods(user);
        VBLUserTimesheetPeriod period = periods.GetUserTimesheetPeriod(day);
        const VBLDateRange range = period.GetDateRange();
        // An empty preference means no limit. Only the start is compared, so a period that starts
        // on the limit day is still allowed.
        if (!limitText.IsEmpty() && limit < range.GetStartDate().ValueDate()) {
            transaction.Commit();
            return false;
        }
        // Only a period that is not stored yet is saved.
        if (period.IsNull())
            period.SaveReportPeriod();
        start = range.GetStartDate().ValueDate();
        end = range.GetEndDate().ValueDate();
        transaction.Commit();
        return true;
    } catch (const VBLObjectSoftException& e) {
        // This one refusal becomes false; other errors go on to the caller. Both ways leave
        // without a commit.
        if (e.GetCode() == kNoPeriodForDate)
            return false;
        throw;
    }
}

void RegisterTimesheetPeriodCreation() {
    ConceptHandlers::SetTimesheetPeriodMaker(&CreateTimesheetPeriod);
}
