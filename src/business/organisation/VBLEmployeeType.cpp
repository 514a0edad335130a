#include "business/organisation/VBLEmployeeType.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/DatumValues.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace {

const VBLObjectDescription description{
    u"VBLEmployeeType", u"EmployeeType", u"Cannot delete a null EmployeeType.", true, u"Load",
    u"SaveEmployeeType"};

} // namespace

VBLEmployeeType::VBLEmployeeType(ISQLDatabase* database)
    : VBLObject(description, database), m_values(UDF_EMPLOYEE_TYPE, u"VBLEmployeeType") {}

VBLEmployeeType::VBLEmployeeType(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(description, database, id), m_values(UDF_EMPLOYEE_TYPE, u"VBLEmployeeType") {}

VBLEmployeeType::~VBLEmployeeType() = default;

String VBLEmployeeType::GetName() {
    Load();
    return m_name;
}

String VBLEmployeeType::GetDescription() {
    Load();
    return m_description;
}

void VBLEmployeeType::SetName(const String& name) {
    Load();
    // Blanks around a name only make two names look alike.
    m_name = name.Trim();
    MarkDirty();
}

void VBLEmployeeType::SetDescription(const String& text) {
    Load();
    m_description = text;
    MarkDirty();
}

VBLUserDefinedFieldValue& VBLEmployeeType::GetUserDefinedFieldValue(unsigned int index) {
    return m_values.Get(GetDatabase(), GetRow(), index);
}

void VBLEmployeeType::SetUserDefinedFieldValue(unsigned int index,
                                               const VBLUserDefinedFieldValue& value) {
    m_values.Set(GetDatabase(), GetRow(), index, value);
    MarkDirty();
}

void VBLEmployeeType::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"Name").SetValue(u"");
    row.GetField(u"Description").SetValue(u"");
}

void VBLEmployeeType::ReadRow(const Row& row) {
    m_name = TextOrEmpty(row.GetField(u"Name"));
    m_description = TextOrEmpty(row.GetField(u"Description"));
    m_values = VBLUserDefinedFieldValues(UDF_EMPLOYEE_TYPE, u"VBLEmployeeType");
    m_values.Load(GetDatabase(), row);
}

void VBLEmployeeType::WriteRow(Row& row) {
    row.GetField(u"Name").SetValue(m_name);
    // No description leaves a NULL column NULL: a type saved as it was keeps its row.
    if (!m_description.IsEmpty() || !row.GetField(u"Description").IsNull())
        row.GetField(u"Description").SetValue(m_description);
    m_values.Write(GetDatabase(), row);
}

void VBLEmployeeType::SaveParts() {
    VBLObject::SaveParts();
    // A name names one type, whatever its case.
    VSQLRowSet same(GetDatabase(), u"EmployeeType");
    same.Select(
        WhereAnd(WhereEqual(u"Name", GetRow().GetField(u"Name")), WhereNotEqual(u"Id", GetId())),
        nullptr, 0, 1);
    if (same.GetRowCount() > 0)
        ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, u"VBLEmployeeType", u"SaveEmployeeType",
                    u"Record already exists.");
}
