/*
 * Brings a request server up, runs it and takes it down. Start opens the log, reads the ini file,
 * takes the instance lock and opens the databases; Run then creates the queue, the monitor, the
 * workers, any extra threads and last the reception, blocks until the reception ends and stops the
 * rest, the monitor last. Start has to succeed before Run, which takes its queue size and worker
 * count from the configuration. Configuration fields are shared under m_mutex, while the first
 * failure reason has a mutex of its own. Several small methods do nothing or return empty values,
 * and the code around them copes with that.
 */
#include "server/VServer.h"

#include "base/VFile.h"
#include "base/VStringArray.h"
#include "data/ISQLDatabase.h"
#include "data/catalogue/DescriptorLoader.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/VSQLDatabase.h"
#include "platform/InstanceLock.h"
#include "server/VDatabaseEntry.h"
#include "server/VDatabaseList.h"
#include "server/VMonitorThread.h"
#include "server/VReceptionThread.h"
#include "server/VRequestQueue.h"
#include "server/VRequestWorker.h"
#include "server/VServiceShell.h"
#include "server/VSession.h"
#include "server/VSessionManager.h"
#include "server/VWaitingConnections.h"
#include "server/http/SocketTimeouts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {
// Entries listed for a while; the registry owns them.
class VDatabaseEntryArray : public VPointerArray {
public:
    // Emptied here, while the override below is still in force: once the base destructor runs,
    // virtual calls no longer reach this class.
    ~VDatabaseEntryArray() override { RemoveAll(); }
    void DestroyElement(void*) override {}
};

// Serves as the default for two settings, the page for an unavailable database and the page for a
// disabled one.
const char16_t* const defaultUnavailablePage = u"../html/english/databaseNotAvailable.html";

// The server whose log receives the reports of threads that had to be given up.
std::atomic<VServer*> reportingServer{nullptr};

// Held for the life of the process once taken.
Vantrel::Platform::InstanceLock instanceLock;
// Makes the test for a held lock and the attempt to take it one step, so two threads cannot both
// try.
VMutex instanceLockMutex;

// How long threads are waited for, in milliseconds, before they are terminated. The monitor's wait
// is worked out in Run from the session count.
constexpr unsigned int trayStopWait = 1000;
constexpr unsigned int threadStopWait = 6000;
constexpr unsigned int stopReceptionWait = 900;
constexpr unsigned int stopWorkersWait = 1800;
constexpr unsigned int monitorWaitPerSession = 200;
constexpr unsigned int monitorMinWait = 2000;
constexpr unsigned int monitorMaxWait = 20000;
constexpr unsigned int workerFinishWait = 2000;
constexpr unsigned int maxPort = 65535;
// The program's exit code when its reception could not listen.
constexpr int exitListenFailed = 1;
// Socket time-outs in milliseconds.
constexpr unsigned int defaultSocketTimeout = 30000;
// The largest value an int holds, since the time-outs are handed on as int.
constexpr unsigned int maxSocketTimeout = 0x7FFFFFFF;
// A request's head and body deadlines, in seconds, and its body's least rate, in bytes a second.
constexpr unsigned int defaultHeadTimeout = 10;
constexpr unsigned int defaultBodyTimeout = 60;
constexpr unsigned int defaultBodyRate = 1024;
// The largest body of a request without a signed-in session, and the size above which a body
// gathered whole goes to a file, in KiB.
constexpr unsigned int defaultAnonymousBodyKiB = 64;
constexpr unsigned int defaultBodyFileKiB = 1024;
// What one session's uploaded files may take on disk, in MiB.
constexpr unsigned int defaultUploadMegabytes = 256;
} // namespace

// Only the registry and the session manager exist from the start. The log, the configuration and
// the threads come with Start and Run, so their pointers are null until then.
VServer::VServer(int logMode)
    : m_logMode(logMode), m_databases(std::make_unique<VDatabaseList>(this)),
      m_sessions(std::make_unique<VSessionManager>(this)) {}

VServer::~VServer() {
    // Threads first: they use the queue, the log, the configuration and the sessions. The
    // sessions go before the registry: they hold its entries. (A thread that had to be given
    // up keeps the server from being destroyed at all: see HasDetachedThreads.)
    m_extraThreads.clear();
    m_workers.clear();
    m_reception.reset();
    m_monitor.reset();
    m_waiting.reset();
    m_requestQueue.reset();
    m_iniFile.reset();
    m_sessions.reset();
    m_listDatabase.reset();
    m_databases.reset();
    VServer* self = this;
    // Clears the report only if this server is still the one registered; another server that has
    // called Run since keeps its own. The log goes after this, because a report writes to it.
    if (reportingServer.compare_exchange_strong(self, nullptr))
        VThread::SetTerminateReport(nullptr);
    // The logger was given a plain pointer to the log, so it goes first.
    m_mainLogger.reset();
    m_log.reset();
}

