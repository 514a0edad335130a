#include "setup/ProductChoice.h"

namespace {

bool Is(const Vantrel::String& text, const char16_t* other) {
    return text.CompareIgnoringCase(Vantrel::String(other)) == 0;
}

bool IsPlainValue(const Vantrel::String& value) {
    for (unsigned int i = 0; i < value.GetLength(); ++i) {
        const char16_t c = value[i];
        if (c == u';' || c == u'{' || c == u'}')
            return false;
    }
    return true;
}

} // namespace

int GetDbmsType(const VInstallerBlock* block) {
    const Vantrel::String dbType = ReadVariable(block, "DBTYPE");
    const Vantrel::String sqlType = ReadVariable(block, "SQLTYPE");
    if (Is(dbType, u"ACCESS"))
        return 1;
    if (Is(dbType, u"SQLITE"))
        return 5;
    if (Is(sqlType, u"ORACLE"))
        return 3;
    if (Is(sqlType, u"SQL"))
        return 2;
    if (Is(sqlType, u"MSDE"))
        return 4;
    if (Is(sqlType, u"POSTGRESQL"))
        return 6;
    return 0;
}

Vantrel::String GetDriverName(const VInstallerBlock* block) {
    switch (GetDbmsType(block)) {
    case 1:
        return kAccessDriver;
    case 3:
        return kOracleDriver;
    case 5:
        return kSqliteDriver;
    case 6:
        return kPostgresDriver;
    default:
        return kSqlServerDriver;
    }
}

int DbmsTypeOfDriver(const Vantrel::String& driver) {
    if (Is(driver, kSqliteDriver))
        return 5;
    if (Is(driver, kPostgresDriver))
        return 6;
    if (Is(driver, kAccessDriver))
        return 1;
    if (Is(driver, kOracleDriver))
        return 3;
    if (Is(driver, kSqlServerDriver))
        return 2;
    return 0;
}

Vantrel::String GetDbmsDisplayName(int code) {
    switch (code) {
    case 1:
        return u"Microsoft Access";
    case 2:
        return u"Microsoft SQL Server";
    case 3:
        return u"Oracle";
    case 4:
        return u"MSDE";
    case 5:
        return u"SQLite";
    case 6:
        return u"PostgreSQL";
    default:
        return u"Unknown";
    }
}

std::optional<Vantrel::String>
BuildConnectionString(const Vantrel::String& driver, const Vantrel::String& server,
                      const Vantrel::String& database, const Vantrel::String& user,
                      const Vantrel::String& password, Vantrel::String& error) {
    error.Clear();
    const int kind = DbmsTypeOfDriver(driver);
    if (kind != 5 && kind != 6)
        return std::nullopt;
    for (const Vantrel::String* value : {&server, &database, &user, &password}) {
        if (!IsPlainValue(*value)) {
            error = u"A connection value may not contain ';', '{' or '}'";
            return std::nullopt;
        }
    }
    Vantrel::String text;
    if (kind == 5) {
        text = Vantrel::String(u"DRIVER=SQLite3;Database=") + database;
        return text;
    }
    Vantrel::String host, port;
    SplitServer(server, host, port);
    text = Vantrel::String(u"DRIVER={PostgreSQL Unicode};Servername=") + host + u";Port=" + port +
           u";Database=" + database + u";Username=" + user;
    if (!password.IsEmpty())
        text = text + u";Password=" + password;
    return text;
}

void SplitServer(const Vantrel::String& server, Vantrel::String& host, Vantrel::String& port) {
    host = server.IsEmpty() ? Vantrel::String(u"127.0.0.1") : server;
    port = u"5432";
    for (unsigned int i = host.GetLength(); i > 0; --i) {
        if (host[i - 1] == u':') {
            port = host.MidToEnd(i);
            host = host.Left(i - 1);
            return;
        }
    }
}
