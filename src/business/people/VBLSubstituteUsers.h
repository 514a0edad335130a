// The SubstituteUsers rows: the people a user lets act for them, each for a range of days and
// with the parts of the user's work granted. A row always belongs to one user, and is read and
// written only as that user's.
#pragma once

#include "data/VSQLDatum.h"
#include "data/sql_date.h"

#include <cstdint>
#include <vector>

class ISQLDatabase;

// What a substitution lets the substitute do of the acted-for user's work, and which of the
// user's notices the substitute receives.
struct VBLSubstituteGrant {
    bool timesheet = false;
    bool expense = false;
    bool approvals = false;
    bool full = false;
    bool AnyAccess() const { return timesheet || expense || approvals || full; }
};

struct VBLSubstitution {
    uint32_t substituteId = 0;
    // Dates; the earliest and the latest date stand for an open end.
    VSQLDatum start;
    VSQLDatum end;
    VBLSubstituteGrant access;
    VBLSubstituteGrant notify;
};

namespace VBLSubstituteUsers {

// The row of the id belongs to the user.
bool IsOwnRow(ISQLDatabase& database, uint32_t userId, uint32_t rowId);

// Another of the user's rows for the same substitute shares a day with the range (either range
// starting within the other, ends included); the row being edited (rowId, 0 for none) aside.
bool Overlaps(ISQLDatabase& database, uint32_t userId, const VBLSubstitution& substitution,
              uint32_t rowId);

// Stores the substitution as a new row of the user (rowId 0) or over the user's row of the id,
// in one transaction (joining the caller's, when there is one).
void Save(ISQLDatabase& database, uint32_t userId, uint32_t rowId,
          const VBLSubstitution& substitution);

// The first of the user's substitutions for the substitute that holds on the day; false when
// none does.
bool FindActive(ISQLDatabase& database, uint32_t userId, uint32_t substituteId, const sql_date& day,
                VBLSubstituteGrant& grant);

// The users the substitute may act for on the day (one entry for each substitution that holds).
std::vector<uint32_t> ActingFor(ISQLDatabase& database, uint32_t substituteId, const sql_date& day);

} // namespace VBLSubstituteUsers
