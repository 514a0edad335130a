// Query conditions: the data layer's form of a WHERE clause.
//
// A condition is a list of tokens in prefix order: every operator token comes before its
// operands, each operand being its own complete prefix sequence, left operand first. So
// "A = 5 AND B IS NULL" is the list AND, EQUAL, FIELD A, VALUE 5, IS_NULL, FIELD B.
//
// VSQLQuery is a counted handle to such a list: copies share the list, and Clear, Assign and
// Append change it in place for every handle that shares it; the builders always make a new
// list. Embedding a condition in another (the builders, Append, nested sub-select conditions)
// copies its tokens deeply. Conditions belong to the thread that built them (the count is a
// plain integer).
//
// Nothing here writes SQL: the dialect walks the tokens (GetCount, GetToken, IsInfixKind,
// IsPostfixKind) and writes the text. Names are never checked against a table until then.
#pragma once

#include "base/StringT.h"
#include "base/VCountedPtr.h"
#include "base/VPointerArray.h"
#include "data/VSQLDatum.h"

#include <functional>

class VSQLQuery;
class VSQLQueryToken;
class VSQLTable;

// Token kinds and what follows each one.
enum VSQLQueryKind : int {
    QUERY_ADD = 0,            // two operands
    QUERY_SUBTRACT = 1,       // two operands
    QUERY_NEGATE = 2,         // one operand
    QUERY_MULTIPLY = 3,       // two operands
    QUERY_DIVIDE = 4,         // two operands
    QUERY_EQUAL = 5,          // two operands
    QUERY_NOT_EQUAL = 6,      // two operands
    QUERY_LESS = 7,           // two operands
    QUERY_LESS_EQUAL = 8,     // two operands
    QUERY_GREATER = 9,        // two operands
    QUERY_GREATER_EQUAL = 10, // two operands
    QUERY_LIKE = 11,          // two operands
    QUERY_NOT_LIKE = 12,      // two operands
    QUERY_AND = 13,           // two conditions
    QUERY_OR = 14,            // two conditions
    QUERY_NOT = 15,           // one condition
    QUERY_IS_NULL = 16,       // one operand, written before the operator in SQL
    QUERY_IS_NOT_NULL = 17,   // one operand, written before the operator in SQL
    QUERY_IN_SELECT = 18,     // field, table, field of that table, nested condition
    QUERY_NOT_IN_SELECT = 19, // as QUERY_IN_SELECT
    QUERY_IN_LIST = 20,       // field, INT count n, then n values
    QUERY_NOT_IN_LIST = 21,   // as QUERY_IN_LIST
    QUERY_FIELD = 22,         // leaf: the token's name is a field name
    QUERY_TABLE = 23,         // leaf: the token's name is a table's internal name
    QUERY_VALUE = 24,         // leaf: the token's value
    QUERY_NESTED = 25,        // leaf: the token's nested condition
};

// The token list behind a condition; it owns its tokens.
class VSQLQueryTokenList : public VPointerArray {
public:
    VSQLQueryTokenList() : VPointerArray(16, 8) {}
    ~VSQLQueryTokenList() override;
    void DestroyElement(void* element) override;
    VSQLQueryToken* Get(unsigned int index) const {
        return static_cast<VSQLQueryToken*>(GetAt(index));
    }
};

using VSQLNameList = VOwnedRecordArray<Vantrel::String>; // heap copies of names
using VSQLDatumList = VOwnedRecordArray<VSQLDatum>;      // heap copies of datums

class VSQLQuery {
public:
    // A new handle to a new empty token list.
    VSQLQuery();
    // Shares the other's token list.
    VSQLQuery(const VSQLQuery& other) = default;
    VSQLQuery& operator=(const VSQLQuery& other) = default;
    ~VSQLQuery();

    // True when the list holds no token: there is no condition.
    bool IsEmpty() const { return GetCount() == 0; }
    // Deletes every token of the shared list.
    void Clear();
    // Clear, then deep copies of the other's tokens into the same (possibly shared) list.
    // Assigning a condition that shares this list keeps it as it is.
    void Assign(const VSQLQuery& other);
    // Appends deep copies of the other's tokens, in order (appending a list to itself doubles
    // it).
    void Append(const VSQLQuery& other);
    // Appends a deep copy of one token.
    void AppendToken(const VSQLQueryToken& token);
    // True when both handles share one list.
    bool SharesList(const VSQLQuery& other) const { return m_list.Get() == other.m_list.Get(); }

