// Row sets on one table: binding, rows, in-memory sorting and reading comma-separated text.
#include "data/VSQLRowSet.h"

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLRowDefinition.h"
#include "data/VSQLTable.h"

#include <algorithm>
#include <vector>

using Vantrel::String;

namespace {

// The lists of row sets whose table has no parameters or delete rules.
const VSQLParameterList& NoParameters() {
    static const VSQLParameterList list;
    return list;
}

const VSQLDependentList& NoDependents() {
    static const VSQLDependentList list;
    return list;
}

// Orders two datums of one field: nulls first, then by value.
int CompareFieldValues(const VSQLDatum& a, const VSQLDatum& b) {
    if (a.IsNull() || b.IsNull())
        return (a.IsNull() ? 0 : 1) - (b.IsNull() ? 0 : 1);
    return a.Compare(b);
}

} // namespace

// --- VSQLRowSetBase ---

VSQLRowSetBase::RowArray::~RowArray() {
    RemoveAll();
}

void VSQLRowSetBase::RowArray::DestroyElement(void* element) {
    Row::Destroy(static_cast<Row*>(element));
}

int VSQLRowSetBase::RowArray::Compare(const void* a, const void* b) const {
    const Row* left = static_cast<const Row*>(a);
    const Row* right = static_cast<const Row*>(b);
    return sortSign * CompareFieldValues(left->GetFieldAt(sortField), right->GetFieldAt(sortField));
}

VSQLRowSetBase::VSQLRowSetBase(ISQLDatabase* database) : m_database(database) {}

VSQLRowSetBase::~VSQLRowSetBase() = default;

void VSQLRowSetBase::RemoveAllRows() {
    m_rows.RemoveAll();
}

void VSQLRowSetBase::Reset() {
    m_selectState.Reset();
    m_rows.RemoveAll();
}

ISQLCatalog* VSQLRowSetBase::GetCatalog() const {
    return m_database != nullptr ? m_database->GetCatalog() : nullptr;
}

int VSQLRowSetBase::AdoptRow(Row* row) {
    try {
        return static_cast<int>(m_rows.Append(row));
    } catch (...) {
        Row::Destroy(row);
        throw;
    }
}

// The copy belongs to this row set: a copy that kept the source's row set would lose its
// definition when the source goes.
int VSQLRowSetBase::AddRowObject(const Row& row) {
    return AdoptRow(new Row(row, *this));
}

int VSQLRowSetBase::AddRowObject(Row&& row) {
    return AdoptRow(new Row(std::move(row), *this));
}

// The row is made in its fields' block: one allocation for the row, its datums and texts.
int VSQLRowSetBase::AddFetchedRow(RowFields&& fields) {
    return AdoptRow(Row::NewInBlock(*this, std::move(fields)));
}

Row* VSQLRowSetBase::AddRow() {
    Row* row = new Row(*this);
    AdoptRow(row);
    return row;
}

const Row& VSQLRowSetBase::GetRow(int index) const {
    return *m_rows.Get(static_cast<unsigned int>(index));
}

Row& VSQLRowSetBase::GetRow(int index) {
    return *m_rows.Get(static_cast<unsigned int>(index));
}

// --- VSQLRowSet ---

VSQLRowSet::VSQLRowSet() : VSQLRowSetBase(nullptr) {}

VSQLRowSet::VSQLRowSet(ISQLDatabase* database, const VSQLTable* table)
    : VSQLRowSetBase(database), m_table(table) {}

VSQLRowSet::VSQLRowSet(ISQLDatabase* database, int catalogueIndex) : VSQLRowSetBase(database) {
    m_table = TableByIndex(database, catalogueIndex);
}

VSQLRowSet::VSQLRowSet(ISQLDatabase* database, const char16_t* tableName)
    : VSQLRowSetBase(database) {
    m_table = TableByName(database, tableName);
}

VSQLRowSet::VSQLRowSet(ISQLDatabase* database, const VSQLTable* table, const VSQLFieldList& fields)
    : VSQLRowSetBase(database) {
    SetPartialTable(database, table, fields, 0);
}

VSQLRowSet::VSQLRowSet(ISQLDatabase* database, const char16_t* tableName,
                       const VSQLFieldList& fields)
    : VSQLRowSetBase(database) {
    SetPartialTable(database, TableByName(database, tableName), fields, 0);
}

VSQLRowSet::~VSQLRowSet() = default;

const VSQLTable* VSQLRowSet::TableByIndex(ISQLDatabase* database, int catalogueIndex) const {
    ISQLCatalog* catalog = database != nullptr ? database->GetCatalog() : nullptr;
    if (catalog == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED, u"VSQLRowSet::SetTable: no catalogue");
    return catalog->GetTable(catalogueIndex);
}

const VSQLTable* VSQLRowSet::TableByName(ISQLDatabase* database, const char16_t* tableName) const {
    ISQLCatalog* catalog = database != nullptr ? database->GetCatalog() : nullptr;
    if (catalog == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED, u"VSQLRowSet::SetTable: no catalogue");
    return catalog->GetTable(tableName);
}

void VSQLRowSet::Bind(ISQLDatabase* database, const VSQLTable* table, int clear) {
    if (clear)
        RemoveAllRows();
    m_database = database;
    m_table = table;
    m_partial.reset();
}

void VSQLRowSet::SetTable(ISQLDatabase* database, const VSQLTable* table, int clear) {
    Bind(database, table, clear);
}

void VSQLRowSet::SetTableByIndex(ISQLDatabase* database, int catalogueIndex, int clear) {
    Bind(database, TableByIndex(database, catalogueIndex), clear);
}

