#include "data/VSQLRowDefinition.h"

#include "base/Exception.h"
#include "data/VSQLException.h"
#include "data/VSQLTable.h"

using Vantrel::Exception;
using Vantrel::String;

namespace {

[[noreturn]] void ThrowMissingId(int position) {
    throw VSQLHardException(
        SQL_ERROR_FIELD_UNKNOWN,
        String().Printf(u"Row definition does not contain field Id [%d]", position).GetText());
}

// "SUM(column)" for a field under an aggregate, else the expression itself.
void WrapAggregate(String& expression, int aggregate, bool plain) {
    if (plain || aggregate == AGGREGATE_NONE)
        return;
    const String inner(expression);
    expression.Printf(u"%s(%s)", VSQLFieldListEntry::GetAggregateName(aggregate), inner);
}

} // namespace

// --- Partial definitions ---

VSQLRowDefinition::VSQLRowDefinition() = default;

VSQLRowDefinition::~VSQLRowDefinition() = default;

void VSQLRowDefinition::Reset() {
    m_fields.Clear();
    m_tableToDefinition.clear();
    m_definitionToTable.clear();
    m_table = nullptr;
    m_selectList.Clear();
    m_groupBy.Clear();
    m_hasAggregates = false;
}

void VSQLRowDefinition::SetFields(const VSQLTable* table, const VSQLFieldList& fields) {
    // A new list, so that a list shared with the caller (or this definition's own) is kept.
    VSQLFieldList copy;
    copy.Append(fields);
    Reset();
    if (!table)
        throw Exception(Vantrel::ERROR_ASSERT);

    std::vector<int> tableToDefinition(static_cast<size_t>(table->GetFieldCount()), -1);
    std::vector<int> definitionToTable;
    bool hasAggregates = false;
    const int count = copy.GetCount();
    for (int i = 0; i < count; ++i) {
        const VSQLFieldListEntry& entry = copy.GetAt(i);
        const int tablePosition = table->GetFieldIndex(entry.GetName().GetText());
        if (entry.GetAggregate() != AGGREGATE_NONE)
            hasAggregates = true;
        if (!entry.IsCompatible(table->GetFieldType(tablePosition)))
            throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                    u"Aggregate function and field type mismatch");
        if (tableToDefinition[static_cast<size_t>(tablePosition)] < 0)
            tableToDefinition[static_cast<size_t>(tablePosition)] = i;
        definitionToTable.push_back(tablePosition);
    }

    m_fields = copy;
    m_tableToDefinition.swap(tableToDefinition);
    m_definitionToTable.swap(definitionToTable);
    m_table = table;
    m_hasAggregates = hasAggregates;

    m_selectList.SetGrowBy(256);
    m_groupBy.SetGrowBy(256);
    String expression;
    for (int i = 0; i < count; ++i) {
        GetSelectExpression(expression, i, false);
        if (i)
            m_selectList += u',';
        m_selectList += expression;
        if (m_hasAggregates && copy.GetAt(i).GetAggregate() == AGGREGATE_NONE) {
            if (!m_groupBy.IsEmpty())
                m_groupBy += u',';
            m_groupBy += m_table->ColumnNameText(m_definitionToTable[static_cast<size_t>(i)]);
        }
    }
    m_selectList.SetGrowBy(0);
    m_groupBy.SetGrowBy(0);
}

int VSQLRowDefinition::GetTablePosition(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= m_definitionToTable.size())
        ThrowMissingId(position);
    return m_definitionToTable[static_cast<size_t>(position)];
}

int VSQLRowDefinition::GetDefinitionPosition(int tablePosition) const {
    if (tablePosition < 0 || static_cast<size_t>(tablePosition) >= m_tableToDefinition.size())
        return -1;
    return m_tableToDefinition[static_cast<size_t>(tablePosition)];
}

int VSQLRowDefinition::GetFieldCount() const {
    return static_cast<int>(m_definitionToTable.size());
}

void VSQLRowDefinition::GetFieldName(String& name, int position) const {
    m_table->GetFieldName(name, GetTablePosition(position));
}

void VSQLRowDefinition::GetColumnName(String& column, int position) const {
    m_table->GetColumnName(column, GetTablePosition(position));
}

void VSQLRowDefinition::GetQualifiedName(String& name, int position) const {
    m_table->GetQualifiedName(name, GetTablePosition(position));
}

int VSQLRowDefinition::GetFieldIndex(const char16_t* name) const {
    const int position = FindFieldIndex(name);
    if (position < 0)
        throw VSQLHardException(SQL_ERROR_FIELD_UNKNOWN,
                                String()
                                    .Printf(u"Row definition does not contain field [%s.%s]",
                                            m_table ? m_table->GetName().GetText() : u"",
                                            name ? name : u"")
                                    .GetText());
    return position;
}

int VSQLRowDefinition::FindFieldIndex(const char16_t* name) const {
    if (!m_table)
        return -1;
    return GetDefinitionPosition(m_table->FindFieldIndex(name));
}

int VSQLRowDefinition::GetFieldType(int position) const {
    return m_table->GetFieldType(GetTablePosition(position));
}

int VSQLRowDefinition::GetFieldSize(int position) const {
    return m_table->GetFieldSize(GetTablePosition(position));
}

bool VSQLRowDefinition::IsPrimary(int position) const {
    return m_table->IsPrimary(GetTablePosition(position));
}

bool VSQLRowDefinition::IsAggregate(int position) const {
    return GetAggregate(position) != AGGREGATE_NONE;
}

