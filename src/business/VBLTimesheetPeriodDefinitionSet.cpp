#include "business/VBLTimesheetPeriodDefinitionSet.h"

#include "data/Row.h"
#include "data/VSQLRowSet.h"

VBLTimesheetPeriodDefinitionSet::VBLTimesheetPeriodDefinitionSet(ISQLDatabase* database, int level)
    : VBLHistoricalObjectEffectiveDateSet(database), m_level(level) {}

VBLTimesheetPeriodDefinitionSet::VBLTimesheetPeriodDefinitionSet(ISQLDatabase* database)
    : VBLTimesheetPeriodDefinitionSet(database, SystemLevel) {
    LoadRows(u"SystemRPType", nullptr);
}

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
