/*
 * Finds the project of a task once, at construction, and answers questions about it from the
 * database. The allocation method, project rate, leader and client user come from one Project row
 * that Load fetches on the first such question and then keeps, so a later change to that row does
 * not show in the same object. The approval flag and the user, role and department rates are
 * queried again on each call.
 */
#include "business/timesheet/VBLTimesheetProject.h"

#include "business/VBLObjectException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace {

VSQLDatum ColumnOf(ISQLDatabase* database, const char16_t* table, const VSQLQuery& where,
                   const char16_t* column) {
    VSQLRowSet rows(database, table);
    rows.Select(where, nullptr, 0, 1);
    // No row and a row with a null column both come back as null, so the constructor treats an
    // unknown task like a task without a project.
    if (rows.GetRowCount() == 0)
        return VSQLDatum();
    return rows.GetRow(0).GetField(column);
}

} // namespace

VBLTimesheetProject::VBLTimesheetProject(ISQLDatabase* database, const VSQLDatum& taskId)
    : m_database(database) {
    m_projectId = ColumnOf(database, u"Task", WhereEqual(u"Id", taskId), u"ProjectId");
}

void VBLTimesheetProject::Load() {
    if (m_loaded || IsNull())
        return;
    VSQLRowSet rows(m_database, u"Project");
    rows.Select(WhereEqual(u"Id", m_projectId));
    if (rows.GetRowCount() > 0) {
        const Row& row = rows.GetRow(0);
        m_method = row.GetField(u"ClientBillingAllocationMethod").IsNull()
                       ? 0
                       : row.GetField(u"ClientBillingAllocationMethod").ValueInt();
        m_rateId = row.GetField(u"TaskRateId");
        m_leaderId = row.GetField(u"ProjectLeaderId");
        m_clientUserId = row.GetField(u"ClientUserId");
    }
    // Set even when no Project row was found, so the defaults (method 0, null Ids) stay and the
    // query is not repeated. A Select that throws leaves it unset, and the next getter tries
    // again.
    m_loaded = true;
}

int VBLTimesheetProject::GetClientBillingAllocationMethod() {
    Load();
    return m_method;
}

VBLUser VBLTimesheetProject::GetProjectLeader() {
    Load();
    return m_leaderId.IsNull() ? VBLUser(m_database) : VBLUser(m_database, m_leaderId);
}

VBLUser VBLTimesheetProject::GetClientUser() {
    Load();
    return m_clientUserId.IsNull() ? VBLUser(m_database) : VBLUser(m_database, m_clientUserId);
}

bool VBLTimesheetProject::GetApprovalRequired() {
    if (IsNull())
        return false;
    // The root task is the project's task without a parent; a missing root task or a null flag
    // counts as no approval required.
    const VSQLDatum required =
        ColumnOf(m_database, u"Task",
                 WhereAnd(WhereEqual(u"ProjectId", m_projectId), WhereIsNull(u"ParentId")),
                 u"ApprovalRequired");
    return !required.IsNull() && required.ValueBit() != 0;
}

VSQLDatum VBLTimesheetProject::GetProjectRateId() {
    Load();
    return m_rateId;
}

VSQLDatum VBLTimesheetProject::RateOf(const char16_t* table, const char16_t* column,
                                      const VSQLDatum& id) {
    VSQLRowSet rows(m_database, table);
    // With a null project or Id nothing is selected, and the call ends in the same 616 as a
    // missing rate row. A rate row whose TaskRateId is null returns null without failing.
    if (!IsNull() && !id.IsNull())
        rows.Select(WhereAnd(WhereEqual(u"ProjectId", m_projectId), WhereEqual(column, id)),
                    nullptr, 0, 1);
    if (rows.GetRowCount() == 0)
        ThrowBLSoft(616, u"VBLObjectSet<Object>", u"GetObject", u"Out of range.");
    return rows.GetRow(0).GetField(u"TaskRateId");
}

VSQLDatum VBLTimesheetProject::GetUserRateId(const VSQLDatum& userId) {
    return RateOf(u"ProjectUserRate", u"UserId", userId);
}

VSQLDatum VBLTimesheetProject::GetRoleRateId(const VSQLDatum& roleId) {
    return RateOf(u"ProjectRoleRate", u"ProjectRoleId", roleId);
}

VSQLDatum VBLTimesheetProject::GetDepartmentRateId(const VSQLDatum& unitId) {
    return RateOf(u"ProjectUnitRate", u"UnitId", unitId);
}
