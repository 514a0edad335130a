// Writes a security role: its Role row, the actions it permits (RolePermission) and its report
// security choices (RpTbSecurity rows copied from the root action's first row with the chosen
// option). The caller starts a new role or finds one, writes the role's own columns into
// Fields(), chooses the report security, then saves it all in one transaction.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

#include <utility>
#include <vector>

class ISQLDatabase;
class Row;

class VBLRoleWriter {
public:
    explicit VBLRoleWriter(ISQLDatabase* database);

    // A new role.
    void StartNew();
    // The role of the Id; false unless there is exactly one.
    bool Find(const VSQLDatum& id);
    // The held role's row (StartNew or Find first).
    Row& Fields();

    // The report security choices, each (root action Id text, option): every root action must
    // have a security row to copy from; false at the first that has none, and the role is
    // then not to be saved.
    bool
    ChooseReportSecurity(const std::vector<std::pair<Vantrel::String, Vantrel::String>>& choices);

    enum class Saved { Yes, Refused };
    // Inserts the new role or writes the found one back; an edited role's permissions become
    // the actions given (Id texts) and the root actions chosen get their new security rows.
    // A new role is refused whatever went wrong; an edit only for a refused write, any other
    // fault is thrown on. Refused leaves the database as it was.
    Saved Save(const std::vector<Vantrel::String>& actionIds);

private:
    ISQLDatabase* m_database;
    VSQLRowSet m_roles;
    VSQLRowSet m_security;
    bool m_new = false;
};
