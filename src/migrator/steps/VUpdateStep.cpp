/*
 * Carries out one row of the step table on the source database. Run repairs the report security
 * rows, loads the script, runs it between the two migration marks, and then checks that the source
 * reports the row's target version. Only after that check do the release flag, language pack,
 * recompilation and statistics follow, each deciding for itself whether it applies. Subclasses
 * change a step through the virtual hooks around the script. Failures up to the version check end
 * the step with an exception, while failed recompile and statistics statements are ignored.
 */
#include "migrator/steps/VUpdateStep.h"

#include "base/VLogger.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/engine/VersionTable.h"
#include "migrator/steps/StepTable.h"

#include <cstdio>

using Vantrel::String;

namespace {

String VersionName(int version) {
    return String(GetVersionRow(version).name);
}

} // namespace

// The row is an index into the step table and isn't checked here. A step built this way needs its
// context set before Run or GetProgressTotal, since both read the source through it.
VUpdateStep::VUpdateStep(VModuleHandle module, VLogger* log, int row)
    : VMigratorBase(module, log), m_row(row) {}

VUpdateStep::VUpdateStep(VModuleHandle module, VLogger* log, int row, VMigrationContext* context)
    : VUpdateStep(module, log, row) {
    SetContext(context);
}

VUpdateStep::~VUpdateStep() = default;

ISQLDatabase& VUpdateStep::Source() {
    return *m_context->SourceDatabase();
}

// True for 18 to 19, false for 19 to 19. The migration marks are set only when this is true, the
// language pack is applied only when it is false.
bool VUpdateStep::IsUpgrade() const {
    const VStepRow& row = GetStepTable()[static_cast<size_t>(m_row)];
    return row.from != row.to;
}

void VUpdateStep::Run() {
    const VStepRow& row = GetStepTable()[static_cast<size_t>(m_row)];
    Progress(u"Checking data consistency...");
    PrepareData();
    // Does nothing if GetProgressTotal has loaded the script already; otherwise the check of the
    // starting version happens here.
    LoadStepScript();
    Progress(u"Updating...");
    MarkMigrationStart();
    // Both hooks run inside the marks. An exception from them or from the script skips
    // MarkMigrationEnd, so an upgrade then doesn't get as far as dropping its marker column.
    BeforeUpdateScript();
    RunScript(Source(), m_script->GetPath(), true, false);
    AfterUpdateScript();
    MarkMigrationEnd();
    VMigrationConnection& source = m_context->SourceConnection();
    // From here on the source is described by the target version's descriptors. The catalog is
    // refreshed only if that version has a set, and UpdateIndexStatistics later takes its table
    // names from the catalog.
    source.SetDescriptorSet(GetVersionRow(row.to).descriptors);
    if (GetVersionRow(row.to).descriptors)
        source.RefreshCatalog();
    const int version = m_context->SourceVersion();
    // Tested before the comparison with row.to, because the message for a mere mismatch looks up
    // the name of the version reached. This message names only the expected version.
    if (version < VERSION_FIRST || version > VERSION_NEWEST)
        throw VMigratorException(String(u"Database version wrong after migration, ") +
                                 VersionName(row.to) + u"(" + GetVersionRow(row.to).label +
                                 u") expected.");
    if (version == row.to) {
        SetReleaseFlag();
        UpdateLanguagePack();
        RecompileInvalidObjects();
        UpdateIndexStatistics();
        return;
    }
    throw VMigratorException(
        String(u"Update was not successful.\nError: Destination version doesn't match expected "
               u"version (") +
        VersionName(m_context->SourceVersion()) + u", " + VersionName(row.to) + u")");
}

void VUpdateStep::LoadStepScript() {
    // Besides saving work, this keeps a later call valid: once an upgrade has run, the source is
    // no longer at row.from and the check below would throw.
    if (m_script)
        return;
    const VStepRow& row = GetStepTable()[static_cast<size_t>(m_row)];
    if (m_context->SourceVersion() != row.from)
        throw VMigratorException(u"Update path from does not match database version");
    const int dbms = m_context->SourceConnection().GetDBMS();
    const int id = ScriptIdForDBMS(row.scripts, dbms);
    // For example, PostgreSQL has an id only in the row from 26 to 26, so the step from 25 to 26
    // stops here on it.
    if (id == 0) {
        char kind[16];
        std::snprintf(kind, sizeof kind, "%d", dbms);
        throw VMigratorException(String(u"Invalid script resource: no script of the step from ") +
                                 VersionName(row.from) + u" to " + VersionName(row.to) +
                                 u" for database kind " + Vantrel::AnsiToWide(kind));
    }
    m_script = std::make_unique<VScriptResourceFile>(m_module, id);
}

