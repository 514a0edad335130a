#include "business/organisation/VBLTimesheetPeriodDefinitionSet.h"

#include "business/organisation/VBLDepartment.h"
#include "business/organisation/VBLEmployeeType.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

VBLTimesheetPeriodDefinitionSet::VBLTimesheetPeriodDefinitionSet(ISQLDatabase* database, int level)
    : VBLHistoricalObjectEffectiveDateSet(database), m_level(level) {}

VBLTimesheetPeriodDefinitionSet::VBLTimesheetPeriodDefinitionSet(ISQLDatabase* database)
    : VBLTimesheetPeriodDefinitionSet(database, SystemLevel) {
    LoadRows(u"SystemRPType", nullptr);
}

VBLTimesheetPeriodDefinitionSet::VBLTimesheetPeriodDefinitionSet(ISQLDatabase* database, int level,
                                                                 const VSQLDatum& ownerId)
    : VBLTimesheetPeriodDefinitionSet(database, level) {
    if (ownerId.IsNull())
        return;
    if (level == UnitLevel) {
        const VSQLQuery condition = WhereEqual(u"UnitId", ownerId);
        LoadRows(u"UnitRPType", &condition);
    } else if (level == EmployeeTypeLevel) {
        const VSQLQuery condition = WhereEqual(u"EmployeeTypeId", ownerId);
        LoadRows(u"EmployeeTypeRPType", &condition);
    }
}

VBLTimesheetPeriodDefinitionSet::VBLTimesheetPeriodDefinitionSet(const VBLDepartment& department)
    : VBLTimesheetPeriodDefinitionSet(department.GetDatabase(), UnitLevel, department.GetId()) {}

VBLTimesheetPeriodDefinitionSet::VBLTimesheetPeriodDefinitionSet(
    const VBLEmployeeType& employeeType)
    : VBLTimesheetPeriodDefinitionSet(employeeType.GetDatabase(), EmployeeTypeLevel,
                                      employeeType.GetId()) {}

void VBLTimesheetPeriodDefinitionSet::LoadRows(const char16_t* table, const VSQLQuery* condition) {
    VSQLRowSet rows(GetDatabase(), table);
    rows.Select(condition);
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        AddHistoricalObject(VBLTimesheetPeriodDefinition(
            row.GetField(u"EffectiveDate"), row.GetField(u"ReportPeriodTypeId").ValueInt(),
            row.GetField(u"ReportPeriodOffset").ValueInt()));
    }
}
