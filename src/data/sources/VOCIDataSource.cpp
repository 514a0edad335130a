/*
 * Runs SQL on an Oracle database through the Oracle Call Interface, over a pool whose entries each
 * own an environment, a server attachment, a session and one reusable statement handle. A
 * statement object borrows an entry when it first needs one and keeps it until it commits and
 * releases or is destroyed. Text passes through Execute to Run, which describes the columns and
 * points the defines into one row buffer that Fetch fills and GetData converts. Check turns OCI
 * statuses into exceptions, and a deadlock makes Replay roll back and run the entry's logged
 * statements again where the log allows it. An entry holds a single result, so each new Execute
 * discards the rows of the one before.
 */
#include "data/sources/VOCIDataSource.h"

#include "base/Exception.h"
#include "base/VDynamicLibrary.h"
#include "base/VThread.h"
#include "data/VSQLDatum.h"
#include "data/sources/VDSException.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace OCI;
using Vantrel::String;
using Vantrel::Database::DS_CAPABILITY;
using Vantrel::Database::DS_CONNECTION_LOST;
using Vantrel::Database::DS_DEADLOCK;
using Vantrel::Database::DS_DRIVER;
using Vantrel::Database::DS_INTEGRITY;
using Vantrel::Database::DS_LOAD;
using Vantrel::Database::DS_STATEMENTS_IN_USE;
using Vantrel::Database::VDSException;
using Vantrel::Database::VDSHardException;
using Vantrel::Database::VDSSoftException;

namespace {

constexpr const char16_t* LOST_MESSAGE = u"The server has lost its connection to the database";
constexpr const char16_t* ROLLBACK_CONTEXT = u"OCI: Session: Cannot rollback transaction";
constexpr const char16_t* COMMIT_CONTEXT = u"OCI: Session: Cannot commit transaction";
constexpr time_t RECONNECT_INTERVAL = 60; // seconds between attempts to rebuild a lost session
// Each attempt replays the whole transaction after a pause, so a deadlock that persists costs at
// least 3 * 500 ms = 1.5 s before it is reported.
constexpr unsigned int REPLAY_ATTEMPTS = 3;
constexpr unsigned int REPLAY_PAUSE = 500;     // milliseconds
constexpr unsigned int LOB_CHUNK = 4001;       // characters a WRITEAPPEND call takes at most
// Counted in bytes, as OCIErrorGet expects; the buffer in ErrorMessage therefore holds 256 UTF-16
// units.
constexpr unsigned int ERROR_TEXT_BYTES = 512; // one error record's text

// Byte length of a text as OCI takes it (UTF-16).
ub4 ByteLength(const String& text) {
    // The terminator is not counted: "SELECT" has 6 characters and gives 12.
    return static_cast<ub4>(text.GetLength() * sizeof(char16_t));
}

// The cast holds because the environments are created with OCI_UTF16, which makes OCI read its
// text arguments as UTF-16. The pointer leads into the String itself, so no copy is made here.
const OraText* OraTextOf(const String& text) {
    return reinterpret_cast<const OraText*>(text.GetText());
}

// How a described column is typed and fetched.
struct ColumnType {
    // datumType is what callers see in a column description, defineType is what OCI is asked to
    // convert to, and bufferSize is the column's share of the row buffer in bytes.
    int datumType;
    uint16_t defineType;
    uint32_t bufferSize;
};

// Vantrel::Exception ERROR_NEVERHERE for a column type the system does not read.
ColumnType TypeOfColumn(ub2 oracleType, uint32_t size) {
    // The size is in bytes and already allows for UTF-16. SQLT_STR makes OCI write a terminator,
    // hence the 2 extra bytes: a size of 20 gives a buffer of 22. SQLT_AFC is fixed length and
    // gets no terminator, so readers must also stop at the end of the buffer.
    switch (oracleType) {
    case SQLT_CHR:
    case SQLT_VCS:
        return {TYPE_VARCHAR, SQLT_STR, size + 2};
    case SQLT_AFC:
        return {TYPE_CHAR, SQLT_AFC, size};
    case SQLT_NUM:
        // A NUMBER is fetched as an 8-byte double whatever its declared precision, so digits
        // beyond what a double holds are rounded.
        return {TYPE_NUMERIC, SQLT_FLT, sizeof(double)};
    case SQLT_INT:
        return {TYPE_INT, SQLT_INT, size};
    case SQLT_FLT:
        return {TYPE_REAL, SQLT_FLT, size};
    case SQLT_LNG:
        return {TYPE_TEXT, SQLT_LNG, size};
    case SQLT_CLOB:
        // The buffer holds the locator, a pointer.
        return {TYPE_TEXT, SQLT_CLOB, sizeof(OCILobLocator*)};
    case SQLT_DAT:
        return {TYPE_DATE, SQLT_DAT, size + 1};
    default:
        Vantrel::ThrowNeverHere();
    }
}

// Decides which defines get the character set attributes in Run. A CLOB is not among them: its
// buffer holds a locator, and its text is converted when OCILobRead fetches it.
bool IsTextDefine(uint16_t defineType) {
    return defineType == SQLT_CHR || defineType == SQLT_STR || defineType == SQLT_VCS ||
           defineType == SQLT_AFC || defineType == SQLT_AVC;
}

// The value of the key in a connection string: after the key (found anywhere, any case), its
// spaces and "=" characters, up to the next ";" or the end. False when the key is absent.
bool FindSetting(const String& text, const char16_t* key, unsigned int keyLength, String& value) {
    // In "UID = scott;PWD=x" the key ends at 3, the skipping stops at 6 and the ";" is at 11, so
    // the value is "scott". Spaces before the ";" stay in the value, and a value can neither start
    // with a space or "=" nor contain a ";".
    unsigned int position = 0;
    if (!text.Find(key, position))
        return false;
    position += keyLength;
    const unsigned int length = text.GetLength();
    while (position < length && (text[position] == u' ' || text[position] == u'='))
        ++position;
    // The last setting of a string needs no ";". A key with nothing after it gives an empty value
    // and still returns true, which is why Connect tests for emptiness as well.
    unsigned int end = length;
    if (position < length && !text.Find(u';', end, position))
        end = length;
    value = text.Mid(position, end - position);
    return true;
}

// A double truncated towards zero to 32 bits; values beyond the range of a 64-bit integer
// saturate first, so the conversion is always defined.
uint32_t TruncateToWord(double value) {
    // NaN fails every comparison below and would reach the integer cast, so it is caught first.
    if (std::isnan(value))
        return 0;
    // 9.2e18 lies just under 2^63, so the cast to 64 bits stays in range. The second cast keeps
    // the low 32 bits: -1.7 becomes -1 and then 0xFFFFFFFF, while 4294967297.0 becomes 1.
    double t = std::trunc(value);
    if (t >= 9.2e18)
        t = 9.2e18;
    if (t <= -9.2e18)
        t = -9.2e18;
    return static_cast<uint32_t>(static_cast<int64_t>(t));
}

// Marked noreturn so that the branches of GetData that end here need no value or return of their
// own.
[[noreturn]] void ThrowUnsupported() {
    throw VDSHardException(DS_CAPABILITY, u"VOCIDataSource::Stmt::GetData: unsupported oci type");
}

// Stores a value of fixed size into the caller's buffer; ERROR_OUTOFRANGE when it does not fit.
template <typename T>
void StoreValue(void* buffer, int64_t bufferLength, const T& value, int64_t* length) {
    // The test comes before the write, so a short buffer is never partly filled. The copy goes
    // through memcpy because the caller's buffer need not be aligned for T.
    if (!buffer || bufferLength < static_cast<int64_t>(sizeof(T)))
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    std::memcpy(buffer, &value, sizeof(T));
    if (length)
        *length = sizeof(T);
}

// The literal of a text as the dialect writes it.
String TextLiteral(const VSQLDialect& dialect, const String& text) {
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(TYPE_TEXT | SQL_NULLABLE);
    datum.SetValue(text);
    return dialect.LiteralText(datum);
}

} // namespace

