#include "data/VSQLQuery.h"

#include "data/SQLCatalogEntry.h"
#include "data/VSQLTable.h"

using Vantrel::Exception;
using Vantrel::String;

// --- Token list ---

VSQLQueryTokenList::~VSQLQueryTokenList() {
    RemoveAll();
}

void VSQLQueryTokenList::DestroyElement(void* element) {
    delete static_cast<VSQLQueryToken*>(element);
}

namespace {

// Appends a deep copy of every token of the source list to the target list. The count is
// read first, so that a list appended to itself is doubled rather than grown forever.
void CopyTokens(VSQLQueryTokenList& target, const VSQLQuery& source) {
    const unsigned int count = source.GetCount();
    for (unsigned int i = 0; i < count; ++i) {
        auto* token = new VSQLQueryToken(source.GetToken(i));
        try {
            target.Append(token);
        } catch (...) {
            delete token;
            throw;
        }
    }
}

void AppendNew(VSQLQueryTokenList& target, VSQLQueryToken* token) {
    try {
        target.Append(token);
    } catch (...) {
        delete token;
        throw;
    }
}

} // namespace

// --- Tokens ---

VSQLQueryToken::VSQLQueryToken(int kind)
    : m_kind(kind),
      m_nested(kind == QUERY_NESTED ? VSQLQuery() : VSQLQuery(VSQLQuery::NoListTag{})) {}

VSQLQueryToken::VSQLQueryToken(int kind, const String& name)
    : m_kind(kind), m_name(name), m_nested(VSQLQuery::NoListTag{}) {}

VSQLQueryToken::VSQLQueryToken(const VSQLDatum& value)
    : m_kind(QUERY_VALUE), m_value(value), m_nested(VSQLQuery::NoListTag{}) {}

VSQLQueryToken::VSQLQueryToken(const VSQLQueryToken& other)
    : m_kind(other.m_kind), m_bound(other.m_bound), m_name(other.m_name), m_value(other.m_value),
      m_nested(other.m_nested.GetCount() || other.m_kind == QUERY_NESTED
                   ? VSQLQuery()
                   : VSQLQuery(VSQLQuery::NoListTag{})) {
    if (other.m_nested.GetCount())
        CopyTokens(m_nested.List(), other.m_nested);
}

VSQLQueryToken::~VSQLQueryToken() = default;

// --- Conditions ---

VSQLQuery::VSQLQuery() : m_list(new VSQLQueryTokenList) {}

VSQLQuery::~VSQLQuery() = default;

VSQLQueryTokenList& VSQLQuery::List() {
    if (!m_list.Get())
        m_list = VCountedPtr<VSQLQueryTokenList>(new VSQLQueryTokenList);
    return *m_list;
}

unsigned int VSQLQuery::GetCount() const {
    return m_list.Get() ? m_list->GetCount() : 0;
}

const VSQLQueryToken& VSQLQuery::GetToken(unsigned int index) const {
    if (index >= GetCount())
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    return *m_list->Get(index);
}

int VSQLQuery::GetKindAt(unsigned int index) const {
    return GetToken(index).GetKind();
}

void VSQLQuery::Clear() {
    if (m_list.Get())
        m_list->RemoveAll();
}

void VSQLQuery::Assign(const VSQLQuery& other) {
    if (SharesList(other))
        return; // clearing first would lose the tokens to be copied
    Clear();
    Append(other);
}

void VSQLQuery::Append(const VSQLQuery& other) {
    if (!other.GetCount())
        return;
    CopyTokens(List(), other);
}

void VSQLQuery::AppendToken(const VSQLQueryToken& token) {
    AppendNew(List(), new VSQLQueryToken(token));
}

VSQLQuery VSQLQuery::VSQLQueryFromField(const String& field) {
    return VSQLQueryFromName(QUERY_FIELD, field);
}

VSQLQuery VSQLQuery::VSQLQueryFromName(int kind, const String& name) {
    VSQLQuery query;
    AppendNew(query.List(), new VSQLQueryToken(kind, name));
    return query;
}

VSQLQuery VSQLQuery::VSQLQueryFromValue(const VSQLDatum& value) {
    VSQLQuery query;
    AppendNew(query.List(), new VSQLQueryToken(value));
    return query;
}

