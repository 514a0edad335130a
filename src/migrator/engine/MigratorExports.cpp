#include "migrator/engine/MigratorExports.h"

#include "base/Exception.h"
#include "base/VException.h"
#include "base/VFile.h"
#include "base/VLogger.h"
#include "data/VSQLDialect.h"
#include "data/database/UnfinishedMark.h"
#include "data/sources/VDSException.h"
#include "migrator/engine/MigratorState.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/engine/VersionChain.h"
#include "migrator/engine/VersionTable.h"

#include <cmath>

using Vantrel::String;

namespace {

const char16_t kNotReleased[] =
    u"The given source is not a released version database. Migration aborted.\n\n A "
    u"non-released version database may not contain all the database changes up to today \n thus "
    u"the migration may failed. For that reason, migration from non-released database is not "
    u"support.\n However, if you absolutely need to do that, you may open the SystemInformation "
    u"table in source database\n and change the field IsReleaseVersion from 0 to 1, which will "
    u"force the migrator to treat the database\n as released database and allow you to "
    u"upgrade/migrate from it.";

String DefaultLogName() {
    return Vantrel::ProgramDirectory() + Vantrel::ProgramName() + u".log";
}

void InstallLog(VLogger* log) {
    VMigratorState& state = MigratorState();
    if (log) {
        if (state.ownsLog)
            delete state.log;
        state.log = log;
        state.ownsLog = false;
    } else if (state.log == nullptr) {
        state.log = new VFileLogger(DefaultLogName(), 0);
        state.ownsLog = true;
    }
}

void Log(const char16_t* format, const String& text) {
    if (VLogger* log = MigratorState().log)
        log->PrintfW(format, text);
}

// Logs what leaves the library: a VException's message, and the code name of every
// Vantrel::Exception (a VException's too).
template <typename Work>
auto Logged(Work work) {
    try {
        try {
            return work();
        } catch (const VException& e) {
            Log(u"ERROR: %s", e.GetMessage());
            throw;
        }
    } catch (const Vantrel::Exception& e) {
        Log(u"ERROR: %s", String(e.GetCodeName()));
        throw;
    }
}

VMigrationContext& EnsureContext() {
    VMigratorState& state = MigratorState();
    if (!state.context)
        state.context = std::make_unique<VMigrationContext>(state.log);
    return *state.context;
}

bool HasSource() {
    VMigratorState& state = MigratorState();
    return state.context && state.context->SourceConnected();
}

// A database an interrupted migration left is no company to read from.
void RefuseUnfinishedSource() {
    bool marked = false;
    try {
        marked = IsMarkedUnfinished(*MigratorState().context->SourceDatabase());
    } catch (const Vantrel::Database::VDSException&) {
        // Not even the product's list of tables can be read (a file of another kind): there is
        // no mark, and the walk finds no known release in it.
    }
    if (marked)
        throw VMigratorException(
            u"The source database is the destination of an unfinished migration. Run that "
            u"migration again.");
}

void CopyCut(char16_t* buffer, int length, const char16_t* text) {
    if (buffer == nullptr || length <= 0)
        return;
    int i = 0;
    for (; i < length - 1 && text[i] != 0; ++i)
        buffer[i] = text[i];
    buffer[i] = 0;
}

} // namespace

VMigratorState& MigratorState() {
    static VMigratorState state = [] {
        VMigratorState made;
        made.module = g_scriptResources;
        return made;
    }();
    return state;
}

extern "C" void RelayProgress(const char16_t* text, int current, int total) {
    VMigratorState& state = MigratorState();
    if (state.progress == nullptr)
        return;
    if (static_cast<unsigned>(current) > static_cast<unsigned>(total))
        current = total;
    if (state.stepIndex < state.stepTotal) {
        const uint32_t unit = 100000u / state.stepTotal;
        const double share = total == 0 ? 0.0
                                        : static_cast<double>(static_cast<unsigned>(current)) /
                                              static_cast<double>(static_cast<unsigned>(total));
        state.progress(text, static_cast<int>(std::trunc(share * unit) + state.stepIndex * unit),
                       100000);
    } else {
        state.progress(text, current, total);
    }
}

bool SetupSrc(const char16_t* server, const char16_t* database, const char16_t* user,
              const char16_t* password, VLogger* log) {
    InstallLog(log);
    VMigrationContext& context = EnsureContext();
    Log(u"%s", u"Connecting to source database");
    context.SetupSource(server, database, user, password);
    return true;
}

bool SetupDSNlessSrc(const char16_t* driver, const char16_t* server, const char16_t* database,
                     const char16_t* user, const char16_t* password, VLogger* log) {
    InstallLog(log);
    VMigrationContext& context = EnsureContext();
    Log(u"%s", u"Connecting to source database");
    context.SetupDSNlessSource(driver, server, database, user, password);
    return true;
}

bool SetupRawOdbcSrc(const char16_t* connectionString, VLogger* log) {
    InstallLog(log);
    VMigrationContext& context = EnsureContext();
    Log(u"%s", u"Connecting to source database");
    context.SetupRawOdbcSource(connectionString);
    return true;
}

