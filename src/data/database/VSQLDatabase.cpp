/*
 * Opens a database's data source and keeps the catalogue in which its tables are looked up. An
 * Open checks its arguments, picks the driver type and connects through OpenWith, which replaces
 * the data source under m_databaseMutex. The attach calls rebuild m_tables and m_names together
 * under an exclusive m_catalogueMutex, and CheckSchema then compares them with the real columns
 * and adjusts text sizes. Lookups by name share that lock; lookups by index take none, so
 * attaching must be over before other threads read tables.
 */
#include "data/database/VSQLDatabase.h"

#include "base/Exception.h"
#include "data/VSQLDatum.h"
#include "data/VSQLDialect.h"
#include "data/VSQLException.h"
#include "data/VSQLTable.h"
#include "data/sources/VDSException.h"
#include "data/sources/VOCIDataSource.h"
#include "data/sources/VODBCDataSource.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

using Vantrel::String;
using namespace Vantrel::Database;

namespace {

bool IsEmptyText(const char16_t* text) {
    return text == nullptr || *text == 0;
}

// Catalogue names are ASCII: folded to upper case by letter.
char16_t FoldedName(char16_t c) {
    // The two cases lie 32 apart: u'a' (97) becomes u'A' (65). Digits, underscores and letters
    // outside ASCII pass unchanged.
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// A null driver counts as ODBC and is tested before a String is made of it.
int DriverTypeOf(const char16_t* driver) {
    return driver != nullptr && String(driver).EqualsText(u"OCI") ? SQL_DRIVER_OCI
                                                                  : SQL_DRIVER_ODBC;
}

// Runs a connect; a soft failure of the data source becomes the SQL layer's soft 209.
template <class Connect>
void OpenWith(Connect connect) {
    // Anything other than a VDSSoftException passes through as thrown.
    try {
        connect();
    } catch (const VDSSoftException& failure) {
        throw VSQLSoftException(SQL_ERROR_OPEN_FAILED, failure.GetMessage().GetText());
    }
}

// The column queries leave a read transaction open on each pooled connection they used, and
// SQLite keeps its shared lock until that ends, so no writer could commit: end them all. Runs
// before the database's proxies are in use, so every connection is free.
void EndColumnReads(VDataSource& source) {
    // The statements are held together so that each occupies a connection of its own: with a pool
    // of 4, four statements cover all four. Released one by one, the same connection could be
    // handed out again while another kept its read open.
    std::vector<VDataSource::StmtPtr> held;
    const int connections = source.GetPoolSize();
    for (int i = 0; i < connections; ++i) {
        held.push_back(source.CreateStatement());
        held.back()->CloseResults(); // takes a connection and keeps it
    }
    for (VDataSource::StmtPtr& statement : held)
        statement->CommitAndRelease();
}

// Ends the column reads however the reading ends.
struct ColumnReads {
    VDataSource& source;
    ~ColumnReads() {
        // This also runs while an exception from CheckSchema unwinds, and a destructor is noexcept
        // by default: an error escaping from here would end the process.
        try {
            EndColumnReads(source);
        } catch (...) {
        }
    }
};

} // namespace

// --- VSQLDatabaseBase ---

VSQLDatabaseBase::VSQLDatabaseBase() = default;

VSQLDatabaseBase::~VSQLDatabaseBase() {
    // During destruction the virtual Close reached from here is this class's own; an override in a
    // derived class no longer runs.
    try {
        ReleaseDataSource();
    } catch (...) {
    }
}

void VSQLDatabaseBase::ReleaseDataSource() {
    // One thread can hold this mutex four deep: ConnectDriver calls CreateDataSource, which calls
    // ReleaseDataSource, which calls Close. The mutex must therefore allow re-entry by its owner.
    VScopedLock lock(m_databaseMutex);
    if (m_dataSource == nullptr)
        return;
    VDataSource* source = m_dataSource;
    try {
        Close();
    } catch (...) {
        // A failed disconnect still deletes the source and clears the pointer, so no later call
        // finds a dead object; the error then goes on to the caller.
        m_dataSource = nullptr;
        delete source;
        throw;
    }
    m_dataSource = nullptr;
    delete source;
}

void VSQLDatabaseBase::CreateDataSource(int driverType) {
    VScopedLock lock(m_databaseMutex);
    // The old source goes first. An unknown driver type therefore leaves the database with none,
    // and a failed disconnect ends the connect before a new source is made.
    ReleaseDataSource();
    switch (driverType) {
    case SQL_DRIVER_ODBC:
        m_dataSource = new VODBCDataSource;
        break;
    case SQL_DRIVER_OCI:
        // Binds the Oracle client library at its first connect; without one the connect
        // fails as a library that cannot be loaded.
        m_dataSource = new VOCIDataSource;
        break;
    default:
        throw VDSHardException(DS_LOAD, u"Invalid Driver Type", u"");
    }
    // Handed over before the caller connects. Changing m_readOnly later does not reach a source
    // that already exists.
    m_dataSource->SetReadOnly(m_readOnly);
}

void VSQLDatabaseBase::ConnectDriver(int driverType, const char16_t* driver, const char16_t* server,
                                     const char16_t* catalog, const char16_t* user,
                                     const char16_t* password, int poolSize) {
    VScopedLock lock(m_databaseMutex);
    CreateDataSource(driverType);
    // If this throws, the new source stays in m_dataSource unconnected, so a non-null
    // GetDataSource is no proof of an open connection.
    m_dataSource->ConnectDriver(driver, server, catalog, user, password, poolSize);
}

void VSQLDatabaseBase::ConnectServer(int driverType, const char16_t* dataSourceName,
                                     const char16_t* catalog, const char16_t* user,
                                     const char16_t* password, int poolSize) {
    VScopedLock lock(m_databaseMutex);
    CreateDataSource(driverType);
    m_dataSource->ConnectServer(dataSourceName, catalog, user, password, poolSize);
}

void VSQLDatabaseBase::Connect(int driverType, const char16_t* connectionString, int poolSize) {
    VScopedLock lock(m_databaseMutex);
    CreateDataSource(driverType);
    m_dataSource->Connect(connectionString, poolSize);
}

void VSQLDatabaseBase::Close() {
    VScopedLock lock(m_databaseMutex);
    if (m_dataSource != nullptr)
        m_dataSource->Disconnect();
}

// The lock covers only the reading of the pointer. The next connect deletes the object behind it,
// so callers must not keep it across one.
VDataSource* VSQLDatabaseBase::GetDataSource() {
    VScopedLock lock(m_databaseMutex);
    return m_dataSource;
}

VDataSource::StmtPtr VSQLDatabaseBase::CreateStatement() {
    VDataSource* source = GetDataSource();
    if (source == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED,
                                u"VSQLDatabase::CreateStatement: the database is not open");
    return source->CreateStatement();
}

// --- VSQLDatabase ---

VSQLDatabase::TableList::~TableList() {
    // Emptied here because the base destructor could no longer reach this class's DestroyElement,
    // and the tables would not be deleted.
    RemoveAll();
}

void VSQLDatabase::TableList::DestroyElement(void* element) {
    delete static_cast<VSQLTable*>(element);
}

VSQLDatabase::VSQLDatabase() = default;

VSQLDatabase::~VSQLDatabase() {
    ClearTables();
}

void VSQLDatabase::Open(const char16_t* dataSourceName, const char16_t* catalog,
                        const char16_t* user, const char16_t* password, int poolSize) {
    if (IsEmptyText(dataSourceName))
        throw VSQLHardException(SQL_ERROR_SETTINGS,
                                u"VSQLDatabase::Open: the server name is not specified");
    OpenWith(
        [&] { ConnectServer(SQL_DRIVER_ODBC, dataSourceName, catalog, user, password, poolSize); });
}

void VSQLDatabase::Open(const char16_t* driver, const char16_t* server, const char16_t* catalog,
                        const char16_t* user, const char16_t* password, int poolSize) {
    // The server may be empty; only the driver and the catalog are required.
    if (IsEmptyText(driver) || IsEmptyText(catalog))
        throw VSQLHardException(SQL_ERROR_SETTINGS,
                                u"VSQLDatabase::Open: the driver or catalog is not specified");
    OpenWith([&] {
        ConnectDriver(DriverTypeOf(driver), driver, server, catalog, user, password, poolSize);
    });
}

void VSQLDatabase::Open(const char16_t* driver, const char16_t* connectionString, int poolSize) {
    if (IsEmptyText(connectionString))
        throw VSQLHardException(SQL_ERROR_SETTINGS,
                                u"VSQLDatabase::Open: the connection string not specified");
    OpenWith([&] { Connect(DriverTypeOf(driver), connectionString, poolSize); });
}

// Makes the keys of m_names: u"Invoice" and u"INVOICE" both give u"INVOICE", and null gives an
// empty key. FindTableIfAny folds short names itself and must fold them the same way, or stored
// names would not be found.
std::u16string VSQLDatabase::NameKey(const char16_t* name) {
    std::u16string key;
    for (; name != nullptr && *name; ++name)
        key += FoldedName(*name);
    return key;
}

// Both go together, since an index left in m_names would point at a wrong table or past the end.
void VSQLDatabase::ClearTables() {
    m_names.clear();
    m_tables.RemoveAll();
}

// When two names differ only in case they share a key and the later entry's index wins; the
// earlier table is then reached by index alone.
void VSQLDatabase::AddTable(const VSQLCatalogEntry* entry) {
    auto* table = new VSQLTable(this);
    unsigned int index;
    try {
        // Until Append returns nobody owns the table, hence the delete on failure; afterwards
        // m_tables does.
        index = m_tables.Append(table);
    } catch (...) {
        delete table;
        throw;
    }
    // Reserved ids have no name and are never looked up by one.
    if (!IsEmptyText(entry->name))
        m_names[NameKey(entry->name)] = static_cast<int>(index);
    // An entry whose field ids are out of order keeps its place with no fields; the loaders
    // number their entries, so it does not occur.
    table->SetDefinition(entry);
}

void VSQLDatabase::AttachTables(const VSQLCatalogList& entries) {
    std::unique_lock lock(m_catalogueMutex);
    ClearTables();
    for (unsigned int i = 0; i < entries.GetCount(); ++i) {
        const VSQLCatalogEntry* entry = entries.GetWord(i);
        // A table's index is its place among the entries kept, not its id: ids 5, -1, 7 give
        // indexes 0 and 1 to 5 and 7.
        if (entry != nullptr && entry->id != -1)
            AddTable(entry);
    }
}

void VSQLDatabase::AttachCatalogue(const VSQLCatalogEntry* entries) {
    std::unique_lock lock(m_catalogueMutex);
    ClearTables();
    // Here -1 ends the list instead of being skipped, so the array must contain it. A null array
    // leaves an empty catalogue.
    for (const VSQLCatalogEntry* entry = entries; entry != nullptr && entry->id != -1; ++entry)
        AddTable(entry);
}

void VSQLDatabase::CheckSchema() {
    VDataSource* source = GetDataSource();
    if (source == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED,
                                u"VSQLDatabase::CheckSchema: the database is not open");
    const ColumnReads columnReads{*source};
    VDSColumnList columns;
    const unsigned int count = TableCount();
    for (unsigned int i = 0; i < count; ++i) {
        VSQLTable& table = *GetTable(static_cast<int>(i));
        // Other kinds are not compared, though they still count in the index.
        if (table.GetKind() != SQL_KIND_TABLE)
            continue;
        source->GetColumns(table.GetDatabaseName(), columns);
        VSQLFieldEntry* fields = table.GetEntry()->fields;
        for (int f = 0; f < table.GetFieldCount(); ++f) {
            const char16_t* column = table.ColumnNameText(f);
            // Points into columns, so it holds only until the next GetColumns refills the list. If
            // the list is empty, the table's first field is the one reported missing.
            const VDSColumn* found = nullptr;
            for (unsigned int c = 0; c < columns.GetCount() && found == nullptr; ++c)
                if (columns.Get(c)->name.EqualsText(column))
                    found = columns.Get(c);
            if (found == nullptr)
                throw VSQLHardException(
                    SQL_ERROR_BAD_TABLE,
                    Vantrel::FormatString(u"Sanity: Table [%s] missing field [%s].",
                                          table.GetDatabaseName(), column)
                        .GetText());
            // The test runs one way: a text column needs a text field, but a text field over a
            // column of another type passes. For a bounded column the database's size wins: a
            // field described as 40 over a column of 60 becomes 60.
            if (IsTextDatumType(found->type)) {
                if (!IsTextDatumType(fields[f].type))
                    throw VSQLHardException(
                        SQL_ERROR_BAD_TABLE,
                        Vantrel::FormatString(
                            u"Sanity: Table [%s], Field[%s] not described as char, varchar or "
                            u"text.",
                            table.GetName(), table.FieldNameText(f))
                            .GetText());
                // An unbounded column has no size to give: the described one stays.
                if ((found->type & SQL_TYPE_MASK) != TYPE_TEXT && found->size > 0)
                    fields[f].size = found->size;
            }
        }
    }
}

std::vector<std::vector<String>> VSQLDatabase::ReadColumnNames(const std::vector<String>& tables) {
    VDataSource* source = GetDataSource();
    if (source == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED,
                                u"VSQLDatabase::ReadColumnNames: the database is not open");
    std::vector<std::vector<String>> names;
    {
        // The inner block ends the column reads before the return, once the names are copied out.
        const ColumnReads columnReads{*source};
        VDSColumnList columns;
        for (const String& table : tables) {
            source->GetColumns(table, columns);
            // Added even when no columns come back, so that names[i] always answers tables[i].
            std::vector<String>& list = names.emplace_back();
            for (unsigned int c = 0; c < columns.GetCount(); ++c)
                list.push_back(columns.Get(c)->name);
        }
    }
    return names;
}

unsigned int VSQLDatabase::TableCount() const {
    return m_tables.GetCount();
}

// An unknown name throws in FindTable, so it surfaces as SQL_ERROR_TABLE_UNKNOWN and not as an
// index out of range.
const VSQLTable* VSQLDatabase::GetTable(const char16_t* name) const {
    return GetTable(FindTable(name));
}

VSQLTable* VSQLDatabase::GetTable(const char16_t* name) {
    return GetTable(FindTable(name));
}

// The catalogue owns the table: the pointer is good until the next attach, which clears the old
// tables first.
const VSQLTable* VSQLDatabase::GetTable(int index) const {
    if (index < 0 || static_cast<unsigned int>(index) >= m_tables.GetCount())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return m_tables.Get(static_cast<unsigned int>(index));
}

VSQLTable* VSQLDatabase::GetTable(int index) {
    if (index < 0 || static_cast<unsigned int>(index) >= m_tables.GetCount())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return m_tables.Get(static_cast<unsigned int>(index));
}

void VSQLDatabase::GetTableName(String& name, int index) const {
    name = GetTable(index)->GetName();
}

int VSQLDatabase::TableIndex(const VSQLTable* table) const {
    // AddTable builds each table with this object as its database, which is what the comparison
    // relies on.
    if (table == nullptr || table->GetDatabase() != static_cast<const ISQLCatalog*>(this))
        throw VSQLHardException(SQL_ERROR_OTHER_TABLE, u"VSQLDatabase::TableIndex: alien table");
    return FindTable(table->GetName().GetText());
}

int VSQLDatabase::FindTable(const char16_t* name) const {
    const int index = FindTableIfAny(name);
    if (index < 0)
        throw VSQLHardException(
            SQL_ERROR_TABLE_UNKNOWN,
            Vantrel::FormatString(u"Table [%s] is not described.", name ? name : u"").GetText());
    return index;
}

// Returns -1 for a name not in the catalogue, where FindTable throws. A null or empty name also
// gives -1, because AddTable stores no empty key.
int VSQLDatabase::FindTableIfAny(const char16_t* name) const {
    // Table names are short: folded on the stack, a longer one in a string of its own.
    const size_t length = name != nullptr ? std::char_traits<char16_t>::length(name) : 0;
    // A name of exactly 64 characters still fits, as the view carries the length and needs no
    // terminator; one of 65 goes through NameKey.
    char16_t folded[64];
    std::u16string longer;
    std::u16string_view key;
    if (length > std::size(folded)) {
        longer = NameKey(name);
        key = longer;
    } else {
        std::transform(name, name + length, folded, FoldedName);
        key = std::u16string_view(folded, length);
    }
    // Taken only after the folding, so the shared lock is held just for the search.
    std::shared_lock lock(m_catalogueMutex);
    auto found = m_names.find(key);
    return found == m_names.end() ? -1 : found->second;
}