// --- Pool entry ---

VOCIEnvironment::~VOCIEnvironment() {
    // The server's handles were allocated from this environment and ending the session still uses
    // them, so they go before the environment itself. The entry calls back into its data source
    // here, which must therefore still exist with its entry points bound.
    source.DestroyServer(*this);
    if (env)
        source.m_oci.OCIHandleFree(env, OCI_HTYPE_ENV);
}

// --- Data source ---

VOCIDataSource::VOCIDataSource(const char16_t* libraryName)
    : m_libraryName(libraryName), m_pool(*this) {}

// Counts as bound from the start, so Bind returns at once and no library is loaded.
VOCIDataSource::VOCIDataSource(const VOCIEntryPoints& entryPoints)
    : m_oci(entryPoints), m_bound(true), m_pool(*this) {}

// The order matters: destroying the pool still calls OCI to end sessions and free handles,
// OCITerminate has to follow the last of those calls, and the library holding the code goes last.
// Failures of Disconnect are swallowed because a destructor must not throw.
VOCIDataSource::~VOCIDataSource() {
    try {
        Disconnect();
    } catch (...) {
    }
    // Statements left alive kept Disconnect from closing the pool; close it anyway while the
    // library is still there.
    m_pool.Destroy();
    // The entry point may be absent from the table, so it is tested before the call.
    if (m_bound && m_oci.OCITerminate)
        m_oci.OCITerminate(OCI_DEFAULT);
    delete m_library;
}

// Wall-clock seconds, which can jump backwards when the clock is set; TestLostEntry allows for
// that.
time_t VOCIDataSource::CurrentTime() {
    return time(nullptr);
}

void VOCIDataSource::Pause(unsigned int milliseconds) {
    Vantrel::SleepMilliseconds(milliseconds);
}

// The flag is set after success only, so a failed load is tried again by the next connect.
void VOCIDataSource::Bind() {
    if (m_bound)
        return;
    if (!BindOCIEntryPoints(m_libraryName.GetText(), m_library, m_oci))
        throw VDSHardException(DS_LOAD, u"Could not load OCI.DLL");
    m_bound = true;
}

// The first two arguments are ignored; the database name serves as the Oracle service name.
void VOCIDataSource::ConnectDriver(const char16_t*, const char16_t*, const char16_t* database,
                                   const char16_t* user, const char16_t* password, int poolSize) {
    BuildPool(String(database), String(user), String(password), poolSize);
}

// Here the data source name is the service name, and the second argument is ignored.
void VOCIDataSource::ConnectServer(const char16_t* dataSourceName, const char16_t*,
                                   const char16_t* user, const char16_t* password, int poolSize) {
    BuildPool(String(dataSourceName), String(user), String(password), poolSize);
}

// Expects something like "SERVICE=orcl;UID=scott;PWD=x" with the settings in any order. Both
// required settings are checked before BuildPool runs, so a malformed string leaves an existing
// pool as it was.
void VOCIDataSource::Connect(const char16_t* connectionString, int poolSize) {
    const String text(connectionString);
    String service;
    String user;
    String password;
    // The third argument is the key's length and has to match the literal, since FindSetting skips
    // that many characters.
    if (!FindSetting(text, u"SERVICE", 7, service) || service.IsEmpty())
        throw VDSHardException(DS_DRIVER, u"VOCIDataSource::Connect: Service name not supplied");
    if (!FindSetting(text, u"UID", 3, user) || user.IsEmpty())
        throw VDSHardException(DS_DRIVER, u"VOCIDataSource::Connect: Username not supplied");
    // The result is ignored on purpose: without PWD the password stays empty and the server
    // decides.
    FindSetting(text, u"PWD", 3, password);
    BuildPool(service, user, password, poolSize);
}

void VOCIDataSource::BuildPool(const String& service, const String& user, const String& password,
                               int poolSize) {
    // All three pool locks are held while the pool is replaced, taken in the same order as in
    // Disconnect so that the two cannot block each other. Disconnect is called below and takes
    // them again on the same thread, so these mutexes must be recursive.
    VScopedLock connect(m_pool.GetConnectMutex());
    VScopedLock list(m_pool.GetListMutex());
    VScopedLock free(m_pool.GetFreeMutex());
    Bind();
    // Throws while statement objects exist, in which case the old pool and its settings stay
    // untouched. It also clears the service, user and password, so the new values can be stored
    // only after it.
    Disconnect();
    m_poolSize = poolSize;
    m_service = service; // the entries connect with these
    m_user = user;
    m_password = password;
    m_pool.Create();
    for (int i = 0; i < poolSize; ++i) {
        // The unique_ptr owns the entry while its environment is created, so a failure there frees
        // it.
        std::unique_ptr<VOCIEnvironment> entry(new VOCIEnvironment(*this));
        // OCI_UTF16 sets the text encoding for everything allocated from this environment;
        // ByteLength and OraTextOf depend on it. No error handle exists yet, so a failure can be
        // described by its status alone.
        Check(m_oci.OCIEnvCreate(&entry->env, OCI_UTF16, nullptr, nullptr, nullptr, nullptr, 0,
                                 nullptr),
              u"OCI:Env: Cannot initialize environment", nullptr);
        // Taken before release() empties the pointer. The entry joins the pool before it connects,
        // so when ConnectEntry throws, the pool already owns it.
        VOCIEnvironment& added = *entry;
        m_pool.AddEntry(entry.release());
        ConnectEntry(added);
    }
    // An exception in the loop skips both this and the connected flag, so a partly connected pool
    // is never opened.
    m_pool.Open();
    m_connected = 1;
}

// Without a pool there is nothing to do, so repeated calls are harmless. The count covers
// statement objects that merely exist, as each registers in its constructor; an idle one is enough
// to make this throw.
void VOCIDataSource::Disconnect() {
    VScopedLock connect(m_pool.GetConnectMutex());
    VScopedLock list(m_pool.GetListMutex());
    VScopedLock free(m_pool.GetFreeMutex());
    if (!m_pool.Exists())
        return;
    if (m_pool.GetStatementCount() != 0)
        throw VDSHardException(DS_STATEMENTS_IN_USE,
                               u"VOCIDataSource::Disconnect: statements in use");
    m_pool.Destroy(); // each entry ends its session and detaches, errors swallowed
    m_service.Clear();
    m_user.Clear();
    m_password.Clear();
    m_poolSize = 0;
    m_connected = 0;
}

// No connection is borrowed yet; that happens when the statement first needs one.
VDataSource::StmtPtr VOCIDataSource::CreateStatement() {
    return StmtPtr(new Stmt(*this));
}