// Installed by Run as the thread class's report function. It has no object of its own, so it finds
// the server through reportingServer and does nothing when none is registered.
void VServer::ReportDetachedThread(const char16_t* text) {
    if (VServer* server = reportingServer.load()) {
        server->m_threadsDetached = true;
        server->LogW(u"%s", text);
    }
}

String VServer::GetLogPath() {
    return Vantrel::ProgramDirectory() + String(u"log/") + Vantrel::ProgramName() + String(u".log");
}

// Returns 1 on success and 0 on failure. With full at 0 it stops after the log and the
// configuration; a later call with full set finds both in place and goes on from there without
// reading them again.
int VServer::Start(int full) {
    if (!m_log) {
        // The log's folder of its own holds nothing but logs, which only the server's account
        // reads (an existing folder keeps what its owner gave it); a folder that cannot be made
        // shows as the log that cannot be written.
        std::error_code ignored;
        const std::filesystem::path folder =
            std::filesystem::path(Vantrel::WideToUtf8(GetLogPath()).GetText()).parent_path();
        // True only if the folder was newly made, which is why an existing one keeps its
        // permissions.
        if (std::filesystem::create_directories(folder, ignored))
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        m_log = std::make_unique<VServerLog>(GetLogPath(), m_logMode);
        m_mainLogger = std::make_unique<VThreadLogger>(m_log.get(), u"main");
        m_log->WriteHeader();
    }
    Log("(started)");
    if (!GetIniFile()) {
        OpenIniFile();
        LogW(u"reading configuration from [%s]", GetIniFile()->GetFilePath());
        if (!LoadConfiguration()) {
            LogFailure(String(u"failed to read configuration"));
            return 0;
        }
        Log("finished reading configuration");
    }
    if (!full)
        return 1;

    String serviceName;
    GetServiceName(serviceName);
    // The lock is named after the service, so the configuration must be read first. It is taken
    // before the databases are opened, so a second instance gives up without touching them.
    if (!AcquireInstanceLock()) {
        LogFailure(Vantrel::FormatString(u"%s is already running", serviceName));
        return 0;
    }

    // The banner shows the values in force after bounding, not the text of the ini file: a queue
    // size above the maximum appears here as the maximum.
    String address = GetAddress();
    LogW(u"*** %s ver.%s ************************", GetProductName(), GetProductVersion());
    LogW(u"* service name = [%s]", serviceName);
    Log("*   process id = %lu", static_cast<unsigned long>(::getpid()));
    LogW(u"*      address = %s:%i", address.IsEmpty() ? String(u"[All IPs]") : address, GetPort());
    Log("*   queue size = %lu", static_cast<unsigned long>(GetQueueSize()));
    Log("*      workers = %lu", static_cast<unsigned long>(GetWorkerCount()));
    Log("*     timeouts = %lu, %lu, %lu", static_cast<unsigned long>(GetPassingTime()),
        static_cast<unsigned long>(GetLingeringTime()),
        static_cast<unsigned long>(GetDatabaseLingeringTime()));
    String driver = GetDatabaseDriver();
    if (!driver.IsEmpty())
        LogW(u"*       driver = %s", driver);
    LogW(u"*     database = [%s][%s][%s]", GetDatabaseServer(), GetDatabaseName(),
         GetDatabaseUser());
    String descriptor = GetDescriptorPath();
    if (!descriptor.IsEmpty())
        LogW(u"*   descriptor = %s", descriptor);
    Log("*    pool size = %lu", static_cast<unsigned long>(GetPoolSize()));
    LogConfiguration();
    Log("********************************************************");

    Log("constructing database object");
    return OpenDatabases();
}

// The lock belongs to the process, not to one server object, so a repeated call returns true
// without trying again. GetServiceName takes m_mutex while instanceLockMutex is held; code that
// already holds m_mutex must not call this, or two threads could block each other.
bool VServer::AcquireInstanceLock() {
    VScopedLock lock(instanceLockMutex);
    if (instanceLock.IsHeld())
        return true;
    String serviceName;
    GetServiceName(serviceName);
    // A lock file that cannot be opened does not keep the server from running: only another
    // holder does.
    return instanceLock.Acquire(Vantrel::WideToUtf8(serviceName).GetText()) !=
           Vantrel::Platform::InstanceLockResult::AlreadyHeld;
}

// Gives the threads one shared time limit, then terminates whichever are still running. It sets no
// stop flags: callers must have done so, or the wait is spent for nothing.
void VServer::StopThreads(std::vector<VNamedThread*>& threads, unsigned int milliseconds) {
    if (WaitThreads(threads, milliseconds))
        return;
    for (VNamedThread* thread : threads)
        if (thread && thread->IsCreated() && !thread->Wait(1))
            thread->Terminate();
}

