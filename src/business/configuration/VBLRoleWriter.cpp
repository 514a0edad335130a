/*
 * Gathers a role's changes in two row sets held by the writer, m_roles and m_security, and writes
 * them together with the permission rows in one transaction. StartNew or Find puts the role in row
 * 0 of m_roles and decides through m_new whether Save inserts or updates. Column and Save both
 * work on that row, so one of the two must come first.
 */
#include "business/configuration/VBLRoleWriter.h"

#include "base/VException.h"
#include "business/base/VBLWritableColumns.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLException.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"

using Vantrel::String;

VBLRoleWriter::VBLRoleWriter(ISQLDatabase* database)
    : m_database(database), m_roles(database, u"Role"), m_security(database, u"RpTbSecurity") {}

void VBLRoleWriter::StartNew() {
    m_roles.AddRow();
    m_new = true;
}

bool VBLRoleWriter::Find(const VSQLDatum& id) {
    m_roles.Select(WhereEqual(u"Id", id), nullptr, 0, -1);
    m_new = false;
    return m_roles.GetRowCount() == 1;
}

bool VBLRoleWriter::Writes(std::u16string_view column) {
    // An exact comparison: "name" in small letters is refused.
    return column == u"Name" || column == u"Description" || column == u"Disabled";
}

VSQLDatum& VBLRoleWriter::Column(std::u16string_view name) {
    if (!Writes(name))
        RefuseColumn(u"Role", name);
    return m_roles.GetRow(0).GetField(String(name));
}

// Only fills m_security in memory; the database is read here but not written until Save. Rows
// copied before a false return stay in m_security, which is why the role must not be saved after
// it.
bool VBLRoleWriter::ChooseReportSecurity(const std::vector<std::pair<String, String>>& choices) {
    for (const auto& [rootAction, option] : choices) {
        VSQLReference rootId;
        rootId.FromText(rootAction.GetText());
        VSQLRowSet templates(m_database, u"RpTbSecurity");
        templates.Select(WhereEqual(u"RootActionId", rootId), nullptr, 0, 1);
        if (templates.GetRowCount() == 0)
            return false;
        const Row& from = templates.GetRow(0);
        Row* copy = m_security.AddRow();
        for (const char16_t* column :
             {u"RootActionId", u"Virtual_Table", u"Physical_Table", u"ColumnList", u"Enabled"})
            copy->GetField(column).Assign(from.GetField(column));
        // The copy differs from its template in this column, and in RoleId, which Save fills in
        // once the role's Id is known.
        copy->GetField(u"WhereStmt").FromText(option.GetText());
    }
    return true;
}

VBLRoleWriter::Saved VBLRoleWriter::Save(const std::vector<String>& actionIds) {
    VSQLRowSet permissions(m_database, u"RolePermission");
    try {
        VSQLTransaction transaction(m_database);
        Row& role = m_roles.GetRow(0);
        if (m_new) {
            m_roles.Insert(1);
        } else {
            m_roles.Update();
            // The permissions are replaced as a whole, so the old rows go before the new ones are
            // inserted below.
            permissions.DeleteWhere(WhereEqual(u"RoleId", role.GetField(u"Id")));
        }
        // Read only after the insert, since nothing here gives a new role its Id earlier.
        const VSQLDatum roleId = role.GetField(u"Id");
        for (const String& action : actionIds) {
            Row* row = permissions.AddRow();
            row->GetField(u"RoleId").Assign(roleId);
            row->GetField(u"ActionId").FromText(action.GetText());
        }
        for (int i = 0; i < m_security.GetRowCount(); ++i) {
            Row& row = m_security.GetRow(i);
            row.GetField(u"RoleId").Assign(roleId);
            // An edited role loses its old row for each chosen root action only; its rows for
            // other root actions stay. The deletes all run before the insert below, so they cannot
            // take away a new row.
            if (!m_new)
                m_security.DeleteWhere(
                    WhereAnd(WhereEqual(u"RoleId", roleId),
                             WhereEqual(u"RootActionId", row.GetField(u"RootActionId"))));
        }
        if (permissions.GetRowCount() > 0)
            permissions.Insert();
        if (m_security.GetRowCount() > 0)
            m_security.Insert();
        transaction.Commit();
    } catch (const VSQLTextTooLongException&) {
        // Not a clash of names: the page names the field the text came from.
        throw;
    } catch (const VException& e) {
        // For an edit, a VSoftException ends as Refused and another VException goes on to the
        // caller; for a new role both end as Refused.
        if (!m_new && !dynamic_cast<const VSoftException*>(&e))
            throw;
        return Saved::Refused;
    }
    return Saved::Yes;
}