    // --- Reading the tokens ---
    unsigned int GetCount() const;
    // The token at index; Vantrel::Exception ERROR_OUTOFRANGE at or past the count.
    const VSQLQueryToken& GetToken(unsigned int index) const;
    // The kind of the token at index (ERROR_OUTOFRANGE as GetToken).
    int GetKindAt(unsigned int index) const;

    // Kinds written between their two operands: 0 to 14 except 2.
    static bool IsInfixKind(int kind) { return kind <= QUERY_OR && kind != QUERY_NEGATE; }
    // Kinds written after their one operand: IS NULL and IS NOT NULL.
    static bool IsPostfixKind(int kind) {
        return kind == QUERY_IS_NULL || kind == QUERY_IS_NOT_NULL;
    }

    // --- Constructors of one token or one operator over operands ---
    // A field token (kind 22).
    static VSQLQuery VSQLQueryFromField(const Vantrel::String& field);
    // A token of the kind with that name (kind 23 for a table).
    static VSQLQuery VSQLQueryFromName(int kind, const Vantrel::String& name);
    // A value token (kind 24) holding a copy of the datum.
    static VSQLQuery VSQLQueryFromValue(const VSQLDatum& value);
    // The kind's token, then copies of the operand's tokens.
    static VSQLQuery VSQLQueryUnary(int kind, const VSQLQuery& operand);
    // The kind's token, then copies of the left's tokens, then of the right's.
    static VSQLQuery VSQLQueryFromOperator(int kind, const VSQLQuery& left, const VSQLQuery& right);
    // The kind's token, copies of the three operands' tokens, then one nested token holding a
    // copy of the condition's tokens.
    static VSQLQuery VSQLQuerySubSelect(int kind, const VSQLQuery& field, const VSQLQuery& table,
                                        const VSQLQuery& subField, const VSQLQuery& condition);
    // The kind's token, copies of the field's tokens, an INT value holding the count, then one
    // value per element of the array (each a VSQLDatum*), in order.
    static VSQLQuery VSQLQueryInList(int kind, const VSQLQuery& field, const VPointerArray& values);

    // Reads a conjunction of "field = value" and "field IS NULL" terms back into two parallel
    // lists (emptied first): the field names and copies of the values, a null of the field's
    // type for an IS NULL term. The type comes from the table's parameters for a procview,
    // else from its fields (missing names: 256 or 255). Any other term: VSQLHardException 257
    // "ill-formed query"; an operator without its operands: ERROR_OUTOFRANGE. On failure the
    // lists hold the pairs read so far.
    void GetEqualityPairs(const VSQLTable& table, VSQLNameList& names, VSQLDatumList& values) const;

    // Walks a conjunction of "field = value" and "field IS NULL" terms in order, calling visit
    // with the field's name and the value (null for IS NULL) until it returns false; the terms
    // after that are not read. With valueFirstToo, "value = field" counts as an equality as
    // well. Any other term: VSQLHardException 257 "ill-formed query"; an operator without its
    // operands: ERROR_OUTOFRANGE. Nothing is visited for an empty condition.
    using EqualityVisitor =
        std::function<bool(const Vantrel::String& field, const VSQLDatum* value)>;
    void WalkEqualities(bool valueFirstToo, const EqualityVisitor& visit) const;

private:
    friend class VSQLQueryToken;
    struct NoListTag {};
    // A handle without a list (the nested condition of a token that has none): empty, and
    // given a list of its own when something is appended.
    explicit VSQLQuery(NoListTag) {}
    VSQLQueryTokenList& List();

    VCountedPtr<VSQLQueryTokenList> m_list;
};

// One token. Copies are deep: the name, a copy of the datum and copies of the nested tokens.
class VSQLQueryToken {
public:
    // A token of the kind with an empty name, an untyped null value and an empty nested
    // condition.
    explicit VSQLQueryToken(int kind);
    // A token of the kind with a name (fields and tables).
    VSQLQueryToken(int kind, const Vantrel::String& name);
    // A value token holding a copy of the datum.
    explicit VSQLQueryToken(const VSQLDatum& value);
    VSQLQueryToken(const VSQLQueryToken& other);
    VSQLQueryToken& operator=(const VSQLQueryToken&) = delete;
    ~VSQLQueryToken();

