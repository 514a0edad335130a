// The server object's configuration: the settings of the server's ini file, read once at start
// into a record guarded by the server mutex. Every default and bound of the numeric settings
// comes from a virtual operation, so a derived server can change them; derived servers read
// their own keys in ReadConfiguration.
#pragma once

#include "base/StringT.h"
#include "base/VIniFile.h"
#include "base/VLogRateLimit.h"
#include "base/VLogger.h"
#include "base/VMutex.h"
#include "data/SQLCatalogEntry.h"

#include <atomic>
#include <memory>
#include <vector>

class DescriptorLoader;
class VApplicationThread;
class VDatabaseEntry;
class VDatabaseList;
class VMonitorThread;
class VNamedThread;
class VPointerArray;
class VReceptionThread;
class VRequestQueue;
class VRequestWorker;
class VServerLog;
class VServiceShell;
class VSession;
class VSessionManager;
class VStringArray;
class VWaitingConnections;

class VServer {
public:
    // An empty server: no log, no ini object, no threads, pool size 1, every other value
    // empty or 0.
    explicit VServer(int logMode);
    VServer(const VServer&) = delete;
    VServer& operator=(const VServer&) = delete;
    // Destroys the threads (stopping those still running), the queue, the ini object and the
    // log.
    virtual ~VServer();

    // --- Start, run and stop ---
    // Opens the log (once), reads the configuration (once); with full set, takes the
    // single-instance lock of the service name, logs the banner and opens the databases.
    // 1 on success.
    virtual int Start(int full);
    // Runs the monitor, the workers, the extra threads and the reception; returns once they
    // have stopped. The application pumps its tray messages (the stop signals here) meanwhile.
    void Run(VServiceShell* application);
    // Asks the reception and the workers to stop and waits for them; for another thread while
    // Run runs.
    virtual void Stop();
    // "(done %lu)", or "(done %lu: <reason>)" after a failed start or run, so that the last
    // line of the log says why the program ended.
    void LogDone(unsigned long code);
    // Logs why the start or the run failed and keeps it for the last line; the first reason
    // given is the one kept.
    void LogFailure(const Vantrel::String& reason);

    // Lines of the server log, "main      | " in front; nothing while there is no log.
    template <typename... Args>
    void Log(const char* format, const Args&... args) {
        if (m_mainLogger)
            m_mainLogger->Printf(format, args...);
    }
    template <typename... Args>
    void LogW(const char16_t* format, const Args&... args) {
        if (m_mainLogger)
            m_mainLogger->PrintfW(format, args...);
    }

    // Lines that outside clients can cause at will, under the thread's name, each kind at most
    // one line per interval: the lines held back are counted into the next one ("... (n more
    // since the last report)"). FlushClientLines writes the count of every kind whose lines
    // were held back once their interval has passed; the reception, which wakes regularly,
    // calls it.
    enum ClientLine { LINE_QUEUE_FULL, LINE_RELAY_REFUSED, LINE_BAD_REQUEST, LINE_KINDS };
    void LogClientLine(ClientLine kind, VThreadLogger& logger, const Vantrel::String& text);
    void FlushClientLines(VThreadLogger& logger);
    // A request's failure, of which many requests may meet the same (a database that is away
    // or out of space): its text is written with the reference (when one is given) the first
    // time, and the same text again within the interval is only counted, its count written
    // with its next line after the interval ("... (n more since the last report)") or by
    // FlushClientLines ("... (repeated n times since the last report)"). A request whose line
    // was held back gets the reference of the line written for its text, which its page names.
    void LogFailureLine(VThreadLogger& logger, const Vantrel::String& text,
                        Vantrel::String& reference);
    // "queue full".
    void LogQueueFull(VThreadLogger& logger);
    // The reception could not listen: the run ends (in the foreground nobody is there to
    // stop it) and the program exits with a failure.
    void OnListenFailed(const Vantrel::String& reason);
    // True once a thread of the server did not stop in time and was left running: the server
    // and what it holds must then stay alive to the end of the process.
    bool HasDetachedThreads() const { return m_threadsDetached; }