// Blocks for the whole service life. Threads are started from the consumers towards the reception,
// so that a queue and workers are there when the first connection arrives, and the reception is
// stopped first so that no new work comes in while the others finish.
void VServer::Run(VServiceShell* application) {
    m_shell = application;
    reportingServer.store(this);
    VThread::SetTerminateReport(&ReportDetachedThread);
    Log("setting up");
    // Has to come before any thread is started, since the threads use the queue.
    CreateRequestQueue();
    unsigned int workerCount = GetWorkerCount();
    m_workers.clear();
    // Makes empty slots only; StartWorkers fills them.
    m_workers.resize(workerCount);

    Log("starting monitor");
    m_monitor = std::make_unique<VMonitorThread>(this, GetBatchProcessing());
    m_monitor->Start();

    Log("starting workers");
    StartWorkers();
    StartExtraThreads();

    Log("opening reception");
    m_reception = std::make_unique<VReceptionThread>(this);
    m_reception->Start();

    // If the message pump ran and returned true, the reception is told to stop here and gets one
    // second for it. Otherwise this thread just waits for the reception to end, and the stop flag
    // has to come from elsewhere, such as Stop.
    if (application && application->PumpTrayMessages()) {
        m_reception->SetStopFlag();
        if (!m_reception->Wait(trayStopWait))
            m_reception->Terminate();
    } else {
        m_reception->Wait(0);
    }
    Log("reception closed");

    // All flags are set before the first wait, so the threads wind down side by side and share one
    // limit of six seconds instead of taking six seconds each.
    if (!m_extraThreads.empty()) {
        std::vector<VNamedThread*> threads;
        for (auto& thread : m_extraThreads) {
            if (!thread)
                continue;
            LogW(u"stopping %s", thread->GetName());
            thread->SetStopFlag();
            threads.push_back(thread.get());
        }
        StopThreads(threads, threadStopWait);
        for (auto& thread : m_extraThreads)
            if (thread)
                LogW(u"%s stopped", thread->GetName());
    }

    Log("stopping workers");
    StopWorkers(threadStopWait);
    Log("workers stopped");

    Log("stopping monitor");
    m_monitor->SetStopFlag();
    unsigned long sessions = GetSessionCount();
    // 200 ms a session, kept between 2 and 20 seconds: 5 sessions give 1000 and so 2000 ms, 40
    // give 8000 ms, and 500 give 100000 and so 20000 ms.
    unsigned long wait =
        std::clamp<unsigned long>(sessions * monitorWaitPerSession, monitorMinWait, monitorMaxWait);
    if (!m_monitor->Wait(static_cast<unsigned int>(wait)))
        m_monitor->Terminate();
    Log("monitor stopped");
    // Read only after the threads have been stopped; OnListenFailed sets the flag while Run is
    // still waiting for the reception.
    if (m_listenFailed && application)
        application->SetExitCode(exitListenFailed);
    m_shell = nullptr;
}

// Records why the reception could not listen and asks the shell to end the program. The flag is
// raised before the shell is told, so that Run sees it when it sets the exit code.
void VServer::OnListenFailed(const String& reason) {
    {
        // The reception has logged it under its own name.
        VScopedLock lock(m_failureMutex);
        // The first reason is kept: a later failure is often just a consequence of it.
        if (m_failure.IsEmpty())
            m_failure = reason;
    }
    m_listenFailed = true;
    // Null outside Run, and also when Run was called without a shell.
    if (m_shell)
        m_shell->StopFromWithin();
}

// A shorter shutdown than the one in Run. Reception and workers are flagged together, then waited
// for in turn, for 900 and 1800 ms, so about 2.7 seconds in all. The monitor and the extra threads
// are left to Run.
void VServer::Stop() {
    if (m_reception)
        m_reception->SetStopFlag();
    for (auto& worker : m_workers)
        if (worker)
            worker->SetStopFlag();
    if (m_reception && !m_reception->Wait(stopReceptionWait))
        m_reception->Terminate();
    StopWorkers(stopWorkersWait);
}

// Stops the workers in two rounds within the given time. Setting a flag again is harmless, so it
// does not matter that Stop has already set it.
void VServer::StopWorkers(unsigned int milliseconds) {
    std::vector<VNamedThread*> workers;
    for (auto& worker : m_workers) {
        if (!worker)
            continue;
        worker->SetStopFlag();
        workers.push_back(worker.get());
    }
    // A request in hand is given a moment to finish; a worker that still waits for its client
    // then has the connection ended under it.
    unsigned int first = std::min(milliseconds / 3, workerFinishWait);
    if (WaitThreads(workers, first))
        return;
    // Workers blocked on a client cannot look at their stop flag; ending the connection lets them
    // get back to it in the second round.
    for (auto& worker : m_workers)
        if (worker)
            worker->InterruptConnection();
    StopThreads(workers, milliseconds - first);
}

// True when every thread has ended within the time, and also when there is nothing to wait for.
// Null entries and threads that were never created are left out, so callers may pass half-filled
// lists.
bool VServer::WaitThreads(std::vector<VNamedThread*>& threads, unsigned int milliseconds) {
    std::vector<VThread*> running;
    for (VNamedThread* thread : threads)
        if (thread && thread->IsCreated())
            running.push_back(thread);
    // Required by WaitMany; its value is not used here.
    unsigned int index = 0;
    return running.empty() || VThread::WaitMany(static_cast<unsigned int>(running.size()),
                                                running.data(), true, &index, milliseconds);
}