// --- Errors ---

String VOCIDataSource::ErrorMessage(sword status, OCIError* error) {
    // Only OCI_ERROR leaves details in the error handle; the other statuses get a fixed text.
    // Without a handle the OCI_ERROR message is generic too and holds no "ORA-" number, so Check
    // then reports a plain driver error.
    switch (status) {
    case OCI_NEED_DATA:
        return String(u"Error - OCI_NEED_DATA");
    case OCI_CONTINUE:
        return String(u"Error - OCI_CONTINUE");
    case OCI_STILL_EXECUTING:
        return String(u"Error - OCI_STILL_EXECUTE");
    case OCI_INVALID_HANDLE:
        return String(u"Error - OCI_INVALID_HANDLE");
    case OCI_ERROR: {
        if (!error)
            return String(u"An unidentifiable error occurred in the OCI libraries.");
        String message(u"Error -");
        // One failure can leave several records, numbered from 1; the loop joins them until
        // OCIErrorGet has no more. The result looks like "Error - ORA-00060: ...", the form in
        // which Check looks for the number.
        for (ub4 record = 1;; ++record) {
            char16_t text[ERROR_TEXT_BYTES / sizeof(char16_t)] = {};
            sb4 code = 0;
            if (m_oci.OCIErrorGet(error, record, nullptr, &code, reinterpret_cast<OraText*>(text),
                                  ERROR_TEXT_BYTES, OCI_HTYPE_ERROR) != OCI_SUCCESS)
                break;
            // Guarantees a terminator even when a record fills the whole buffer.
            text[std::size(text) - 1] = 0;
            message += u' ';
            message += text;
        }
        return message;
    }
    default:
        return String(u"Error - OCI_UNKNOWN");
    }
}

// OCI_NO_DATA passes as success because Fetch uses it to recognise the end of the rows. Other
// statuses throw: soft exceptions for integrity errors and deadlocks, hard ones for the rest. The
// context is optional and goes in front of the message in square brackets.
void VOCIDataSource::Check(sword status, const char16_t* context, OCIError* error) {
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO || status == OCI_NO_DATA)
        return;
    String message = ErrorMessage(status, error);
    if (context && *context) {
        if (message.IsEmpty())
            message = context;
        else
            message = String(u"[") + context + u"] " + message;
    }

    // The Oracle error number decides.
    long number = -1;
    // The first "ORA-" in the message counts, so with several records the topmost one decides.
    // Without a number the value stays -1 and falls to the default case.
    unsigned int position = 0;
    if (message.Find(u"ORA-", position)) {
        position += 4;
        if (position < message.GetLength() && message[position] >= u'0' &&
            message[position] <= u'9') {
            // Leading zeros vanish, so "ORA-00060" gives 60. Stopping once the number reaches
            // 100000000 keeps it to nine digits, which fit a 32-bit long.
            number = 0;
            while (position < message.GetLength() && message[position] >= u'0' &&
                   message[position] <= u'9' && number < 100000000)
                number = number * 10 + (message[position++] - u'0');
        }
    }
    switch (number) {
    case 1:
    case 2291:
        throw VDSSoftException(DS_INTEGRITY, message.GetText(), u"");
    // Execute looks for this soft code to start a replay.
    case 60:
        throw VDSSoftException(DS_DEADLOCK, message.GetText(), u"");
    case 28:
    case 1012:
    case 1041:
    case 3113:
    case 12571:
        // Check is not told which entry failed, so the loss is recorded for the pool as a whole.
        // TestLostEntry then keeps the sessions that still answer and rebuilds the others.
        m_pool.MarkAllLost();
        throw VDSHardException(DS_CONNECTION_LOST, message.GetText(), u"");
    default:
        throw VDSHardException(DS_DRIVER, message.GetText(), u"");
    }
}

// --- Connections ---

void VOCIDataSource::ConnectEntry(VOCIEnvironment& entry) {
    // Any earlier connection is torn down first. The new server and session objects are stored in
    // the entry before their handles are allocated, so when a step throws, the next DestroyServer
    // finds and frees what was made so far.
    DestroyServer(entry);
    entry.server = std::make_unique<VOCIServer>();
    VOCIServer& server = *entry.server;
    // Allocated before the other handles because the calls from the attach onwards report their
    // details through it. The allocations themselves pass nullptr to Check and so give a generic
    // message.
    Check(m_oci.OCIHandleAlloc(entry.env, reinterpret_cast<void**>(&server.error), OCI_HTYPE_ERROR,
                               0, nullptr),
          u"OCI: Server: Cannot allocate error handle", nullptr);
    Check(m_oci.OCIHandleAlloc(entry.env, reinterpret_cast<void**>(&server.handle),
                               OCI_HTYPE_SERVER, 0, nullptr),
          u"OCI: Server: Cannot allocate server handle", nullptr);

    // 1. Attach.
    Check(m_oci.OCIServerAttach(server.handle, server.error, OraTextOf(m_service),
                                static_cast<sb4>(ByteLength(m_service)), OCI_DEFAULT),
          u"OCI: Attach: Cannot attach server", server.error);
    // Set after success only, so that DestroyServer detaches just what was attached; session.begun
    // works the same way.
    server.attached = 1;

    // 2. The session's handles.
    server.session = std::make_unique<VOCISession>();
    VOCISession& session = *server.session;
    Check(m_oci.OCIHandleAlloc(entry.env, reinterpret_cast<void**>(&session.error), OCI_HTYPE_ERROR,
                               0, nullptr),
          u"OCI: Session: Cannot allocate error handle", nullptr);
    Check(m_oci.OCIHandleAlloc(entry.env, reinterpret_cast<void**>(&session.context),
                               OCI_HTYPE_SVCCTX, 0, nullptr),
          u"OCI: Session: Cannot allocate service context handle", nullptr);
    // The service context has to know its server before a session can begin on it.
    Check(m_oci.OCIAttrSet(session.context, OCI_HTYPE_SVCCTX, server.handle, 0, OCI_ATTR_SERVER,
                           session.error),
          u"OCI: Session: Cannot set attribute", session.error);
    Check(m_oci.OCIHandleAlloc(entry.env, reinterpret_cast<void**>(&session.user),
                               OCI_HTYPE_SESSION, 0, nullptr),
          u"OCI: Session: Cannot allocate session handle", nullptr);

    // 3. Start it.
    Check(m_oci.OCIAttrSet(session.user, OCI_HTYPE_SESSION, const_cast<char16_t*>(m_user.GetText()),
                           ByteLength(m_user), OCI_ATTR_USERNAME, session.error),
          u"OCI: Session: Start: Cannot set username attribute", session.error);
    Check(m_oci.OCIAttrSet(session.user, OCI_HTYPE_SESSION,
                           const_cast<char16_t*>(m_password.GetText()), ByteLength(m_password),
                           OCI_ATTR_PASSWORD, session.error),
          u"OCI: Session: Start: Cannot set password attribute", session.error);
    // OCI_CRED_RDBMS logs in with the user name and password set just above, so both attributes
    // must be in place by now.
    Check(m_oci.OCISessionBegin(session.context, session.error, session.user, OCI_CRED_RDBMS,
                                OCI_DEFAULT),
          u"OCI: Session: Cannot start session", session.error);
    session.begun = 1;
    // Ties the started session to the context that statements and transactions are run with.
    Check(m_oci.OCIAttrSet(session.context, OCI_HTYPE_SVCCTX, session.user, 0, OCI_ATTR_SESSION,
                           session.error),
          u"OCI: Session: Cannot set user session", session.error);
    // The session has this one statement handle, and every Run reuses it.
    session.statement = std::make_unique<VOCIStatement>();
    Check(m_oci.OCIHandleAlloc(entry.env, reinterpret_cast<void**>(&session.statement->handle),
                               OCI_HTYPE_STMT, 0, nullptr),
          u"OCI: Stmt: Cannot allocate statement handle", nullptr);

    // A new session: its set-up is still to be done and it has no transaction yet.
    entry.dateFormatSet = 0;
    // The ALTER SESSION settings ended with the old session, so their flags are cleared to have
    // them made again. The log is dropped because its statements belonged to a transaction that no
    // longer exists.
    entry.traceSet = 0;
    entry.ClearLog();
}

