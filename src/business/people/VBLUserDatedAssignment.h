// What a user holds over a range of dates, by the Id of what is held: a supervisor, a unit,
// an employee type, an overtime rule or a timesheet rule. The user keeps each kind in a
// history (VBLHistoricalObjectSet) whose ranges do not overlap; callers that need more of
// what is held make its object from the Id.
#pragma once

#include "business/base/VBLDateRange.h"
#include "business/base/VBLHistoricalObjectSet.h"

class ISQLDatabase;
class VBLUser;

class VBLUserDatedAssignment : public VBLHistoricalObject {
public:
    VBLUserDatedAssignment(ISQLDatabase* database, const VSQLDatum& id, const VBLDateRange& range);
    VBLUserDatedAssignment(const VBLUserDatedAssignment&) = default;
    VBLUserDatedAssignment& operator=(const VBLUserDatedAssignment&) = default;

    ISQLDatabase* GetDatabase() const { return m_database; }
    // The Id of what is held.
    VSQLDatum GetId() const { return m_id; }
    VBLDateRange GetDateRange() const override { return m_range; }
    void SetDateRange(const VBLDateRange& range) { m_range = range; }
    // The same Id over the same days.
    bool operator==(const VBLUserDatedAssignment& other) const;

private:
    ISQLDatabase* m_database;
    VSQLReference m_id{SQL_NULLABLE};
    VBLDateRange m_range;
};

// A supervisor of the user over a range of dates.
class VBLUserSupervisorAssignment : public VBLUserDatedAssignment {
public:
    VBLUserSupervisorAssignment(const VBLUser& supervisor, const VBLDateRange& range);
    VBLUserSupervisorAssignment(ISQLDatabase* database, const VSQLDatum& supervisorId,
                                const VBLDateRange& range)
        : VBLUserDatedAssignment(database, supervisorId, range) {}

    // The supervisor, made from its Id (nothing of it is read yet).
    VBLUser GetSupervisor() const;
};

using VBLUserAssignmentHistory = VBLHistoricalObjectSet<VBLUserDatedAssignment>;
using VBLUserSupervisorHistory = VBLHistoricalObjectSet<VBLUserSupervisorAssignment>;
