// The roles the old releases shipped, and what each lets its people do in this server, by
// action name: a migrated role keeps its name, but the old releases' action numbers mean
// nothing here, and a role without actions signs nobody in.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class ISQLDatabase;

struct VOldRoleRights {
    const char16_t* role;
    // The new company's own administrator's rights, which the caller reads from it.
    bool administrator;
    std::initializer_list<const char16_t*> actions;
};

// The rights of the old role of that name (compared without regard to case), or null.
const VOldRoleRights* FindOldRoleRights(const Vantrel::String& name);

// Gives the role each named action the database has and the role lacks; the number given.
int GrantActionsByName(ISQLDatabase& database, int32_t roleId,
                       const std::vector<Vantrel::String>& actions);
int GrantActionsByName(ISQLDatabase& database, int32_t roleId,
                       std::initializer_list<const char16_t*> actions);

// The names of the actions the role of that name holds, in the database's order.
std::vector<Vantrel::String> ActionNamesOfRole(ISQLDatabase& database, const char16_t* role);
