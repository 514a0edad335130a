// Writes a security role: its Role row, the actions it permits (RolePermission) and its report
// security choices (RpTbSecurity rows copied from the root action's first row with the chosen
// option). The caller starts a new role or finds one, fills the role's own columns (its name,
// description and disabled flag), chooses the report security, then saves it all in one
// transaction.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

#include <string_view>
#include <utility>
#include <vector>

class ISQLDatabase;

class VBLRoleWriter {
public:
    explicit VBLRoleWriter(ISQLDatabase* database);

    // A new role.
    void StartNew();
    // The role of the Id; false unless there is exactly one.
    bool Find(const VSQLDatum& id);
    // Whether the caller fills the column of the Role row: the name, description and disabled
    // flag, spelt as the table spells them.
    static bool Writes(std::u16string_view column);
    // The held role's column for the caller to fill (StartNew or Find first); VTsHardException
    // 555 for a column it does not write.
    VSQLDatum& Column(std::u16string_view name);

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