    // The application's product strings and pages. The base has none.
    virtual Vantrel::String GetProductName();
    virtual Vantrel::String GetProductVersion();
    // The line a relaying front end begins each request with.
    virtual Vantrel::String GetBannerText();
    // A complete HTML error page with one "%s" for the message.
    virtual Vantrel::String GetErrorPageFormat();

    // The worker of that index (0 to WORKERS-1), made under the server mutex; the base has
    // none to make.
    virtual VRequestWorker* CreateWorker(int index);
    // Creates and starts WORKERS workers; 0 when one could not be made or started.
    virtual int StartWorkers();
    // Creates and starts the application's threads; 0 when one could not be started.
    virtual int StartExtraThreads();
    virtual int GetExtraThreadCount();
    virtual int GetExtraThreadSlotCount();
    // The application thread of that type with that thread index, or null.
    virtual VApplicationThread* CreateExtraThread(int type, int threadIndex);
    // WORKERS + the extra threads' slots + 1 (the monitor): the per-thread proxies each
    // database keeps.
    int GetThreadSlotCount();
    // The application's own banner lines.
    virtual void LogConfiguration();
    // Opens the company list (optional) and the default database from the configuration: 1
    // when one of them is available. Otherwise logs the default database's error message and
    // "Database connection attempt failed".
    virtual int OpenDatabases();
    // Connects an entry with the configured values: the driver form when DRIVER and DBNAME
    // are set, the data-source form when only SERVER (or DSN) is, else the connection string.
    void ConnectDatabase(VDatabaseEntry& entry);

    // A copy of the service name, under the server mutex.
    virtual void GetServiceName(Vantrel::String& name);
    // Reads the derived server's own keys; called last by LoadConfiguration, under the server
    // mutex. 0 fails the configuration. The base reads nothing and returns 1.
    virtual int ReadConfiguration();
    // The ini file's name, looked up in the program directory (empty: program name + ".ini").
    virtual Vantrel::String GetIniFileName() = 0;

    // Defaults and bounds of the numeric settings.
    virtual unsigned int GetMinQueueSize() { return 4; }
    virtual unsigned int GetMaxQueueSize() { return 65535; }
    virtual unsigned int GetDefaultQueueSize() { return 64; }
    virtual unsigned int GetMinWorkerCount() { return 1; }
    virtual unsigned int GetMaxWorkerCount() { return 64; }
    virtual unsigned int GetDefaultWorkerCount() { return 8; }
    virtual unsigned int GetMinPassing() { return 0; }
    virtual unsigned int GetMaxPassing() { return 0xFFFFFFFFu; }
    virtual unsigned int GetMinLingering() { return 60; }
    virtual unsigned int GetMaxLingering() { return 0xFFFFFFFFu; }
    virtual unsigned int GetMinDatabaseLingering() { return 300; }
    virtual unsigned int GetMaxDatabaseLingering() { return 0xFFFFFFFFu; }
    virtual unsigned int GetMinPoolSize() { return 1; }
    virtual unsigned int GetMaxPoolSize() { return 50; }

    // The folder the ini file lives in and relative paths are resolved against, ending with a
    // separator: ProgramDirectory().
    virtual Vantrel::String GetProgramDirectory();

    // Creates the ini object for GetIniFileName in the program directory unless it exists.
    void OpenIniFile();
    // The ini object (null before OpenIniFile), read under the server mutex.
    VIniFile* GetIniFile();
    // Reads every setting under the server mutex. 0 when there is no usable ini object or the
    // service name is empty; otherwise the result of ReadConfiguration. Also sets the
    // process-wide socket time-outs.
    int LoadConfiguration();

