// The five user-defined field definitions of a timesheet record kind (rows: TaskTimesheet,
// entries: TimesheetEntry), made once per sheet: they check values, turn stored texts into
// values and values into the texts to store.
#pragma once

#include "business/configuration/VBLUserDefinedField.h"

#include <array>
#include <memory>

class VBLTimesheetFieldDefinitions {
public:
    VBLTimesheetFieldDefinitions(ISQLDatabase* database, int entityCode) {
        for (unsigned int i = 0; i < m_fields.size(); ++i)
            m_fields[i] = VBLUserDefinedField::GetNewUserDefinedField(database, entityCode, i);
    }
    // The value that definition i makes of a stored column (null as the empty text).
    std::unique_ptr<VBLUserDefinedFieldValue> Parse(unsigned int i, const VSQLDatum& stored) {
        return m_fields[i]->CreateValue(stored.IsNull() ? Vantrel::String() : stored.ValueString());
    }
    // An empty value of definition i.
    std::unique_ptr<VBLUserDefinedFieldValue> CreateEmpty(unsigned int i) {
        return m_fields[i]->CreateValue(Vantrel::String());
    }
    Vantrel::String Format(unsigned int i, const VBLUserDefinedFieldValue& value) {
        return m_fields[i]->FormatValue(value);
    }
    // Whether definition i has a kind: a field of none makes the same empty value of any
    // stored text, so a load need not read its column.
    bool HasKind(unsigned int i) const { return m_fields[i]->GetKind() != UDF_NONE; }
    // Refuses a value of another kind than definition i, or a null one where it is required.
    void Validate(unsigned int i, const VBLUserDefinedFieldValue& value) {
        m_fields[i]->Validate(value);
    }

private:
    std::array<std::unique_ptr<VBLUserDefinedField>, 5> m_fields;
};
