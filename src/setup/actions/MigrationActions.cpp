// Migration through Migrator: the source and destination set-ups, the decision whether a
// destination is needed, and the run on a worker thread. SQLite and PostgreSQL ends are handed
// to Migrator as connection strings (its set-up by driver name can name no PostgreSQL port).
#include "base/VException.h"
#include "base/VLogger.h"
#include "setup/MigratorLibrary.h"
#include "setup/ProductChoice.h"
#include "setup/ProgressReporter.h"
#include "setup/SetupExports.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace {

constexpr int kTargetVersion = 26;

std::mutex g_logMutex;
std::unique_ptr<VFileLogger> g_migrationLog;
std::atomic<bool> g_migrationError{false};

extern "C" void ReportError(const char16_t*, const char16_t*) {
    g_migrationError = true;
}

Vantrel::String GetMigrationLogName(VInstallerBlock* block) {
    Vantrel::String folder = ReadVariable(block, "MAINDIR");
    if (folder.IsEmpty() || (*folder.LastChar() != u'/' && *folder.LastChar() != u'\\'))
        folder += u"/";
    return folder + u"Migrator.log";
}

bool LogIsWritten(VFileLogger& log) {
    std::error_code error;
    return std::filesystem::is_regular_file(
        std::filesystem::path(Vantrel::WideToUtf8(log.GetPath()).GetText()), error);
}

// The process's migration log, made at its first use; its path stays for the process while its
// file can be written. Null when no log can be written: a log nobody can read is no log, and a
// later call with another MAINDIR may still make one.
VFileLogger* GetMigrationLog(VInstallerBlock* block) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_migrationLog && !LogIsWritten(*g_migrationLog)) {
        // Gone with its folder, say: written again if it can be, else left.
        g_migrationLog->Printf("%s", "Migration log opened");
        if (!LogIsWritten(*g_migrationLog))
            g_migrationLog.reset();
    }
    if (!g_migrationLog) {
        auto log = std::make_unique<VFileLogger>(GetMigrationLogName(block), 0);
        log->Printf("%s", "Migration log opened");
        if (!LogIsWritten(*log))
            return nullptr;
        g_migrationLog = std::move(log);
    }
    return g_migrationLog.get();
}

std::string MigratorPath(VInstallerBlock* block) {
    return Vantrel::WideToUtf8(ReadVariable(block, "DLL_MIGRATOR")).GetText();
}

// Sets an end up: by connection string for this platform's products, by driver otherwise.
bool SetupEnd(VMigratorLibrary& migrator, bool source, const Vantrel::String& driver,
              const Vantrel::String& server, const Vantrel::String& database,
              const Vantrel::String& user, const Vantrel::String& password, VLogger* log) {
    Vantrel::String error;
    const std::optional<Vantrel::String> text =
        BuildConnectionString(driver, server, database, user, password, error);
    if (!error.IsEmpty())
        return false;
    if (text)
        return source ? migrator.SetupRawOdbcSrc(text->GetText(), log)
                      : migrator.SetupRawOdbcDst(text->GetText());
    return source ? migrator.SetupDSNlessSrc(driver.GetText(), server.GetText(), database.GetText(),
                                             user.GetText(), password.GetText(), log)
                  : migrator.SetupDSNlessDst(driver.GetText(), server.GetText(), database.GetText(),
                                             user.GetText(), password.GetText());
}

int SetupSource(VInstallerBlock* block) {
    Vantrel::String server = ReadVariable(block, "DLL_SRCSVRNAME");
    Vantrel::String database = ReadVariable(block, "DLL_SRCDBNAME");
    const Vantrel::String user = ReadVariable(block, "DLL_SRCUID");
    const Vantrel::String password = ReadVariable(block, "DLL_SRCPWD");
    VMigratorLibrary migrator(MigratorPath(block).c_str());
    if (!migrator.IsLoaded()) {
        WriteVariable(block, "DLL_ERRMSG", u"Could not load migrator dll");
        return 0;
    }
    if (server.IsEmpty() && database.IsEmpty()) {
        WriteVariable(block, "DLL_ERRMSG", u"Invalid source server name or database name");
        return 0;
    }
    // A file database without a server; a server database with both; Oracle by service only.
    Vantrel::String driver = kPostgresDriver;
    if (server.IsEmpty()) {
        driver = kSqliteDriver;
    } else if (database.IsEmpty()) {
        driver = kOracleDriver;
        database = server;
        server.Clear();
    }
    try {
        if (!SetupEnd(migrator, true, driver, server, database, user, password,
                      GetMigrationLog(block))) {
            WriteVariable(block, "DLL_ERRMSG", u"Invalid Source Database");
            return 0;
        }
        const int sourceKind = migrator.GetSrcDBMS();
        bool needed = !migrator.CanUpdateSrc(kTargetVersion);
        if (GetDbmsType(block) != sourceKind)
            needed = true;
        WriteVariable(block, "DLL_NEEDDST", needed ? u"1" : u"0");
        WriteVariable(block, "DLL_ERRMSG", u"0");
        return 1;
    } catch (const VException& e) {
        WriteVariable(block, "DLL_ERRMSG", e.GetMessage());
        return 0;
    }
}

