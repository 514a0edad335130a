// The rows the users grids write for many users at once: time-off allowances of one type (with
// their history) and planned monthly hours of one year. Each write is one transaction (joining
// the caller's, when there is one), so that the grid is saved whole or not at all.
#pragma once

#include "data/VSQLDatum.h"
#include "data/sql_date.h"

#include <array>
#include <cstdint>
#include <vector>

class ISQLDatabase;

// A user's allowance of hours, counted from the reset date.
struct VBLAllowanceEntry {
    VSQLDatum userId;
    VSQLDatum hours;
    VSQLDatum resetDate;
};

// A user's planned hours for each month of a year, January first.
struct VBLPlannedHours {
    VSQLDatum userId;
    std::array<int, 12> monthly{};
};

namespace VBLUserGridWriter {

// The Id of the time-off type; null when there is no such type.
VSQLDatum FindTimeOffType(ISQLDatabase& database, uint32_t id);

// Writes each user's allowance of the type that differs from the stored one (keeping the
// user's own accrual and reset settings), or gives it to a user who has none when the entry
// holds hours or a date, and records each as an hours change, or an addition, by the modifier
// at the moment given. Allowances as stored are left alone.
void SetAllowances(ISQLDatabase& database, const VSQLDatum& timeOffId,
                   const std::vector<VBLAllowanceEntry>& entries, const VSQLDatum& modifierId,
                   const sql_datetime& at);

// Replaces each user's planned hours of the year by the ones given.
void SetPlannedHours(ISQLDatabase& database, int year, const std::vector<VBLPlannedHours>& plans);

} // namespace VBLUserGridWriter
