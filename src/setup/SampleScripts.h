// The sample-database scripts compiled into the library, keyed by script id: 2000-2003 for
// SQLite and 2010-2013 for PostgreSQL, each with rolling-date macros in place of dates.
#pragma once

#include "migrator/engine/ScriptResources.h"

// Generated: every sample script, ended by an entry with id 0.
extern const VScriptResource g_sampleScripts[];
