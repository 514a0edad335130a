#include "data/sources/ODBCApi.h"

#include "base/VDynamicLibrary.h"
#include "platform/CharacterSet.h"

#include <cstring>

namespace ODBC {

namespace {

// The driver manager and the installer library of this platform.
constexpr const char16_t* MANAGER_LIBRARY = u"libodbc.so.2";
constexpr const char16_t* INSTALLER_LIBRARY = u"libodbcinst.so.2";
// The SQLite engine that the SQLite3 driver runs in this process.
constexpr const char16_t* SQLITE_LIBRARY = u"libsqlite3.so.0";

// The names in binding order; each slot of the table receives the address of its name.
constexpr const char16_t* NAMES[] = {
    u"SQLConfigDataSourceW", u"SQLGetDiagRecW",     u"SQLAllocHandle",    u"SQLFreeHandle",
    u"SQLSetEnvAttr",        u"SQLSetConnectAttrW", u"SQLGetStmtAttrW",   u"SQLSetStmtAttrW",
    u"SQLGetInfoW",          u"SQLEndTran",         u"SQLExecDirectW",    u"SQLNumResultCols",
    u"SQLFreeStmt",          u"SQLCancel",          u"SQLRowCount",       u"SQLBindCol",
    u"SQLSetDescField",      u"SQLGetData",         u"SQLFetch",          u"SQLCloseCursor",
    u"SQLConnectW",          u"SQLDisconnect",      u"SQLTablesW",        u"SQLColumnsW",
    u"SQLPrimaryKeysW",      u"SQLForeignKeysW",    u"SQLDriverConnectW", u"SQLBindParameter",
    u"SQLExecDirect",        u"SQLPrepare",         u"SQLExecute",        u"SQLPrepareW",
    u"SQLMoreResults",
};
constexpr unsigned int NAME_COUNT = sizeof(NAMES) / sizeof(NAMES[0]);

template <typename F>
void Store(F& slot, void* address) {
    static_assert(sizeof(F) == sizeof(void*));
    std::memcpy(&slot, &address, sizeof(void*));
}

} // namespace

EntryPoints::EntryPoints() = default;

EntryPoints::~EntryPoints() {
    Unbind();
}

namespace {

// The SQLite engine counts the memory it holds (which nothing here reads) under a lock taken
// around every block it allocates or frees, some twenty thousand in a timesheet save. The count
// can be turned off only before the engine's first use, that is before the driver's first
// connection: the engine is loaded here, before the driver manager, and stays loaded, so that
// the driver finds it set up. Without the library there is nothing to set up.
void SetUpEmbeddedEngine() {
    static const VDynamicLibrary* engine = new VDynamicLibrary(SQLITE_LIBRARY);
    constexpr int kConfigMemoryStatus = 9; // the engine's SQLITE_CONFIG_MEMSTATUS
    if (void* address = engine->GetFunction(u"sqlite3_config")) {
        int (*config)(int, ...) = nullptr;
        Store(config, address);
        config(kConfigMemoryStatus, 0);
    }
}

} // namespace

// The driver manager and the installer library are loaded once and stay loaded: they keep
// process-wide state (their configuration cache, the drivers they loaded) that unloading them
// would strand, a little more at every load. The character set is made UTF-8 first: the manager
// converts the wide text of SQLite's narrow driver through it, and in the "C" locale it would
// store a character beyond ASCII as its low byte, on whichever connection (the server's own, a
// setup script's, a tool's) comes first.
const VDynamicLibrary& Library(const char16_t* name) {
    static const bool engineSetUp =
        (Vantrel::Platform::UseUtf8CharacterSet(), SetUpEmbeddedEngine(), true);
    (void)engineSetUp;
    static const VDynamicLibrary* manager = new VDynamicLibrary(MANAGER_LIBRARY);
    static const VDynamicLibrary* installer = new VDynamicLibrary(INSTALLER_LIBRARY);
    return name == MANAGER_LIBRARY ? *manager : *installer;
}

bool EntryPoints::Bind() {
    if (m_bound)
        return true;
    const VDynamicLibrary& manager = Library(MANAGER_LIBRARY);
    const VDynamicLibrary& installer = Library(INSTALLER_LIBRARY);
    void* addresses[NAME_COUNT] = {};
    bool complete = true;
    for (unsigned int i = 0; i < NAME_COUNT && complete; ++i) {
        addresses[i] = manager.GetFunction(NAMES[i]);
        if (!addresses[i])
            addresses[i] = installer.GetFunction(NAMES[i]);
        complete = addresses[i] != nullptr;
    }
    if (!complete) {
        Unbind();
        return false;
    }
    unsigned int n = 0;
    Store(SQLConfigDataSourceW, addresses[n++]);
    Store(SQLGetDiagRecW, addresses[n++]);
    Store(SQLAllocHandle, addresses[n++]);
    Store(SQLFreeHandle, addresses[n++]);
    Store(SQLSetEnvAttr, addresses[n++]);
    Store(SQLSetConnectAttrW, addresses[n++]);
    Store(SQLGetStmtAttrW, addresses[n++]);
    Store(SQLSetStmtAttrW, addresses[n++]);
    Store(SQLGetInfoW, addresses[n++]);
    Store(SQLEndTran, addresses[n++]);
    Store(SQLExecDirectW, addresses[n++]);
    Store(SQLNumResultCols, addresses[n++]);
    Store(SQLFreeStmt, addresses[n++]);
    Store(SQLCancel, addresses[n++]);
    Store(SQLRowCount, addresses[n++]);
    Store(SQLBindCol, addresses[n++]);
    Store(SQLSetDescField, addresses[n++]);
    Store(SQLGetData, addresses[n++]);
    Store(SQLFetch, addresses[n++]);
    Store(SQLCloseCursor, addresses[n++]);
    Store(SQLConnectW, addresses[n++]);
    Store(SQLDisconnect, addresses[n++]);
    SQLTablesW = addresses[n++];
    Store(SQLColumnsW, addresses[n++]);
    SQLPrimaryKeysW = addresses[n++];
    SQLForeignKeysW = addresses[n++];
    Store(SQLDriverConnectW, addresses[n++]);
    Store(SQLBindParameter, addresses[n++]);
    Store(SQLExecDirect, addresses[n++]);
    Store(SQLPrepare, addresses[n++]);
    Store(SQLExecute, addresses[n++]);
    Store(SQLPrepareW, addresses[n++]);
    Store(SQLMoreResults, addresses[n++]);
    m_bound = true;
    return true;
}

void EntryPoints::Unbind() {
    SQLConfigDataSourceW = nullptr;
    SQLGetDiagRecW = nullptr;
    SQLAllocHandle = nullptr;
    SQLFreeHandle = nullptr;
    SQLSetEnvAttr = nullptr;
    SQLSetConnectAttrW = nullptr;
    SQLGetStmtAttrW = nullptr;
    SQLSetStmtAttrW = nullptr;
    SQLGetInfoW = nullptr;
    SQLEndTran = nullptr;
    SQLExecDirectW = nullptr;
    SQLNumResultCols = nullptr;
    SQLFreeStmt = nullptr;
    SQLCancel = nullptr;
    SQLRowCount = nullptr;
    SQLBindCol = nullptr;
    SQLSetDescField = nullptr;
    SQLGetData = nullptr;
    SQLFetch = nullptr;
    SQLCloseCursor = nullptr;
    SQLConnectW = nullptr;
    SQLDisconnect = nullptr;
    SQLTablesW = nullptr;
    SQLColumnsW = nullptr;
    SQLPrimaryKeysW = nullptr;
    SQLForeignKeysW = nullptr;
    SQLDriverConnectW = nullptr;
    SQLBindParameter = nullptr;
    SQLExecDirect = nullptr;
    SQLPrepare = nullptr;
    SQLExecute = nullptr;
    SQLPrepareW = nullptr;
    SQLMoreResults = nullptr;
    m_bound = false;
}

} // namespace ODBC