// Works on a connection in any state of completion, since each step tests its own flag or handle.
// The session ends while its context and error handle still exist, the detach follows, and the
// server's error handle goes last because the detach uses it. The server is moved out first,
// leaving the entry without one from the start.
void VOCIDataSource::DestroyServer(VOCIEnvironment& entry) {
    // Teardown: every result is ignored, as nothing can be done about a failure here.
    std::unique_ptr<VOCIServer> server = std::move(entry.server);
    if (!server)
        return;
    if (server->session) {
        VOCISession& session = *server->session;
        if (session.begun)
            m_oci.OCISessionEnd(session.context, session.error, session.user, OCI_DEFAULT);
        if (session.statement)
            FreeStatement(*session.statement);
        if (session.user)
            m_oci.OCIHandleFree(session.user, OCI_HTYPE_SESSION);
        if (session.context)
            m_oci.OCIHandleFree(session.context, OCI_HTYPE_SVCCTX);
        if (session.error)
            m_oci.OCIHandleFree(session.error, OCI_HTYPE_ERROR);
    }
    if (server->attached)
        m_oci.OCIServerDetach(server->handle, server->error, OCI_DEFAULT);
    if (server->handle)
        m_oci.OCIHandleFree(server->handle, OCI_HTYPE_SERVER);
    if (server->error)
        m_oci.OCIHandleFree(server->error, OCI_HTYPE_ERROR);
}

// FreeResult throws when a locator cannot be freed; that must not stop the handle from being
// freed. Clearing the handle afterwards prevents a second free.
void VOCIDataSource::FreeStatement(VOCIStatement& statement) {
    try {
        FreeResult(statement);
    } catch (const Vantrel::Exception&) {
    }
    if (statement.handle)
        m_oci.OCIHandleFree(statement.handle, OCI_HTYPE_STMT);
    statement.handle = nullptr;
}

void VOCIDataSource::FreeResult(VOCIStatement& statement) {
    // Every locator is freed and the description dropped even when one free fails, so that no
    // locator is freed twice; the first failure is reported afterwards.
    sword failure = OCI_SUCCESS;
    unsigned char* row = statement.rowBuffer.GetData();
    const unsigned int rowSize = statement.rowBuffer.GetSize();
    for (unsigned int i = 0; i < statement.columns.GetCount(); ++i) {
        const VOCIColumn& column = *statement.columns.Get(i);
        // When Run fails while describing, columns exist but the row buffer has not been sized
        // yet; the bounds test then skips them instead of reading past the buffer.
        if (column.defineType != SQLT_CLOB || column.offset + sizeof(OCILobLocator*) > rowSize)
            continue;
        OCILobLocator* locator = nullptr;
        // Columns are packed without padding, so a locator may lie unaligned and has to be copied
        // out.
        std::memcpy(&locator, row + column.offset, sizeof locator);
        // The buffer starts zeroed, so a null here means that the allocation for this column was
        // never reached.
        if (!locator)
            continue;
        std::memset(row + column.offset, 0, sizeof locator);
        sword status = m_oci.OCIDescriptorFree(locator, OCI_DTYPE_LOB);
        if (failure == OCI_SUCCESS && status != OCI_SUCCESS)
            failure = status;
    }
    statement.columnCount = 0;
    statement.columns.RemoveAll();
    statement.rowBuffer.Release();
    // Comes last, when the statement is already empty, so the next call has nothing left over even
    // if this one throws. With no failure it does nothing.
    Check(failure, u"OCI: Stmt: Free: Cannot free LOB descriptor", nullptr);
}

// --- Executing ---

