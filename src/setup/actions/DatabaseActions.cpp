// Database products, ODBC drivers and data sources. SQLite stands in the file-database role and
// PostgreSQL in the server role: the Access file and DSN actions act on SQLite, the SQL Server
// DSN action on PostgreSQL.
#include "base/VException.h"
#include "data/VSQLDialect.h"
#include "data/database/VSQLDatabase.h"
#include "platform/FileSystem.h"
#include "setup/DbmsChoice.h"
#include "setup/OdbcConfig.h"
#include "setup/ProductChoice.h"
#include "setup/SQL.h"
#include "setup/SetupExports.h"

#include <chrono>
#include <thread>

void SettlingPause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void WriteCaughtException(VInstallerBlock* block) {
    try {
        throw;
    } catch (const VException& e) {
        WriteVariable(block, "DLL_ERRMSG", e.GetMessage());
    } catch (const Vantrel::Exception& e) {
        WriteVariable(block, "DLL_ERRMSG", e.GetCodeName());
    } catch (...) {
        WriteVariable(block, "DLL_ERRMSG", u"ERROR_NOT_SPECIFIED");
    }
}

bool DriverVersionPasses(const Vantrel::String& driver, unsigned major, unsigned minor,
                         unsigned build) {
    if (driver.CompareIgnoringCase(Vantrel::String(kAccessDriver)) == 0)
        return major > 4 || (major == 4 && (minor > 0 || build >= 4202));
    if (driver.CompareIgnoringCase(Vantrel::String(kSqlServerDriver)) == 0)
        return major > 3 || (major == 3 && minor >= 70);
    if (driver.CompareIgnoringCase(Vantrel::String(kOracleDriver)) == 0)
        return major > 8 || (major == 8 && minor > 1) || (major == 8 && minor == 1 && build >= 4);
    return false;
}

bool DbmsMatchesChoice(int reported, int chosen) {
    // The desktop engine is SQL Server to its data source: choosing it must accept that kind.
    if (chosen == DBMS_MSDE)
        return reported == DBMS_SQLSERVER || reported == DBMS_MSDE;
    return reported == chosen;
}

ZQSETUP_ACTION CheckDBInstallation(VInstallerBlock*) {
    return 1;
}

ZQSETUP_ACTION CheckODBCVersion(VInstallerBlock* block) {
    int result = 0;
    try {
        const Vantrel::String driver = GetDriverName(block);
        const int kind = DbmsTypeOfDriver(driver);
        // The drivers of this platform carry no version resource: an installed one is recent
        // enough. The original products' drivers are not here.
        if (kind == DBMS_SQLITE || kind == DBMS_POSTGRESQL)
            result = SQL().IsDriverPresent(driver);
    } catch (...) {
        result = 0;
    }
    SettlingPause();
    return result;
}

ZQSETUP_ACTION CheckProperDBMS(VInstallerBlock* block) {
    try {
        const Vantrel::String driver = GetDriverName(block);
        const Vantrel::String server = ReadVariable(block, "DLL_SVRNAME");
        const Vantrel::String database = ReadVariable(block, "DLL_DBNAME");
        const Vantrel::String user = ReadVariable(block, "DLL_UID");
        const Vantrel::String password = ReadVariable(block, "DLL_PWD");
        if (database.IsEmpty() || driver.IsEmpty()) {
            WriteVariable(block, "DLL_ERRMSG", u"Invalid Params");
            return 0;
        }
        Vantrel::String error;
        const std::optional<Vantrel::String> text =
            BuildConnectionString(driver, server, database, user, password, error);
        if (!text) {
            WriteVariable(block, "DLL_ERRMSG",
                          error.IsEmpty() ? Vantrel::String(u"Database type not available here")
                                          : error);
            return 0;
        }
        int reported = 0;
        {
            VSQLDatabase db;
            db.Open(u"", text->GetText(), 1);
            reported = db.GetDataSource()->GetDBMS();
        }
        const int chosen = GetDbmsType(block);
        if (DbmsMatchesChoice(reported, chosen))
            return 1;
        WriteVariable(block, "DLL_ERRMSG",
                      Vantrel::String(u"Database specified (") + GetDbmsDisplayName(reported) +
                          u") does not match required database type (" +
                          GetDbmsDisplayName(chosen) + u")");
    } catch (...) {
        WriteCaughtException(block);
    }
    return 0;
}

ZQSETUP_ACTION CreateAccessDb(VInstallerBlock* block) {
    int result = 0;
    try {
        const Vantrel::String file = ReadVariable(block, "DLL_DBNAME");
        if (file.IsEmpty())
            return 0;
        Vantrel::Platform::RemoveFile(Vantrel::WideToUtf8(file).GetText());
        Vantrel::String error;
        const std::optional<Vantrel::String> text =
            BuildConnectionString(kSqliteDriver, u"", file, u"", u"", error);
        if (text) {
            // Connecting creates the file.
            VSQLDatabase db;
            db.Open(u"", text->GetText(), 1);
            result = 1;
        }
    } catch (...) {
        result = 0;
    }
    SettlingPause();
    return result;
}

ZQSETUP_ACTION CreateAccessDSN(VInstallerBlock* block) {
    int result = 0;
    try {
        const Vantrel::String dsn = ReadVariable(block, "DLL_DSNNAME");
        const Vantrel::String file = ReadVariable(block, "DLL_DBNAME");
        if (!dsn.IsEmpty() && !file.IsEmpty())
            result = SQL().CreateSQLiteDSN(dsn, file);
    } catch (...) {
        result = 0;
    }
    SettlingPause();
    return result;
}

ZQSETUP_ACTION CreateSQLServerDSN(VInstallerBlock* block) {
    int result = 0;
    try {
        const Vantrel::String dsn = ReadVariable(block, "DLL_DSNNAME");
        const Vantrel::String server = ReadVariable(block, "DLL_DBNAME");
        if (!dsn.IsEmpty() && !server.IsEmpty())
            result = SQL().CreatePostgreSQLDSN(dsn, server, u"");
    } catch (...) {
        result = 0;
    }
    SettlingPause();
    return result;
}

ZQSETUP_ACTION DeleteDSN(VInstallerBlock* block) {
    int result = 0;
    try {
        const Vantrel::String dsn = ReadVariable(block, "DLL_DSNNAME");
        if (!dsn.IsEmpty())
            result = SQL().RemoveDSN(dsn);
    } catch (...) {
        result = 0;
    }
    SettlingPause();
    return result;
}

ZQSETUP_ACTION VerifyDSN(VInstallerBlock* block) {
    int result = 0;
    try {
        const Vantrel::String dsn = ReadVariable(block, "DLL_DSNNAME");
        if (!dsn.IsEmpty())
            result = SQL().DoesDSNExist(dsn);
    } catch (...) {
        result = 0;
    }
    SettlingPause();
    return result;
}
