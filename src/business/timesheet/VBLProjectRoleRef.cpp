/*
 * Looks up a project role's name by its Id and defines the Id comparison that role equality and
 * other timesheet code share.
 */
#include "business/timesheet/VBLProjectRoleRef.h"

#include "business/VBLObject.h"

namespace {

// The ProjectRole row, read through the business object convention.
class ProjectRoleRow : public VBLObject {
public:
    ProjectRoleRow(ISQLDatabase* database, const VSQLDatum& id)
        : VBLObject(description, database, id) {}
    Vantrel::String GetName() { return Field(u"Name").ValueString(); }

private:
    static const VBLObjectDescription description;
};

const VBLObjectDescription ProjectRoleRow::description = {
    u"VBLProjectRoleRef", u"ProjectRole", u"Cannot delete a null Project Role.", true, u"GetName"};

} // namespace

// The null cases are settled first, so Value is only read from two set Ids: null and null match,
// null and 5 do not.
bool SameId(const VSQLDatum& a, const VSQLDatum& b) {
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a.Value() == b.Value();
}

VBLProjectRoleRef::VBLProjectRoleRef(ISQLDatabase* database) : m_database(database) {}

VBLProjectRoleRef::VBLProjectRoleRef(ISQLDatabase* database, const VSQLDatum& id)
    : m_database(database), m_id(id) {}

Vantrel::String VBLProjectRoleRef::GetName() const {
    if (m_id.IsNull())
        return Vantrel::String();
    // A new row object serves each call, so the name is not kept here between calls.
    return ProjectRoleRow(m_database, m_id).GetName();
}

bool VBLProjectRoleRef::operator==(const VBLProjectRoleRef& other) const {
    return SameId(m_id, other.m_id);
}
