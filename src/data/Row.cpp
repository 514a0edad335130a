// Rows: construction on a definition, copying, lookups and the key-order condition.
#include "data/Row.h"

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/ISQLRowDefinition.h"
#include "data/RowSet.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTable.h"

#include <algorithm>
#include <new>
#include <stdexcept>

using Vantrel::String;

namespace {

// The delete rules ask the row set's database for the referencing tables and their rows.
class DatabaseDependentTarget : public ISQLDependentTarget {
public:
    explicit DatabaseDependentTarget(ISQLDatabase& database) : m_database(database) {}
    const VSQLTable* GetDependentTable(int catalogueIndex) override {
        ISQLCatalog* catalog = m_database.GetCatalog();
        if (catalog == nullptr)
            throw VSQLHardException(SQL_ERROR_NOT_CONNECTED, u"Row::CheckDependents: no catalogue");
        return catalog->GetTable(catalogueIndex);
    }
    void DeleteDependents(const VSQLTable& table, const VSQLQuery& condition) override {
        m_database.DeleteWhere(table, condition);
    }
    bool HasDependents(const VSQLTable& table, const VSQLQuery& condition) override {
        return m_database.Exists(table, condition);
    }

private:
    ISQLDatabase& m_database;
};

} // namespace

Row::Row(const RowSet& rowSet) : m_rowSet(&rowSet) {
    const ISQLRowDefinition* definition = rowSet.GetRowDefinition();
    if (definition == nullptr) {
        const size_t count = static_cast<size_t>(std::max(rowSet.GetStoredFieldCount(), 0));
        m_fields = RowFields(count, 0);
        for (size_t i = 0; i < count; ++i)
            m_fields.Emplace();
        return;
    }
    const int count = definition->GetFieldCount();
    m_fields = RowFields(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        m_fields.Emplace(VSQLDatum::VSQLDatumOfType(definition->GetFieldType(i)));
}

Row::Row(const Row& other) : Row(other, *other.m_rowSet) {}

Row::Row(const Row& other, const RowSet& rowSet)
    : m_fields(CopyOf(other.m_fields)), m_rowSet(&rowSet) {}

RowFields Row::CopyOf(const RowFields& fields) {
    RowFields copy(fields.size(), 0);
    for (size_t i = 0; i < fields.size(); ++i)
        copy.Emplace(fields[i]);
    return copy;
}

Row::Row(Row&& other, const RowSet& rowSet) : m_rowSet(&rowSet) {
    if (other.m_inBlock) {
        m_fields = CopyOf(other.m_fields);
        other.m_fields.Clear();
        return;
    }
    m_fields = std::move(other.m_fields);
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i].SettleAsCopy();
}

Row::Row(const RowSet& rowSet, RowFields&& fields)
    : m_fields(std::move(fields)), m_rowSet(&rowSet) {}

Row::Row(TypesTag, const RowSet& rowSet, std::span<const int> types)
    : m_fields(types.size(), 0), m_rowSet(&rowSet) {
    for (int type : types)
        m_fields.Emplace(VSQLDatum::VSQLDatumOfType(type));
}

Row::~Row() = default;

namespace {
// The row object's room in front of a block's datums.
constexpr size_t kRowRoom =
    (sizeof(Row) + alignof(VSQLDatum) - 1) / alignof(VSQLDatum) * alignof(VSQLDatum);
} // namespace

RowFields Row::NewBlockFields(size_t count, size_t textChars) {
    return RowFields(count, textChars, kRowRoom);
}

Row* Row::NewInBlock(const RowSet& rowSet, RowFields&& fields) {
    void* room = fields.Front();
    if (room == nullptr)
        throw std::logic_error("Row::NewInBlock: fields without room for the row");
    Row* row = new (room) Row(rowSet, std::move(fields));
    row->m_inBlock = true;
    return row;
}