bool VOCIDataSource::Run(VOCIEnvironment& entry, const String& text, VDSColumnList* described) {
    // Runs one text without logging or retrying it and returns true for a query. On return a query
    // has its columns described and defined but no row fetched; any other statement has been
    // carried out and has no columns.
    if (!entry.server || !entry.server->session || !entry.server->session->statement)
        throw VDSHardException(DS_CONNECTION_LOST, LOST_MESSAGE);
    VOCISession& session = *entry.server->session;
    VOCIStatement& statement = *session.statement;
    OCIError* error = session.error;

    // The statement handle is shared by successive texts, so the locators and buffer of the
    // previous result are released before the handle is prepared again.
    FreeResult(statement);
    Check(m_oci.OCIStmtPrepare(statement.handle, error, OraTextOf(text), ByteLength(text),
                               OCI_NTV_SYNTAX, OCI_DEFAULT),
          u"OCI: Stmt: Cannot prepare statement", error);
    ub2 type = 0;
    Check(m_oci.OCIAttrGet(statement.handle, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE,
                           error),
          u"OCI: IsSelect: Cannot get type of statement", error);
    const bool query = type == OCI_STMT_SELECT;
    // The count of 0 for a query executes it without fetching, as the defines are not set up until
    // the columns are known. Other statements need a count of 1 to be carried out once.
    Check(m_oci.OCIStmtExecute(session.context, statement.handle, error, query ? 0 : 1, 0, nullptr,
                               nullptr, OCI_DEFAULT),
          nullptr, error);
    if (!query)
        return false;

    // Describe the columns while the statement has more.
    uint32_t offset = 0;
    // Positions count from 1, and the first one OCIParamGet refuses marks the end of the select
    // list.
    for (ub4 position = 1;; ++position) {
        void* parameter = nullptr;
        if (m_oci.OCIParamGet(statement.handle, OCI_HTYPE_STMT, error, &parameter, position) !=
            OCI_SUCCESS)
            break;
        ub2 dataType = 0;
        Check(m_oci.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &dataType, nullptr, OCI_ATTR_DATA_TYPE,
                               error),
              u"OCI: Stmt: GetFieldInfo: Cannot get type of the column", error);
        ub2 dataSize = 0;
        Check(m_oci.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &dataSize, nullptr, OCI_ATTR_DATA_SIZE,
                               error),
              u"OCI: Stmt: GetFieldInfo: Cannot get size of the column", error);
        // OCI returns a pointer to its own text with a length in bytes and no promise of a
        // terminator, so the name is copied below.
        OraText* name = nullptr;
        ub4 nameLength = 0;
        Check(
            m_oci.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, error),
            u"OCI: Stmt: GetFieldInfo: Cannot get name of the column", error);
        ub1 form = 0;
        Check(m_oci.OCIAttrGet(parameter, OCI_DTYPE_PARAM, &form, nullptr, OCI_ATTR_CHARSET_FORM,
                               error),
              u"OCI: Stmt: GetFieldInfo: Cannot get charset form of the column", error);

        // For the implicit form the size is in bytes of the database character set, which can grow
        // to two bytes each in UTF-16. A column described with 10 bytes gets a size of 20, and as
        // a VARCHAR a buffer of 22.
        const uint32_t size = form == SQLCS_IMPLICIT ? 2u * dataSize : dataSize;
        const ColumnType columnType = TypeOfColumn(dataType, size);
        VOCIColumn* column = new VOCIColumn;
        column->defineType = columnType.defineType;
        column->bufferSize = columnType.bufferSize;
        // Columns follow one another without gaps: a NUMBER followed by that 22-byte VARCHAR lie
        // at 0 and 8 in a row of 30 bytes.
        column->offset = offset;
        column->charsetForm = form;
        statement.columns.Add(column);
        offset += columnType.bufferSize;
        if (described) {
            VDSColumn* record = new VDSColumn;
            // One element more than the name has characters, all zero, supplies the terminator: 4
            // bytes of name make 3 elements.
            std::vector<char16_t> chars(nameLength / sizeof(char16_t) + 1, 0);
            if (name && nameLength)
                std::memcpy(chars.data(), name, nameLength / sizeof(char16_t) * sizeof(char16_t));
            record->name = chars.data();
            record->type = columnType.datumType;
            // The size reported to the caller is that of the fetch buffer in bytes, terminator
            // included, not the declared column length.
            record->size = static_cast<int>(columnType.bufferSize);
            described->Add(record);
        }
    }
    statement.columnCount = static_cast<int>(statement.columns.GetCount());
    // Sized once, after the offsets are known. The defines below store addresses inside this
    // buffer, so it must not be resized until the next FreeResult. The zero filling lets
    // FreeResult recognise locators that were never allocated.
    statement.rowBuffer.SetSizeFilled(offset, 0);
    unsigned char* row = statement.rowBuffer.GetData();

    for (int i = 0; i < statement.columnCount; ++i) {
        const VOCIColumn& column = *statement.columns.Get(i);
        if (column.defineType != SQLT_CLOB)
            continue;
        void* locator = nullptr;
        // OCI fetches a CLOB into an existing locator, so each such column needs one in its slot
        // before the define.
        Check(m_oci.OCIDescriptorAlloc(entry.env, &locator, OCI_DTYPE_LOB, 0, nullptr),
              u"OCI: Stmt: Execute: Cannot allocate LOB descriptor", error);
        std::memcpy(row + column.offset, &locator, sizeof locator);
    }

    for (int i = 0; i < statement.columnCount; ++i) {
        VOCIColumn& column = *statement.columns.Get(i);
        OCIDefine* define = nullptr;
        // OCI keeps the addresses of the slot and of the indicator and writes to them on every
        // fetch, so the column object must stay where it is as long as the result lives.
        Check(m_oci.OCIDefineByPos(statement.handle, &define, error, static_cast<ub4>(i + 1),
                                   row + column.offset, static_cast<sb4>(column.bufferSize),
                                   column.defineType, &column.indicator, nullptr, nullptr,
                                   OCI_DEFAULT),
              u"OCI: Stmt: BindColumn: Cannot bind column", error);
        if (!IsTextDefine(column.defineType))
            continue;
        // Text comes as UTF-16 whatever the column's character set.
        ub4 maximum = column.bufferSize / 2;
        // The limit is in characters, terminator included: 11 for a buffer of 22 bytes.
        Check(m_oci.OCIAttrSet(define, OCI_HTYPE_DEFINE, &maximum, 0, OCI_ATTR_MAXDATA_SIZE, error),
              u"OCI: Stmt: GetFieldInfo: Cannot set the max data size of the column", error);
        // The form is set before the character set id, because setting the form can put the id
        // back to its default.
        ub1 nationalForm = SQLCS_NCHAR;
        Check(m_oci.OCIAttrSet(define, OCI_HTYPE_DEFINE, &nationalForm, 0, OCI_ATTR_CHARSET_FORM,
                               error),
              u"OCI: Stmt: BindColumn: Cannot set define charset", error);
        ub2 charset = OCI_UTF16ID;
        Check(m_oci.OCIAttrSet(define, OCI_HTYPE_DEFINE, &charset, 0, OCI_ATTR_CHARSET_ID, error),
              u"OCI: Stmt: BindColumn: Cannot set define charset", error);
    }
    return true;
}

// The text is logged before it runs, so that when a deadlock is caught it is already the last
// entry of the log, where Replay expects it. Failures of the data source leave with the statement
// text attached.
void VOCIDataSource::Execute(VOCIEnvironment& entry, const String& text, VDSColumnList* described) {
    entry.LogStatement(text);
    try {
        bool answered = false;
        try {
            answered = Run(entry, text, described);
        } catch (const VDSSoftException& failure) {
            // Only a deadlock is worth another try; an integrity error would come back the same.
            if (failure.GetCode() != DS_DEADLOCK)
                throw;
            // Recovering means rolling back, which also undoes the earlier statements of the
            // transaction, so the whole log runs again and not just this text.
            answered = Replay(entry, described);
        }
        if (answered)
            entry.SetLastAnswered();
    } catch (const VDSException& failure) {
        Vantrel::Database::ThrowWithStatement(failure, text);
    } catch (const VThreadTerminated&) {
        throw;
    } catch (...) {
        Vantrel::Database::ThrowUnhandled(text);
    }
}

// Repeats the logged transaction after a deadlock and returns what Run gave for the last statement
// it ran. Run is called directly and not through Execute, so the statements are not logged a
// second time and a new deadlock does not nest another replay.
bool VOCIDataSource::Replay(VOCIEnvironment& entry, VDSColumnList* described) {
    if (!entry.ReplayIsSafe()) {
        // Writes that carry values read earlier in the transaction cannot be run again without
        // those reads: the owner must redo the whole unit of work.
        Rollback(entry);
        Vantrel::Database::ThrowDeadlock();
    }
    for (unsigned int attempt = 0; attempt < REPLAY_ATTEMPTS; ++attempt) {
        // Rollback leaves the log alone, so each attempt works through the same statements from
        // the beginning.
        Rollback(entry); // its own failure passes on
        Pause(REPLAY_PAUSE);
        bool deadlocked = false;
        bool answered = false;
        const unsigned int count = entry.GetLogCount();
        for (unsigned int i = 0; i < count && !deadlocked; ++i) {
            const bool last = i + 1 == count;
            const String text = entry.GetLogged(i);
            // Whether a statement may be left out depends on its being the last: that one is the
            // statement the caller is waiting for.
            if (VConnectionPool::IsSkippedOnReplay(text, last))
                continue;
            try {
                // Only the last statement fills the caller's column list; the columns of earlier
                // queries are of no use to it.
                answered = Run(entry, text, last ? described : nullptr);
            } catch (const VDSException& failure) {
                // Any failure other than a soft deadlock ends the replay. It is reported as a
                // deadlock too, because the earlier work has been rolled back and the caller has
                // to redo the unit of work.
                if (failure.GetCode() != DS_DEADLOCK || !failure.IsSoft())
                    Vantrel::Database::ThrowDeadlock();
                deadlocked = true;
            }
        }
        if (!deadlocked)
            return answered;
        if (described)
            described->RemoveAll(); // the next attempt describes the columns again
    }
    Vantrel::Database::ThrowDeadlock();
}