VSQLQuery VSQLQuery::VSQLQueryUnary(int kind, const VSQLQuery& operand) {
    VSQLQuery query;
    AppendNew(query.List(), new VSQLQueryToken(kind));
    query.Append(operand);
    return query;
}

VSQLQuery VSQLQuery::VSQLQueryFromOperator(int kind, const VSQLQuery& left,
                                           const VSQLQuery& right) {
    VSQLQuery query;
    AppendNew(query.List(), new VSQLQueryToken(kind));
    query.Append(left);
    query.Append(right);
    return query;
}

VSQLQuery VSQLQuery::VSQLQuerySubSelect(int kind, const VSQLQuery& field, const VSQLQuery& table,
                                        const VSQLQuery& subField, const VSQLQuery& condition) {
    VSQLQuery query;
    AppendNew(query.List(), new VSQLQueryToken(kind));
    query.Append(field);
    query.Append(table);
    query.Append(subField);
    auto* nested = new VSQLQueryToken(QUERY_NESTED);
    AppendNew(query.List(), nested);
    nested->GetNested().Append(condition);
    return query;
}

VSQLQuery VSQLQuery::VSQLQueryInList(int kind, const VSQLQuery& field,
                                     const VPointerArray& values) {
    VSQLQuery query;
    AppendNew(query.List(), new VSQLQueryToken(kind));
    query.Append(field);
    const unsigned int count = values.GetCount();
    AppendNew(query.List(),
              new VSQLQueryToken(VSQLInt::VSQLIntFromValue(static_cast<int32_t>(count))));
    for (unsigned int i = 0; i < count; ++i)
        AppendNew(query.List(),
                  new VSQLQueryToken(*static_cast<const VSQLDatum*>(values.GetAt(i))));
    return query;
}

// --- Reading equality terms back ---

namespace {

[[noreturn]] void ThrowIllFormed() {
    throw VSQLHardException(SQL_ERROR_BAD_CONDITION, u"ill-formed query");
}

struct EqualityWalker {
    const VSQLQuery& query;
    bool valueFirstToo;
    const VSQLQuery::EqualityVisitor& visit;
    bool stopped = false;

    // Walks the term starting at position; returns the position after it.
    unsigned int Walk(unsigned int position) {
        switch (query.GetKindAt(position)) {
        case QUERY_EQUAL: {
            const VSQLQueryToken& left = query.GetToken(position + 1);
            const VSQLQueryToken& right = query.GetToken(position + 2);
            if (left.GetKind() == QUERY_FIELD && right.GetKind() == QUERY_VALUE)
                stopped = !visit(left.GetName(), &right.GetValue());
            else if (valueFirstToo && left.GetKind() == QUERY_VALUE &&
                     right.GetKind() == QUERY_FIELD)
                stopped = !visit(right.GetName(), &left.GetValue());
            else
                ThrowIllFormed();
            return position + 3;
        }
        case QUERY_AND: {
            const unsigned int next = Walk(position + 1);
            return stopped ? next : Walk(next);
        }
        case QUERY_IS_NULL: {
            const VSQLQueryToken& field = query.GetToken(position + 1);
            if (field.GetKind() != QUERY_FIELD)
                ThrowIllFormed();
            stopped = !visit(field.GetName(), nullptr);
            return position + 2;
        }
        default:
            ThrowIllFormed();
        }
    }
};

struct PairReader {
    const VSQLTable& table;
    VSQLNameList& names;
    VSQLDatumList& values;

    bool Read(const String& field, const VSQLDatum* value) {
        if (value) {
            Add(field, *value);
        } else {
            // A null must be allowed to be null, whatever the field's own flag says.
            VSQLDatum null = VSQLDatum::VSQLDatumOfType(TypeOf(field) | SQL_NULLABLE);
            null.Null();
            Add(field, null);
        }
        return true;
    }

    int TypeOf(const String& name) const {
        if (table.GetKind() == SQL_KIND_PROCVIEW) {
            const VSQLParameterList& parameters = table.GetParameters();
            return parameters.GetParameterType(parameters.FindParameter(name.GetText(), true));
        }
        return table.GetFieldType(table.GetFieldIndex(name.GetText())) & SQL_TYPE_MASK;
    }