int VSQLRowDefinition::GetAggregate(int position) const {
    GetTablePosition(position); // 255 for a position the definition lacks
    return m_fields.GetAt(position).GetAggregate();
}

void VSQLRowDefinition::GetSelectExpression(String& expression, int position, bool plain) const {
    m_table->GetColumnName(expression, GetTablePosition(position));
    WrapAggregate(expression, m_fields.GetAt(position).GetAggregate(), plain);
}

// --- Join definitions ---

struct VSQLJoinRowDefinition::Field {
    String name;
    String column;
    String qualified;
    int type;
    int size;
    bool primary;
    int aggregate;
};

VSQLJoinRowDefinition::VSQLJoinRowDefinition() = default;

VSQLJoinRowDefinition::~VSQLJoinRowDefinition() = default;

void VSQLJoinRowDefinition::Clear() {
    m_fields.Clear();
    m_columns.clear();
    m_selectList.Clear();
    m_groupBy.Clear();
    m_hasAggregates = false;
}

int VSQLJoinRowDefinition::AddDefinition(const ISQLRowDefinition& definition) {
    m_selectList.Clear();
    m_groupBy.Clear();
    const int count = definition.GetFieldCount();
    for (int i = 0; i < count; ++i) {
        Field field;
        definition.GetFieldName(field.name, i);
        definition.GetColumnName(field.column, i);
        definition.GetQualifiedName(field.qualified, i);
        field.type = definition.GetFieldType(i);
        field.size = definition.GetFieldSize(i);
        field.primary = definition.IsPrimary(i);
        field.aggregate = definition.GetAggregate(i);
        m_fields.Add(VSQLFieldListEntry(field.name, field.aggregate));
        m_columns.push_back(std::move(field));
    }

    m_hasAggregates = false;
    for (const Field& field : m_columns)
        if (field.aggregate != AGGREGATE_NONE)
            m_hasAggregates = true;
    m_selectList.SetGrowBy(256);
    m_groupBy.SetGrowBy(256);
    String expression;
    for (int i = 0; i < GetFieldCount(); ++i) {
        GetSelectExpression(expression, i, false);
        if (i)
            m_selectList += u',';
        m_selectList += expression;
        if (m_hasAggregates && m_columns[static_cast<size_t>(i)].aggregate == AGGREGATE_NONE) {
            if (!m_groupBy.IsEmpty())
                m_groupBy += u',';
            m_groupBy += m_columns[static_cast<size_t>(i)].qualified;
        }
    }
    m_selectList.SetGrowBy(0);
    m_groupBy.SetGrowBy(0);
    return GetFieldCount();
}

const VSQLJoinRowDefinition::Field& VSQLJoinRowDefinition::At(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= m_columns.size())
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    return m_columns[static_cast<size_t>(position)];
}

int VSQLJoinRowDefinition::GetFieldCount() const {
    return static_cast<int>(m_columns.size());
}

void VSQLJoinRowDefinition::GetFieldName(String& name, int position) const {
    name = At(position).name;
}

void VSQLJoinRowDefinition::GetColumnName(String& column, int position) const {
    column = At(position).column;
}

void VSQLJoinRowDefinition::GetQualifiedName(String& name, int position) const {
    name = At(position).qualified;
}

int VSQLJoinRowDefinition::Lookup(const char16_t* name, int& first, int& second) const {
    first = second = -1;
    const int count = GetFieldCount();
    for (int i = 0; i < count; ++i)
        if (NamesEqual(m_columns[static_cast<size_t>(i)].qualified.GetText(), name)) {
            first = i;
            return i;
        }
    for (int i = 0; i < count; ++i)
        if (NamesEqual(m_columns[static_cast<size_t>(i)].name.GetText(), name)) {
            if (first < 0) {
                first = i;
            } else {
                second = i;
                return -1;
            }
        }
    return first;
}

int VSQLJoinRowDefinition::GetFieldIndex(const char16_t* name) const {
    int first;
    int second;
    const int position = Lookup(name, first, second);
    if (position >= 0)
        return position;
    if (second >= 0)
        throw VSQLHardException(SQL_ERROR_FIELD_UNKNOWN,
                                String()
                                    .Printf(u"Ambiguous field name.  Did you mean [%s] or [%s]?",
                                            m_columns[static_cast<size_t>(first)].qualified,
                                            m_columns[static_cast<size_t>(second)].qualified)
                                    .GetText());
    throw VSQLHardException(
        SQL_ERROR_FIELD_UNKNOWN,
        String()
            .Printf(u"Row definition does not contain field [%s]", name ? name : u"")
            .GetText());
}

int VSQLJoinRowDefinition::FindFieldIndex(const char16_t* name) const {
    int first;
    int second;
    return Lookup(name, first, second);
}

int VSQLJoinRowDefinition::GetFieldType(int position) const {
    return At(position).type;
}

int VSQLJoinRowDefinition::GetFieldSize(int position) const {
    return At(position).size;
}

bool VSQLJoinRowDefinition::IsPrimary(int position) const {
    return At(position).primary;
}

bool VSQLJoinRowDefinition::IsAggregate(int position) const {
    return At(position).aggregate != AGGREGATE_NONE;
}

int VSQLJoinRowDefinition::GetAggregate(int position) const {
    return At(position).aggregate;
}

void VSQLJoinRowDefinition::GetSelectExpression(String& expression, int position,
                                                bool plain) const {
    const Field& field = At(position);
    expression = field.qualified;
    WrapAggregate(expression, field.aggregate, plain);
}
