#include "data/sources/ODBCApi.h"

#include "base/VDynamicLibrary.h"

#include <cstring>

namespace ODBC {

namespace {

// The driver manager and the installer library of this platform.
constexpr const char16_t* MANAGER_LIBRARY = u"libodbc.so.2";
constexpr const char16_t* INSTALLER_LIBRARY = u"libodbcinst.so.2";

// The names in binding order; each slot of the table receives the address of its name.
constexpr const char16_t* NAMES[] = {
    u"SQLConfigDataSourceW", u"SQLGetDiagRecW",     u"SQLAllocHandle",    u"SQLFreeHandle",
    u"SQLSetEnvAttr",        u"SQLSetConnectAttrW", u"SQLGetStmtAttrW",   u"SQLSetStmtAttrW",
    u"SQLGetInfoW",          u"SQLEndTran",         u"SQLExecDirectW",    u"SQLNumResultCols",
    u"SQLFreeStmt",          u"SQLCancel",          u"SQLRowCount",       u"SQLBindCol",
    u"SQLSetDescField",      u"SQLGetData",         u"SQLFetch",          u"SQLCloseCursor",
    u"SQLConnectW",          u"SQLDisconnect",      u"SQLTablesW",        u"SQLColumnsW",
    u"SQLPrimaryKeysW",      u"SQLForeignKeysW",    u"SQLDriverConnectW", u"SQLBindParameter",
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

bool EntryPoints::Bind() {
    if (m_bound)
        return true;
    m_manager = std::make_unique<VDynamicLibrary>(MANAGER_LIBRARY);
    m_installer = std::make_unique<VDynamicLibrary>(INSTALLER_LIBRARY);
    void* addresses[NAME_COUNT] = {};
    bool complete = true;
    for (unsigned int i = 0; i < NAME_COUNT && complete; ++i) {
        addresses[i] = m_manager->GetFunction(NAMES[i]);
        if (!addresses[i])
            addresses[i] = m_installer->GetFunction(NAMES[i]);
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
    SQLBindParameter = addresses[n++];
    m_bound = true;
    return true;
}

void EntryPoints::Unbind() {
    EntryPoints* self = this;
    // Every pointer slot back to null; the libraries go last.
    std::unique_ptr<VDynamicLibrary> manager = std::move(self->m_manager);
    std::unique_ptr<VDynamicLibrary> installer = std::move(self->m_installer);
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
    m_bound = false;
}

} // namespace ODBC
