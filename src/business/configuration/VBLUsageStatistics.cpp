/*
 * Writes sign-in rows to the UsageStatistics table and deletes old ones by date. Both functions go
 * through a row set on the database passed in and keep no state of their own.
 */
#include "business/configuration/VBLUsageStatistics.h"

#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace VBLUsageStatistics {

void Record(ISQLDatabase& database, const Vantrel::String& agent, uint32_t userId,
            const sql_datetime& at) {
    VSQLRowSet rows(&database, u"UsageStatistics");
    Row& row = *rows.AddRow();
    row.GetField(u"AgentString").SetValue(agent.Left(255));
    row.GetField(u"UserId").SetValue(userId);
    row.GetField(u"LoginTime").SetValue(at);
    // Hour and weekday are derived from the same time as LoginTime, so the three columns agree.
    row.GetField(u"HourOfDay").SetValue(static_cast<uint32_t>(at.Hour()));
    row.GetField(u"DayOfWeek").SetValue(static_cast<uint32_t>(at.Date().DayOfWeek()));
    rows.Insert();
}

void ClearBefore(ISQLDatabase& database, const sql_date& day) {
    database.GetContext()->SetSystemPreference(u"UsageStatisticsSendAttempt", u"");
    database.GetContext()->SetSystemPreference(u"UsageStatisticsSendAttemptCount", u"");
    VSQLRowSet statistics(&database, u"UsageStatistics");
    VSQLDateTime start;
    start.SetValue(sql_datetime(day));
    // The comparison is strict: a sign-in exactly at the start of the day stays.
    statistics.DeleteWhere(WhereLess(u"LoginTime", start));
}

} // namespace VBLUsageStatistics