namespace {
// What a count of held-back lines of each kind is written as.
constexpr const char16_t* kClientLineNames[] = {u"queue full", u"relayed request refused",
                                                u"bad request"};
} // namespace

// The limit applies to the kind, not to the text: two different texts of one kind count as repeats
// of each other. When a line is let through after others were held back, their number is added to
// it, so a flood stays visible in the log as a count.
void VServer::LogClientLine(ClientLine kind, VThreadLogger& logger, const String& text) {
    unsigned long held = 0;
    if (!m_clientLineLimits[kind].Occur(held))
        return;
    if (held == 0)
        logger.PrintfW(u"%s", text);
    else
        logger.PrintfW(u"%s (%lu more since the last report)", text, held);
}

// Writes out the counts still pending when no further line came along to carry them. The held-back
// texts of client lines were not kept, so the name of the kind stands in for them.
void VServer::FlushClientLines(VThreadLogger& logger) {
    for (int kind = 0; kind < LINE_KINDS; ++kind) {
        unsigned long held = 0;
        if (m_clientLineLimits[kind].Flush(held))
            logger.PrintfW(u"%s (%lu more since the last report)", kClientLineNames[kind], held);
    }
    // Failure lines are limited by text, so here the original text can be written again.
    for (const VLogRepeatLimit::Repeat& repeat : m_failureLines.Flush())
        LogRepeatedFailure(logger, repeat);
}

namespace {

// With text "Load failed." and reference "A1" this gives "Load failed. Reference A1"; an empty
// reference leaves the text as it is.
String WithReference(const String& text, const String& reference) {
    return reference.IsEmpty() ? text : text + u" Reference " + reference;
}

} // namespace

void VServer::LogRepeatedFailure(VThreadLogger& logger, const VLogRepeatLimit::Repeat& repeat) {
    logger.PrintfW(u"%s (repeated %lu times since the last report)",
                   WithReference(repeat.text, repeat.tag), repeat.held);
}

// Unlike LogClientLine, this tells lines apart by their text. The line is put together after
// Occur, from the reference as it stands then.
void VServer::LogFailureLine(VThreadLogger& logger, const String& text, String& reference) {
    unsigned long held = 0;
    VLogRepeatLimit::Repeat pushedOut;
    const bool write = m_failureLines.Occur(text, reference, held, pushedOut);
    // Making room for a new text can push an older one out of the limiter. Its count is written
    // now, even if the new line itself is held back, because it would be lost otherwise.
    if (pushedOut.held != 0)
        LogRepeatedFailure(logger, pushedOut);
    if (!write)
        return;
    if (held == 0)
        logger.PrintfW(u"%s", WithReference(text, reference));
    else
        logger.PrintfW(u"%s (%lu more since the last report)", WithReference(text, reference),
                       held);
}

void VServer::LogQueueFull(VThreadLogger& logger) {
    LogClientLine(LINE_QUEUE_FULL, logger, String(kClientLineNames[LINE_QUEUE_FULL]));
}

// Writes the closing line with the exit code, and adds the first recorded failure if the code is
// not 0. The reason is copied under the mutex, so that no log write happens while it is held.
void VServer::LogDone(unsigned long code) {
    String failure;
    {
        VScopedLock lock(m_failureMutex);
        failure = m_failure;
    }
    if (code != 0 && !failure.IsEmpty())
        LogW(u"(done %lu: %s)", code, failure);
    else
        Log("(done %lu)", code);
}

// Logs every reason but remembers just the first, which LogDone repeats at the end.
void VServer::LogFailure(const String& reason) {
    LogW(u"%s", reason);
    VScopedLock lock(m_failureMutex);
    if (m_failure.IsEmpty())
        m_failure = reason;
}

String VServer::GetProductName() {
    return String();
}

String VServer::GetProductVersion() {
    return String();
}

String VServer::GetBannerText() {
    return String();
}

// By itself this adds nothing around the text that is put in.
String VServer::GetErrorPageFormat() {
    return String(u"%s");
}

// Creates no worker. StartWorkers counts a null as a failure and leaves the slot empty, which is
// why the loops over m_workers test each pointer.
VRequestWorker* VServer::CreateWorker(int) {
    return nullptr;
}

// Goes on after a failure, so one worker that does not start does not keep the others from
// starting. The result is 1 only if all of them did.
int VServer::StartWorkers() {
    int result = 1;
    for (unsigned int i = 0; i < m_workers.size(); ++i) {
        m_workers[i].reset(CreateWorker(static_cast<int>(i)));
        if (!m_workers[i] || !m_workers[i]->Start())
            result = 0;
    }
    return result;
}

