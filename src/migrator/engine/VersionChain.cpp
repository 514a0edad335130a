#include "migrator/engine/VersionChain.h"

#include "base/VLogger.h"
#include "data/ISQLCatalog.h"
#include "data/VSQLDatum.h"
#include "data/VSQLDialect.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/database/UnfinishedMark.h"
#include "data/database/VSQLDatabaseProxy.h"
#include "migrator/engine/MigratorState.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/engine/VersionTable.h"
#include "migrator/full/VMigratorFrom5x.h"
#include "migrator/steps/StepTable.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

using Vantrel::String;

namespace {

constexpr int kFirstScriptedVersion = 18;

// Gives the step what the run gives every step, and makes it the current one.
VMigratorBase& Adopt(VMigratorState& state, VMigratorBase* step) {
    state.step.reset(step);
    step->SetContext(state.context.get());
    step->SetProgressCallback(RelayProgress);
    step->SetErrorCallback(state.error);
    return *step;
}

String FirstValue(ISQLDatabase& database, const char16_t* text) {
    VSQLRowSet rows;
    database.SelectManual(rows, text, 0, 1, {});
    if (rows.GetRowCount() == 0 || rows.GetRow(0).GetFieldCount() == 0)
        return String();
    return rows.GetRow(0).GetFieldAt(0).Format();
}

// How long a server's status row says it runs: the servers' own default for counting a row
// stale.
constexpr std::time_t kServerStatusLifetime = 600;

// A server running on the source goes on saving while the copy reads it: what it saves after a
// table's copy would be missing from the destination.
void RefuseServedSource(VMigrationContext& context) {
    ISQLDatabase& source = *context.SourceDatabase();
    if (source.GetCatalog()->FindTableIfAny(u"ServerStatus") == -1)
        return;
    VSQLDatum since = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    since.SetFromTimeT(std::time(nullptr) - kServerStatusLifetime);
    VSQLRowSet rows(&source, u"ServerStatus");
    rows.Select(WhereGreater(u"LastUpdated", since), nullptr, 0, 1);
    if (rows.GetRowCount() > 0)
        throw VMigratorException(
            u"A server is running on the source database. Stop it before moving the company (a "
            u"server that ended without stopping counts as running for ten minutes after its "
            u"last status).");
}

// The run's error says only that the version is unknown; the log names the database that is
// no company of a known release (an empty file, another program's file, a mistyped name).
void LogUnknownSource(VMigrationContext& context) {
    VLogger* log = MigratorState().log;
    if (log == nullptr)
        return;
    const String name = context.SourceName();
    log->PrintfW(u"%s", String(u"The source ") +
                            (name.IsEmpty() ? String(u"database") : u"\"" + name + u"\"") +
                            u" is not a company database of a known release.");
}

// The 2.x, 3.x and 4.x releases.
bool IsOldRelease(int version) {
    return version >= VERSION_FIRST && version < kFirstScriptedVersion;
}

// The version of the database a migration creates for its destination.
int CreatedVersion(int source, int target) {
    if (IsOldRelease(source))
        return VERSION_NEWEST;
    if (target == source)
        return source;
    if (target <= 9)
        return target;
    return source >= 9 ? source : 9;
}

// The old releases' migrators copy the source's system information, build number included,
// over the destination's: the destination gets back the build number that says its version.
void RestoreBuildNumber(ISQLDatabase& database, const String& build) {
    VSQLRowSet system(&database, u"SystemInformation");
    system.Select(nullptr, nullptr, 0, -1);
    for (int i = 0; i < system.GetRowCount(); ++i)
        system.GetRow(i).GetField(u"BuildNumber").SetValue(build);
    if (system.GetRowCount() > 0)
        system.Update();
}

int ToInt(const String& text) {
    return std::atoi(Vantrel::WideToUtf8(text).GetText());
}

} // namespace