    void Add(const String& name, const VSQLDatum& value) {
        auto* nameCopy = new String(name);
        try {
            names.Add(nameCopy);
        } catch (...) {
            delete nameCopy;
            throw;
        }
        auto* valueCopy = new VSQLDatum(value);
        try {
            values.Add(valueCopy);
        } catch (...) {
            delete valueCopy;
            throw;
        }
    }
};

} // namespace

void VSQLQuery::WalkEqualities(bool valueFirstToo, const EqualityVisitor& visit) const {
    if (IsEmpty())
        return;
    EqualityWalker walker{*this, valueFirstToo, visit};
    walker.Walk(0);
}

void VSQLQuery::GetEqualityPairs(const VSQLTable& table, VSQLNameList& names,
                                 VSQLDatumList& values) const {
    names.RemoveAll();
    values.RemoveAll();
    if (IsEmpty())
        return;
    PairReader reader{table, names, values};
    WalkEqualities(false, [&reader](const String& field, const VSQLDatum* value) {
        return reader.Read(field, value);
    });
}

// --- Builders ---

namespace {

VSQLQuery FieldOpValue(int kind, const String& field, const VSQLDatum& value) {
    return VSQLQuery::VSQLQueryFromOperator(kind, VSQLQuery::VSQLQueryFromField(field),
                                            VSQLQuery::VSQLQueryFromValue(value));
}

VSQLQuery ValueOpField(int kind, const VSQLDatum& value, const String& field) {
    return VSQLQuery::VSQLQueryFromOperator(kind, VSQLQuery::VSQLQueryFromValue(value),
                                            VSQLQuery::VSQLQueryFromField(field));
}

VSQLQuery FieldOpField(int kind, const String& left, const String& right) {
    return VSQLQuery::VSQLQueryFromOperator(kind, VSQLQuery::VSQLQueryFromField(left),
                                            VSQLQuery::VSQLQueryFromField(right));
}

VSQLQuery SubSelect(int kind, const String& field, const String& table, const String& subField,
                    const VSQLQuery& condition) {
    return VSQLQuery::VSQLQuerySubSelect(kind, VSQLQuery::VSQLQueryFromField(field),
                                         VSQLQuery::VSQLQueryFromName(QUERY_TABLE, table),
                                         VSQLQuery::VSQLQueryFromField(subField), condition);
}

} // namespace

VSQLQuery WhereEqual(const String& field, const VSQLDatum& value) {
    return FieldOpValue(QUERY_EQUAL, field, value);
}
VSQLQuery WhereNotEqual(const String& field, const VSQLDatum& value) {
    return FieldOpValue(QUERY_NOT_EQUAL, field, value);
}
VSQLQuery WhereLess(const String& field, const VSQLDatum& value) {
    return FieldOpValue(QUERY_LESS, field, value);
}
VSQLQuery WhereLessEqual(const String& field, const VSQLDatum& value) {
    return FieldOpValue(QUERY_LESS_EQUAL, field, value);
}
VSQLQuery WhereGreater(const String& field, const VSQLDatum& value) {
    return FieldOpValue(QUERY_GREATER, field, value);
}
VSQLQuery WhereGreaterEqual(const String& field, const VSQLDatum& value) {
    return FieldOpValue(QUERY_GREATER_EQUAL, field, value);
}
VSQLQuery WhereLike(const String& field, const VSQLDatum& value) {
    return FieldOpValue(QUERY_LIKE, field, value);
}
VSQLQuery WhereNotLike(const String& field, const VSQLDatum& value) {
    return FieldOpValue(QUERY_NOT_LIKE, field, value);
}

VSQLQuery MakeWhereValueEqualsColumn(const VSQLDatum& value, const String& field) {
    return ValueOpField(QUERY_EQUAL, value, field);
}
VSQLQuery WhereValueNotEqualColumn(const VSQLDatum& value, const String& field) {
    return ValueOpField(QUERY_NOT_EQUAL, value, field);
}
VSQLQuery WhereValueLessColumn(const VSQLDatum& value, const String& field) {
    return ValueOpField(QUERY_LESS, value, field);
}
VSQLQuery WhereValueLessEqualColumn(const VSQLDatum& value, const String& field) {
    return ValueOpField(QUERY_LESS_EQUAL, value, field);
}
VSQLQuery WhereValueGreaterColumn(const VSQLDatum& value, const String& field) {
    return ValueOpField(QUERY_GREATER, value, field);
}
VSQLQuery WhereValueGreaterEqualColumn(const VSQLDatum& value, const String& field) {
    return ValueOpField(QUERY_GREATER_EQUAL, value, field);
}
VSQLQuery WhereValueLikeColumn(const VSQLDatum& value, const String& field) {
    return ValueOpField(QUERY_LIKE, value, field);
}
VSQLQuery WhereValueNotLikeColumn(const VSQLDatum& value, const String& field) {
    return ValueOpField(QUERY_NOT_LIKE, value, field);
}

