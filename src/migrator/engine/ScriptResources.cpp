/*
 * Finds compiled-in scripts by id and picks the script id for a database kind. Id 0 stands for no
 * script throughout: a kind without a column yields 0, and looking up 0 yields null.
 */
#include "migrator/engine/MigratorTypes.h"

#include "data/VSQLDialect.h"

const VScriptResource* FindScriptResource(const VScriptResource* table, int id) {
    if (table == nullptr || id == 0)
        return nullptr;
    for (; table->id != 0; ++table)
        if (table->id == id)
            return table;
    return nullptr;
}

int ScriptIdForDBMS(const VScriptIds& ids, int dbms) {
    switch (dbms) {
    case DBMS_ACCESS:
        return ids.access;
    case DBMS_SQLSERVER:
    case DBMS_MSDE:
        return ids.sqlServer;
    case DBMS_ORACLE:
        return ids.oracle;
    case DBMS_SQLITE:
        return ids.sqlite;
    case DBMS_POSTGRESQL:
        return ids.postgresql;
    default:
        return 0;
    }
}