// The total is the script's size plus the weighted extra work: a size of 5000 with 3 extra rows at
// weight 100 gives 5300. As it loads the script, it throws unless the source already stands at the
// row's starting version.
int VUpdateStep::GetProgressTotal() {
    LoadStepScript();
    return m_script->GetSize() + GetExtraWork() * m_weight;
}

// Runs for upgrades and fix-ups alike and can be repeated: an action that has its row for role 0
// gets no second one. A failing statement ends the step before its script has run.
void VUpdateStep::PrepareData() {
    ISQLDatabase& database = Source();
    ExecuteStatement(database, u"update rptbsecurity set wherestmt = 'NOACCESS' where roleid = 0 "
                               u"or wherestmt is null or wherestmt = ''");
    // Gives each root action without a row for role 0 a copy of the row with its lowest role id.
    // An action with rows for roles 3 and 5 gets a role 0 row taken from role 3.
    ExecuteStatement(
        database,
        u"insert into rptbsecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
        u"ColumnList, WhereStmt, Enabled) select aa.RootActionId, 0 as roleid, aa.Virtual_Table, "
        u"aa.Physical_Table, aa.ColumnList, aa.WhereStmt, aa.Enabled from rptbsecurity aa, ( "
        u"select a.rootactionid, min(a.roleid) as roleid from rptbsecurity a where "
        u"a.rootactionid not in (select rootactionid from rptbsecurity where roleid = 0) group "
        u"by a.rootactionid ) bb where aa.rootactionid = bb.rootactionid and aa.roleid = "
        u"bb.roleid ");
    // Removes rows whose role has no matching rolepermission entry, sparing role 0. It must follow
    // the insert, or an action could lose the very rows its role 0 copy is made from.
    ExecuteStatement(database, u"delete from rptbsecurity where roleid <> 0 and not exists "
                               u"(select * from rolepermission where actionid = "
                               u"rptbsecurity.rootactionid and roleid = rptbsecurity.roleid)");
}

// The marker is the presence of the column itself; no value is written to it. If the column is
// still there from an upgrade that didn't finish, adding it again fails and the step stops before
// its script.
void VUpdateStep::MarkMigrationStart() {
    if (!IsUpgrade())
        return;
    try {
        ExecuteStatement(Source(), u"ALTER TABLE SystemInformation ADD migrating VARCHAR(1) null");
    } catch (...) {
        throw VMigratorException(
            u"Can't mark migration status to START. The database may be corrupted.\n");
    }
}

void VUpdateStep::MarkMigrationEnd() {
    if (!IsUpgrade())
        return;
    try {
        ExecuteStatement(Source(), u"ALTER TABLE SystemInformation DROP COLUMN migrating");
    } catch (...) {
        throw VMigratorException(
            u"Can't mark migration status to END. The database may be corrupted.\n");
    }
}

void VUpdateStep::UpdateLanguagePack() {
    if (!m_languagePackSwitch || IsUpgrade())
        return;
    const int version = m_context->SourceVersion();
    // The pack table begins at version 22, so older sources have nothing to apply.
    if (version < 22)
        return;
    const int dbms = m_context->SourceConnection().GetDBMS();
    // A company on SQLite or PostgreSQL has its language texts from its initial rows.
    if (dbms == DBMS_SQLITE || dbms == DBMS_POSTGRESQL)
        return;
    if (m_log)
        m_log->Printf("Updating Language Pack");
    int first = 0;
    int last = 0;
    if (!FindLanguagePackRows(version, first, last))
        return;
    const auto packs = GetLanguagePackTable();
    for (int i = first; i <= last; ++i) {
        const VLanguagePackRow& pack = packs[static_cast<size_t>(i)];
        // The base row is applied whatever languages the company has, and a language row only if
        // the language table lists it. At version 26 with French but no English, rows 12 and 14
        // run and row 13 is skipped.
        if (pack.languageRow != 0) {
            const String query =
                version > 24
                    ? String(u"select name from language where ISOName = '") + pack.isoName + u"'"
                    : String(u"select name from language where name = '") + pack.name + u"'";
            VSQLRowSet rows;
            Source().SelectManual(rows, query, 0, 1, {});
            if (rows.GetRowCount() == 0)
                continue;
        }
        if (m_progress) {
            const String text =
                String(u"Updating language text entries for ") + pack.name + u" ...";
            m_progress(text.GetText(), m_current, m_total);
        }
        VScriptResourceFile script(m_module, ScriptIdForDBMS(pack.scripts, dbms));
        RunScript(Source(), script.GetPath(), true, false);
    }
}

