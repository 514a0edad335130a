// The parts of a user that say how the user's time is handled: the timesheet configuration
// (TimesheetUserConfig: period level, approval paths, employee type and the three rate
// records), the dated histories of supervisors, unit, employee type, overtime rules and
// timesheet rules, the task, cost and payroll rate histories, and the holiday calendar.
// VBLUser's operations on them are in VBLUserConfiguration.cpp.
#pragma once

#include "business/money/VBLRateEntry.h"
#include "business/people/VBLUserDatedAssignment.h"
#include "business/people/VBLUserPart.h"
#include "data/VSQLRowSet.h"

class ISQLDatabase;

// One row of TimesheetUserConfig. A new user's row names the first employee type, the
// system level for periods and the system's default approval paths; its first save also
// creates the user's three rate records. A stored user without a row reads the same defaults
// and has no rates; saving the user inserts the row.
class VBLUserConfigurationPart : public VBLUserPart {
public:
    explicit VBLUserConfigurationPart(ISQLDatabase* database);

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;
    // Writes the period level even when unchanged; inserts (creating the rate records) or
    // updates a changed row, 601 when anything of it is refused.
    void Save(VBLUser& user) override;
    void MakeNew() override;

    int level = 3;
    VSQLReference timesheetPathId{SQL_NULLABLE};
    VSQLReference expensePathId{SQL_NULLABLE};
    VSQLReference timeOffPathId{SQL_NULLABLE};

    // The stored employee type and rate record Ids of the row.
    VSQLDatum GetColumn(const char16_t* name) const;
    void SetEmployeeTypeId(const VSQLDatum& id);
    // Names another record in a column (employee type, rate records); marks the row changed.
    void SetColumn(const char16_t* name, const VSQLDatum& id);

protected:
    void SetDefaults(VBLUser& user) override;
    void Read(VBLUser& user) override;
    void Write(VBLUser& user) override;

private:
    void ReadFields();

    VSQLRowSet m_rows;
    bool m_stored = false;
};

// Where a history of assignments is stored. Without a start column the table holds no dates:
// the user has at most one element, open at both ends, and only the first row is read.
struct VBLUserHistoryTables {
    const char16_t* readTable;
    const char16_t* writeTable;
    const char16_t* idColumn;
    const char16_t* startColumn;
    const char16_t* endColumn;
};

// Supervisors (UserHierarchy), unit (UserUnit), overtime rules (UserOvertimeRule) and
// timesheet rules (read from UserTimesheetValidationRule, written to UserValidationRule). A
// new user has none; a save rewrites every row of the user.
class VBLUserHistoryPart : public VBLUserPart {
public:
    VBLUserHistoryPart(ISQLDatabase* database, const VBLUserHistoryTables& tables);

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;

    VBLUserAssignmentHistory history;

protected:
    void SetDefaults(VBLUser&) override {}
    void Read(VBLUser& user) override;
    void Write(VBLUser& user) override;
    std::unique_ptr<VBLUserPartRead> MakeRead(VBLUser& user) override;

private:
    class DatedRead;
    // The history from the rows of the user's dated assignments, oldest first.
    void TakeDated(const VSQLRowSet& rows);

    const VBLUserHistoryTables* m_tables;
};

// The employee type, stored in the configuration row; it has no new-user defaults of its
// own: a new user's configuration names the first employee type.
class VBLUserEmployeeTypePart : public VBLUserPart {
public:
    explicit VBLUserEmployeeTypePart(ISQLDatabase* database) : history(database) {}

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;

    VBLUserAssignmentHistory history;

protected:
    void SetDefaults(VBLUser& user) override { Read(user); }
    void Read(VBLUser& user) override;
    void Write(VBLUser& user) override;
};

// The history of one of the user's rate records, named by the configuration row. A new
// user's rate is 0 in the base currency from the minimum date on; its record is created when
// the configuration row is first inserted. A stored user whose row names no record (or one
// that is gone) has no rate: an empty history, whose record is made when one is set.
class VBLUserRatePart : public VBLUserPart {
public:
    VBLUserRatePart(ISQLDatabase* database, VBLUserPartKind kind)
        : history(database), m_kind(kind) {}

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;
    // The column of the configuration row that names the record.
    const char16_t* GetColumn() const;
    // Saves the history as a new rate record of the kind and returns its Id.
    VSQLDatum CreateRecord();

    VBLRateHistory history;

protected:
    void SetDefaults(VBLUser& user) override;
    void Read(VBLUser& user) override;
    void Write(VBLUser& user) override;

private:
    bool RecordExists(const VSQLDatum& id) const;

    VBLUserPartKind m_kind;
};

// The holiday calendar's Id (UserCalendar); null when the user has none.
class VBLUserCalendarPart : public VBLUserPart {
public:
    explicit VBLUserCalendarPart(ISQLDatabase*) {}

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;

    VSQLReference calendarId{SQL_NULLABLE};

protected:
    void SetDefaults(VBLUser&) override {}
    void Read(VBLUser& user) override;
    void Write(VBLUser& user) override;
};

// The part of one of the kinds above, or null.
std::unique_ptr<VBLUserPart> MakeUserConfigurationPart(VBLUserPartKind kind,
                                                       ISQLDatabase* database);
