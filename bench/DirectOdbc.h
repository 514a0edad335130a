// A connection driven straight through the ODBC API, the baseline the data-layer benchmarks
// compare against.
#pragma once

#include "data/sources/ODBCApi.h"

#include <string>

namespace ODBC {

// A plain ODBC connection: autocommit on for administration, off for the measured loops.
class DirectOdbc {
public:
    explicit DirectOdbc(const std::u16string& connection) {
        m_api.Bind();
        m_api.SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &m_env);
        m_api.SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        m_api.SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        ok = Succeeded(m_api.SQLDriverConnectW(m_dbc, nullptr, connection.c_str(),
                                               static_cast<SQLSMALLINT>(connection.size()), nullptr,
                                               0, nullptr, SQL_DRIVER_NOPROMPT));
        m_api.SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
    }
    ~DirectOdbc() {
        m_api.SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        m_api.SQLDisconnect(m_dbc);
        m_api.SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_api.SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    void ManualCommit() {
        m_api.SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    }
    void Exec(const std::u16string& text) {
        m_api.SQLExecDirectW(stmt, text.c_str(), SQL_NTS);
        m_api.SQLFreeStmt(stmt, SQL_CLOSE);
    }
    void Commit() { m_api.SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT); }
    EntryPoints& Api() { return m_api; }

    bool ok = false;
    SQLHSTMT stmt = nullptr;

private:
    EntryPoints m_api;
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
};

} // namespace ODBC
