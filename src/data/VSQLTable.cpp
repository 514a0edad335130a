#include "data/VSQLTable.h"

#include "base/AsciiText.h"
#include "base/Exception.h"
#include "data/SQLCatalogEntry.h"

using Vantrel::Exception;
using Vantrel::String;

namespace {

[[noreturn]] void ThrowOutOfRange() {
    throw Exception(Vantrel::ERROR_OUTOFRANGE);
}

const char16_t* NonNull(const char16_t* text) {
    return text ? text : u"";
}

std::u16string_view NameView(const char16_t* name) {
    return name ? std::u16string_view(name) : std::u16string_view();
}

} // namespace

// --- Value lists ---

VSQLValueList::VSQLValueList() : m_list(new VSQLDatumList(8, 4)) {}

VSQLValueList::~VSQLValueList() = default;

int VSQLValueList::GetCount() const {
    return static_cast<int>(m_list->GetCount());
}

const VSQLDatum& VSQLValueList::GetAt(int position) const {
    if (position < 0 || position >= GetCount())
        ThrowOutOfRange();
    return *m_list->Get(static_cast<unsigned int>(position));
}

VSQLDatum& VSQLValueList::GetAt(int position) {
    if (position < 0 || position >= GetCount())
        ThrowOutOfRange();
    return *m_list->Get(static_cast<unsigned int>(position));
}

void VSQLValueList::Add(const VSQLDatum& value) {
    auto* copy = new VSQLDatum(value);
    try {
        m_list->Add(copy);
    } catch (...) {
        delete copy;
        throw;
    }
}

void VSQLValueList::Clear() {
    m_list->RemoveAll();
}

// --- Parameters ---

void VSQLParameterList::SetEntry(const VSQLCatalogEntry* entry) {
    m_entry = entry;
    m_count = 0;
    if (!entry || (entry->kind != SQL_KIND_PROCVIEW && entry->kind != SQL_KIND_CONCEPT) ||
        !entry->parameters)
        return;
    while (entry->parameters[m_count].id != -1)
        ++m_count;
}

int VSQLParameterList::FindParameter(const char16_t* name, bool required) const {
    for (int i = 0; i < m_count; ++i)
        if (ISQLRowDefinition::NamesEqual(m_entry->parameters[i].name, name))
            return i;
    if (required)
        throw VSQLHardException(SQL_ERROR_PARAMETER_UNKNOWN,
                                String()
                                    .Printf(u"Table [%s] does not contain parameter [%s]",
                                            NonNull(m_entry ? m_entry->name : nullptr),
                                            NonNull(name))
                                    .GetText());
    return -1;
}

const char16_t* VSQLParameterList::GetParameterName(int position) const {
    if (position < 0 || position >= m_count)
        ThrowOutOfRange();
    return NonNull(m_entry->parameters[position].name);
}

const char16_t* VSQLParameterList::GetParameterColumn(int position) const {
    if (position < 0 || position >= m_count)
        ThrowOutOfRange();
    return NonNull(m_entry->parameters[position].column);
}

int VSQLParameterList::GetParameterType(int position) const {
    if (position < 0 || position >= m_count)
        ThrowOutOfRange();
    return m_entry->parameters[position].type;
}

VBuffer VSQLParameterList::GetParameterColumns() const {
    unsigned int characters = 0;
    for (int i = 0; i < m_count; ++i)
        characters +=
            static_cast<unsigned int>(std::char_traits<char16_t>::length(GetParameterColumn(i))) +
            1;
    VBuffer buffer(characters * 2 + 1, static_cast<unsigned char>(0));
    char16_t* out = reinterpret_cast<char16_t*>(buffer.GetData());
    for (int i = 0; i < m_count; ++i) {
        for (const char16_t* c = GetParameterColumn(i); *c; ++c)
            *out++ = *c;
        *out++ = 0;
    }
    return buffer;
}