bool UpdateToVersion(int target, bool migrate) {
    VMigratorState& state = MigratorState();
    state.stepIndex = UINT32_MAX;
    if (state.progress)
        state.progress(u"Initializing", 0, 1);
    // An old release's migration goes on from the newest version (see WalkVersionChain).
    const int detected = state.context->SourceVersion();
    const int source = migrate && IsOldRelease(detected) ? VERSION_NEWEST : detected;
    state.stepTotal = static_cast<uint32_t>(1 + (std::min(target, kFirstScriptedVersion) - source) +
                                            (target > kFirstScriptedVersion ? 2 * target - 36 : 0) +
                                            (migrate ? 1 : 0));
    const bool result = WalkVersionChain(target, migrate, false);
    state.stepIndex = UINT32_MAX;
    if (state.progress)
        state.progress(u"Update Complete", 1, 1);
    return result;
}

bool WalkVersionChain(int target, bool migrate, bool failed) {
    VMigratorState& state = MigratorState();
    VMigrationContext& context = *state.context;
    state.step.reset();
    CheckTargetServer(target, migrate);
    int source = context.SourceVersion();
    if (!migrate) {
        if (source > target)
            throw VMigratorException(
                u"Destination Database is an older version than Source Database");
        if (source == target)
            return RunStep(target, target, true) && !failed;
        while (source != target) {
            const int before = source;
            for (int to : {source, source + 1}) {
                if (to == source && source < kFirstScriptedVersion)
                    continue;
                if (!RunStep(source, to, false)) {
                    if (state.step->GetFatalFlag())
                        return false;
                    failed = true;
                }
            }
            source = context.SourceVersion();
            // An upgrade that leaves the version where it was is not run again.
            if (source <= before)
                throw VMigratorException(u"Update was not successful.");
        }
        return WalkVersionChain(target, false, failed);
    }

    const bool oldRelease = IsOldRelease(source);
    // A copy onto itself would empty the source before reading it.
    if (context.EndsAreOneDatabase())
        throw VMigratorException(
            u"The source and the destination are the same database. Choose another destination.");
    RefuseServedSource(context);
    // A destination that an interrupted migration left is cleared and filled anew.
    const bool unfinished = IsMarkedUnfinished(*context.DestinationDatabase());
    const int destination = unfinished ? VERSION_NONE : context.DestinationVersion();
    const bool create = destination == VERSION_NONE;
    const int filled = create ? CreatedVersion(source, target) : destination;
    if (oldRelease) {
        // Releases before 5.1 never had create scripts for the products this release runs on,
        // and their migrators convert every row into the current schema: they fill a database
        // of the newest version, and the walk goes on from there.
        if (filled != VERSION_NEWEST || target < VERSION_NEWEST)
            throw VMigratorException(
                u"The given destination database cannot be updated to the requested version.");
    } else {
        if (filled != source && filled > 9)
            throw VMigratorException(
                u"The given destination database cannot be updated to the requested version.");
        if (target >= 7 && (filled > target || filled < 6))
            throw VMigratorException(
                u"The given destination database cannot be updated to the requested version.");
    }
    const VFullMigratorFactory factory =
        source < VERSION_FIRST ? nullptr : GetVersionRow(source).factory;
    if (factory == nullptr) {
        LogUnknownSource(context);
        throw VMigratorException(u"Version of Source Database is unknown");
    }
    // Nothing is written into a destination that holds more than a new company.
    if (!create && !HoldsOnlyInitialRows(*context.DestinationDatabase())) {
        if (state.error)
            state.error(u"The destination database is not empty.",
                        u"Please create a clean Orvane database.");
        throw VMigratorException(
            u"The destination database is not empty. Create a clean Orvane database.\n");
    }
    VMigratorBase* migrator = factory(state.module, state.log);
    VMigratorBase& step = Adopt(state, migrator);
    step.CheckSource();
    // Marked before the first write and cleared after the last step: a run that stops anywhere
    // between leaves a destination that nothing takes for a company.
    MarkUnfinished(*context.DestinationDatabase());
    if (create) {
        if (unfinished)
            step.ClearDestination(filled);
        step.CreateDestination(filled);
        context.DestinationVersion();
    }
    const String build = oldRelease ? FirstValue(*context.DestinationDatabase(),
                                                 u"SELECT BuildNumber FROM SystemInformation")
                                    : String();
    ++state.stepIndex;
    // The copied system information holds the old release's build number: it goes also when
    // the run stops, so that only the mark tells what the destination is.
    auto restoreBuild = [&] {
        if (oldRelease)
            RestoreBuildNumber(*context.DestinationDatabase(), build);
    };
    bool ok = false;
    try {
        ok = step.Execute();
    } catch (...) {
        try {
            restoreBuild();
        } catch (...) {
            // The run's own failure is the one to report.
        }
        throw;
    }
    restoreBuild();
    if (!ok && step.GetFatalFlag())
        return false;
    context.SourceConnection().Disconnect();
    context.ExchangeConnections();
    const bool done = WalkVersionChain(target, false, !ok);
    if (!state.step || !state.step->GetFatalFlag())
        ClearUnfinishedMark(*context.SourceDatabase());
    return done;
}

