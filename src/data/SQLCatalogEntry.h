// Records of the table catalogue: the compiled-in description of every table, view, procedure
// view and computed concept of a company database, and of descriptor-file entries built in the
// same layout.
//
// Arrays of fields, parameters and dependents end with a record whose id (for dependents, the
// table id) is -1; a catalogue ends with an entry whose id is -1.
//
// Field records are not const: the schema check of a database writes the column sizes that its
// database reports into the char, varchar and text fields of tables.
#pragma once

#include "base/VPointerArray.h"

#include <cstdint>

class ISQLDatabase;
class VSQLRowSet;
class VSQLQuery;
class VSQLSortOrder;

// Entry kinds.
enum VSQLCatalogKind : int32_t {
    SQL_KIND_RESERVED = -1, // a reserved id: no fields, empty names, never named by code
    SQL_KIND_TABLE = 0,
    SQL_KIND_VIEW = 1,
    SQL_KIND_PROCVIEW = 2,
    SQL_KIND_CONCEPT = 3,
};

// Delete-rule actions.
enum VSQLDependentAction : int32_t {
    SQL_DEPENDENT_REFUSE = 0, // refuse the delete while a referencing row exists
    SQL_DEPENDENT_DELETE = 1, // delete the referencing rows first
};

struct VSQLFieldEntry {
    int32_t id;             // position in the entry, 0, 1, 2 ...; -1 ends the array
    const char16_t* name;   // name used by code, conditions and templates
    const char16_t* column; // column in SQL text; concept fields hold "." or their name
    int32_t primary;        // 1 when the field belongs to the key
    int32_t type;           // VSQLDatum type code (VSQLType)
    int32_t nullable;       // 1 when the field may be null
    int32_t size;           // characters for char, varchar and text; otherwise usually 1
};

struct VSQLParameterEntry {
    int32_t id;             // position; -1 ends the array
    const char16_t* name;   // name of the equality term that supplies the value
    const char16_t* column; // name towards the database procedure
    int32_t type;           // VSQLDatum type code
};

struct VSQLDependentEntry {
    int32_t tableId;            // referencing table's catalogue id; -1 ends the array
    int32_t action;             // VSQLDependentAction
    const char16_t* columns[4]; // referencing columns, matched in order against the key
                                // fields; the first empty or null slot ends them
    const char16_t* message;    // refusal text (action 0); null for action 1
};

// Concept handlers. The row set is the caller's, bound to the concept; the condition and the
// sort order may be null; a row count of -1 means all rows.
using VSQLConceptSelect = void (*)(ISQLDatabase& database, VSQLRowSet& rows,
                                   const VSQLQuery* condition, const VSQLSortOrder* order,
                                   int firstRow, int rowCount);
using VSQLConceptInsert = void (*)(ISQLDatabase& database, VSQLRowSet& rows, bool reload);
using VSQLConceptUpdate = void (*)(ISQLDatabase& database, VSQLRowSet& rows);
using VSQLConceptDelete = void (*)(ISQLDatabase& database, VSQLRowSet& rows);

struct VSQLCatalogEntry {
    int32_t id;                 // catalogue index, equal to the position; -1 ends the catalogue
    int32_t kind;               // VSQLCatalogKind
    const char16_t* name;       // internal name (compared without regard to case)
    const char16_t* sourceName; // object name in SQL text; concepts: "." or their own name
    VSQLFieldEntry* fields;
    union {
        const VSQLDependentEntry* dependents; // tables and views, or null
        const VSQLParameterEntry* parameters; // procedure views and concepts, or null
    };
    VSQLConceptSelect select; // concepts only; null otherwise
    VSQLConceptInsert insert;
    VSQLConceptUpdate update;
    VSQLConceptDelete remove;

    bool IsReserved() const { return kind == SQL_KIND_RESERVED; }
};

// The root record of a catalogue: its first word points to the first entry.
struct VSQLCatalogRoot {
    const VSQLCatalogEntry* entries;
    int32_t count; // entries before the terminating one
};

// A catalogue list: one cell per entry, holding a pointer to the entry. The server's table
// list holds the compiled-in entries in id order and then the entries of descriptor files.
using VSQLCatalogList = VCellArray<const VSQLCatalogEntry*>;