    int GetKind() const { return m_kind; }
    // The field name (22) or table name (23); empty otherwise. Compares without case.
    const Vantrel::String& GetName() const { return m_name; }
    // The value of a kind-24 token; an untyped null otherwise.
    const VSQLDatum& GetValue() const { return m_value; }
    // The nested condition of a kind-25 token; empty otherwise.
    const VSQLQuery& GetNested() const { return m_nested; }
    VSQLQuery& GetNested() { return m_nested; }
    // A value token whose value goes to the database as a bound parameter, never as text.
    bool IsBound() const { return m_bound; }
    void SetBound(bool bound) { m_bound = bound; }

private:
    int m_kind;
    bool m_bound = false;
    Vantrel::String m_name;
    VSQLDatum m_value;
    VSQLQuery m_nested;
};

// --- Builders: each returns a new condition ---
// field op value
VSQLQuery WhereEqual(const Vantrel::String& field, const VSQLDatum& value);
VSQLQuery WhereNotEqual(const Vantrel::String& field, const VSQLDatum& value);
VSQLQuery WhereLess(const Vantrel::String& field, const VSQLDatum& value);
VSQLQuery WhereLessEqual(const Vantrel::String& field, const VSQLDatum& value);
VSQLQuery WhereGreater(const Vantrel::String& field, const VSQLDatum& value);
VSQLQuery WhereGreaterEqual(const Vantrel::String& field, const VSQLDatum& value);
VSQLQuery WhereLike(const Vantrel::String& field, const VSQLDatum& value);
VSQLQuery WhereNotLike(const Vantrel::String& field, const VSQLDatum& value);
// value op field
VSQLQuery MakeWhereValueEqualsColumn(const VSQLDatum& value, const Vantrel::String& field);
VSQLQuery WhereValueNotEqualColumn(const VSQLDatum& value, const Vantrel::String& field);
VSQLQuery WhereValueLessColumn(const VSQLDatum& value, const Vantrel::String& field);
VSQLQuery WhereValueLessEqualColumn(const VSQLDatum& value, const Vantrel::String& field);
VSQLQuery WhereValueGreaterColumn(const VSQLDatum& value, const Vantrel::String& field);
VSQLQuery WhereValueGreaterEqualColumn(const VSQLDatum& value, const Vantrel::String& field);
VSQLQuery WhereValueLikeColumn(const VSQLDatum& value, const Vantrel::String& field);
VSQLQuery WhereValueNotLikeColumn(const VSQLDatum& value, const Vantrel::String& field);
// field op field
VSQLQuery WhereFieldsEqual(const Vantrel::String& left, const Vantrel::String& right);
VSQLQuery WhereFieldsNotEqual(const Vantrel::String& left, const Vantrel::String& right);
VSQLQuery WhereFieldsLess(const Vantrel::String& left, const Vantrel::String& right);
VSQLQuery WhereFieldsLessEqual(const Vantrel::String& left, const Vantrel::String& right);
VSQLQuery WhereFieldsGreater(const Vantrel::String& left, const Vantrel::String& right);
VSQLQuery WhereFieldsGreaterEqual(const Vantrel::String& left, const Vantrel::String& right);
VSQLQuery WhereFieldsLike(const Vantrel::String& left, const Vantrel::String& right);
VSQLQuery WhereFieldsNotLike(const Vantrel::String& left, const Vantrel::String& right);
// value = value
VSQLQuery WhereValuesEqual(const VSQLDatum& left, const VSQLDatum& right);
// null tests
VSQLQuery WhereIsNull(const Vantrel::String& field);
VSQLQuery WhereIsNotNull(const Vantrel::String& field);
// combinators
VSQLQuery WhereAnd(const VSQLQuery& left, const VSQLQuery& right);
VSQLQuery WhereOr(const VSQLQuery& left, const VSQLQuery& right);
VSQLQuery WhereNot(const VSQLQuery& condition);
// A copy of the condition whose values (nested ones included) are bound parameters: the select
// that reads with it sends them apart from its text. Where a statement binds no values (writes,
// joins), such a condition is refused rather than written as text.
VSQLQuery WhereBound(const VSQLQuery& condition);
// field IN / NOT IN a list of values (a pointer array of VSQLDatum). An empty list is built
// as it is; the SQL text refuses it.
VSQLQuery MakeWhereColumnInList(const Vantrel::String& field, const VPointerArray& values);
VSQLQuery WhereNotInList(const Vantrel::String& field, const VPointerArray& values);
// field IN / NOT IN (SELECT subField FROM table WHERE condition); table is an internal name.
VSQLQuery WhereInSelect(const Vantrel::String& field, const Vantrel::String& table,
                        const Vantrel::String& subField, const VSQLQuery& condition);
VSQLQuery WhereNotInSelect(const Vantrel::String& field, const Vantrel::String& table,
                           const Vantrel::String& subField, const VSQLQuery& condition);