bool ChainHasScripts(int source, int target, int dbms) {
    auto scripted = [dbms](int from, int to) {
        const int row = FindStepRow(from, to);
        return row >= 0 &&
               ScriptIdForDBMS(GetStepTable()[static_cast<size_t>(row)].scripts, dbms) != 0;
    };
    // The steps WalkVersionChain runs: below the target each version's fix-up (from the first
    // scripted version on) and its upgrade, then the target's fix-up.
    for (int version = source; version < target; ++version) {
        if (version >= kFirstScriptedVersion && !scripted(version, version))
            return false;
        if (!scripted(version, version + 1))
            return false;
    }
    return scripted(target, target);
}

bool RunStep(int from, int to, bool final) {
    VMigratorState& state = MigratorState();
    state.step.reset();
    const int row = FindStepRow(from, to);
    if (row < 0)
        throw VMigratorException(
            u"Cannot Update source database version to destination version.  Please Migrate "
            u"instead.");
    VMigratorBase& step = Adopt(
        state, GetStepTable()[static_cast<size_t>(row)].factory(state.module, state.log, row));
    if (final) {
        step.EnableLanguagePackUpdate();
        step.EnableIndexStatistics();
        step.EnableRecompile();
    }
    ++state.stepIndex;
    return step.Execute();
}

void CheckTargetServer(int target, bool migrate) {
    VMigratorState& state = MigratorState();
    VMigrationContext& context = *state.context;
    if (!migrate || context.SourceVersion() >= VERSION_NEWEST)
        return;
    const int dbms = context.DestinationConnection().GetDBMS();
    ISQLDatabase& destination = *context.DestinationDatabase();
    if (dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE) {
        const String version = FirstValue(destination, u"select @@version");
        const String product(u"Microsoft SQL Server 2005");
        if (version.GetLength() >= product.GetLength() &&
            version.CompareN(product, product.GetLength()) == 0) {
            auto* proxy = dynamic_cast<VSQLDatabaseProxy*>(&destination);
            String level;
            if (proxy)
                proxy->GetCompatibilityLevel(level);
            if (ToInt(level) > 80) {
                String message(
                    u"Please set compatibility level of target SQL database to 80 before "
                    u"migration.");
                if (target >= VERSION_NEWEST)
                    message += String(u"\n\nYou may reset compatibility level back to ") + level +
                               u" after migration.";
                throw VMigratorException(message);
            }
        }
    } else if (dbms == DBMS_ORACLE) {
        int major = 0;
        int minor = 0;
        try {
            const std::string banner =
                Vantrel::WideToUtf8(FirstValue(destination, u"select BANNER from v$version"))
                    .GetText();
            const std::string marker = "Edition Release ";
            const size_t found = banner.find(marker);
            if (found != std::string::npos) {
                const size_t start = found + marker.size();
                const size_t dot = banner.find('.', start);
                major = std::atoi(banner.substr(start, dot - start).c_str());
                if (dot != std::string::npos)
                    minor = std::atoi(banner.c_str() + dot + 1);
            }
        } catch (...) {
            throw VMigratorException(
                u"Unrecognized Oracle version, can't determine ZVN supporting status.");
        }
        if (major * 100 + minor < 902 && target >= VERSION_NEWEST)
            throw VMigratorException(
                u"Oracle version not supported! The target Oracle version has to be 9.2 or "
                u"later.");
    }
}
