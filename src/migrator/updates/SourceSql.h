// Hand-written SQL for the update steps: the tables of an older release are not described by
// the catalogue, so rows are read by typed manual selects and values reach statement texts only
// as the source dialect's literals.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

#include <initializer_list>

class ISQLDatabase;
class VException;
class VSQLDatum;

// Reads the rows of the text into rows, typed by types; skip and count as the manual select's.
void SelectRows(ISQLDatabase& database, VSQLRowSet& rows, const Vantrel::String& text,
                std::initializer_list<int> types, int skip = 0, int count = -1);
// The dialect's SQL literal of the value.
Vantrel::String Literal(ISQLDatabase& database, const VSQLDatum& value);
Vantrel::String TextLiteral(ISQLDatabase& database, const Vantrel::String& text);
Vantrel::String IdLiteral(ISQLDatabase& database, uint32_t id);
// Runs the INSERT and gives the new row's Id, read back from the database's own identity
// mechanism (the SQLite driver gives no rows for RETURNING).
VSQLDatum InsertReturningId(ISQLDatabase& database, const Vantrel::String& insert);
// Whether the data source refused a write as an integrity violation (a duplicate key, a
// missing reference).
bool IsIntegrityViolation(const VException& failure);