int VServer::StartExtraThreads() {
    int count = GetExtraThreadCount();
    if (count <= 0)
        return 1;
    int workers = static_cast<int>(GetWorkerCount());
    int result = 1;
    m_extraThreads.clear();
    m_extraThreads.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The second number continues after the workers: with 8 workers and 2 extra threads it is
        // 9 and then 10, both below the 11 slots that GetThreadSlotCount gives.
        m_extraThreads[i].reset(CreateExtraThread(i, workers + i + 1));
        if (!m_extraThreads[i]) {
            result = 0;
            continue;
        }
        LogW(u"starting %s", m_extraThreads[i]->GetName());
        if (!m_extraThreads[i]->Start())
            result = 0;
    }
    return result;
}

int VServer::GetExtraThreadCount() {
    return 0;
}

// Kept apart from the number of threads started, because database entries are sized by it when
// they are created. It must not be smaller than that number, or a thread could have an index
// without a slot.
int VServer::GetExtraThreadSlotCount() {
    return GetExtraThreadCount();
}

VApplicationThread* VServer::CreateExtraThread(int, int) {
    return nullptr;
}

// Workers, extra slots and one more: 8 workers and 2 extra slots give 11. The worker count comes
// from the configuration, so entries must not be created before that is loaded.
int VServer::GetThreadSlotCount() {
    VScopedLock lock(m_mutex);
    return static_cast<int>(m_workerCount) + GetExtraThreadSlotCount() + 1;
}

void VServer::LogConfiguration() {}

// Picks the way to connect from which settings are filled in. A driver with a database name goes
// through the driver; a server without a driver is taken as a data source, even if the name is
// empty. What remains, such as a driver without a database name, is passed on as a connection
// string.
void VServer::ConnectDatabase(VDatabaseEntry& entry) {
    String driver = GetDatabaseDriver();
    String server = GetDatabaseServer();
    String name = GetDatabaseName();
    int pool = static_cast<int>(GetPoolSize());
    if (!driver.IsEmpty() && !name.IsEmpty())
        entry.ConnectWithDriver(driver.GetText(), server.GetText(), name.GetText(),
                                GetDatabaseUser().GetText(), GetDatabasePassword().GetText(), pool);
    else if (!server.IsEmpty() && driver.IsEmpty())
        entry.ConnectToDataSource(server.GetText(), name.GetText(), GetDatabaseUser().GetText(),
                                  GetDatabasePassword().GetText(), pool);
    else
        entry.ConnectWithString(driver.GetText(), server.GetText(), pool);
}

// Tries the company list and the default database independently; one of them is enough for the
// result 1. Both attempts run before the outcome is judged, so a failed list does not hide a
// working default.
int VServer::OpenDatabases() {
    // The company list: any failure leaves the server without one, silently.
    int listAvailable = 0;
    try {
        auto list = std::make_unique<VDatabaseEntry>(String(u"ListDbKey"), GetThreadSlotCount());
        ConnectDatabase(*list);
        list->SetTableCatalogue(GetListCatalogue());
        if (list->IsReady() && list->Load(0, m_mainLogger.get()) == 1) {
            // The server owns the entry from here on. If the load fails or throws, the unique_ptr
            // still has it and destroys it.
            SetListDatabase(list.release());
            listAvailable = 1;
        }
    } catch (const VException&) {
    }

    // The default database.
    int defaultAvailable = 0;
    // Filled only by the default database's exceptions. It stays empty when the entry was merely
    // not ready or did not load, and the recorded failure is then the plain sentence without a
    // cause.
    String message;
    std::unique_ptr<VDatabaseEntry> entry;
    try {
        entry.reset(CreateDatabase(String(u"default")));
        ConnectDatabase(*entry);
        entry->SetTableDefinitions(GetTableDefinitions());
        if (entry->IsReady() && entry->Load(0, m_mainLogger.get()) != 0) {
            m_databases->SetDefaultDatabase(entry.release());
            defaultAvailable = 1;
        }
    } catch (const VException& e) {
        message = e.GetMessage();
    } catch (const Vantrel::Exception& e) {
        message = e.GetCodeName();
    }
    // Drops an entry that could not be used before the outcome is reported; after a success it is
    // already empty.
    entry.reset();

    if (!listAvailable && !defaultAvailable) {
        LogW(u"%s", message);
        Log("Database connection attempt failed");
        VScopedLock lock(m_failureMutex);
        if (m_failure.IsEmpty())
            m_failure = message.IsEmpty() ? String(u"Database connection attempt failed")
                                          : u"Database connection attempt failed: " + message;
        return 0;
    }
    // The default database is preferred for this check. The banner has shown the configured pool
    // size, so a data source that settled on another one is logged with the real figure.
    VDatabaseEntry* opened =
        defaultAvailable ? m_databases->GetDefaultDatabase() : GetListDatabase();
    VSQLDatabase* database = opened ? opened->GetSQLDatabase() : nullptr;
    VDataSource* source = database ? database->GetDataSource() : nullptr;
    if (source && source->GetPoolSize() != static_cast<int>(GetPoolSize()))
        Log("Database driver override: pool size = %i", source->GetPoolSize());
    return 1;
}

