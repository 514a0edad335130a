// The mark of a database that a migration is still filling: a table of its own that no copy
// touches, made before the first write and dropped after the last step. A database with the
// mark is no company yet: the migrator detects it as of no version, the server refuses to open
// it, and a migration into it clears it and starts again. It lives with the company databases,
// below both the migrator and the server, which test for it.
#pragma once

#include "data/ISQLDatabase.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"

#include "base/StringT.h"

inline constexpr char16_t kUnfinishedMarkTable[] = u"MigrationUnfinished";

// Whether the database carries the mark. Asked of the product's own table list where it has
// one, so that a company without the mark costs no failed statement.
inline bool IsMarkedUnfinished(ISQLDatabase& database) {
    const char16_t* probe = nullptr;
    switch (database.GetDBMS()) {
    case DBMS_SQLITE:
        probe = u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                u"lower(name) = 'migrationunfinished'";
        break;
    case DBMS_POSTGRESQL:
        probe = u"SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                u"AND tablename = 'migrationunfinished'";
        break;
    default:
        break;
    }
    VSQLRowSet rows;
    if (probe == nullptr) {
        try {
            database.SelectManual(rows, u"SELECT COUNT(*) FROM MigrationUnfinished", 0, 1, {});
            return true;
        } catch (...) {
            return false;
        }
    }
    database.SelectManual(rows, probe, 0, 1, {});
    return rows.GetRowCount() == 1 && !rows.GetRow(0).GetFieldAt(0).Format().EqualsText(u"0");
}

// Marks the database; a mark already there stays.
inline void MarkUnfinished(ISQLDatabase& database) {
    if (IsMarkedUnfinished(database))
        return;
    VSQLRowSet rows;
    database.SelectManual(rows, u"CREATE TABLE MigrationUnfinished (Kind VARCHAR(16))", 0, 0, {});
}

// Removes the mark: the last write of a migration.
inline void ClearUnfinishedMark(ISQLDatabase& database) {
    if (!IsMarkedUnfinished(database))
        return;
    VSQLRowSet rows;
    database.SelectManual(rows, u"DROP TABLE MigrationUnfinished", 0, 0, {});
}