// Leaves the statement log as it is; callers that end a unit of work clear it themselves.
void VOCIDataSource::Commit(VOCIEnvironment& entry) {
    if (!entry.server || !entry.server->session)
        throw VDSHardException(DS_CONNECTION_LOST, LOST_MESSAGE);
    VOCISession& session = *entry.server->session;
    Check(m_oci.OCITransCommit(session.context, session.error, OCI_DEFAULT), COMMIT_CONTEXT,
          session.error);
}

// Also leaves the log untouched, which Replay relies on.
void VOCIDataSource::Rollback(VOCIEnvironment& entry) {
    if (!entry.server || !entry.server->session)
        throw VDSHardException(DS_CONNECTION_LOST, LOST_MESSAGE);
    VOCISession& session = *entry.server->session;
    Check(m_oci.OCITransRollback(session.context, session.error, OCI_DEFAULT), ROLLBACK_CONTEXT,
          session.error);
}

// Execute logs the text like any other, so the log is cleared afterwards; otherwise a later replay
// would repeat the set-up as part of a caller's transaction. The commit would also commit pending
// work, so this belongs before the entry is put to use.
void VOCIDataSource::ExecuteSetup(VOCIEnvironment& entry, const char16_t* text) {
    Execute(entry, String(text));
    Commit(entry);
    entry.ClearLog();
    Commit(entry);
}

// --- Acquisition steps ---

void VOCIDataSource::TestLostEntry(VPoolEntry& poolEntry) {
    // A rollback serves as the probe, as it needs an answer from the server. When it succeeds the
    // session is kept; otherwise the entry is connected anew, at most one entry at a time.
    VOCIEnvironment& entry = static_cast<VOCIEnvironment&>(poolEntry);
    if (entry.server && entry.server->session && entry.server->session->begun) {
        try {
            Rollback(entry);
            return; // the session is still there
        } catch (const VDSException&) {
        }
    }
    VScopedLock lock(m_reconnectMutex);
    // Read after the lock is obtained, since waiting for another thread's attempt can take long.
    const time_t now = CurrentTime();
    // Without this, a clock set back would make the difference below negative and refuse attempts
    // until the old time came round again.
    if (now < m_reconnectStamp)
        m_reconnectStamp = 0; // the clock went back
    // If an attempt failed at 1000, a call at 1030 throws at once and one at 1060 tries again.
    if (m_reconnectStamp != 0 && now - m_reconnectStamp < RECONNECT_INTERVAL)
        throw VDSHardException(DS_CONNECTION_LOST, LOST_MESSAGE);
    // Set before the attempt, so that it stands if ConnectEntry throws. Success clears it, and the
    // next lost entry can then reconnect without waiting.
    m_reconnectStamp = now;
    ConnectEntry(entry); // a failure leaves the stamp, so others wait out the interval
    m_reconnectStamp = 0;
}

void VOCIDataSource::RunTraceSetup(VPoolEntry& poolEntry) {
    VOCIEnvironment& entry = static_cast<VOCIEnvironment&>(poolEntry);
    ExecuteSetup(entry, u"ALTER SESSION SET TIMED_STATISTICS = TRUE");
    ExecuteSetup(entry, u"ALTER SESSION SET SQL_TRACE = TRUE");
    // Reached only when both statements succeeded; after a failure the flag stays unset.
    entry.traceSet = 1;
}

void VOCIDataSource::RunSessionSetup(VPoolEntry& poolEntry) {
    VOCIEnvironment& entry = static_cast<VOCIEnvironment&>(poolEntry);
    // Makes this session convert between dates and text in one fixed format, whatever the server's
    // default is.
    ExecuteSetup(entry, u"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD HH24:MI:SS'");
    entry.dateFormatSet = 1;
}

// --- Catalogue and large objects ---

void VOCIDataSource::GetColumns(const String& table, VDSColumnList& columns) {
    // The entry is borrowed for this call alone, and each way out releases it exactly once, with
    // its log cleared and a commit attempted.
    VOCIEnvironment& entry = static_cast<VOCIEnvironment&>(*m_pool.Acquire());
    try {
        // The condition is never true, so no row comes back, yet the query is described in full.
        Execute(entry, FormatString(u"SELECT * FROM %s WHERE 0=1", table), &columns);
        entry.ClearLog();
        Commit(entry);
    } catch (...) {
        // The clean-up is tried after a failure as well. If it fails too, its own exception is the
        // one that leaves; otherwise the original is rethrown.
        try {
            entry.ClearLog();
            Commit(entry);
        } catch (...) {
            m_pool.Release(&entry);
            throw;
        }
        m_pool.Release(&entry);
        throw;
    }
    m_pool.Release(&entry);
}

// Runs nothing itself: it builds one PL/SQL block and hands it back as the single element of
// statements. The block locks the row, empties the CLOB and appends the text piece by piece. At
// least one key field is needed to complete the WHERE clause.
void VOCIDataSource::WriteLob(const String& table, const String& column,
                              const VStringArray& keyFields, const VStringArray& keyValues,
                              const String& text, VStringArray& statements) {
    statements.RemoveAll();
    String block;
    block.SetGrowBy(text.GetLength() + 256);
    block.Printf(u"BEGIN SELECT %s INTO ParamPkg.LOB_LOC FROM %s WHERE ", column, table);
    for (unsigned int i = 0; i < keyFields.GetCount(); ++i) {
        if (i > 0)
            block += u" AND ";
        // Values go in exactly as given, so they must already be SQL literals: field ID with value
        // 7 gives "ID=7". keyValues must have an element for every key field.
        block += FormatString(u"%s=%s", *keyFields.Get(i), *keyValues.Get(i));
    }
    // A LOB may be changed only while its row is locked, hence FOR UPDATE. Trimming to 0 removes
    // the old content, as WRITEAPPEND adds at the end.
    block += u" FOR UPDATE;\nDBMS_LOB.TRIM(ParamPkg.LOB_LOC,0);\n";

    // A chunk ends after a line feed followed by "#", at LOB_CHUNK characters, or at the end;
    // an empty text is one empty chunk.
    const unsigned int length = text.GetLength();
    unsigned int start = 0;
    // A text of 9000 characters without such a break gives chunks of 4001, 4001 and 998. "ab\n#c"
    // gives "ab\n" and "#c". The inner loop takes at least one character while any are left, so
    // the outer one always advances.
    do {
        unsigned int end = start;
        while (end < length) {
            ++end;
            if (end - start >= LOB_CHUNK)
                break;
            if (text[end - 1] == u'\n' && end < length && text[end] == u'#')
                break;
        }
        block += u"DBMS_LOB.WRITEAPPEND(ParamPkg.LOB_LOC,";
        // The amount is in characters and must agree with the literal that follows; both come from
        // the same start and end.
        block += String(end - start, 10);
        block += u",";
        block += TextLiteral(GetDialect(), text.Mid(start, end - start));
        block += u");\n";
        start = end;
    } while (start < length);
    // The block commits by itself, so running it also makes permanent whatever else is pending on
    // that connection.
    block += u"COMMIT;\nEND;";
    statements.AddStringCopy(block);
}

