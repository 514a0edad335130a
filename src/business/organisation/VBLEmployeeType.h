// An employee type classifies users (by contract or working pattern, say): a row of table
// EmployeeType with a name, a description and five user-defined values (indexes 0 to 4,
// columns Info1 to Info5). Users hold employee types over time; the user object keeps which.
//
// It follows the business-object convention (VBLObject.h): loaded on first use (600
// "VBLEmployeeType::Load - Record does not exist."), written by Save only when a setter
// changed it (a new type never set is not inserted), 601 "VBLEmployeeType::SaveEmployeeType -
// Record already exists." for a row the database refuses or a name another type has (in any
// case; names are kept without the blanks around them).
#pragma once

#include "business/base/VBLObject.h"
#include "business/configuration/VBLUserDefinedField.h"

class VBLEmployeeType : public VBLObject {
public:
    explicit VBLEmployeeType(ISQLDatabase* database);
    VBLEmployeeType(ISQLDatabase* database, const VSQLDatum& id);
    VBLEmployeeType(const VBLEmployeeType& other) = default;
    VBLEmployeeType& operator=(const VBLEmployeeType& other) = default;
    ~VBLEmployeeType() override;

    Vantrel::String GetName();
    Vantrel::String GetDescription();
    void SetName(const Vantrel::String& name);
    void SetDescription(const Vantrel::String& description);

    // 616 "VBLEmployeeType::GetUserDefinedFieldValue - Invalid index." above 4; the value
    // stays the type's.
    VBLUserDefinedFieldValue& GetUserDefinedFieldValue(unsigned int index);
    // Checks the value against the field's definition and takes it; 616
    // "VBLEmployeeType::SetUserDefinedFieldValue - Invalid index." above 4, or the
    // definition's refusal with nothing changed.
    void SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value);

    // Save under the name the refusals give.
    void SaveEmployeeType() { Save(); }

protected:
    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;
    // 601 when another type has the name (compared without case).
    void SaveParts() override;

private:
    Vantrel::String m_name;
    Vantrel::String m_description;
    VBLUserDefinedFieldValues m_values;
};