void VSQLRowSet::SetTableByName(ISQLDatabase* database, const char16_t* tableName, int clear) {
    Bind(database, TableByName(database, tableName), clear);
}

void VSQLRowSet::SetPartialTable(ISQLDatabase* database, const VSQLTable* table,
                                 const VSQLFieldList& fields, int clear) {
    Bind(database, table, clear);
    if (table == nullptr)
        return;
    auto partial = std::make_unique<VSQLRowDefinition>();
    partial->SetFields(table, fields);
    m_partial = std::move(partial);
}

void VSQLRowSet::SetPartialTableByName(ISQLDatabase* database, const char16_t* tableName,
                                       const VSQLFieldList& fields, int clear) {
    SetPartialTable(database, TableByName(database, tableName), fields, clear);
}

int VSQLRowSet::GetTableKind() const {
    if (m_table == nullptr)
        throw VSQLHardException(SQL_ERROR_NO_TABLE, u"RowSet::GetTableKind: table not associated");
    const int kind = m_table->GetKind();
    if (kind < SQL_KIND_TABLE || kind > SQL_KIND_CONCEPT)
        Vantrel::ThrowNeverHere();
    return kind;
}

void VSQLRowSet::Reset() {
    VSQLRowSetBase::Reset();
    m_rows.sortField = -1;
    m_rows.sortSign = 1;
}

void VSQLRowSet::GetTableName(String& name) const {
    if (m_table != nullptr)
        name = m_table->GetDatabaseName();
    else
        name.Clear();
}

const ISQLRowDefinition* VSQLRowSet::GetFullDefinition() const {
    return m_table;
}

const ISQLRowDefinition* VSQLRowSet::GetRowDefinition() const {
    if (m_partial && m_partial->HasTable())
        return m_partial.get();
    return m_table;
}

const VSQLParameterList& VSQLRowSet::GetParameters() const {
    return m_table != nullptr ? m_table->GetParameters() : NoParameters();
}

const VSQLDependentList& VSQLRowSet::GetDependents() const {
    return m_table != nullptr ? m_table->GetDependents() : NoDependents();
}

bool VSQLRowSet::IsPartial() const {
    return m_partial && m_partial->HasTable();
}

VSQLRowSet& VSQLRowSet::Assign(const VSQLRowSet& other) {
    if (&other == this)
        return *this;
    RemoveAllRows();
    for (int i = 0; i < other.GetRowCount(); ++i)
        AddRow()->Assign(other.GetRow(i));
    return *this;
}

void VSQLRowSet::Sort(int position, int descending) {
    m_rows.sortField = position;
    m_rows.sortSign = descending ? -1 : 1;
    const unsigned int count = m_rows.GetCount();
    if (count < 2)
        return;
    if (position < 0 || position >= m_rows.Get(0)->GetFieldCount())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    std::vector<void*> rows(count);
    for (unsigned int i = 0; i < count; ++i)
        rows[i] = m_rows.At(i);
    std::sort(rows.begin(), rows.end(),
              [this](const void* a, const void* b) { return m_rows.Compare(a, b) < 0; });
    for (unsigned int i = 0; i < count; ++i)
        m_rows.At(i) = rows[i];
}

void VSQLRowSet::CopySelectState(const VSQLRowSet& other) {
    m_selectState = other.m_selectState;
}

void VSQLRowSet::ReadCSV(const String& text, int header) {
    RemoveAllRows();
    const int fieldCount = GetFieldCount();
    std::vector<int> columnToField; // with a header: column -> field position, -1 unmapped
    bool headerPending = header != 0;

    const char16_t* p = text.GetText();
    const char16_t* const end = p + text.GetLength();
    while (p < end) {
        if (*p == u'\n') { // an empty line
            ++p;
            continue;
        }
        Row* row = AddRow();
        const bool isHeader = headerPending;
        std::vector<String> headerNames;
        int column = 0;
        String value;
        bool quoted = false;

        // Ends the field of the current column: parse it into its field, or note the header
        // name.
        auto endField = [&]() {
            if (isHeader) {
                headerNames.push_back(value);
            } else if (!value.IsEmpty()) {
                int field = column;
                if (header)
                    field = static_cast<size_t>(column) < columnToField.size()
                                ? columnToField[static_cast<size_t>(column)]
                                : -1;
                if (field >= 0)
                    row->GetFieldAt(field).FromText(value.GetText());
            }
            value.Clear();
            ++column;
        };

        for (; p < end && *p != u'\n'; ++p) {
            const char16_t c = *p;
            if (c == u'\r')
                continue;
            if (column >= fieldCount)
                throw VSQLSoftException(SQL_ERROR_CSV_TOO_MANY,
                                        u"Too many commas in a single line");
            if (quoted) {
                if (c == u'"') {
                    if (p + 1 < end && p[1] == u'"') {
                        value += u'"';
                        ++p;
                    } else {
                        quoted = false;
                    }
                } else {
                    value += c;
                }
            } else if (c == u'"') {
                quoted = true;
            } else if (c == u',') {
                endField();
            } else {
                value += c;
            }
        }
        // The end of the line is a character too: a trailing comma past the last field fails
        // as the next value would.
        if (column >= fieldCount)
            throw VSQLSoftException(SQL_ERROR_CSV_TOO_MANY, u"Too many commas in a single line");
        if (p < end)
            ++p; // the line feed
        endField();

        if (isHeader) {
            headerPending = false;
            const ISQLRowDefinition* definition = GetRowDefinition();
            columnToField.clear();
            for (const String& name : headerNames) {
                int field = -1;
                if (!name.IsEmpty() && definition != nullptr)
                    field = definition->FindFieldIndex(name.GetText());
                columnToField.push_back(field);
            }
            m_rows.RemoveLast();
        }
    }
}
