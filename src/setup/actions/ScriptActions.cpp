// Script runs and sample databases on a worker thread, with progress on standard error and a
// stop signal as the cancel.
#include "base/VException.h"
#include "data/VSQLDialect.h"
#include "setup/KestrixProgressHook.h"
#include "setup/ProductChoice.h"
#include "setup/ProgressReporter.h"
#include "setup/SQL.h"
#include "setup/SamplePasswords.h"
#include "setup/SetupExports.h"

#include <cstdio>

namespace {

struct VConnectionData {
    Vantrel::String driver, server, database, user, password;
};

VConnectionData ReadConnection(VInstallerBlock* block) {
    return {GetDriverName(block), ReadVariable(block, "DLL_SVRNAME"),
            ReadVariable(block, "DLL_DBNAME"), ReadVariable(block, "DLL_UID"),
            ReadVariable(block, "DLL_PWD")};
}

int SampleKindOf(const Vantrel::String& letter) {
    switch (letter.IsEmpty() ? u' ' : letter[0]) {
    case u'B':
    case u'b':
        return SAMPLE_TIME_BILLING_SMALL;
    case u'C':
    case u'c':
        return SAMPLE_PROJECT_COSTING;
    case u'D':
    case u'd':
        return SAMPLE_TIME_ATTENDANCE;
    default:
        return SAMPLE_TIME_BILLING;
    }
}

// Runs the work under the progress run and writes what the host reads of its end. An exception
// that escapes the work becomes a failed result with its message.
int RunLongAction(VInstallerBlock* block, const std::function<int(VProgressRun&)>& work) {
    VProgressRun run(ReplaceLineBreaks(ReadVariable(block, "DLL_PROGTEXT")),
                     ReplaceLineBreaks(ReadVariable(block, "DLL_CANCELTEXT")));
    int result = 1;
    const bool cancelled = run.Run([&] {
        try {
            result = work(run);
        } catch (...) {
            WriteCaughtException(block);
            result = 0;
        }
    });
    WriteVariable(block, "DLL_CANCELLED", cancelled ? u"1" : u"0");
    if (cancelled) {
        std::fprintf(stderr, "Cancelled: the run stopped between two statements.\n");
        result = 1;
    }
    SettlingPause();
    return result;
}

} // namespace

ZQSETUP_ACTION PopulateDB(VInstallerBlock* block) {
    try {
        const VConnectionData data = ReadConnection(block);
        const bool progress = !ReadVariable(block, "DLL_WANTPROG").IsEmpty();
        const int kind = SampleKindOf(ReadVariable(block, "SAMPLEDBTYPE"));
        if (data.database.IsEmpty())
            return 0;
        const int product = DbmsTypeOfDriver(data.driver);
        if (product != DBMS_SQLITE && product != DBMS_POSTGRESQL) {
            WriteVariable(block, "DLL_ERRMSG", u"You can only populate an access database");
            SettlingPause();
            return 0;
        }
        return RunLongAction(block, [&](VProgressRun& run) {
            Vantrel::String error, line;
            bool cancelled = false;
            if (!SQL().PopDb(data.driver, data.server, data.database, data.user, data.password,
                             kind, error, line, progress, ReportProgress, run.Cancel(),
                             &cancelled)) {
                WriteVariable(block, "DLL_ERRMSG", error);
                WriteVariable(block, "DLL_ERRLINE", line);
                return 0;
            }
            if (cancelled)
                return 1;
            Vantrel::String sample = ReadVariable(block, "SAMPLEPASSWORD");
            if (sample.IsEmpty())
                sample = kDefaultSamplePassword;
            if (!SetSamplePasswords(data.driver, data.server, data.database, data.user,
                                    data.password, sample, error)) {
                WriteVariable(block, "DLL_ERRMSG", error);
                WriteVariable(block, "DLL_ERRLINE", u"");
                return 0;
            }
            if (!GenerateKestrixData(data.driver, data.server, data.database, data.user,
                                     data.password, error, progress, ReportProgress)) {
                WriteVariable(block, "DLL_ERRMSG", error);
                WriteVariable(block, "DLL_ERRLINE", u"");
                return 0;
            }
            return 1;
        });
    } catch (...) {
        WriteCaughtException(block);
        return 0;
    }
}

ZQSETUP_ACTION RunSQLScript(VInstallerBlock* block) {
    try {
        const VConnectionData data = ReadConnection(block);
        const Vantrel::String script = ReadVariable(block, "DLL_SCRIPT");
        const bool progress = !ReadVariable(block, "DLL_WANTPROG").IsEmpty();
        if (data.database.IsEmpty() || script.IsEmpty()) {
            WriteVariable(block, "DLL_ERRMSG",
                          u"Invalid params\n\nRequired:\n\tDLL_DBNAME\n\tDLL_SCRIPT");
            SettlingPause();
            return 0;
        }
        SQL sql;
        return RunLongAction(block, [&](VProgressRun& run) {
            Vantrel::String error, line;
            bool cancelled = false;
            if (!sql.RunScript(data.driver, data.server, data.database, data.user, data.password,
                               script, error, line, progress, ReportProgress, nullptr, run.Cancel(),
                               &cancelled)) {
                WriteVariable(block, "DLL_ERRMSG", error);
                WriteVariable(block, "DLL_ERRLINE", line);
                return 0;
            }
            return 1;
        });
    } catch (...) {
        WriteCaughtException(block);
        return 0;
    }
}

ZQSETUP_ACTION DefaultSysRPType(VInstallerBlock* block) {
    int result = 0;
    try {
        const VConnectionData data = ReadConnection(block);
        if (data.database.IsEmpty())
            return 0;
        Vantrel::String error, line;
        result = SQL().SysRP(data.driver, data.server, data.database, data.user, data.password,
                             error, line);
        if (!result) {
            WriteVariable(block, "DLL_ERRMSG", error);
            WriteVariable(block, "DLL_ERRLINE", line);
        }
    } catch (...) {
        WriteCaughtException(block);
        result = 0;
    }
    SettlingPause();
    return result;
}