void VServer::GetServiceName(String& name) {
    VScopedLock lock(m_mutex);
    name = m_serviceName;
}

// Called at the end of LoadConfiguration, with m_mutex held and the common settings already
// stored. Returning 0 makes the whole load fail, and with it Start.
int VServer::ReadConfiguration() {
    return 1;
}

String VServer::GetProgramDirectory() {
    return Vantrel::ProgramDirectory();
}

// Keeps a file that is already open, so pointers handed out by GetIniFile stay valid until the
// server is destroyed.
void VServer::OpenIniFile() {
    VScopedLock lock(m_mutex);
    if (m_iniFile)
        return;
    String name = GetIniFileName();
    String directory = GetProgramDirectory();
    m_iniFile = std::make_unique<VIniFile>(name.GetText(), nullptr, directory.GetText());
}

VIniFile* VServer::GetIniFile() {
    VScopedLock lock(m_mutex);
    return m_iniFile.get();
}

// Reads m_iniFile directly, so the file must be open and m_mutex held. The default is bounded as
// well: with limits of 5 and 100, a missing key with default 0 gives 5, and a value of 300 gives
// 100. The minimum is applied last and wins if the two limits cross.
unsigned int VServer::ReadBounded(const char16_t* section, const char16_t* key,
                                  unsigned int defaultValue, unsigned int minimum,
                                  unsigned int maximum) {
    unsigned int value = m_iniFile->GetInt(section, key, defaultValue);
    if (value > maximum)
        value = maximum;
    if (value <= minimum)
        value = minimum;
    return value;
}

// Holds m_mutex throughout, so no getter sees a half-read configuration. It returns 0 for an
// unusable file, a missing service name, a port out of range or a refusal by ReadConfiguration;
// fields read before the failure keep their new values.
int VServer::LoadConfiguration() {
    VScopedLock lock(m_mutex);
    if (!m_iniFile || !m_iniFile->IsUsable())
        return 0;
    const VIniFile& ini = *m_iniFile;

    m_serviceName = ini.GetString(u"SERVICE", u"NAME", u"");
    if (m_serviceName.IsEmpty())
        return 0;

    // The check comes before the cast: 70000 cut to 16 bits would be port 4464. A missing key
    // gives 0, which passes.
    unsigned int port = ini.GetInt(u"RECEPTION", u"PORT", 0);
    if (port > maxPort) {
        // A larger number would be cut to another port than the one the banner shows.
        LogFailure(Vantrel::FormatString(u"PORT %u is not a port number (0 to %u)", port, maxPort));
        return 0;
    }
    m_port = static_cast<int>(port);
    m_address = ini.GetString(u"RECEPTION", u"IPADDR", u"");
    m_queueSize = ReadBounded(u"RECEPTION", u"QUEUE", GetDefaultQueueSize(), GetMinQueueSize(),
                              GetMaxQueueSize());
    m_workerCount = ReadBounded(u"RECEPTION", u"WORKERS", GetDefaultWorkerCount(),
                                GetMinWorkerCount(), GetMaxWorkerCount());
    // Any number other than 0 counts as 1, and a missing key switches it on.
    m_batchProcessing = ini.GetInt(u"RECEPTION", u"BATCHPROCESSING", 1) != 0 ? 1 : 0;
    m_databaseNotAvailablePage = Vantrel::WideToAnsi(
        ini.GetString(u"RECEPTION", u"DATABASENOTAVAILABLEPAGE", defaultUnavailablePage));
    m_databaseDisabledPage = Vantrel::WideToAnsi(
        ini.GetString(u"RECEPTION", u"DATABASEDISABLEDPAGE", defaultUnavailablePage));
    m_rootRequestRedirectPage =
        Vantrel::WideToAnsi(ini.GetString(u"RECEPTION", u"ROOTREQUESTREDIRECTPAGE", u""));
    m_passingTime = ReadBounded(u"RECEPTION", u"PASSING", 0, GetMinPassing(), GetMaxPassing());
    m_lingeringTime =
        ReadBounded(u"RECEPTION", u"LINGERING", 0, GetMinLingering(), GetMaxLingering());
    unsigned int uploadMegabytes = ini.GetInt(u"RECEPTION", u"UPLOADMEGABYTES", 0);
    // Widened to 64 bits before multiplying: 4096 MiB is 4294967296 bytes, which would wrap to 0
    // in 32 bits.
    m_sessionUploadLimit =
        uint64_t{uploadMegabytes == 0 ? defaultUploadMegabytes : uploadMegabytes} * 1024 * 1024;
    // A missing or 0 value keeps the default: no setting lets a slow client hold a worker for
    // good.
    auto positive = [&ini](const char16_t* key, unsigned int defaultValue) {
        unsigned int value = ini.GetInt(u"RECEPTION", key, 0);
        return value == 0 ? defaultValue : value;
    };
    m_headTimeout = positive(u"HEADTIMEOUT", defaultHeadTimeout);
    m_bodyTimeout = positive(u"BODYTIMEOUT", defaultBodyTimeout);
    m_bodyRate = positive(u"BODYRATE", defaultBodyRate);
    m_anonymousBodyLimit = uint64_t{positive(u"ANONYMOUSBODYKB", defaultAnonymousBodyKiB)} * 1024;
    m_bodyFileThreshold = uint64_t{positive(u"BODYFILEKB", defaultBodyFileKiB)} * 1024;
    m_databaseLingeringTime = ReadBounded(u"SERVER", u"DATABASELINGERING", 0,
                                          GetMinDatabaseLingering(), GetMaxDatabaseLingering());

    m_databaseDriver = ini.GetString(u"DATABASE", u"DRIVER", u"");
    m_databaseServer = ini.GetString(u"DATABASE", u"SERVER", u"");
    // DSN is read only when SERVER is empty, and lands in the same field. With no driver set,
    // ConnectDatabase then uses it as the data source.
    if (m_databaseServer.IsEmpty())
        m_databaseServer = ini.GetString(u"DATABASE", u"DSN", u"");
    m_databaseName = ini.GetString(u"DATABASE", u"DBNAME", u"");
    m_databaseUser = ini.GetString(u"DATABASE", u"UID", u"");
    m_databasePassword = ini.GetString(u"DATABASE", u"PWD", u"");
    m_poolSize = ReadBounded(u"DATABASE", u"POOL", 1, GetMinPoolSize(), GetMaxPoolSize());
    m_descriptorPath = ini.GetPath(u"DATABASE", u"DESCRIPTOR", u"");

    // A client that stops sending or reading must not hold a worker for good: no time-out
    // (a missing key or 0) gets the default one.
    auto timeout = [&ini](const char16_t* key) {
        unsigned int value = ini.GetInt(u"SOCKETS", key, 0);
        // Capped so that the cast to int cannot turn negative: 3000000000 becomes 2147483647.
        return static_cast<int>(value == 0 ? defaultSocketTimeout
                                           : std::min(value, maxSocketTimeout));
    };
    Vantrel::SetSocketTimeouts(timeout(u"SENDTIMEOUT"), timeout(u"RECVTIMEOUT"));

    return ReadConfiguration();
}

