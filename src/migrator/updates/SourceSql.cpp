#include "migrator/updates/SourceSql.h"

#include "data/ISQLDatabase.h"
#include "data/VSQLDatum.h"
#include "data/VSQLDialect.h"
#include "data/sources/VDSException.h"

#include <vector>

using Vantrel::String;

void SelectRows(ISQLDatabase& database, VSQLRowSet& rows, const String& text,
                std::initializer_list<int> types, int skip, int count) {
    const std::vector<int> typed(types);
    database.SelectManual(rows, text, skip, count, typed);
}

String Literal(ISQLDatabase& database, const VSQLDatum& value) {
    return database.GetDialect().LiteralText(value);
}

String TextLiteral(ISQLDatabase& database, const String& text) {
    return Literal(database, VSQLText::VSQLTextFromValue(text));
}

String IdLiteral(ISQLDatabase& database, uint32_t id) {
    return Literal(database, VSQLReference::VSQLReferenceFromValue(id));
}

VSQLDatum InsertReturningId(ISQLDatabase& database, const String& insert) {
    VSQLRowSet rows;
    if (database.GetDBMS() == DBMS_SQLITE) {
        database.SelectManual(rows, insert, 0, 0, {});
        SelectRows(database, rows, u"SELECT last_insert_rowid()", {TYPE_REFERENCE});
    } else {
        SelectRows(database, rows, insert + u" RETURNING Id", {TYPE_REFERENCE});
    }
    return rows.GetRow(0).GetFieldAt(0);
}

bool IsIntegrityViolation(const VException& failure) {
    return dynamic_cast<const Vantrel::Database::VDSSoftException*>(&failure) != nullptr &&
           failure.GetCode() == Vantrel::Database::DS_INTEGRITY;
}
