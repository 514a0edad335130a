// The compiled-in table catalogues and lookups in them.
//
// The company catalogue holds 518 entries, ids 0 to 517 at their positions (reserved ids hold
// an entry of kind SQL_KIND_RESERVED); the list catalogue holds the one table of the
// company-list database. Both are generated at build time from schema/catalogue.schema, as
// are the CREATE TABLE scripts of the databases that hold them.
#pragma once

#include "data/SQLCatalogEntry.h"

// Generated.
extern const VSQLCatalogRoot g_companyCatalogue;
extern const VSQLCatalogRoot g_listCatalogue;

// The root record of the company catalogue; never fails.
inline const VSQLCatalogRoot* GetTableCatalogue() {
    return &g_companyCatalogue;
}
// The root record of the company-list database's catalogue.
inline const VSQLCatalogRoot* GetListCatalogue() {
    return &g_listCatalogue;
}

// The entry at an index; an index outside the catalogue raises Vantrel::Exception
// ERROR_OUTOFRANGE.
const VSQLCatalogEntry& GetCatalogEntry(const VSQLCatalogRoot& catalogue, int index);
// The index of the entry with an internal name (case ignored), or -1. Reserved entries have
// no name and are never found.
int FindCatalogEntryIfAny(const VSQLCatalogRoot& catalogue, const char16_t* name);
// As FindCatalogEntryIfAny; an unknown name raises VSQLHardException 254
// "Table [<name>] is not described.".
const VSQLCatalogEntry& FindCatalogEntry(const VSQLCatalogRoot& catalogue, const char16_t* name);

// CREATE TABLE statements for every table of the company catalogue, or of the list catalogue,
// separated by ";" and new lines.
enum class SchemaDialect { SQLite, PostgreSQL };
const char* GetCreateTablesScript(SchemaDialect dialect, bool listDatabase = false);
// The body of a company procedure view on the product (its source name compared without
// regard to case): one SELECT whose parameters are written ":Name", after the catalogue's
// parameter names; null where none is written.
const char* GetProcViewBody(SchemaDialect dialect, const char16_t* sourceName);
