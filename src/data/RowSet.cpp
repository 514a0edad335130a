// The select state and the operations every row set forwards to its database or definition.
#include "data/RowSet.h"

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/ISQLRowDefinition.h"
#include "data/Row.h"
#include "data/VSQLTable.h"

using Vantrel::String;

void VSQLSelectState::Reset() {
    m_first = 0;
    m_total = 0;
    m_countMode = 0;
    m_moreRows = 0;
    m_condition.Clear();
    m_sortOrder.Clear();
}

RowSet::~RowSet() = default;

ISQLDatabase& RowSet::RequireDatabase(const char16_t* operation) const {
    ISQLDatabase* database = GetDatabase();
    if (database == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED,
                                Vantrel::FormatString(u"%s: no database", operation).GetText());
    return *database;
}

const ISQLRowDefinition& RowSet::RequireDefinition(const char16_t* operation) const {
    const ISQLRowDefinition* definition = GetRowDefinition();
    if (definition == nullptr)
        throw VSQLHardException(
            SQL_ERROR_NO_TABLE,
            Vantrel::FormatString(u"%s: table not associated", operation).GetText());
    return *definition;
}

int RowSet::AddFetchedRow(RowFields&& fields) {
    return AddRowObject(Row(*this, std::move(fields)));
}

void RowSet::Insert(int reload) {
    RequireDatabase(u"RowSet::Insert").Insert(*this, reload, 0);
}

void RowSet::Update() {
    RequireDatabase(u"RowSet::Update").Update(*this);
}

void RowSet::Delete() {
    RequireDatabase(u"RowSet::Delete").Delete(*this);
}

void RowSet::DeleteWhere(const VSQLQuery& condition) {
    ISQLDatabase& database = RequireDatabase(u"RowSet::DeleteWhere");
    const VSQLTable* table = GetTable();
    if (table == nullptr)
        throw VSQLHardException(SQL_ERROR_NO_TABLE, u"RowSet::DeleteWhere: table not associated");
    database.DeleteWhere(*table, condition);
}

void RowSet::Select(const VSQLQuery* condition, const VSQLSortOrder* order, int first, int count) {
    RequireDatabase(u"RowSet::Select").Select(*this, condition, order, first, count);
}

void RowSet::SelectNext(RowSet& previous, int count) {
    RequireDatabase(u"RowSet::SelectNext").SelectNext(previous, *this, count);
}

int RowSet::Count(const VSQLQuery* condition) {
    return RequireDatabase(u"RowSet::Count").Count(*this, condition);
}

VSQLSelectState& RowSet::SelectManual(const String& text, int skip, int count,
                                      std::span<const int> types) {
    return RequireDatabase(u"RowSet::SelectManual").SelectManual(*this, text, skip, count, types);
}

int RowSet::GetAssociatedTableIndex() const {
    const VSQLTable* table = GetTable();
    ISQLCatalog* catalog = GetCatalog();
    if (table == nullptr || catalog == nullptr)
        throw VSQLHardException(SQL_ERROR_NO_TABLE,
                                u"RowSet::GetAssociatedTableIndex: table not associated");
    return catalog->TableIndex(table);
}

int RowSet::GetFieldCount() const {
    const ISQLRowDefinition* definition = GetRowDefinition();
    return definition != nullptr ? definition->GetFieldCount() : GetStoredFieldCount();
}

void RowSet::GetFieldName(String& name, int position) const {
    RequireDefinition(u"RowSet::GetFieldName").GetFieldName(name, position);
}

int RowSet::GetFieldIndex(const char16_t* name) const {
    const ISQLRowDefinition* definition = GetRowDefinition();
    if (definition == nullptr)
        throw VSQLHardException(
            SQL_ERROR_FIELD_UNKNOWN,
            Vantrel::FormatString(u"Row definition does not contain field [%s]", name).GetText());
    return definition->GetFieldIndex(name);
}

int RowSet::FindFieldIndex(const char16_t* name) const {
    const ISQLRowDefinition* definition = GetRowDefinition();
    return definition != nullptr ? definition->FindFieldIndex(name) : -1;
}

int RowSet::GetFieldType(int position) const {
    return RequireDefinition(u"RowSet::GetFieldType").GetFieldType(position);
}

bool RowSet::IsPrimary(int position) const {
    return RequireDefinition(u"RowSet::IsPrimary").IsPrimary(position);
}
