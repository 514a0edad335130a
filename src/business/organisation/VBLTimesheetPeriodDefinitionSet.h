// The effective-dated period definitions of one level: a unit's (table UnitRPType), an
// employee type's (EmployeeTypeRPType) or the whole system's (SystemRPType). Each definition is
// in effect from its effective date until the next one; a second definition on a date already
// held is refused with 608, a row of an unknown kind or with a bad offset with 618, and either
// ends the load with the definitions read before it kept.
#pragma once

#include "business/base/VBLHistoricalObjectSet.h"
#include "business/organisation/VBLTimesheetPeriodDefinition.h"

class ISQLDatabase;
class VBLDepartment;
class VBLEmployeeType;
class VSQLQuery;

class VBLTimesheetPeriodDefinitionSet
    : public VBLHistoricalObjectEffectiveDateSet<VBLTimesheetPeriodDefinition> {
public:
    enum Level { UnitLevel = 1, EmployeeTypeLevel = 2, SystemLevel = 3 };

    // An empty set of the level; nothing is read.
    VBLTimesheetPeriodDefinitionSet(ISQLDatabase* database, int level);
    // The system's definitions, read from SystemRPType.
    explicit VBLTimesheetPeriodDefinitionSet(ISQLDatabase* database);
    // The definitions of the unit (UnitLevel, from UnitRPType) or of the employee type
    // (EmployeeTypeLevel, from EmployeeTypeRPType) with the Id; none for a null Id.
    VBLTimesheetPeriodDefinitionSet(ISQLDatabase* database, int level, const VSQLDatum& ownerId);
    // The department's definitions (none while it is not stored).
    explicit VBLTimesheetPeriodDefinitionSet(const VBLDepartment& department);
    // The employee type's definitions (none while it is not stored).
    explicit VBLTimesheetPeriodDefinitionSet(const VBLEmployeeType& employeeType);
    // The definitions and the level.
    VBLTimesheetPeriodDefinitionSet(const VBLTimesheetPeriodDefinitionSet& other) = default;
    VBLTimesheetPeriodDefinitionSet&
    operator=(const VBLTimesheetPeriodDefinitionSet& other) = default;

    int GetLevel() const { return m_level; }

protected:
    // Adds the definitions of the table's rows that match (all rows without a condition).
    void LoadRows(const char16_t* table, const VSQLQuery* condition);

private:
    int m_level;
};