int SetupDestination(VInstallerBlock* block) {
    VMigratorLibrary migrator(MigratorPath(block).c_str());
    if (!migrator.IsLoaded()) {
        WriteVariable(block, "DLL_ERRMSG", u"Could not load migrator dll");
        return 0;
    }
    try {
        if (!SetupEnd(migrator, false, GetDriverName(block), ReadVariable(block, "DLL_SVRNAME"),
                      ReadVariable(block, "DLL_DBNAME"), ReadVariable(block, "DLL_UID"),
                      ReadVariable(block, "DLL_PWD"), nullptr)) {
            WriteVariable(block, "DLL_ERRMSG", u"Invalid Destination Database");
            return 0;
        }
        WriteVariable(block, "DLL_ERRMSG", u"0");
        return 1;
    } catch (const VException& e) {
        WriteVariable(block, "DLL_ERRMSG", e.GetMessage());
        return 0;
    }
}

void MigrateThread(VInstallerBlock* block, VMigratorLibrary& migrator, int& result) {
    result = 0;
    if (!SetupSource(block))
        return;
    try {
        const bool needed = ReadVariable(block, "DLL_NEEDDST") == u"1";
        g_migrationError = false;
        migrator.ProgressCallback(ReportProgress);
        migrator.ErrorCallback(ReportError);
        // The log actually written: the process keeps the first one it made.
        VFileLogger* log = GetMigrationLog(block);
        if (log == nullptr) {
            WriteVariable(block, "DLL_ERRMSG",
                          u"The migration log " + GetMigrationLogName(block) +
                              u" cannot be written. Choose a folder that can be written.");
            migrator.CleanUp();
            return;
        }
        WriteVariable(block, "DLL_LOGFILE", log->GetPath());
        bool done = false;
        if (needed) {
            // Without its destination the run would only report that nothing was done.
            if (!SetupDestination(block)) {
                migrator.CleanUp();
                return;
            }
            done = migrator.Migrate(kTargetVersion);
        } else {
            done = migrator.UpdateSrc(kTargetVersion);
        }
        if (done) {
            WriteVariable(block, "DLL_ERRMSG", u"0");
            result = 1;
        } else if (migrator.FatalError()) {
            WriteVariable(block, "DLL_ERRMSG",
                          u"The conversion process encountered a fatal error, the database is "
                          u"unusable.");
        } else {
            WriteVariable(block, "DLL_ERRMSG", u"1");
            result = 1;
        }
    } catch (...) {
        WriteCaughtException(block);
        result = 0;
    }
    migrator.CleanUp();
}

// Binds Migrator for the whole action, runs it, and discards Migrator's state before the
// settling pause.
int WithMigrator(VInstallerBlock* block, const std::function<int(VMigratorLibrary&)>& action) {
    try {
        VMigratorLibrary migrator(MigratorPath(block).c_str());
        if (!migrator.IsLoaded()) {
            WriteVariable(block, "DLL_ERRMSG", u"Could not load migrator dll");
            return 0;
        }
        const int result = action(migrator);
        migrator.CleanUp();
        SettlingPause();
        return result;
    } catch (...) {
        WriteCaughtException(block);
        return 0;
    }
}

} // namespace

ZQSETUP_ACTION SrcDbTest(VInstallerBlock* block) {
    return WithMigrator(block, [block](VMigratorLibrary&) { return SetupSource(block); });
}

ZQSETUP_ACTION DstDbTest(VInstallerBlock* block) {
    return WithMigrator(block, [block](VMigratorLibrary&) {
        // A destination can only be set up on a source.
        SetupSource(block);
        return SetupDestination(block);
    });
}

ZQSETUP_ACTION MigrateNow(VInstallerBlock* block) {
    return WithMigrator(block, [block](VMigratorLibrary& migrator) {
        int result = 1;
        // Migrator cannot stop inside its run, so no cancel is offered: the run ends whole.
        VProgressRun run(u"", u"");
        run.Run([&] { MigrateThread(block, migrator, result); });
        WriteVariable(block, "DLL_CANCELLED", u"0");
        return result;
    });
}
