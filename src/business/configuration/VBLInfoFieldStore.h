// The user-defined information fields of the entities (users, departments, clients, tasks,
// timesheet rows and cells, ...): each field's definition is kept as system preferences under
// the entity's key scheme, its values in the Info<n> column of the entity's own table.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <optional>
#include <utility>
#include <vector>

class ISQLDatabase;

namespace VBLInfoFieldStore {

struct Entity {
    const char16_t* name;
    const char16_t* table;
    int fields;
    // Departments and clients are units under their own root.
    enum Root { None, Departments, Clients } root;
};

// The entity of the name (any case); none for a name that is not an entity's, so a posted
// name never reaches a table of its own choosing.
const Entity* FindEntity(const Vantrel::String& name);
// The entity whose preferences define the fields: time-off rows and cells keep their values
// under the definitions of task rows and cells.
Vantrel::String DefinitionEntity(const Entity& entity);

// The root units of departments and of clients (null: none).
struct UnitRoots {
    VSQLDatum departments;
    VSQLDatum clients;
};

struct Option {
    Vantrel::String label;
    Vantrel::String formerLabel;
    bool updated = false;
    bool disabled = false;
    bool deleted = false;
};

struct Definition {
    Vantrel::String label;
    Vantrel::String type;
    bool enabled = false;
    bool required = false;
    Vantrel::String availableFor;
    Vantrel::String minimum;
    Vantrel::String maximum;
    Vantrel::String decimalPlaces;
    Vantrel::String defaultValue;
    Vantrel::String position;
    std::vector<Option> options;
};

// Deletes every preference of field n of the entity's definitions.
void DeletePreferences(ISQLDatabase& database, const Vantrel::String& entity, int n);
// In one transaction: every preference of field n of the entity, and the field's value in
// every row of the entity's table (departments and clients: only their own units).
void Clear(ISQLDatabase& database, const UnitRoots& roots, const Entity& entity, int n);
// In one transaction: the definition's preferences added, renamed options renamed in the rows
// that hold them. A deleted option that a row still holds stores nothing; its label is given.
std::optional<Vantrel::String> SaveDefinition(ISQLDatabase& database, const UnitRoots& roots,
                                              const Entity& entity, int n,
                                              const Definition& definition);
// Shows field n of the expense entries as a column of the expense sheet.
void ShowExpenseColumn(ISQLDatabase& database, int n);

// What else a new definition changes: a new type clears the field's values; a field of
// timesheet rows or cells that no longer serves both tasks and time off clears the values of
// the kind it left (availability before and after: "Task", "Time Off" or "Both").
struct Replacement {
    bool typeChanged = false;
    std::optional<std::pair<Vantrel::String, Vantrel::String>> availability;
};
// In one transaction: the field's former definition deleted (with its values where the
// replacement says so) and the new one saved; expense entry fields are shown as columns. A
// deleted option still held stores nothing; its label is given.
std::optional<Vantrel::String> Replace(ISQLDatabase& database, const UnitRoots& roots,
                                       const Entity& entity, int n, const Definition& definition,
                                       const Replacement& how);

} // namespace VBLInfoFieldStore