// A row in its own block: the block goes after the row's destructor has run.
void Row::Destroy(Row* row) {
    if (row == nullptr)
        return;
    if (!row->m_inBlock) {
        delete row;
        return;
    }
    RowFields fields = std::move(row->m_fields);
    row->~Row();
}

Row Row::RowFromTypes(const RowSet& rowSet, std::span<const int> types) {
    return Row(TypesTag{}, rowSet, types);
}

void Row::Assign(const Row& other) {
    if (&other == this)
        return;
    if (other.GetFieldCount() < GetFieldCount())
        throw VSQLHardException(SQL_ERROR_FIELD_LIST, u"Row::Assign: the other row is shorter");
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i] = other.m_fields[i];
}

const ISQLRowDefinition* Row::Definition() const {
    return m_rowSet->GetRowDefinition();
}

VSQLDatum& Row::GetField(const char16_t* name) {
    return m_fields[static_cast<size_t>(GetFieldIndex(name))];
}

const VSQLDatum& Row::GetField(const char16_t* name) const {
    return m_fields[static_cast<size_t>(GetFieldIndex(name))];
}

void Row::GetFieldName(String& name, int position) const {
    if (const ISQLRowDefinition* definition = Definition())
        definition->GetFieldName(name, position);
    else
        name.Clear();
}

void Row::GetColumnName(String& column, int position) const {
    if (const ISQLRowDefinition* definition = Definition())
        definition->GetColumnName(column, position);
    else
        column.Clear();
}

int Row::GetFieldIndex(const char16_t* name) const {
    if (const ISQLRowDefinition* definition = Definition())
        return definition->GetFieldIndex(name);
    throw VSQLHardException(
        SQL_ERROR_FIELD_UNKNOWN,
        Vantrel::FormatString(u"Row definition does not contain field [%s]", name).GetText());
}

int Row::FindFieldIndex(const char16_t* name) const {
    if (const ISQLRowDefinition* definition = Definition())
        return definition->FindFieldIndex(name);
    return -1;
}

int Row::GetFieldType(int position) const {
    if (const ISQLRowDefinition* definition = Definition())
        return definition->GetFieldType(position);
    if (position < 0 || position >= GetFieldCount())
        throw std::out_of_range("Row::GetFieldType");
    return m_fields[static_cast<size_t>(position)].GetTypeWord();
}

bool Row::IsPrimary(int position) const {
    if (const ISQLRowDefinition* definition = Definition())
        return definition->IsPrimary(position);
    return false;
}

void Row::CheckDependents() const {
    const VSQLDependentList& dependents = m_rowSet->GetDependents();
    if (dependents.GetCount() == 0)
        return;
    ISQLDatabase* database = m_rowSet->GetDatabase();
    if (database == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED, u"Row::CheckDependents: no database");
    DatabaseDependentTarget target(*database);
    dependents.CheckRow(target, m_fields.data(), GetFieldCount());
}

VSQLQuery Row::GetAfterKeyCondition() const {
    int keys = 0;
    while (keys < GetFieldCount() && IsPrimary(keys))
        ++keys;
    if (keys == 0)
        throw VSQLHardException(
            SQL_ERROR_NO_TABLE,
            u"Row::GetAfterKeyCondition: the row definition does not begin with a primary field");
    // A null key value has no rows after it; paging on it would read the wrong rows.
    for (int i = 0; i < keys; ++i)
        if (GetFieldAt(i).IsNull())
            throw VSQLHardException(SQL_ERROR_NULL_KEY,
                                    u"Row::GetAfterKeyCondition: field is null");

    // Built from the last key field outwards: c(i) = f > v, or (f > v) OR ((f = v) AND c(i+1)).
    String name;
    GetFieldName(name, keys - 1);
    VSQLQuery condition = WhereGreater(name, GetFieldAt(keys - 1));
    for (int i = keys - 2; i >= 0; --i) {
        GetFieldName(name, i);
        condition = WhereOr(WhereGreater(name, GetFieldAt(i)),
                            WhereAnd(WhereEqual(name, GetFieldAt(i)), condition));
    }
    return condition;
}
