// What a new company database gets after its tables (GetCreateTablesScript): its views and its
// initial rows, in the order CREATE TABLE, views, rows.
//
// Both are generated at build time: the views from the bodies under sql/<product>/, the rows
// from the readable files under rows/ (see rows/README.md). Statements are separated by ";"
// and a new line; texts are UTF-8.
#pragma once

#include "data/catalogue/TableCatalogue.h"

// CREATE VIEW statements for every view of the company catalogue that has a body.
const char* GetCreateViewsScript(SchemaDialect dialect);
// INSERT statements for the initial rows (on PostgreSQL with the identities moved past them).
const char* GetInitialRowsScript(SchemaDialect dialect);

struct InitialRowCount {
    const char* table; // the catalogue's name
    int rows;
};
// How many initial rows each table gets; tables without any are not listed. Ended by a null
// table.
const InitialRowCount* GetInitialRowCounts();
