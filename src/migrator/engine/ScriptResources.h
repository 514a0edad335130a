// The SQL scripts compiled into the library, keyed by script id. The create scripts of the
// current release are the generated scripts of a new company database; the update scripts are
// files under migrator/scripts. Texts are UTF-8; each statement ends at a line that begins with
// ";".
#pragma once

#include <cstddef>

struct VScriptResource {
    int id;
    const char* text;
    size_t size;
};

// Generated: every compiled-in script, ended by an entry with id 0.
extern const VScriptResource g_scriptResources[];

// The script with the id in the table (ended by id 0), or null.
const VScriptResource* FindScriptResource(const VScriptResource* table, int id);

// Script ids of the two products this release runs on (the original products' ids are
// 2000-2197).
enum VMigratorScriptId : int {
    SCRIPT_CREATE_SQLITE = 2200,
    SCRIPT_CREATE_POSTGRESQL = 2201,
    SCRIPT_UPDATE_26_26_SQLITE = 2202,
    SCRIPT_UPDATE_26_26_POSTGRESQL = 2203,
};