// --- Statement ---

VOCIDataSource::Stmt::Stmt(VOCIDataSource& source) : m_source(source) {
    // Registration is what makes Disconnect refuse while this object exists.
    m_source.m_pool.AddStatement(this);
}

VOCIDataSource::Stmt::~Stmt() {
    if (m_entry) {
        VOCIEnvironment& entry = static_cast<VOCIEnvironment&>(*m_entry);
        m_entry = nullptr;
        try {
            m_source.Rollback(entry);
        } catch (const Vantrel::Exception&) {
        }
        // The owner should have released it; a rolled-back connection is safe to lend again
        // once its log is gone, and keeping it would shrink the pool for good.
        entry.ClearLog();
        m_source.m_pool.Release(&entry);
    }
    // Unregistered after the entry has gone back: until then the count keeps Disconnect from
    // destroying the pool in between.
    m_source.m_pool.RemoveStatement(this);
}

// The entry stays with the statement across calls, so that Execute, Fetch and GetData work on the
// same session and the same result.
VOCIEnvironment& VOCIDataSource::Stmt::Take() {
    if (!m_entry)
        m_entry = m_source.m_pool.Acquire();
    return static_cast<VOCIEnvironment&>(*m_entry);
}

void VOCIDataSource::Stmt::Execute(const String& text) {
    m_source.Execute(Take(), text);
}

// Runs a view that takes parameters, as three statements on one connection: look up its ORDER BY
// clause, set the parameters, select from it. names holds the parameter names one after another,
// each ended by a zero and the list closed by an empty one; values holds VSQLDatum pointers in the
// same order.
void VOCIDataSource::Stmt::ExecuteProcView(const String& viewName, const char16_t* names,
                                           const VPointerArray& values) {
    VOCIEnvironment& entry = Take();

    // 1. The view's ORDER BY clause, read in two pieces when it is long.
    String clause;
    m_source.Execute(
        entry,
        FormatString(u"SELECT Clause FROM ProcViewOrderBys WHERE UPPER(ViewName) = UPPER(%s)",
                     viewName.SqlQuote()));
    // Without a row the view is selected with no clause added.
    if (Fetch()) {
        char16_t head[68];
        int64_t length = 0;
        GetData(1, TYPE_TEXT, head, sizeof head, &length);
        clause = head;
        // The first read takes at most 67 characters, as head has 68 places and one is the
        // terminator. A length from 136 bytes on therefore means that more is left, while -1
        // stands for NULL and leaves the clause empty.
        if (length != -1 && length > 135) {
            // For a clause of 100 characters the length is 200, so rest gets 200 / 2 - 66 = 34
            // places: the 33 characters still unread and a terminator.
            std::vector<char16_t> rest(static_cast<size_t>(length / 2 - 66), 0);
            int64_t restLength = 0;
            GetData(1, TYPE_TEXT, rest.data(), static_cast<int64_t>(rest.size() * sizeof(char16_t)),
                    &restLength);
            clause += rest.data();
        }
    }

    // 2. The parameters go into package variables.
    String block(u"BEGIN ");
    const char16_t* name = names ? names : u"";
    for (unsigned int i = 0; i < values.GetCount(); ++i) {
        block += u"ParamPkg.";
        block += name;
        block += u":=";
        // For the names "A" and "B" with the numbers 1 and 2 the block reads "BEGIN
        // ParamPkg.A:=1;ParamPkg.B:=2;END;".
        block += m_source.GetDialect().LiteralText(*static_cast<const VSQLDatum*>(values.GetAt(i)));
        block += u";";
        // Steps over the name and its zero. At the empty name closing the list it stays put, so it
        // never runs past the end.
        if (*name)
            name += std::char_traits<char16_t>::length(name) + 1;
    }
    block += u"END;";
    // Package variables belong to a session, so this block and the select below have to use the
    // same entry.
    m_source.Execute(entry, block);

    // 3. The view itself.
    String select = FormatString(u"SELECT * FROM %s", viewName);
    if (!clause.IsEmpty()) {
        select += u' ';
        select += clause;
    }
    m_source.Execute(entry, select);
}

// Gives 0 after a statement that is not a query, and also when the session is gone, where
// GetRowCount and Fetch throw.
int VOCIDataSource::Stmt::GetColumnCount() {
    VOCIEnvironment& entry = Take();
    if (!entry.server || !entry.server->session || !entry.server->session->statement)
        return 0;
    return static_cast<int16_t>(entry.server->session->statement->columnCount);
}

// For an INSERT, UPDATE or DELETE this is the number of rows processed; for a query it is the
// number fetched so far, not the size of the result.
int VOCIDataSource::Stmt::GetRowCount() {
    VOCIEnvironment& entry = Take();
    if (!entry.server || !entry.server->session || !entry.server->session->statement)
        throw VDSHardException(DS_CONNECTION_LOST, LOST_MESSAGE);
    VOCISession& session = *entry.server->session;
    ub4 rows = 0;
    m_source.Check(m_source.m_oci.OCIAttrGet(session.statement->handle, OCI_HTYPE_STMT, &rows,
                                             nullptr, OCI_ATTR_ROW_COUNT, session.error),
                   u"OCI: Stmt: RowCount: Cannot get OCI_ATTR_ROW_COUNT attribute", session.error);
    // A count the caller acts on is a read: a replay could count differently.
    entry.SetLastAnswered();
    return static_cast<int>(rows);
}

// Fetches one row into the row buffer through the defines made by Run, and returns 0 at the end of
// the rows. The row overwrites the one before, so its values must be read first.
int VOCIDataSource::Stmt::Fetch() {
    VOCIEnvironment& entry = Take();
    if (!entry.server || !entry.server->session || !entry.server->session->statement)
        throw VDSHardException(DS_CONNECTION_LOST, LOST_MESSAGE);
    VOCISession& session = *entry.server->session;
    VOCIStatement& statement = *session.statement;
    const sword status = m_source.m_oci.OCIStmtFetch(statement.handle, session.error, 1,
                                                     OCI_FETCH_NEXT, OCI_DEFAULT);
    m_source.Check(status, u"OCI: Stmt: Fetch: Cannot fetch", session.error);
    for (unsigned int i = 0; i < statement.columns.GetCount(); ++i)
        statement.columns.Get(i)->readPosition = 0;
    return status == OCI_NO_DATA ? 0 : 1;
}

void VOCIDataSource::Stmt::Commit() {
    // Without an entry nothing has been run, so there is nothing to commit. The entry stays
    // borrowed afterwards, unlike in CommitAndRelease.
    if (m_entry)
        m_source.Commit(static_cast<VOCIEnvironment&>(*m_entry));
}

void VOCIDataSource::Stmt::Rollback() {
    if (m_entry)
        m_source.Rollback(static_cast<VOCIEnvironment&>(*m_entry));
}