    // The settings, each read under the server mutex (texts as copies).
    int GetPort();
    Vantrel::String GetAddress(); // empty: every address
    unsigned int GetQueueSize();
    unsigned int GetWorkerCount();
    int GetBatchProcessing();
    Vantrel::NarrowString GetDatabaseNotAvailablePage();
    Vantrel::NarrowString GetDatabaseDisabledPage();
    Vantrel::NarrowString GetRootRequestRedirectPage();
    unsigned int GetPassingTime();
    unsigned int GetLingeringTime();
    unsigned int GetDatabaseLingeringTime();
    Vantrel::String GetDatabaseDriver();
    Vantrel::String GetDatabaseServer(); // SERVER, or DSN when SERVER is empty
    Vantrel::String GetDatabaseName();
    Vantrel::String GetDatabaseUser();
    Vantrel::String GetDatabasePassword();
    unsigned int GetPoolSize();
    // The most bytes of uploaded files one session keeps on disk: RECEPTION/UPLOADMEGABYTES,
    // in MiB (missing or 0: 256).
    uint64_t GetSessionUploadLimit();
    Vantrel::String GetDescriptorPath();
    // What a slow client may take of a worker: RECEPTION/HEADTIMEOUT, the seconds a request head
    // may take (missing or 0: 10); RECEPTION/BODYTIMEOUT, the seconds a request body may take
    // (missing or 0: 60); RECEPTION/BODYRATE, the least bytes a second a body must keep once its
    // first seconds are past (missing or 0: 1024).
    unsigned int GetHeadTimeout();
    unsigned int GetBodyTimeout();
    unsigned int GetBodyRate();
    // What a request body may take of the server, in bytes: RECEPTION/ANONYMOUSBODYKB, the
    // largest body of a request without a signed-in session, in KiB (missing or 0: 64; a
    // larger one is refused before it is read); RECEPTION/BODYFILEKB, the size in KiB above
    // which a body that is gathered whole goes to a temporary file (missing or 0: 1024).
    uint64_t GetAnonymousBodyLimit();
    uint64_t GetBodyFileThreshold();

    // What the server's threads (reception, monitor, workers) ask of the server.
    // The server log; null while there is none, and the threads then log nothing.
    virtual VServerLog* GetLog();
    // The complete "Server Busy" response, headers first, that a connection gets when the
    // request queue is full. The application supplies it; the base has none.
    virtual Vantrel::String GetBusyPage();
    // The hourly work of one company database; the application supplies it. Exceptions may
    // leave it.
    virtual void DoIntervalWork(int threadIndex, const Vantrel::String& databaseKey, int hour);
    // Appends the keys of the databases that the hourly work serves, in order: the names of
    // the GetDatabases entries.
    virtual void GetIntervalDatabaseKeys(int threadIndex, VStringArray& keys);
    // The session manager's expiry pass: the number of sessions logged out.
    virtual unsigned long ExpireSessions(unsigned int passing, unsigned int lingering,
                                         int threadIndex);
    // Sessions the server holds.
    virtual unsigned long GetSessionCount();
    // Logs out and removes every session (at the end of the monitor thread).
    virtual void LogoutAllSessions(int threadIndex);

    // --- Sessions and databases ---
    // Factories, under the server mutex: a plain entry with GetThreadSlotCount proxy slots,
    // and a plain session. The application returns its own classes.
    virtual VDatabaseEntry* CreateDatabase(const Vantrel::String& name);
    virtual VSession* CreateSession(const Vantrel::String& id, VSessionManager* manager);
    // The compiled-in table catalogue of a company database; the base has none (null).
    virtual const VSQLCatalogRoot* GetTableCatalogue();
    // The tables every company database is given: on first use, every record of
    // GetTableCatalogue.
    virtual const VSQLCatalogList& GetTableDefinitions();

    // The session manager and the registry of open databases; both live as long as the
    // server.
    VSessionManager* GetSessionManager();
    VDatabaseList* GetDatabaseList();
    // The company list database, null when there is none; the server owns what it is given.
    VDatabaseEntry* GetListDatabase();
    void SetListDatabase(VDatabaseEntry* entry);
    // The database of a request's key for the calling thread: with a company list, the
    // registry's lookup through the list's proxy of that thread; otherwise the default
    // entry. Null when there is none.
    virtual VDatabaseEntry* GetDatabase(int threadIndex, const Vantrel::String& key);
    // The databases the background work serves: with a company list, the entries of the
    // enabled companies in the list's order (those that cannot be opened left out);
    // otherwise the default entry alone.
    virtual void GetDatabases(int threadIndex, VPointerArray& entries);

    // The request queue of a run, with capacity QUEUE, and the connections that wait for
    // their client outside it; null until created and after they are destroyed. Made before
    // the threads start and destroyed after they stopped.
    void CreateRequestQueue();
    void DestroyRequestQueue();
    VRequestQueue* GetRequestQueue() { return m_requestQueue.get(); }
    VWaitingConnections* GetWaitingConnections() { return m_waiting.get(); }

protected:
    int GetLogMode() const { return m_logMode; }
    // The server mutex: guards the configuration record and the factories.
    VMutex& GetMutex() { return m_mutex; }

