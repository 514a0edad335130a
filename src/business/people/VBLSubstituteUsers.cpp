/*
 * Reads and writes the SubstituteUsers table through queries that name the owning user or the
 * substitute. IsOwnRow and Overlaps answer the questions to ask before Save, which itself checks
 * ownership but not overlap. FindActive and ActingFor answer what holds on a given day, the first
 * from the owner and substitute together, the second from the substitute alone.
 */
#include "business/people/VBLSubstituteUsers.h"

#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

#include <string>
#include <utility>

namespace {

VSQLDatum Reference(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

VSQLDatum Sequence(uint32_t id) {
    return VSQLSequence::VSQLSequenceFromValue(id);
}

// Both conditions are needed: the id of another user's row then selects nothing, instead of giving
// access to it.
VSQLQuery OwnRow(uint32_t userId, uint32_t rowId) {
    return WhereAnd(WhereEqual(u"Id", Sequence(rowId)), WhereEqual(u"UserId", Reference(userId)));
}

// The substitutions that hold on the day.
VSQLQuery HoldingOn(const sql_date& day) {
    const VSQLDate date = VSQLDate::VSQLDateFromValue(day);
    return WhereAnd(WhereLessEqual(u"StartDate", date), WhereGreaterEqual(u"EndDate", date));
}

// Each name is the front half of two column names: u"Timesheet" leads to TimesheetAccess and
// TimesheetNotify. The member pointer picks the matching flag in either grant, so a new kind of
// grant needs one entry here and both columns.
const std::pair<const char16_t*, bool VBLSubstituteGrant::*> grantBits[] = {
    {u"Timesheet", &VBLSubstituteGrant::timesheet},
    {u"Expense", &VBLSubstituteGrant::expense},
    {u"Approvals", &VBLSubstituteGrant::approvals},
    {u"Full", &VBLSubstituteGrant::full}};

} // namespace

namespace VBLSubstituteUsers {

bool IsOwnRow(ISQLDatabase& database, uint32_t userId, uint32_t rowId) {
    if (rowId == 0)
        return false;
    VSQLRowSet rows(&database, u"SubstituteUsers");
    rows.Select(OwnRow(userId, rowId));
    return rows.GetRowCount() == 1;
}

bool Overlaps(ISQLDatabase& database, uint32_t userId, const VBLSubstitution& substitution,
              uint32_t rowId) {
    const VSQLDatum& start = substitution.start;
    const VSQLDatum& end = substitution.end;
    VSQLQuery others =
        WhereAnd(WhereEqual(u"UserId", Reference(userId)),
                 WhereEqual(u"SubstituteUserId", Reference(substitution.substituteId)));
    // Without this, a row being edited would overlap its own stored range.
    if (rowId != 0)
        others = WhereAnd(others, WhereNotEqual(u"Id", Sequence(rowId)));
    // For a given range of the 15th to the 25th, a row from the 18th to the 30th meets the first
    // arm, and one from the 5th to the 15th meets the second by its last day. A row ending on the
    // 14th meets neither.
    const VSQLQuery overlap = WhereAnd(
        others,
        WhereOr(
            WhereAnd(WhereGreaterEqual(u"StartDate", start), WhereLessEqual(u"StartDate", end)),
            WhereAnd(WhereLessEqual(u"StartDate", start), WhereGreaterEqual(u"EndDate", start))));
    VSQLRowSet existing(&database, u"SubstituteUsers");
    return existing.Count(&overlap) > 0;
}

void Save(ISQLDatabase& database, uint32_t userId, uint32_t rowId,
          const VBLSubstitution& substitution) {
    VSQLTransaction transaction(&database);
    VSQLRowSet rows(&database, u"SubstituteUsers");
    if (rowId == 0) {
        rows.AddRow();
    } else {
        rows.Select(OwnRow(userId, rowId));
        // An id that is not a row of this user ends the call with nothing written and no error;
        // IsOwnRow tells the caller beforehand.
        if (rows.GetRowCount() != 1)
            return;
    }
    Row& row = rows.GetRow(0);
    row.GetField(u"UserId").Assign(Reference(userId));
    row.GetField(u"SubstituteUserId").Assign(Reference(substitution.substituteId));
    row.GetField(u"StartDate").Assign(substitution.start);
    row.GetField(u"EndDate").Assign(substitution.end);
    // Both sets of flags are written in full, so a grant that was withdrawn is cleared in an
    // existing row.
    for (const auto& [name, bit] : grantBits) {
        row.GetField((name + std::u16string(u"Access")).c_str())
            .Assign(VSQLBit::VSQLBitFromValue(substitution.access.*bit));
        row.GetField((name + std::u16string(u"Notify")).c_str())
            .Assign(VSQLBit::VSQLBitFromValue(substitution.notify.*bit));
    }
    if (rowId == 0)
        rows.Insert();
    else
        rows.Update();
    transaction.Commit();
}

bool FindActive(ISQLDatabase& database, uint32_t userId, uint32_t substituteId, const sql_date& day,
                VBLSubstituteGrant& grant) {
    VSQLRowSet rows(&database, u"SubstituteUsers");
    // No order is requested, so when several rows hold on the day, the one used is whichever the
    // database returns first.
    rows.Select(WhereAnd(WhereAnd(WhereEqual(u"UserId", Reference(userId)),
                                  WhereEqual(u"SubstituteUserId", Reference(substituteId))),
                         HoldingOn(day)));
    if (rows.GetRowCount() == 0)
        return false;
    const Row& row = rows.GetRow(0);
    // Fills the access flags; the Notify columns are not read. When nothing holds on the day, the
    // caller's grant is left as it was.
    for (const auto& [name, bit] : grantBits)
        grant.*bit = row.GetField((name + std::u16string(u"Access")).c_str()).ValueBit();
    return true;
}

std::vector<uint32_t> ActingFor(ISQLDatabase& database, uint32_t substituteId,
                                const sql_date& day) {
    VSQLRowSet rows(&database, u"SubstituteUsers");
    rows.Select(WhereAnd(WhereEqual(u"SubstituteUserId", Reference(substituteId)), HoldingOn(day)));
    std::vector<uint32_t> users;
    // A user with two substitutions that hold on the day appears twice, so a caller that needs
    // distinct users has to remove duplicates.
    for (int i = 0; i < rows.GetRowCount(); ++i)
        users.push_back(rows.GetRow(i).GetField(u"UserId").Value());
    return users;
}

} // namespace VBLSubstituteUsers