void VUpdateStep::UpdateIndexStatistics() {
    if (!m_indexStatisticsSwitch)
        return;
    if (m_context->SourceVersion() <= 17)
        return;
    if (m_log)
        m_log->Printf("Updating Index Statistics");
    Progress(u"Updating Index Statistics");
    const int dbms = m_context->SourceConnection().GetDBMS();
    const bool sqlServer = dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE;
    if (!sqlServer && dbms != DBMS_ORACLE)
        return;
    ISQLCatalog& catalog = *Source().GetCatalog();
    for (unsigned int i = 0; i < catalog.TableCount(); ++i) {
        String name;
        catalog.GetTableName(name, static_cast<int>(i));
        // Each table has its own try, so one that can't be analyzed doesn't keep the others from
        // being done or fail an update that has already succeeded.
        try {
            ExecuteStatement(Source(), sqlServer ? String(u"UPDATE STATISTICS ") + name
                                                 : String(u"ANALYZE TABLE ") + name +
                                                       u" ESTIMATE STATISTICS");
        } catch (...) {
        }
    }
}

void VUpdateStep::RecompileInvalidObjects() {
    if (!m_recompileSwitch)
        return;
    if (m_log)
        m_log->Printf("Recompiling Invalid Objects");
    Progress(u"Recompiling Invalid Objects");
    if (m_context->SourceConnection().GetDBMS() != DBMS_ORACLE)
        return;
    VSQLRowSet rows;
    // The query writes the statements itself, one per row: an invalid view V1 gives ALTER VIEW V1
    // COMPILE. Package bodies need their own branch, because Oracle compiles them through ALTER
    // PACKAGE with COMPILE BODY and not by their object type.
    Source().SelectManual(
        rows,
        u"SELECT  'ALTER ' || object_type || ' ' || object_name || ' COMPILE' FROM user_objects "
        u"WHERE status = 'INVALID' and object_type <> 'PACKAGE BODY' UNION ALL SELECT 'ALTER "
        u"PACKAGE ' || object_name || ' COMPILE BODY' FROM user_objects WHERE status = "
        u"'INVALID' and object_type = 'PACKAGE BODY' ",
        0, -1, {});
    // A single pass in the order the rows arrive. An object that fails to compile is passed over
    // and not tried again.
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        try {
            ExecuteStatement(Source(), rows.GetRow(i).GetFieldAt(0).Format());
        } catch (...) {
        }
    }
}

// Below the newest version the flag is left alone, so the earlier steps of a longer walk don't set
// it. Unlike the recompilation and the statistics, a failure here ends the step.
void VUpdateStep::SetReleaseFlag() {
    if (m_context->SourceVersion() < VERSION_NEWEST)
        return;
    try {
        ExecuteStatement(Source(),
                         String(u"UPDATE SystemInformation SET IsReleaseVersion=") + u"1");
    } catch (...) {
        throw VMigratorException(u"Update failed on SystemInformation.IsReleaseVersion \n");
    }
}

// Called before MarkMigrationEnd, so the upgrade still counts as running while the hierarchies are
// updated, and an exception here leaves the marker column in place.
void VUpdate18To19::AfterUpdateScript() {
    Progress(u"Updating Hierarchy Information");
    UpdateHierarchies(Source(), false, 1, 5);
}

// Matches VStepFactory, so the step table can point to it. The caller owns the new object.
VMigratorBase* CreateUpdateStep(VModuleHandle module, VLogger* log, int row) {
    return new VUpdateStep(module, log, row);
}

VMigratorBase* CreateUpdate18To19(VModuleHandle module, VLogger* log, int row) {
    return new VUpdate18To19(module, log, row);
}