VSQLValueList VSQLParameterList::GetParameterValues(const VSQLQuery& condition) const {
    VSQLValueList values;
    for (int i = 0; i < m_count; ++i) {
        const VSQLDatum* found = nullptr;
        const char16_t* name = GetParameterName(i);
        // The first equality that names the parameter gives its value.
        condition.WalkEqualities(true, [name, &found](const String& field, const VSQLDatum* value) {
            if (value && ISQLRowDefinition::NamesEqual(field.GetText(), name))
                found = value;
            return found == nullptr;
        });
        if (found) {
            values.Add(*found);
        } else {
            VSQLDatum null = VSQLDatum::VSQLDatumOfType(GetParameterType(i) | SQL_NULLABLE);
            null.Null();
            values.Add(null);
        }
    }
    return values;
}

// --- Dependents ---

ISQLDependentTarget::~ISQLDependentTarget() = default;

void VSQLDependentList::SetEntry(const VSQLCatalogEntry* entry) {
    m_entry = entry;
    m_count = 0;
    if (!entry || (entry->kind != SQL_KIND_TABLE && entry->kind != SQL_KIND_VIEW) ||
        !entry->dependents)
        return;
    while (entry->dependents[m_count].tableId != -1)
        ++m_count;
}

int VSQLDependentList::GetTableId(int position) const {
    if (position < 0 || position >= m_count)
        ThrowOutOfRange();
    return m_entry->dependents[position].tableId;
}

int VSQLDependentList::GetAction(int position) const {
    if (position < 0 || position >= m_count)
        ThrowOutOfRange();
    return m_entry->dependents[position].action;
}

int VSQLDependentList::GetColumnCount(int position) const {
    if (position < 0 || position >= m_count)
        ThrowOutOfRange();
    const VSQLDependentEntry& record = m_entry->dependents[position];
    int count = 0;
    while (count < MaxColumns && record.columns[count] && record.columns[count][0])
        ++count;
    return count;
}

const char16_t* VSQLDependentList::GetColumn(int position, int column) const {
    if (column < 0 || column >= GetColumnCount(position))
        ThrowOutOfRange();
    return m_entry->dependents[position].columns[column];
}

const char16_t* VSQLDependentList::GetMessage(int position) const {
    if (position < 0 || position >= m_count)
        ThrowOutOfRange();
    return NonNull(m_entry->dependents[position].message);
}

VSQLQuery VSQLDependentList::GetCondition(int position, const VSQLDatum* fields,
                                          int fieldCount) const {
    const int columns = GetColumnCount(position);
    VSQLQuery condition;
    for (int k = 0; k < columns; ++k) {
        if (k >= fieldCount)
            ThrowOutOfRange();
        VSQLQuery term = WhereEqual(GetColumn(position, k), fields[k]);
        condition = k == 0 ? term : WhereAnd(condition, term);
    }
    return condition;
}

void VSQLDependentList::CheckDependent(ISQLDependentTarget& target, int position,
                                       const VSQLDatum* fields, int fieldCount) const {
    const VSQLQuery condition = GetCondition(position, fields, fieldCount);
    const VSQLTable* table = target.GetDependentTable(GetTableId(position));
    if (!table)
        ThrowOutOfRange();
    if (GetAction(position) == SQL_DEPENDENT_DELETE) {
        target.DeleteDependents(*table, condition);
    } else if (target.HasDependents(*table, condition)) {
        throw VSQLSoftException(SQL_ERROR_DEPENDENT_RECORDS, GetMessage(position));
    }
}

void VSQLDependentList::CheckRow(ISQLDependentTarget& target, const VSQLDatum* fields,
                                 int fieldCount) const {
    for (int i = 0; i < m_count; ++i)
        CheckDependent(target, i, fields, fieldCount);
}

// --- Tables ---

VSQLTable::VSQLTable(ISQLCatalog* database) : m_database(database) {}

VSQLTable::~VSQLTable() = default;

