#include "setup/OdbcConfig.h"

#include "platform/CharacterSet.h"
#include "platform/DynamicLibrary.h"

#include <cstdlib>
#include <mutex>

namespace {

using SQLRETURN = short;

struct Bindings {
    SQLRETURN (*SQLAllocHandle)(short, void*, void**) = nullptr;
    SQLRETURN (*SQLFreeHandle)(short, void*) = nullptr;
    SQLRETURN (*SQLSetEnvAttr)(void*, int, void*, int) = nullptr;
    SQLRETURN(*SQLDataSourcesW)
    (void*, unsigned short, char16_t*, short, short*, char16_t*, short, short*) = nullptr;
    SQLRETURN(*SQLDriversW)
    (void*, unsigned short, char16_t*, short, short*, char16_t*, short, short*) = nullptr;
    int (*SQLSetConfigMode)(unsigned short) = nullptr;
    int (*SQLWriteDSNToIni)(const char*, const char*) = nullptr;
    int (*SQLRemoveDSNFromIni)(const char*) = nullptr;
    int (*SQLWritePrivateProfileString)(const char*, const char*, const char*,
                                        const char*) = nullptr;
    bool bound = false;
};

constexpr unsigned short SQL_FETCH_NEXT = 1;
constexpr unsigned short SQL_FETCH_FIRST = 2;
constexpr unsigned short ODBC_BOTH_DSN = 0;
constexpr unsigned short ODBC_USER_DSN = 1;
constexpr unsigned short ODBC_SYSTEM_DSN = 2;

template <typename F>
void Bind(void* library, F& target, const char* name) {
    target = reinterpret_cast<F>(Vantrel::Platform::FindLibrarySymbol(library, name));
}

Bindings& Api() {
    static Bindings api;
    static std::once_flag once;
    std::call_once(once, [] {
        // As for every load of the driver manager: its text conversions need the UTF-8 set.
        Vantrel::Platform::UseUtf8CharacterSet();
        void* manager = Vantrel::Platform::LoadDynamicLibrary("libodbc.so.2");
        void* installer = Vantrel::Platform::LoadDynamicLibrary("libodbcinst.so.2");
        if (!manager || !installer)
            return;
        Bind(manager, api.SQLAllocHandle, "SQLAllocHandle");
        Bind(manager, api.SQLFreeHandle, "SQLFreeHandle");
        Bind(manager, api.SQLSetEnvAttr, "SQLSetEnvAttr");
        Bind(manager, api.SQLDataSourcesW, "SQLDataSourcesW");
        Bind(manager, api.SQLDriversW, "SQLDriversW");
        Bind(installer, api.SQLSetConfigMode, "SQLSetConfigMode");
        Bind(installer, api.SQLWriteDSNToIni, "SQLWriteDSNToIni");
        Bind(installer, api.SQLRemoveDSNFromIni, "SQLRemoveDSNFromIni");
        Bind(installer, api.SQLWritePrivateProfileString, "SQLWritePrivateProfileString");
        api.bound = api.SQLAllocHandle && api.SQLFreeHandle && api.SQLSetEnvAttr &&
                    api.SQLDataSourcesW && api.SQLDriversW && api.SQLSetConfigMode &&
                    api.SQLWriteDSNToIni && api.SQLRemoveDSNFromIni &&
                    api.SQLWritePrivateProfileString;
    });
    return api;
}

// An ODBC 3 environment of its own for one listing.
class Environment {
public:
    Environment() {
        Bindings& api = Api();
        if (api.SQLAllocHandle(1, nullptr, &m_handle) < 0) {
            m_handle = nullptr;
            return;
        }
        api.SQLSetEnvAttr(m_handle, 200, reinterpret_cast<void*>(3), 0);
    }
    ~Environment() {
        if (m_handle)
            Api().SQLFreeHandle(1, m_handle);
    }
    void* Get() const { return m_handle; }

private:
    void* m_handle = nullptr;
};

// The installer library's mode for writes: the private file when ODBCINI names one.
unsigned short WriteMode() {
    const char* privateFile = std::getenv("ODBCINI");
    return privateFile && *privateFile ? ODBC_USER_DSN : ODBC_SYSTEM_DSN;
}

std::string Narrow(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

template <typename Call>
std::vector<Vantrel::String> List(Call call) {
    std::vector<Vantrel::String> names;
    if (!OdbcConfig::Available())
        return names;
    Environment environment;
    if (!environment.Get())
        return names;
    unsigned short direction = SQL_FETCH_FIRST;
    for (;;) {
        char16_t name[1024] = {};
        char16_t description[2048] = {};
        short nameLength = 0;
        short descriptionLength = 0;
        const SQLRETURN rc = call(environment.Get(), direction, name, 1024, &nameLength,
                                  description, 2048, &descriptionLength);
        if (rc != 0 && rc != 1)
            break;
        names.emplace_back(name);
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

} // namespace

namespace OdbcConfig {

bool Available() {
    return Api().bound;
}

std::vector<Vantrel::String> Drivers() {
    return List(Api().SQLDriversW);
}

std::vector<Vantrel::String> DataSources() {
    return List(Api().SQLDataSourcesW);
}

bool WriteDataSource(const Vantrel::String& name, const Vantrel::String& driver,
                     const std::vector<std::pair<Vantrel::String, Vantrel::String>>& attributes) {
    if (!Available())
        return false;
    Bindings& api = Api();
    api.SQLSetConfigMode(WriteMode());
    const std::string section = Narrow(name);
    bool written = api.SQLWriteDSNToIni(section.c_str(), Narrow(driver).c_str()) != 0;
    for (const auto& [key, value] : attributes) {
        if (!written)
            break;
        written = api.SQLWritePrivateProfileString(section.c_str(), Narrow(key).c_str(),
                                                   Narrow(value).c_str(), "odbc.ini") != 0;
    }
    api.SQLSetConfigMode(ODBC_BOTH_DSN);
    return written;
}

bool RemoveDataSource(const Vantrel::String& name) {
    if (!Available())
        return false;
    Bindings& api = Api();
    api.SQLSetConfigMode(WriteMode());
    const bool removed = api.SQLRemoveDSNFromIni(Narrow(name).c_str()) != 0;
    api.SQLSetConfigMode(ODBC_BOTH_DSN);
    return removed;
}

} // namespace OdbcConfig
