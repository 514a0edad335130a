// One open database of the server: the data source that every statement runs through, and
// the table catalogue of that database.
//
// VSQLDatabase runs no query itself: each server thread works through its own proxy
// (VSQLDatabaseProxy) made on it, and all proxies share its data source and catalogue. The
// order of use: construct; Open; AttachTables or AttachCatalogue; CheckSchema; make the
// proxies. Proxies must go before the database.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"
#include "base/VPointerArray.h"
#include "data/ISQLCatalog.h"
#include "data/SQLCatalogEntry.h"
#include "data/sources/VDataSource.h"

#include <functional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class VSQLTable;

// Kinds of data source.
enum VSQLDriverType : int {
    SQL_DRIVER_ODBC = 1,
    SQL_DRIVER_OCI = 2,
};

// Holds the data source and connects it.
class VSQLDatabaseBase {
public:
    VSQLDatabaseBase();
    VSQLDatabaseBase(const VSQLDatabaseBase&) = delete;
    VSQLDatabaseBase& operator=(const VSQLDatabaseBase&) = delete;
    // Releases the data source (its errors are swallowed).
    virtual ~VSQLDatabaseBase();

    // Each chooses a new data source for the driver type (VSQLDriverType; another type is
    // VDSHardException 152 "Invalid Driver Type") and calls its connect operation of the same
    // name with the other arguments.
    virtual void ConnectDriver(int driverType, const char16_t* driver, const char16_t* server,
                               const char16_t* catalog, const char16_t* user,
                               const char16_t* password, int poolSize);
    virtual void ConnectServer(int driverType, const char16_t* dataSourceName,
                               const char16_t* catalog, const char16_t* user,
                               const char16_t* password, int poolSize);
    virtual void Connect(int driverType, const char16_t* connectionString, int poolSize);
    // Disconnects the data source, which stays until the next connect.
    virtual void Close();
    // For the connects that follow: the data source only reads (VDataSource::SetReadOnly).
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The current data source, or null.
    VDataSource* GetDataSource();
    // A new statement of the data source (VSQLHardException 253 without one).
    VDataSource::StmtPtr CreateStatement();

protected:
    // Releases the current data source and makes one of the type (under the database mutex).
    void CreateDataSource(int driverType);
    void ReleaseDataSource();

    VDataSource* m_dataSource = nullptr;
    bool m_readOnly = false;
    VMutex m_databaseMutex;
};

class VSQLDatabase : public VSQLDatabaseBase, public virtual ISQLCatalog {
public:
    VSQLDatabase();
    ~VSQLDatabase() override;

    // By ODBC data source name. VSQLHardException 271 "VSQLDatabase::Open: the server name is
    // not specified" without one.
    void Open(const char16_t* dataSourceName, const char16_t* catalog, const char16_t* user,
              const char16_t* password, int poolSize);
    // By driver name ("OCI", in any case, is the Oracle data source; anything else ODBC).
    // 271 "VSQLDatabase::Open: the driver or catalog is not specified" without both.
    void Open(const char16_t* driver, const char16_t* server, const char16_t* catalog,
              const char16_t* user, const char16_t* password, int poolSize);
    // By a whole connection string; the driver chooses the data source as above. 271
    // "VSQLDatabase::Open: the connection string not specified" without one.
    void Open(const char16_t* driver, const char16_t* connectionString, int poolSize);
    // A soft failure of the data source's connect reaches the caller as VSQLSoftException 209
    // with the same message.

    // Replaces the catalogue by the listed entries (entries with id -1 are skipped).
    void AttachTables(const VSQLCatalogList& entries);
    // Replaces the catalogue by the entries of the array, up to the one whose id is -1.
    void AttachCatalogue(const VSQLCatalogEntry* entries);
    // Compares every plain table with the database's columns: a missing column, or a text
    // column whose field is described with another type, is VSQLHardException 251. The sizes
    // of text fields become the sizes the database reports.
    void CheckSchema();
    // The column names that the database's table of each name holds, read as CheckSchema reads
    // them: one list per name, empty for a table the database lacks.
    std::vector<std::vector<Vantrel::String>>
    ReadColumnNames(const std::vector<Vantrel::String>& tables);

    // --- ISQLCatalog ---
    unsigned int TableCount() const override;
    const VSQLTable* GetTable(const char16_t* name) const override;
    VSQLTable* GetTable(const char16_t* name) override;
    // An index at or past TableCount: Vantrel::Exception ERROR_OUTOFRANGE.
    const VSQLTable* GetTable(int index) const override;
    VSQLTable* GetTable(int index) override;
    void GetTableName(Vantrel::String& name, int index) const override;
    // A table built by another database: VSQLHardException 258
    // "VSQLDatabase::TableIndex: alien table".
    int TableIndex(const VSQLTable* table) const override;
    int FindTable(const char16_t* name) const override;
    int FindTableIfAny(const char16_t* name) const override;

private:
    // Owns the tables.
    class TableList : public VPointerArray {
    public:
        TableList() : VPointerArray(32, 32) {}
        ~TableList() override;
        void DestroyElement(void* element) override;
        VSQLTable* Get(unsigned int index) const { return static_cast<VSQLTable*>(GetAt(index)); }
    };

    // Looks names up without making a string of them.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const {
            return std::hash<std::u16string_view>()(name);
        }
    };

    // Under the catalogue lock, held exclusively.
    void ClearTables();
    void AddTable(const VSQLCatalogEntry* entry);
    static std::u16string NameKey(const char16_t* name);

    TableList m_tables;
    // case-folded internal name -> index
    std::unordered_map<std::u16string, int, NameHash, std::equal_to<>> m_names;
    // Every row set looks its table up here, from every thread at once: readers share it.
    mutable std::shared_mutex m_catalogueMutex;
};
