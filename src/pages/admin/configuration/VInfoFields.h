// The user-defined information fields page: the definition of one information field of an
// entity (users, departments, clients, tasks, timesheet rows and cells, ...) kept as system
// preferences under the entity's key scheme, and the values of a field cleared, renamed or
// checked in the entity's own table.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;
class ISQLDatabase;
class VSystemContext;

namespace VInfoFields {

// Module "infoconfig": saves or clears one field's definition.
Vantrel::String InfoConfig(IAdminModuleHost& host);

// The number of fields the entity has (0: not an entity of this page).
int FieldCount(const Vantrel::String& entity);
// In one transaction: every preference of field n of the entity, and the field's value in
// every row of the entity's table (departments and clients: only their own units).
void ClearInfoField(ISQLDatabase& database, VSystemContext& context, const Vantrel::String& entity,
                    int n);

} // namespace VInfoFields
