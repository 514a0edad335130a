// The five user-defined field definitions of a timesheet record kind (rows: TaskTimesheet,
// entries: TimesheetEntry), made once per load or save: they turn stored texts into values
// and values into the texts to store.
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
    Vantrel::String Format(unsigned int i, const VBLUserDefinedFieldValue& value) {
        return m_fields[i]->FormatValue(value);
    }

private:
    std::array<std::unique_ptr<VBLUserDefinedField>, 5> m_fields;
};
