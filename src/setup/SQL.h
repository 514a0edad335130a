// The installer's database work: data sources, script runs over ODBC, the default report-period
// row and the sample databases. Each object holds an ODBC environment and a connection handle;
// a run connects for its own duration and leaves nothing connected.
#pragma once

#include "base/StringT.h"
#include "setup/RollingDates.h"

#include <atomic>
#include <vector>

#define ZQSETUP_EXPORT __attribute__((visibility("default")))

using YESNO = int;

extern "C" typedef void (*SetupProgressCallback)(const char16_t* text, int position, int total);

// The sample databases, by the installer's SAMPLEDBTYPE letter.
enum eSampleDatabase : int {
    SAMPLE_TIME_BILLING = 0,
    SAMPLE_TIME_BILLING_SMALL = 1,
    SAMPLE_PROJECT_COSTING = 2,
    SAMPLE_TIME_ATTENDANCE = 3,
};

class ZQSETUP_EXPORT SQL {
public:
    SQL();
    ~SQL();
    // Shares the other object's handles.
    SQL& operator=(const SQL& other);
    SQL(const SQL&) = delete;

    YESNO IsValid() const;
    // True when the driver is installed.
    YESNO IsDriverPresent(const Vantrel::String& driver) const;
    // The data sources' names except the one named (case ignored).
    std::vector<Vantrel::String> ListDSNs(const Vantrel::String& leaveOut) const;
    int RemoveDSN(const Vantrel::String& name);
    int CreateSQLiteDSN(const Vantrel::String& dsn, const Vantrel::String& file);
    int CreatePostgreSQLDSN(const Vantrel::String& dsn, const Vantrel::String& server,
                            const Vantrel::String& database);
    int DoesDSNExist(const Vantrel::String& name) const;

    // Runs the script statement by statement, each committed at once; 1 on success (also when
    // cancel was raised: the run then stops between statements, closes its connection and file,
    // and sets cancelled). An invalid rolling-date token escapes as VSQLSoftException 202.
    int RunScript(const Vantrel::String& driver, const Vantrel::String& server,
                  const Vantrel::String& database, const Vantrel::String& user,
                  const Vantrel::String& password, const Vantrel::String& script,
                  Vantrel::String& errorMessage, Vantrel::String& errorLine, bool progress,
                  SetupProgressCallback callback, const RollingDateInfo* rolling,
                  const std::atomic<bool>* cancel = nullptr, bool* cancelled = nullptr);
    // Inserts the default SystemRPType row, effective from Sunday of this week.
    int SysRP(const Vantrel::String& driver, const Vantrel::String& server,
              const Vantrel::String& database, const Vantrel::String& user,
              const Vantrel::String& password, Vantrel::String& errorMessage,
              Vantrel::String& errorLine);
    // Loads a sample database from its compiled-in script.
    int PopDb(const Vantrel::String& driver, const Vantrel::String& server,
              const Vantrel::String& database, const Vantrel::String& user,
              const Vantrel::String& password, int kind, Vantrel::String& errorMessage,
              Vantrel::String& errorLine, bool progress, SetupProgressCallback callback,
              const std::atomic<bool>* cancel = nullptr, bool* cancelled = nullptr);

    void* Environment = nullptr;
    void* Connection = nullptr;

private:
    bool m_owner = true;
};

// The rolling dates of a sample kind; a kind outside 0..3 is Vantrel::Exception ERROR_NEVERHERE.
RollingDateInfo SampleRollingDates(int kind);
// The script id of a sample kind on a product (5 SQLite, 6 PostgreSQL).
int SampleScriptId(int kind, int product);
