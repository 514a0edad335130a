// The ODBC 3 driver-manager interface as the data source binds it at run time: the types,
// the constants it uses, and the table of entry points. SQLWCHAR is UTF-16.
#pragma once

#include <cstdint>

namespace ODBC {

using SQLHANDLE = void*;
using SQLHENV = void*;
using SQLHDBC = void*;
using SQLHSTMT = void*;
using SQLHDESC = void*;
using SQLHWND = void*;
using SQLPOINTER = void*;
using SQLRETURN = int16_t;
using SQLSMALLINT = int16_t;
using SQLUSMALLINT = uint16_t;
using SQLINTEGER = int32_t;
using SQLUINTEGER = uint32_t;
using SQLLEN = int64_t;
using SQLULEN = uint64_t;
using SQLWCHAR = char16_t;
using SQLCHAR = unsigned char;

constexpr SQLRETURN SQL_SUCCESS = 0;
constexpr SQLRETURN SQL_SUCCESS_WITH_INFO = 1;
constexpr SQLRETURN SQL_NO_DATA = 100;
constexpr SQLRETURN SQL_ERROR = -1;
constexpr SQLRETURN SQL_INVALID_HANDLE = -2;

inline bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

constexpr SQLSMALLINT SQL_HANDLE_ENV = 1;
constexpr SQLSMALLINT SQL_HANDLE_DBC = 2;
constexpr SQLSMALLINT SQL_HANDLE_STMT = 3;
constexpr SQLSMALLINT SQL_HANDLE_DESC = 4;

constexpr SQLINTEGER SQL_ATTR_ODBC_VERSION = 200;
constexpr uintptr_t SQL_OV_ODBC3 = 3;
constexpr SQLINTEGER SQL_ATTR_AUTOCOMMIT = 102;
constexpr uintptr_t SQL_AUTOCOMMIT_OFF = 0;
constexpr uintptr_t SQL_AUTOCOMMIT_ON = 1;
constexpr SQLINTEGER SQL_ATTR_CURRENT_CATALOG = 109;
constexpr SQLINTEGER SQL_IS_UINTEGER = -5;
constexpr SQLINTEGER SQL_NTS = -3;
constexpr SQLINTEGER SQL_ATTR_APP_ROW_DESC = 10010;

constexpr SQLSMALLINT SQL_COMMIT = 0;
constexpr SQLSMALLINT SQL_ROLLBACK = 1;

constexpr SQLUSMALLINT SQL_CLOSE = 0;
constexpr SQLUSMALLINT SQL_UNBIND = 2;

constexpr SQLUSMALLINT SQL_DRIVER_NOPROMPT = 0;

constexpr SQLUSMALLINT SQL_DRIVER_NAME = 6;
constexpr SQLUSMALLINT SQL_SEARCH_PATTERN_ESCAPE = 14;
constexpr SQLUSMALLINT SQL_DBMS_NAME = 17;
constexpr SQLUSMALLINT SQL_PROCEDURES = 21;
constexpr SQLUSMALLINT SQL_DATA_SOURCE_READ_ONLY = 25;
constexpr SQLUSMALLINT SQL_TXN_CAPABLE = 46;
constexpr SQLUSMALLINT SQL_GETDATA_EXTENSIONS = 81;
constexpr SQLUINTEGER SQL_GD_ANY_COLUMN = 1;
constexpr SQLUINTEGER SQL_GD_BOUND = 8;

constexpr SQLSMALLINT SQL_DESC_TYPE = 1002;
constexpr SQLSMALLINT SQL_DESC_PRECISION = 1005;
constexpr SQLSMALLINT SQL_DESC_SCALE = 1006;
constexpr SQLSMALLINT SQL_NUMERIC = 2;

constexpr SQLSMALLINT SQL_C_CHAR = 1;
constexpr SQLSMALLINT SQL_C_WCHAR = -8;
constexpr SQLSMALLINT SQL_C_SLONG = -16;
constexpr SQLSMALLINT SQL_C_ULONG = -18;
constexpr SQLSMALLINT SQL_C_SSHORT = -15;
constexpr SQLSMALLINT SQL_C_DOUBLE = 8;
constexpr SQLSMALLINT SQL_C_DATE = 9;
constexpr SQLSMALLINT SQL_C_TIME = 10;
constexpr SQLSMALLINT SQL_C_TIMESTAMP = 11;
constexpr SQLSMALLINT SQL_C_BIT = -7;

constexpr SQLSMALLINT SQL_C_SBIGINT = -25;
constexpr SQLSMALLINT SQL_BIGINT = -5;
constexpr SQLSMALLINT SQL_DOUBLE = 8;
constexpr SQLSMALLINT SQL_VARCHAR = 12;
constexpr SQLSMALLINT SQL_WVARCHAR = -9;
constexpr SQLSMALLINT SQL_PARAM_INPUT = 1;
constexpr SQLUSMALLINT SQL_RESET_PARAMS = 3;

constexpr SQLLEN SQL_NULL_DATA = -1;
constexpr SQLLEN SQL_NO_TOTAL = -4;

constexpr int ODBC_ADD_DSN = 1;

// The driver manager's entry points, bound by name.
struct EntryPoints {
    EntryPoints();
    ~EntryPoints();
    EntryPoints(const EntryPoints&) = delete;
    EntryPoints& operator=(const EntryPoints&) = delete;