bool SetupDst(const char16_t* server, const char16_t* database, const char16_t* user,
              const char16_t* password) {
    if (!HasSource())
        return false;
    Log(u"%s", u"Connecting to destination database");
    MigratorState().context->SetupDestination(server, database, user, password);
    return true;
}

bool SetupDSNlessDst(const char16_t* driver, const char16_t* server, const char16_t* database,
                     const char16_t* user, const char16_t* password) {
    if (!HasSource())
        return false;
    Log(u"%s", u"Connecting to destination database");
    MigratorState().context->SetupDSNlessDestination(driver, server, database, user, password);
    return true;
}

bool SetupRawOdbcDst(const char16_t* connectionString) {
    if (!HasSource())
        return false;
    Log(u"%s", u"Connecting to destination database");
    MigratorState().context->SetupRawOdbcDestination(connectionString);
    return true;
}

bool Migrate(int target) {
    VMigratorState& state = MigratorState();
    if (!state.context || !state.context->BothConnected())
        return false;
    RefuseUnfinishedSource();
    if (!state.context->SourceIsRelease())
        throw VMigratorException(kNotReleased);
    Log(u"%s", u"Beginning Migration");
    const bool result = Logged([target] { return UpdateToVersion(target, true); });
    Log(u"%s", u"Completed Migration");
    return result;
}

bool UpdateSrc(int target) {
    VMigratorState& state = MigratorState();
    const int source = HasSource() ? state.context->SourceVersion() : VERSION_NONE;
    if (!HasSource() || target < 7 || source > target || source < 6)
        throw VMigratorException(
            u"The given destination database cannot be updated to the requested version.");
    RefuseUnfinishedSource();
    if (!state.context->SourceIsRelease())
        throw VMigratorException(kNotReleased);
    if (state.context->SourceConnection().GetDBMS() == DBMS_ACCESS) {
        // A file database of this kind is repaired by its own tools before an update; the
        // data sources here have no repair operation.
        Log(u"%s", u"Repairing Access database");
        if (state.progress)
            state.progress(u"Repairing database", 0, 1);
    }
    // The source was opened only to read.
    state.context->SourceConnection().OpenForWriting();
    Log(u"%s", u"Beginning Update");
    const bool result = Logged([target] { return UpdateToVersion(target, false); });
    Log(u"%s", u"Completed Update");
    return result;
}

bool CanUpdateSrc(int target) {
    if (!HasSource())
        return false;
    const int source = MigratorState().context->SourceVersion();
    return target > 6 && target >= source && source > 5 &&
           ChainHasScripts(source, target, MigratorState().context->SourceConnection().GetDBMS());
}

int GetSrcVersion() {
    if (!HasSource())
        return VERSION_NONE;
    return Logged([] { return MigratorState().context->SourceVersion(); });
}

bool IsSrcDbReleaseVersion() {
    VMigratorState& state = MigratorState();
    return state.context && state.context->SourceIsRelease();
}

int GetSrcDBMS() {
    return HasSource() ? MigratorState().context->SourceConnection().GetDBMS() : 0;
}

int GetDstDBMS() {
    VMigratorState& state = MigratorState();
    if (!state.context || !state.context->DestinationConnected())
        return 0;
    return state.context->DestinationConnection().GetDBMS();
}

int GetFirstDatabaseVersion() {
    return VERSION_FIRST;
}

int GetNextDatabaseVersion(int version) {
    return version >= VERSION_FIRST && version <= VERSION_NEWEST - 1 ? version + 1 : 0;
}

int GetPrevDatabaseVersion(int version) {
    return version >= VERSION_FIRST + 1 && version <= VERSION_NEWEST ? version - 1 : 0;
}

bool GetDatabaseVersionInfo(int version, char16_t* name, int nameLength, char16_t* label,
                            int labelLength) {
    if (version < VERSION_FIRST || version > VERSION_NEWEST)
        return false;
    const VVersionRow& row = GetVersionRow(version);
    CopyCut(name, nameLength, row.name);
    CopyCut(label, labelLength, row.label);
    return true;
}

void GetLogFileName(char16_t* buffer, int length) {
    VMigratorState& state = MigratorState();
    String name = DefaultLogName();
    if (state.step) {
        auto* file = dynamic_cast<VFileLogger*>(state.step->GetLog());
        name = file ? file->GetPath() : String();
    }
    CopyCut(buffer, length, name.GetText());
}

void ProgressCallback(MigratorProgressCallback callback) {
    MigratorState().progress = callback;
}

void ErrorCallback(MigratorErrorCallback callback) {
    MigratorState().error = callback;
}

bool FatalError() {
    VMigratorState& state = MigratorState();
    return state.step && state.step->GetFatalFlag() == 1;
}

void CleanUp() {
    VMigratorState& state = MigratorState();
    state.step.reset();
    if (state.context)
        state.context->DisconnectAll();
    state.context.reset();
    if (state.ownsLog)
        delete state.log;
    if (state.ownsLog)
        state.log = nullptr;
    state.ownsLog = false;
    state.progress = nullptr;
    state.error = nullptr;
}