// Ends the unit of work and gives the connection back even when the commit fails; the failure is
// then passed on. The log is cleared first, so the next borrower never inherits it. Later calls
// may get a different entry.
void VOCIDataSource::Stmt::CommitAndRelease() {
    if (!m_entry)
        return;
    VOCIEnvironment& entry = static_cast<VOCIEnvironment&>(*m_entry);
    entry.ClearLog();
    try {
        m_source.Commit(entry);
    } catch (...) {
        m_entry = nullptr;
        m_source.m_pool.Release(&entry);
        throw;
    }
    m_entry = nullptr;
    m_source.m_pool.Release(&entry);
}

// Parameters are not bound here; values travel as literals in the statement text, as in
// ExecuteProcView.
void VOCIDataSource::Stmt::Bind(int, int, void*, int64_t, int64_t*) {
    Vantrel::ThrowNotImplemented();
}

// Converts one column of the current row, numbered from 1, to the type asked for. Text can be read
// in pieces by repeated calls, and the stored position or the remaining text says where the next
// one starts. A column and type that do not go together throw.
void VOCIDataSource::Stmt::GetData(int columnNumber, int type, void* buffer, int64_t bufferLength,
                                   int64_t* length) {
    VOCIEnvironment& entry = Take();
    if (!entry.server || !entry.server->session || !entry.server->session->statement)
        throw VDSHardException(DS_CONNECTION_LOST, LOST_MESSAGE);
    VOCISession& session = *entry.server->session;
    VOCIStatement& statement = *session.statement;
    if (columnNumber < 1 || columnNumber > statement.columnCount)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    // Clearing up front leaves zeros for a NULL and supplies the terminator of every text copied
    // below.
    if (buffer && bufferLength > 0)
        std::memset(buffer, 0, static_cast<size_t>(bufferLength));
    VOCIColumn& column = *statement.columns.Get(static_cast<unsigned int>(columnNumber - 1));
    // The indicator -1 marks a NULL. It is tested before the types are compared, so a NULL can be
    // read as any type.
    if (column.indicator == -1) {
        if (length)
            *length = -1;
        return;
    }
    unsigned char* place = statement.rowBuffer.GetData() + column.offset;
    // Bytes the caller's buffer has for text, leaving room for the terminator.
    const int64_t room = std::clamp<int64_t>(bufferLength - 2, 0, 0x7FFFFFF0);
    const bool text = type == TYPE_CHAR || type == TYPE_VARCHAR || type == TYPE_TEXT;

    switch (column.defineType) {
    case SQLT_FLT: {
        double value = 0;
        // A NUMBER column has the 8 bytes of a double; a FLOAT column has its described size and
        // may hold a single.
        if (column.bufferSize >= sizeof(double)) {
            std::memcpy(&value, place, sizeof value);
        } else if (column.bufferSize == sizeof(float)) {
            float single = 0;
            std::memcpy(&single, place, sizeof single);
            value = single;
        } else {
            ThrowUnsupported();
        }
        // Depends on the order of the type constants: those from TYPE_SEQUENCE to TYPE_INT take a
        // 4-byte integer. A value of 12.9 is stored as 12.
        if (type >= TYPE_SEQUENCE && type <= TYPE_INT)
            StoreValue(buffer, bufferLength, TruncateToWord(value), length);
        else if (type == TYPE_REAL || type == TYPE_NUMERIC || type == TYPE_MONEY)
            StoreValue(buffer, bufferLength, value, length);
        else if (type == TYPE_BIT)
            StoreValue(buffer, bufferLength, static_cast<uint8_t>(TruncateToWord(value)), length);
        else
            ThrowUnsupported();
        return;
    }
    case SQLT_STR:
    case SQLT_AFC: {
        if (!text)
            ThrowUnsupported();
        const uint32_t capacity = column.bufferSize / sizeof(char16_t);
        uint32_t chars = 0;
        // A fixed-length value may fill its buffer without a terminator, so the count also stops
        // at the capacity.
        for (; chars < capacity; ++chars) {
            char16_t c;
            std::memcpy(&c, place + chars * sizeof c, sizeof c);
            if (c == 0)
                break;
        }
        if (length)
            *length = static_cast<int64_t>(chars) * 2;
        const uint32_t copied = std::min<uint32_t>(chars, static_cast<uint32_t>(room / 2));
        if (buffer && copied)
            std::memcpy(buffer, place, copied * sizeof(char16_t)); // terminated by the clearing
        if (chars > copied && copied > 0) {
            // The rest moves to the front, so the next read of this row's column continues.
            const uint32_t rest = chars - copied;
            // The pieces overlap, hence memmove. With 67 of 100 characters copied, 33 move to the
            // front and a zero goes in at index 33. A read that takes everything moves nothing, so
            // repeating it returns the same piece.
            std::memmove(place, place + copied * sizeof(char16_t), rest * sizeof(char16_t));
            std::memset(place + rest * sizeof(char16_t), 0, sizeof(char16_t));
        }
        return;
    }
    case SQLT_DAT: {
        unsigned char d[7];
        std::memcpy(d, place, sizeof d);
        // Oracle stores century and year each with 100 added; subtracting 101 also makes up for
        // the 100 left in the second byte. 2024 is stored as 120 and 124: 19 * 100 + 124 = 2024.
        // Hour, minute and second are stored with 1 added, so 1 is taken off below.
        const int year = (d[0] - 101) * 100 + d[1];
        if (type == TYPE_DATE || type == TYPE_DATE_MIN || type == TYPE_DATE_MAX)
            StoreValue(buffer, bufferLength, sql_date(year, d[2], d[3]), length);
        else if (type == TYPE_TIME)
            StoreValue(buffer, bufferLength, sql_time(d[4] - 1, d[5] - 1, d[6] - 1), length);
        else if (type == TYPE_DATETIME)
            StoreValue(buffer, bufferLength,
                       sql_datetime(year, d[2], d[3], d[4] - 1, d[5] - 1, d[6] - 1), length);
        else
            ThrowUnsupported();
        return;
    }
    case SQLT_CLOB: {
        if (!text)
            ThrowUnsupported();
        OCILobLocator* locator = nullptr;
        std::memcpy(&locator, place, sizeof locator);
        // Counted in characters for a CLOB, whereas readPosition and room are in bytes; this is
        // why they are halved below.
        ub4 lobLength = 0;
        m_source.Check(
            m_source.m_oci.OCILobGetLength(session.context, session.error, locator, &lobLength),
            u"OCI: Stmt: GetData: Cannot get lenghth of LOB", session.error);
        // An amount of 0 would ask for the whole object in pieces, and a read past the end
        // has nothing to give: neither is asked for.
        ub4 amount = static_cast<ub4>(room / 2);
        // LOB offsets count from 1. With room for 134 bytes the first call reads 67 characters
        // from offset 1 and the second goes on from 68.
        if (buffer && amount > 0 && column.readPosition / 2 < lobLength)
            m_source.Check(m_source.m_oci.OCILobRead(session.context, session.error, locator,
                                                     &amount, column.readPosition / 2 + 1, buffer,
                                                     static_cast<ub4>(room), nullptr, nullptr,
                                                     OCI_UTF16ID, column.charsetForm),
                           u"OCI: Stmt: GetData: Cannot read LOB", session.error);
        column.readPosition += static_cast<uint32_t>(room);
        // Unlike the text columns above, this reports the length of the whole object on each call,
        // not what is left of it.
        if (length)
            *length = static_cast<int64_t>(lobLength) * 2;
        return;
    }
    default:
        ThrowUnsupported();
    }
}
