// The WHERE-clause language: conditions written as text by templates, pages, list definitions
// and requests, for example ([UserId] = '12') &([Disabled] = '0').
//
//   statement  := ws ( nothing | group | comparison | percent-encoded statement )
//   group      := '(' statement ')' ws [ connective group ]       connective: & && | ||
//                 (the next group follows the connective directly, and a group's closing
//                 parenthesis directly follows its statement: no white space in either place)
//   comparison := operand ws operator ws right-hand side
//   operand    := [field] | 'value' | "value"         (no escapes; DecodeTextW kind 1 after)
//   operator   := = == <> != < <= > >= ~ !~ IN !IN    (IN and !IN take ('v1', 'v2' ...) or
//                                                      [inner field],[table][,condition])
//
// Connectives nest to the right without precedence: (A) & (B) | (C) is A AND (B OR C). Quoted
// values are parsed into datums of the compared field's type (LIKE patterns as TEXT) with the
// format provider. Malformed text raises VSQLHardException code 2 with the message saying
// what was expected; unknown fields and parameters raise 255 and 256, values that fit no
// format 202.
//
// Trust. A text that comes from a request (VSQLWhereTrust::Request, the default) may only
// name fields and parameters of the table it filters: every name is checked against it, and
// the sub-select form, which reads another table, is refused. Texts written by the system
// itself (templates, page settings, code) pass VSQLWhereTrust::Trusted and keep the whole
// language.
#pragma once

#include "base/StringT.h"
#include "data/VSQLQuery.h"

#include <string_view>

class ISQLCatalog;
class ISQLRowDefinition;
class RowSet;
class VSQLTable;
class VFormatProvider;

enum class VSQLWhereTrust {
    Request, // from outside: own table's fields only, no sub-selects
    Trusted, // written by the system: the whole language
};

// The row set a condition is parsed for.
struct VSQLWhereScope {
    // The fields that comparisons name and whose types their values take (the row set's row
    // definition: the table, a partial definition or a join); null when the row set is unbound.
    const ISQLRowDefinition* definition = nullptr;
    // The single table the row set is bound to, for value lists and parameters; null for a
    // join or an unbound row set.
    const VSQLTable* table = nullptr;
    // The catalogue of the row set's database, where sub-selects find their tables by name;
    // null when there is none.
    const ISQLCatalog* catalog = nullptr;

    // A whole-table scope: the table is both the definition and the bound table; the
    // catalogue is the given one, else the table's database.
    static VSQLWhereScope ForTable(const VSQLTable& table, const ISQLCatalog* catalog = nullptr);
    // The row set's row definition, bound table (none for a join) and catalogue (its
    // database's, else its table's).
    static VSQLWhereScope ForRowSet(const RowSet& rows);
};

class VSQLWhereParser {
public:
    // Deepest nesting of groups, connectives, sub-selects and encoded texts; deeper text fails
    // with code 2 rather than exhaust the stack.
    static constexpr int MaxDepth = 200;
    // A request's text is at most this long and compares at most this many values; beyond
    // either it fails with code 2, so one request cannot keep a worker busy parsing values.
    static constexpr size_t MaxRequestLength = 16384;
    static constexpr int MaxRequestValues = 1000;

    VSQLWhereParser(const VSQLWhereScope& scope, const VFormatProvider& provider,
                    VSQLWhereTrust trust = VSQLWhereTrust::Request);

    // Parses one statement at the cursor and returns its condition; the cursor is left after
    // the last character consumed. A null cursor text gives the empty condition.
    VSQLQuery ProcessParams(const char16_t*& cursor);
    // Parses the text from its first character; text after the first complete statement is
    // not examined.
    VSQLQuery Parse(const char16_t* text);
    // The same, and unread is the text after the first complete statement without the white
    // space around it: empty when the statement reads to the end. A condition written as two
    // statements (say joined by a word the language does not know) leaves the second unread.
    VSQLQuery Parse(const char16_t* text, std::u16string_view& unread);

private:
    VSQLQuery Statement(const char16_t*& p);
    VSQLQuery Group(const char16_t*& p);
    VSQLQuery Comparison(const char16_t*& p);
    VSQLQuery ValueList(const char16_t*& p, const Vantrel::String& field, bool negated);
    VSQLQuery SubSelect(const char16_t*& p, const Vantrel::String& field, bool negated);
    // The type code that a value compared with the field takes.
    int ValueType(const Vantrel::String& field, int op);
    // Request texts: the name must be a field (or parameter) of the filtered table.
    void CheckOwnField(const Vantrel::String& field);
    VSQLDatum ParseValue(const Vantrel::String& text, int type, int strict);

    VSQLWhereScope m_scope;
    const VFormatProvider& m_provider;
    VSQLWhereTrust m_trust;
    int m_depth = 0;
    int m_values = 0; // values parsed since Parse began
};

// Parses the text and, only when it parses, replaces the condition's tokens with the result
// (Clear, then Append: every handle sharing the list sees it). A failed parse leaves the
// condition unchanged.
void SetQueryFromText(VSQLQuery& query, const char16_t* text, const VSQLWhereScope& scope,
                      const VFormatProvider& provider,
                      VSQLWhereTrust trust = VSQLWhereTrust::Request);
// The same for the row set's condition (VSQLWhereScope::ForRowSet).
void SetQueryFromText(VSQLQuery& query, const char16_t* text, const RowSet& rows,
                      const VFormatProvider& provider,
                      VSQLWhereTrust trust = VSQLWhereTrust::Request);
