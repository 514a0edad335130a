// Rolling-date macros of sample-data scripts: tokens replaced by dates counted from the week of
// the run, so that loaded sample data always looks recent. Times are 64-bit seconds and every
// step in days is calendar arithmetic in local time, so a week that changes daylight-saving time
// still starts at Sunday 00:00 and no date moves past 2038.
#pragma once

#include "base/StringT.h"

#include <cstdint>

struct RollingDateInfo {
    char16_t DateFormat[32];     // strftime format of "#!DT"
    char16_t DateTimeFormat[32]; // strftime format of "#!DTTM"
    char16_t QuoteChar;          // written around formatted values
    int32_t WeeksBack;           // weeks the base week lies before the current week
};

// Sunday 00:00 (local time) of the week that holds the time.
int64_t StartOfWeek(int64_t time);
// Start of the time's week, weeks back.
int64_t BaseDay(int64_t time, int weeksBack);
// The local time moved by whole days and seconds on the calendar.
int64_t AddDaysAndSeconds(int64_t time, int days, int seconds);

// Replaces every "#!DTTM", "#!DTG", "#!DT" and "#!DATE" token of the statement, in that order.
// The first three count from the base day of now; "#!DATE" from base (REL: its base day). An
// invalid token is VSQLSoftException 202 "Invalid Date Token: " and the statement.
void ExpandRollingDates(Vantrel::String& statement, int weeksBack, const char16_t* dateFormat,
                        const char16_t* dateTimeFormat, char16_t quoteChar, int64_t base,
                        int64_t now);