VSQLQuery WhereFieldsEqual(const String& left, const String& right) {
    return FieldOpField(QUERY_EQUAL, left, right);
}
VSQLQuery WhereFieldsNotEqual(const String& left, const String& right) {
    return FieldOpField(QUERY_NOT_EQUAL, left, right);
}
VSQLQuery WhereFieldsLess(const String& left, const String& right) {
    return FieldOpField(QUERY_LESS, left, right);
}
VSQLQuery WhereFieldsLessEqual(const String& left, const String& right) {
    return FieldOpField(QUERY_LESS_EQUAL, left, right);
}
VSQLQuery WhereFieldsGreater(const String& left, const String& right) {
    return FieldOpField(QUERY_GREATER, left, right);
}
VSQLQuery WhereFieldsGreaterEqual(const String& left, const String& right) {
    return FieldOpField(QUERY_GREATER_EQUAL, left, right);
}
VSQLQuery WhereFieldsLike(const String& left, const String& right) {
    return FieldOpField(QUERY_LIKE, left, right);
}
VSQLQuery WhereFieldsNotLike(const String& left, const String& right) {
    return FieldOpField(QUERY_NOT_LIKE, left, right);
}

VSQLQuery WhereValuesEqual(const VSQLDatum& left, const VSQLDatum& right) {
    return VSQLQuery::VSQLQueryFromOperator(QUERY_EQUAL, VSQLQuery::VSQLQueryFromValue(left),
                                            VSQLQuery::VSQLQueryFromValue(right));
}

VSQLQuery WhereIsNull(const String& field) {
    return VSQLQuery::VSQLQueryUnary(QUERY_IS_NULL, VSQLQuery::VSQLQueryFromField(field));
}
VSQLQuery WhereIsNotNull(const String& field) {
    return VSQLQuery::VSQLQueryUnary(QUERY_IS_NOT_NULL, VSQLQuery::VSQLQueryFromField(field));
}

VSQLQuery WhereAnd(const VSQLQuery& left, const VSQLQuery& right) {
    return VSQLQuery::VSQLQueryFromOperator(QUERY_AND, left, right);
}
VSQLQuery WhereOr(const VSQLQuery& left, const VSQLQuery& right) {
    return VSQLQuery::VSQLQueryFromOperator(QUERY_OR, left, right);
}
VSQLQuery WhereNot(const VSQLQuery& condition) {
    return VSQLQuery::VSQLQueryUnary(QUERY_NOT, condition);
}

VSQLQuery WhereBound(const VSQLQuery& condition) {
    VSQLQuery bound;
    for (unsigned int i = 0; i < condition.GetCount(); ++i) {
        VSQLQueryToken token(condition.GetToken(i));
        if (token.GetKind() == QUERY_VALUE)
            token.SetBound(true);
        if (token.GetKind() == QUERY_NESTED)
            token.GetNested().Assign(WhereBound(token.GetNested()));
        bound.AppendToken(token);
    }
    return bound;
}

VSQLQuery MakeWhereColumnInList(const String& field, const VPointerArray& values) {
    return VSQLQuery::VSQLQueryInList(QUERY_IN_LIST, VSQLQuery::VSQLQueryFromField(field), values);
}
VSQLQuery WhereNotInList(const String& field, const VPointerArray& values) {
    return VSQLQuery::VSQLQueryInList(QUERY_NOT_IN_LIST, VSQLQuery::VSQLQueryFromField(field),
                                      values);
}

VSQLQuery WhereInSelect(const String& field, const String& table, const String& subField,
                        const VSQLQuery& condition) {
    return SubSelect(QUERY_IN_SELECT, field, table, subField, condition);
}
VSQLQuery WhereNotInSelect(const String& field, const String& table, const String& subField,
                           const VSQLQuery& condition) {
    return SubSelect(QUERY_NOT_IN_SELECT, field, table, subField, condition);
}