// Each getter returns its field by value under m_mutex, so callers on other threads work with
// their own result and hold no lock afterwards. Two calls in a row are two separate locks.
#define LOCKED_GETTER(Type, Name, field)                                                           \
    Type VServer::Name() {                                                                         \
        VScopedLock lock(m_mutex);                                                                 \
        return field;                                                                              \
    }

LOCKED_GETTER(int, GetPort, m_port)
LOCKED_GETTER(String, GetAddress, m_address)
LOCKED_GETTER(unsigned int, GetQueueSize, m_queueSize)
LOCKED_GETTER(unsigned int, GetWorkerCount, m_workerCount)
LOCKED_GETTER(int, GetBatchProcessing, m_batchProcessing)
LOCKED_GETTER(NarrowString, GetDatabaseNotAvailablePage, m_databaseNotAvailablePage)
LOCKED_GETTER(NarrowString, GetDatabaseDisabledPage, m_databaseDisabledPage)
LOCKED_GETTER(NarrowString, GetRootRequestRedirectPage, m_rootRequestRedirectPage)
LOCKED_GETTER(unsigned int, GetPassingTime, m_passingTime)
LOCKED_GETTER(unsigned int, GetLingeringTime, m_lingeringTime)
LOCKED_GETTER(unsigned int, GetDatabaseLingeringTime, m_databaseLingeringTime)
LOCKED_GETTER(String, GetDatabaseDriver, m_databaseDriver)
LOCKED_GETTER(String, GetDatabaseServer, m_databaseServer)
LOCKED_GETTER(String, GetDatabaseName, m_databaseName)
LOCKED_GETTER(String, GetDatabaseUser, m_databaseUser)
LOCKED_GETTER(String, GetDatabasePassword, m_databasePassword)
LOCKED_GETTER(unsigned int, GetPoolSize, m_poolSize)
LOCKED_GETTER(String, GetDescriptorPath, m_descriptorPath)
LOCKED_GETTER(uint64_t, GetSessionUploadLimit, m_sessionUploadLimit)
LOCKED_GETTER(unsigned int, GetHeadTimeout, m_headTimeout)
LOCKED_GETTER(unsigned int, GetBodyTimeout, m_bodyTimeout)
LOCKED_GETTER(unsigned int, GetBodyRate, m_bodyRate)
LOCKED_GETTER(uint64_t, GetAnonymousBodyLimit, m_anonymousBodyLimit)
LOCKED_GETTER(uint64_t, GetBodyFileThreshold, m_bodyFileThreshold)

#undef LOCKED_GETTER

VServerLog* VServer::GetLog() {
    // Null until Start has opened the log.
    return m_log.get();
}

String VServer::GetBusyPage() {
    return String();
}

void VServer::DoIntervalWork(int, const String&, int) {}