    // Where the log is written: program directory + "log/" + program name + ".log"; the
    // folder is made at start.
    virtual Vantrel::String GetLogPath();

private:
    // "<text> Reference <tag> (repeated n times since the last report)".
    static void LogRepeatedFailure(VThreadLogger& logger, const VLogRepeatLimit::Repeat& repeat);

    // The single-instance lock of the process, taken once; false when another process holds
    // it for this service name.
    bool AcquireInstanceLock();
    // Waits for every thread of the list together up to that long; terminates each one that
    // has not ended then.
    static void StopThreads(std::vector<VNamedThread*>& threads, unsigned int milliseconds);
    // Waits for every thread of the list together up to that long; true when all have ended.
    static bool WaitThreads(std::vector<VNamedThread*>& threads, unsigned int milliseconds);
    // Sets every worker's stop flag and waits up to that long in all, ending the connections
    // of those that still wait for a client part of the way, then terminating the rest.
    void StopWorkers(unsigned int milliseconds);
    // The terminate report of VThread: one line of the running server's log.
    static void ReportDetachedThread(const char16_t* text);

    // The file's value or the default, lowered to the maximum, then raised to the minimum.
    unsigned int ReadBounded(const char16_t* section, const char16_t* key,
                             unsigned int defaultValue, unsigned int minimum, unsigned int maximum);

    int m_logMode;
    std::unique_ptr<VServerLog> m_log;
    std::unique_ptr<VThreadLogger> m_mainLogger;
    std::unique_ptr<VIniFile> m_iniFile;

    Vantrel::String m_serviceName;
    int m_port = 0;
    Vantrel::String m_address;
    unsigned int m_queueSize = 0;
    unsigned int m_workerCount = 0;
    int m_batchProcessing = 0;
    Vantrel::NarrowString m_databaseNotAvailablePage;
    Vantrel::NarrowString m_databaseDisabledPage;
    Vantrel::NarrowString m_rootRequestRedirectPage;
    unsigned int m_passingTime = 0;
    unsigned int m_lingeringTime = 0;
    unsigned int m_databaseLingeringTime = 0;
    Vantrel::String m_databaseDriver;
    Vantrel::String m_databaseServer;
    Vantrel::String m_databaseName;
    Vantrel::String m_databaseUser;
    Vantrel::String m_databasePassword;
    unsigned int m_poolSize = 1;
    uint64_t m_sessionUploadLimit = 256ull * 1024 * 1024;
    unsigned int m_headTimeout = 10;
    unsigned int m_bodyTimeout = 60;
    unsigned int m_bodyRate = 1024;
    uint64_t m_anonymousBodyLimit = 64 * 1024;
    uint64_t m_bodyFileThreshold = 1024 * 1024;
    Vantrel::String m_descriptorPath;

    std::unique_ptr<VReceptionThread> m_reception;
    std::unique_ptr<VMonitorThread> m_monitor;
    std::vector<std::unique_ptr<VRequestWorker>> m_workers;
    std::vector<std::unique_ptr<VApplicationThread>> m_extraThreads;
    std::unique_ptr<VRequestQueue> m_requestQueue;
    std::unique_ptr<VWaitingConnections> m_waiting;
    VMutex m_mutex;
    VLogRateLimit m_clientLineLimits[LINE_KINDS];
    VLogRepeatLimit m_failureLines;
    VServiceShell* m_shell = nullptr; // the application during Run
    std::atomic<bool> m_listenFailed{false};
    Vantrel::String m_failure; // under m_failureMutex
    VMutex m_failureMutex;
    std::atomic<bool> m_threadsDetached{false};

    VSQLCatalogList m_tableDefinitions;
    int m_tablesLoaded = 0;
    // Owns the entries that the descriptor file added to the table definitions.
    std::unique_ptr<DescriptorLoader> m_descriptorLoader;
    std::unique_ptr<VDatabaseList> m_databases;
    std::unique_ptr<VSessionManager> m_sessions;
    std::unique_ptr<VDatabaseEntry> m_listDatabase;
};
