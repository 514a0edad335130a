// The description of one report run, built once per request from the report's settings and
// the catalogue: its columns (group fields first, then the listed fields) with their
// headings, formulas, formats and consolidation, its flags, and the virtual and physical table
// it reads.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <vector>

class ISQLDatabase;
class IReportSession;

struct VReportField {
    // Rows that agree on every key column are one row of a consolidated report.
    int key = 0;
    Vantrel::String name;
    Vantrel::String heading;
    Vantrel::String userFormula;
    // Its tens digit selects a currency column.
    int format = 0;
    // 1: a numeric column that may be summed; 6 with a formula above 1: a multi-level field.
    int attribute = 0;
    int consolidate = 0;
    int isUserDefined = 0;
    // The object type of a user-defined field ("client", "task", ...).
    Vantrel::String userDefinedType;
};

class VReportDefinition {
public:
    static constexpr int kMaxFields = 300;
    static constexpr int kMaxLevels = 10;

    // Reads the settings through the session's preferences (a PT report turns every listed
    // field's "Field." setting on as it goes). VTsHardException 555 when the report's root has
    // no enabled table row for role 0, and with the user's text of "Error.ReportUnknown" when
    // no report has the code name or it is another user's private report. Fields past the
    // 300th are left out.
    VReportDefinition(IReportSession& session, ISQLDatabase& database,
                      const Vantrel::String& codeName, const Vantrel::String& typeText);

    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    int GetGroupFieldCount() const { return m_groupFieldCount; }
    const VReportField& GetField(int index) const { return m_fields[static_cast<size_t>(index)]; }
    // The first field of that name (case ignored), or null.
    const VReportField* FindField(const Vantrel::String& name) const;
    // A field of that name, or a level of a multi-level field of that name.
    bool HasField(const Vantrel::String& name) const;
    const Vantrel::String& GetCodeName() const { return m_codeName; }
    const Vantrel::String& GetTotalText() const { return m_totalText; }
    const Vantrel::String& GetGrandTotalText() const { return m_grandTotalText; }
    int GetTypeCode() const { return m_typeCode; }
    const VSQLDatum& GetActionId() const { return m_actionId; }
    const VSQLDatum& GetRootActionId() const { return m_rootActionId; }
    // The root action as a number, 0 when null.
    int GetRootActionNumber() const;
    const Vantrel::String& GetVirtualTable() const { return m_virtualTable; }
    const Vantrel::String& GetPhysicalTable() const { return m_physicalTable; }
    int IsConsolidated() const { return m_consolidated; }
    int IsRollUp() const { return m_rollUp; }
    int HasTotals() const { return m_hasTotals; }
    int HasTaskNameGroup() const { return m_hasTaskNameGroup; }

private:
    bool Add(VReportField field);

    std::vector<VReportField> m_fields;
    int m_groupFieldCount = 0;
    int m_hasTaskNameGroup = 0;
    int m_rollUp = 0;
    int m_consolidated = 0;
    int m_hasTotals = 0;
    Vantrel::String m_codeName;
    Vantrel::String m_totalText;
    Vantrel::String m_grandTotalText;
    int m_typeCode = -1;
    VSQLReference m_actionId{SQL_NULLABLE};
    VSQLReference m_rootActionId{SQL_NULLABLE};
    Vantrel::String m_virtualTable;
    Vantrel::String m_physicalTable;
};