// Collects the keys of the databases this thread can reach. The keys are copied, while the entries
// are only borrowed for the loop and stay with their owner.
void VServer::GetIntervalDatabaseKeys(int threadIndex, VStringArray& keys) {
    VDatabaseEntryArray entries;
    GetDatabases(threadIndex, entries);
    for (unsigned int i = 0; i < entries.GetCount(); ++i)
        keys.AddStringCopy(static_cast<VDatabaseEntry*>(entries.GetAt(i))->GetKey());
}

unsigned long VServer::ExpireSessions(unsigned int passing, unsigned int lingering,
                                      int threadIndex) {
    return m_sessions->ExpireSessions(passing, lingering, threadIndex);
}

unsigned long VServer::GetSessionCount() {
    return m_sessions->GetSessionCount();
}

void VServer::LogoutAllSessions(int threadIndex) {
    m_sessions->LogoutAllSessions(threadIndex);
}

// The caller owns the result. GetThreadSlotCount locks m_mutex again while it is held here, so the
// mutex must be one that a thread can take twice.
VDatabaseEntry* VServer::CreateDatabase(const String& name) {
    VScopedLock lock(m_mutex);
    return new VDatabaseEntry(name, GetThreadSlotCount());
}

VSession* VServer::CreateSession(const String& id, VSessionManager*) {
    VScopedLock lock(m_mutex);
    return new VSession(id, this);
}

// With no built-in catalogue, the table definitions come from the descriptor file alone, if one is
// configured.
const VSQLCatalogRoot* VServer::GetTableCatalogue() {
    return nullptr;
}

// Builds the list on the first call and returns the same one afterwards, the built-in tables first
// and the descriptor's after them. Callers read the returned reference without the lock, so the
// list must not be changed once it is built.
const VSQLCatalogList& VServer::GetTableDefinitions() {
    VScopedLock lock(m_mutex);
    if (!m_tablesLoaded) {
        m_tablesLoaded = 1;
        if (const VSQLCatalogRoot* root = GetTableCatalogue()) {
            // The table has no count; an entry with id -1 marks its end and must be there.
            for (const VSQLCatalogEntry* entry = root->entries; entry && entry->id != -1; ++entry)
                m_tableDefinitions.AppendCopy(entry);
        }
        if (!m_descriptorPath.IsEmpty()) {
            m_descriptorLoader = std::make_unique<DescriptorLoader>(m_tableDefinitions);
            m_descriptorLoader->LoadDescriptorFile(m_descriptorPath);
            LogW(u"Descriptor file '%s' loaded successfully", m_descriptorPath);
        }
    }
    return m_tableDefinitions;
}

VSessionManager* VServer::GetSessionManager() {
    return m_sessions.get();
}

VDatabaseList* VServer::GetDatabaseList() {
    return m_databases.get();
}

VDatabaseEntry* VServer::GetListDatabase() {
    VScopedLock lock(m_mutex);
    return m_listDatabase.get();
}

// Takes ownership and destroys the entry held before, so pointers from an earlier GetListDatabase
// must no longer be in use.
void VServer::SetListDatabase(VDatabaseEntry* entry) {
    VScopedLock lock(m_mutex);
    m_listDatabase.reset(entry);
}

// Without a company list there is a single database and the key is ignored. With one, the company
// is looked up through the list's proxy for this thread, so each thread must pass its own index.
VDatabaseEntry* VServer::GetDatabase(int threadIndex, const String& key) {
    VDatabaseEntry* list = GetListDatabase();
    if (!list)
        return m_databases->GetDefaultDatabase();
    int created = 0;
    return m_databases->GetCompanyDatabase(list->GetProxy(threadIndex), key, created);
}

// Appends the default database, if there is one, or one entry for each enabled company. Companies
// whose entry cannot be had are skipped, so there may be fewer entries than keys. The caller's
// array must not delete them.
void VServer::GetDatabases(int threadIndex, VPointerArray& entries) {
    VDatabaseEntry* list = GetListDatabase();
    if (!list) {
        if (VDatabaseEntry* entry = m_databases->GetDefaultDatabase())
            entries.Append(entry);
        return;
    }
    ISQLDatabase* proxy = list->GetProxy(threadIndex);
    VStringArray keys;
    m_databases->ListEnabledCompanyKeys(proxy, keys);
    for (unsigned int i = 0; i < keys.GetCount(); ++i) {
        int created = 0;
        if (VDatabaseEntry* entry = m_databases->GetCompanyDatabase(proxy, *keys.Get(i), created))
            entries.Append(entry);
    }
}

// The waiting connections hold a pointer to the queue, so the old ones go before the queue is
// replaced and the new ones are made after it.
void VServer::CreateRequestQueue() {
    m_waiting.reset();
    m_requestQueue = std::make_unique<VRequestQueue>(GetQueueSize());
    m_waiting = std::make_unique<VWaitingConnections>(m_requestQueue.get());
}

// The same order as above: first the user of the queue, then the queue.
void VServer::DestroyRequestQueue() {
    m_waiting.reset();
    m_requestQueue.reset();
}