bool VSQLTable::SetDefinition(const VSQLCatalogEntry* entry) {
    if (!entry)
        throw Exception(Vantrel::ERROR_ASSERT);
    m_kind = entry->kind;
    m_name = NonNull(entry->name);
    m_databaseName = NonNull(entry->sourceName);
    m_entry = entry;
    m_fieldCount = 0;
    m_positions.clear();
    m_parameters.SetEntry(nullptr);
    m_dependents.SetEntry(nullptr);
    m_selectList.Clear();
    m_insertColumns.Clear();

    int count = 0;
    bool idsInOrder = true;
    for (const VSQLFieldEntry* field = entry->fields; field && field->id != -1; ++field, ++count) {
        if (field->type == TYPE_SEQUENCE && (count != 0 || !field->primary))
            throw VSQLHardException(
                SQL_ERROR_BAD_TABLE,
                String()
                    .Printf(u"Sequence must be the first field in table [%s], and must be primary",
                            m_name)
                    .GetText());
        if (field->nullable && (field->type == TYPE_SEQUENCE || field->type == TYPE_DATE_MIN ||
                                field->type == TYPE_DATE_MAX))
            throw VSQLHardException(SQL_ERROR_BAD_TABLE,
                                    String()
                                        .Printf(u"Descriptor record '%s.%s' cannot allow nulls",
                                                m_name, NonNull(field->name))
                                        .GetText());
        if (field->id != count)
            idsInOrder = false;
    }
    m_fieldCount = count;
    m_positions.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_positions.emplace(NameView(entry->fields[i].name), i);
    if (!idsInOrder)
        return false;

    m_parameters.SetEntry(entry);
    m_dependents.SetEntry(entry);
    m_selectList.SetGrowBy(256);
    m_insertColumns.SetGrowBy(256);
    for (int i = 0; i < count; ++i) {
        const VSQLFieldEntry& field = entry->fields[i];
        if (i)
            m_selectList += u',';
        m_selectList += NonNull(field.column);
        if (field.type != TYPE_SEQUENCE) {
            if (!m_insertColumns.IsEmpty())
                m_insertColumns += u',';
            m_insertColumns += NonNull(field.column);
        }
    }
    m_selectList.SetGrowBy(0);
    m_insertColumns.SetGrowBy(0);
    return true;
}

void VSQLTable::CheckPosition(int position) const {
    if (position < 0 || position >= m_fieldCount)
        ThrowOutOfRange();
}

const char16_t* VSQLTable::FieldNameText(int position) const {
    CheckPosition(position);
    return NonNull(m_entry->fields[position].name);
}

const char16_t* VSQLTable::ColumnNameText(int position) const {
    CheckPosition(position);
    return NonNull(m_entry->fields[position].column);
}

void VSQLTable::GetFieldName(String& name, int position) const {
    name = FieldNameText(position);
}

void VSQLTable::GetColumnName(String& column, int position) const {
    column = ColumnNameText(position);
}

void VSQLTable::GetQualifiedName(String& name, int position) const {
    name.Printf(u"%s.%s", m_databaseName, ColumnNameText(position));
}

int VSQLTable::GetFieldIndex(const char16_t* name) const {
    const int position = FindFieldIndex(name);
    if (position < 0)
        throw VSQLHardException(
            SQL_ERROR_FIELD_UNKNOWN,
            String()
                .Printf(u"Table [%s] does not contain field [%s]", m_name, NonNull(name))
                .GetText());
    return position;
}

int VSQLTable::FindFieldIndex(const char16_t* name) const {
    const auto found = m_positions.find(NameView(name));
    return found == m_positions.end() ? -1 : found->second;
}

size_t VSQLTable::FoldedHash::operator()(std::u16string_view name) const {
    return Vantrel::Ascii::HashNoCase(name);
}

bool VSQLTable::FoldedEqual::operator()(std::u16string_view a, std::u16string_view b) const {
    return Vantrel::Ascii::EqualsNoCase(a, b);
}

int VSQLTable::GetFieldType(int position) const {
    CheckPosition(position);
    const VSQLFieldEntry& field = m_entry->fields[position];
    return (field.type & SQL_TYPE_MASK) | (field.nullable ? SQL_NULLABLE : 0);
}

int VSQLTable::GetFieldSize(int position) const {
    CheckPosition(position);
    return m_entry->fields[position].size;
}

bool VSQLTable::IsPrimary(int position) const {
    CheckPosition(position);
    return m_entry->fields[position].primary != 0;
}

void VSQLTable::GetSelectExpression(String& expression, int position, bool) const {
    expression = ColumnNameText(position);
}