    // Binds every name in the driver manager or, failing that, the installer library (both
    // loaded at the first call and kept for the life of the process); false, with every
    // pointer null, when a name is missing. Nothing to do when already bound.
    bool Bind();
    bool IsBound() const { return m_bound; }
    // Clears every pointer.
    void Unbind();

    int (*SQLConfigDataSourceW)(SQLHWND, int, const SQLWCHAR*, const SQLWCHAR*) = nullptr;
    SQLRETURN(*SQLGetDiagRecW)
    (SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT,
     SQLSMALLINT*) = nullptr;
    SQLRETURN (*SQLAllocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*) = nullptr;
    SQLRETURN (*SQLFreeHandle)(SQLSMALLINT, SQLHANDLE) = nullptr;
    SQLRETURN (*SQLSetEnvAttr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN (*SQLSetConnectAttrW)(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN(*SQLGetStmtAttrW)
    (SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) = nullptr;
    SQLRETURN (*SQLSetStmtAttrW)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN(*SQLGetInfoW)
    (SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*) = nullptr;
    SQLRETURN (*SQLEndTran)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) = nullptr;
    SQLRETURN (*SQLExecDirectW)(SQLHSTMT, const SQLWCHAR*, SQLINTEGER) = nullptr;
    SQLRETURN (*SQLNumResultCols)(SQLHSTMT, SQLSMALLINT*) = nullptr;
    SQLRETURN (*SQLFreeStmt)(SQLHSTMT, SQLUSMALLINT) = nullptr;
    SQLRETURN (*SQLCancel)(SQLHSTMT) = nullptr;
    SQLRETURN (*SQLRowCount)(SQLHSTMT, SQLLEN*) = nullptr;
    SQLRETURN(*SQLBindCol)
    (SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) = nullptr;
    SQLRETURN(*SQLSetDescField)
    (SQLHDESC, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER) = nullptr;
    SQLRETURN(*SQLGetData)
    (SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) = nullptr;
    SQLRETURN (*SQLFetch)(SQLHSTMT) = nullptr;
    SQLRETURN (*SQLCloseCursor)(SQLHSTMT) = nullptr;
    SQLRETURN(*SQLConnectW)
    (SQLHDBC, const SQLWCHAR*, SQLSMALLINT, const SQLWCHAR*, SQLSMALLINT, const SQLWCHAR*,
     SQLSMALLINT) = nullptr;
    SQLRETURN (*SQLDisconnect)(SQLHDBC) = nullptr;
    void* SQLTablesW = nullptr;
    SQLRETURN(*SQLColumnsW)
    (SQLHSTMT, const SQLWCHAR*, SQLSMALLINT, const SQLWCHAR*, SQLSMALLINT, const SQLWCHAR*,
     SQLSMALLINT, const SQLWCHAR*, SQLSMALLINT) = nullptr;
    void* SQLPrimaryKeysW = nullptr;
    void* SQLForeignKeysW = nullptr;
    SQLRETURN(*SQLDriverConnectW)
    (SQLHDBC, SQLHWND, const SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
     SQLUSMALLINT) = nullptr;
    SQLRETURN(*SQLBindParameter)
    (SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
     SQLPOINTER, SQLLEN, SQLLEN*) = nullptr;
    // The narrow form, for drivers that take statement text only as UTF-8 bytes.
    SQLRETURN (*SQLExecDirect)(SQLHSTMT, const SQLCHAR*, SQLINTEGER) = nullptr;
    // A statement prepared once (narrow text, as above) and executed again and again.
    SQLRETURN (*SQLPrepare)(SQLHSTMT, const SQLCHAR*, SQLINTEGER) = nullptr;
    SQLRETURN (*SQLExecute)(SQLHSTMT) = nullptr;
    // The same for drivers that take wide text.
    SQLRETURN (*SQLPrepareW)(SQLHSTMT, const SQLWCHAR*, SQLINTEGER) = nullptr;
    // The next result of a text of several statements.
    SQLRETURN (*SQLMoreResults)(SQLHSTMT) = nullptr;

private:
    bool m_bound = false;
};

} // namespace ODBC
