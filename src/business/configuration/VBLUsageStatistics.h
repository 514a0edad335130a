// The UsageStatistics rows: one written at each sign-in, cleared by date by an administrator.
#pragma once

#include "base/StringT.h"
#include "data/sql_date.h"

#include <cstdint>

class ISQLDatabase;

namespace VBLUsageStatistics {

// One sign-in of the user at the time given, with the browser's agent text (its first 255
// characters).
void Record(ISQLDatabase& database, const Vantrel::String& agent, uint32_t userId,
            const sql_datetime& at);

// Removes the sign-ins before the day and forgets the record of earlier attempts to send them.
void ClearBefore(ISQLDatabase& database, const sql_date& day);

} // namespace VBLUsageStatistics
