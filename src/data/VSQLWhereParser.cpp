// Recursive descent over a text cursor; every rule leaves the cursor after what it consumed.
#include "data/VSQLWhereParser.h"

#include "base/AsciiText.h"
#include "base/TextEncoding.h"
#include "base/TextUtil.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLRowDefinition.h"
#include "data/RowSet.h"
#include "data/VFormatProvider.h"
#include "data/VSQLTable.h"

#include <memory>

using Vantrel::String;

namespace {

// The language's own messages, code 2.
const char16_t* const kInvalid = u"Invalid WHERE statement";
// Raised when a decoded statement, or the right side of a connective, leaves characters unread.
// Text left after a plain top-level statement is not raised here but handed back by the Parse
// overload that has an unread argument.
const char16_t* const kExtra = u"Extra characters at end of WHERE statement";
const char16_t* const kCloseExpected = u"')' expected";
const char16_t* const kOpenExpected = u"'(' expected in WHERE statement";
const char16_t* const kOperatorExpected = u"Operator expected in WHERE statement";
const char16_t* const kDelimiters =
    u"Field names must be in square brackets [] and values in quotes in WHERE statement";
const char16_t* const kAmpersand = u"Statements on either side of '&amp;' operator must be "
                                   u"contained in brackets '( )' in WHERE statement";
const char16_t* const kBar = u"Statements on either side of '|' operator must be contained in "
                             u"brackets '( )' in WHERE statement";
const char16_t* const kAfterIn = u"Unrecognized character after IN clause in WHERE statement";
const char16_t* const kAfterNotIn = u"Unrecognized character after !IN clause in WHERE statement";
const char16_t* const kSubSelectForm =
    u"IN clause must be in format [field] IN [field],[table],(where)";
const char16_t* const kValueListForm =
    u"IN clause must be in format [field] IN ( 'Value1', 'Value2', 'Value3' )";
// Raised when a value has no field definition to take its type from: an IN list without a table,
// or any lookup without a row definition.
const char16_t* const kNoTable = u"VSQLQuery::ProcessParams called with no associated VSQLTable";
const char16_t* const kNullOperator =
    u"Can only use equals or not equals operators with NULL in WHERE statement.";
const char16_t* const kConstants = u"Cannot compare constants in WHERE statement";
// Ours: the request-text restriction, a missing catalogue and the nesting limit.
const char16_t* const kSubSelectRefused = u"Sub-selects are not allowed in this WHERE statement";
const char16_t* const kNoDatabase = u"VSQLQuery::ProcessParams called with no associated "
                                    u"VSQLDatabase";
const char16_t* const kTooDeep = u"WHERE statement is nested too deeply";
// This limit and the next apply to request text only; the nesting limit above holds for trusted
// text too.
const char16_t* const kTooLong = u"WHERE statement is too long";
const char16_t* const kTooManyValues = u"WHERE statement compares too many values";

// Every syntax error carries the same code, so only the message tells them apart. Being noreturn,
// it lets callers leave variables such as op and isAnd unset on the failing branches.
[[noreturn]] void Fail(const char16_t* message) {
    throw VSQLHardException(SQL_ERROR_WHERE_SYNTAX, message);
}

// Tab, line feed, carriage return and space; a vertical tab or form feed is not white.
constexpr bool IsWhite(char16_t c) {
    return Vantrel::Ascii::IsBlank(c);
}

// Stops at the terminating zero, which is not white, so it cannot run past the text.
void SkipWhite(const char16_t*& p) {
    while (IsWhite(*p))
        ++p;
}

bool IsOpening(char16_t c) {
    return c == u'[' || c == u'\'' || c == u'"';
}

// Comparison operators as the language names them; the kinds of the field-to-value forms.
enum Operator {
    OpEqual,
    OpNotEqual,
    OpLess,
    OpLessEqual,
    OpGreater,
    OpGreaterEqual,
    OpLike,
    OpNotLike,
    // Comparison hands the two IN forms to ValueList or SubSelect, so they never reach the three
    // builder functions below.
    OpIn,
    OpNotIn
};

// One delimited operand: p is at its opening character; afterwards just past the closing one.
// The text between is decoded. False at the end of the text before the closing character.
bool ReadOperand(const char16_t*& p, String& text) {
    // A bracket closes with its counterpart, a quote with the same quote, so "it's" in double
    // quotes is one operand.
    const char16_t close = *p == u'[' ? u']' : *p;
    const char16_t* start = p + 1;
    const char16_t* end = start;
    while (*end != 0 && *end != close)
        ++end;
    if (*end == 0)
        return false;
    // Decoding comes after the closing character is found, so an encoded delimiter belongs to the
    // text and cannot end the operand: 'it%27s' gives it's.
    text = Vantrel::DecodeTextW(String(static_cast<unsigned int>(end - start), start),
                                Vantrel::TextKind::Script);
    p = end + 1;
    return true;
}

// Letter case is ignored. A text shorter than four characters fails at its terminating zero,
// before anything beyond it is read.
bool StartsWithNull(const char16_t* p) {
    const char16_t* word = u"NULL";
    for (int i = 0; i < 4; ++i) {
        char16_t c = p[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != word[i])
            return false;
    }
    return true;
}

bool IsN(char16_t c) {
    return c == u'N' || c == u'n';
}
bool IsI(char16_t c) {
    return c == u'I' || c == u'i';
}

// The default branch stands for OpNotLike, here and in the two functions below; a new operator
// needs its own case in all three or it would silently become NOT LIKE.
VSQLQuery FieldToValue(int op, const String& field, const VSQLDatum& value) {
    switch (op) {
    case OpEqual:
        return WhereEqual(field, value);
    case OpNotEqual:
        return WhereNotEqual(field, value);
    case OpLess:
        return WhereLess(field, value);
    case OpLessEqual:
        return WhereLessEqual(field, value);
    case OpGreater:
        return WhereGreater(field, value);
    case OpGreaterEqual:
        return WhereGreaterEqual(field, value);
    case OpLike:
        return WhereLike(field, value);
    default:
        return WhereNotLike(field, value);
    }
}

// The value stays on the left instead of the operator being mirrored: '5'<[n] is built as value
// less than column, not as column greater than value.
VSQLQuery ValueToField(int op, const VSQLDatum& value, const String& field) {
    switch (op) {
    case OpEqual:
        return MakeWhereValueEqualsColumn(value, field);
    case OpNotEqual:
        return WhereValueNotEqualColumn(value, field);
    case OpLess:
        return WhereValueLessColumn(value, field);
    case OpLessEqual:
        return WhereValueLessEqualColumn(value, field);
    case OpGreater:
        return WhereValueGreaterColumn(value, field);
    case OpGreaterEqual:
        return WhereValueGreaterEqualColumn(value, field);
    case OpLike:
        return WhereValueLikeColumn(value, field);
    default:
        return WhereValueNotLikeColumn(value, field);
    }
}

VSQLQuery FieldToField(int op, const String& left, const String& right) {
    switch (op) {
    case OpEqual:
        return WhereFieldsEqual(left, right);
    case OpNotEqual:
        return WhereFieldsNotEqual(left, right);
    case OpLess:
        return WhereFieldsLess(left, right);
    case OpLessEqual:
        return WhereFieldsLessEqual(left, right);
    case OpGreater:
        return WhereFieldsGreater(left, right);
    case OpGreaterEqual:
        return WhereFieldsGreaterEqual(left, right);
    case OpLike:
        return WhereFieldsLike(left, right);
    default:
        return WhereFieldsNotLike(left, right);
    }
}

} // namespace

// An explicit catalogue wins over the table's own database. SubSelect relies on this to keep the
// outer catalogue while it changes the table.
VSQLWhereScope VSQLWhereScope::ForTable(const VSQLTable& table, const ISQLCatalog* catalog) {
    VSQLWhereScope scope;
    scope.definition = &table;
    scope.table = &table;
    scope.catalog = catalog != nullptr ? catalog : table.GetDatabase();
    return scope;
}

// For a join the table may be null while the row definition is set; plain comparisons still get
// their types then, but IN value lists fail.
VSQLWhereScope VSQLWhereScope::ForRowSet(const RowSet& rows) {
    VSQLWhereScope scope;
    scope.definition = rows.GetRowDefinition();
    scope.table = rows.GetTable();
    scope.catalog = rows.GetCatalog();
    if (scope.catalog == nullptr && scope.table != nullptr)
        scope.catalog = scope.table->GetDatabase();
    return scope;
}

VSQLWhereParser::VSQLWhereParser(const VSQLWhereScope& scope, const VFormatProvider& provider,
                                 VSQLWhereTrust trust)
    : m_scope(scope), m_provider(provider), m_trust(trust) {}

VSQLQuery VSQLWhereParser::Parse(const char16_t* text) {
    // The count covers one whole Parse call, so a parser used again starts from zero.
    m_values = 0;
    // The null test must come first, because a string view cannot be made from a null pointer. A
    // null text then passes through ProcessParams and gives an empty query.
    if (m_trust == VSQLWhereTrust::Request && text != nullptr &&
        std::u16string_view(text).size() > MaxRequestLength)
        Fail(kTooLong);
    const char16_t* cursor = text;
    return ProcessParams(cursor);
}

VSQLQuery VSQLWhereParser::Parse(const char16_t* text, std::u16string_view& unread) {
    // Cleared before any parsing, so it is empty for a null text and when parsing throws.
    unread = std::u16string_view();
    if (text == nullptr)
        return VSQLQuery();
    m_values = 0;
    if (m_trust == VSQLWhereTrust::Request && std::u16string_view(text).size() > MaxRequestLength)
        Fail(kTooLong);
    const char16_t* cursor = text;
    VSQLQuery result = ProcessParams(cursor);
    SkipWhite(cursor);
    std::u16string_view rest(cursor);
    while (!rest.empty() && IsWhite(rest.back()))
        rest.remove_suffix(1);
    // The view points into the caller's text and is valid only as long as that text is. For
    // "[a]='1' xyz " it holds "xyz", without the white space on either side.
    unread = rest;
    return result;
}

// All recursion comes through here: group contents, right sides of connectives, decoded statements
// and sub-select conditions. One depth count therefore bounds the stack for all of them, and a
// long flat chain of groups uses it up as well, since each right side is one level deeper.
VSQLQuery VSQLWhereParser::ProcessParams(const char16_t*& cursor) {
    if (cursor == nullptr)
        return VSQLQuery();
    if (m_depth >= MaxDepth)
        Fail(kTooDeep);
    ++m_depth;
    // A destructor lowers the count, so it is also right after an exception and the parser can be
    // used again.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_depth};
    return Statement(cursor);
}

VSQLQuery VSQLWhereParser::Statement(const char16_t*& p) {
    // Blank text is an empty query, not an error.
    SkipWhite(p);
    if (*p == 0)
        return VSQLQuery();

    // Without any delimiter the text can only be a percent-encoded statement.
    const char16_t* scan = p;
    bool percent = false;
    while (*scan != 0 && !IsOpening(*scan)) {
        percent = percent || *scan == u'%';
        ++scan;
    }
    // The scan reached the end without a bracket or quote. An example is %5Ba%5D=%271%27, which
    // decodes to [a]='1'; with no percent sign either, no operand is possible.
    if (*scan == 0) {
        if (!percent)
            Fail(kInvalid);
        String decoded = Vantrel::DecodeTextW(p, Vantrel::TextKind::Script);
        // The encoded form takes everything up to the end of the text, so a closing parenthesis
        // after it is no longer there for an enclosing Group to find.
        p = scan;
        // Points into decoded, which must therefore live until the inner parse is done.
        const char16_t* inner = decoded.GetText();
        // A whole statement arrives percent-encoded when it travelled in a URL, typically as a
        // variable filled from a request: it gets the request rules even inside a trusted text.
        const VSQLWhereTrust saved = m_trust;
        m_trust = VSQLWhereTrust::Request;
        struct Restore {
            VSQLWhereTrust& trust;
            VSQLWhereTrust saved;
            ~Restore() { trust = saved; }
        } restore{m_trust, saved};
        // If the decoded text is itself encoded, it is decoded again, one nesting level deeper
        // each time, until the depth limit stops it.
        VSQLQuery result = ProcessParams(inner);
        // The decoded text must be used up completely; even trailing white space fails.
        if (*inner != 0)
            Fail(kExtra);
        return result;
    }

    if (*p == u'(')
        return Group(p);
    return Comparison(p);
}

// Entered with the cursor on the opening parenthesis. On return the cursor is at the end of the
// text or on a closing parenthesis, which belongs to the enclosing group.
VSQLQuery VSQLWhereParser::Group(const char16_t*& p) {
    ++p;
    // An empty group fails inside this call, since a closing parenthesis cannot start a statement.
    VSQLQuery left = ProcessParams(p);
    // No white space before the closing parenthesis: the comparison stops right after its
    // right operand.
    if (*p != u')')
        Fail(kCloseExpected);
    ++p;
    SkipWhite(p);
    if (*p == 0 || *p == u')')
        return left;

    bool isAnd;
    if (*p == u'&') {
        isAnd = true;
    } else if (*p == u'|') {
        isAnd = false;
    } else {
        Fail(kOperatorExpected);
    }
    // A doubled connective means the same as a single one: && is & and || is |. A mixed pair such
    // as &| fails at the next test, and so does white space before the parenthesis.
    const char16_t connective = *p++;
    if (*p == connective)
        ++p;
    if (*p != u'(')
        Fail(kOpenExpected);
    // The right side takes the whole rest of the chain, so grouping runs from the right and AND
    // has no precedence over OR: (a)&(b)|(c) becomes a AND (b OR c).
    VSQLQuery right = ProcessParams(p);
    if (*p != 0 && *p != u')')
        Fail(kExtra);
    return isAnd ? WhereAnd(left, right) : WhereOr(left, right);
}

VSQLQuery VSQLWhereParser::Comparison(const char16_t*& p) {
    if (!IsOpening(*p))
        Fail(kDelimiters);
    const bool leftIsField = *p == u'[';
    String left;
    if (!ReadOperand(p, left))
        Fail(kDelimiters);
    SkipWhite(p);

    int op;
    switch (*p) {
    case u'=':
        op = OpEqual;
        // == is accepted as =. In each two-character case the cursor moves to the operator's last
        // character, and the common step after the switch moves past it.
        if (p[1] == u'=')
            ++p;
        break;
    case u'<':
        op = OpLess;
        if (p[1] == u'=') {
            op = OpLessEqual;
            ++p;
        } else if (p[1] == u'>') {
            op = OpNotEqual;
            ++p;
        }
        break;
    case u'>':
        op = OpGreater;
        if (p[1] == u'=') {
            op = OpGreaterEqual;
            ++p;
        }
        break;
    case u'~':
        op = OpLike;
        break;
    case u'!':
        if (p[1] == u'=') {
            op = OpNotEqual;
            ++p;
        } else if (p[1] == u'~') {
            op = OpNotLike;
            ++p;
        } else if (IsI(p[1]) && IsN(p[2])) {
            op = OpNotIn;
            // Moves from the exclamation mark to the N; the common step then passes it.
            p += 2;
        } else {
            Fail(kOperatorExpected);
        }
        break;
    case u'I':
    case u'i':
        if (!IsN(p[1]))
            Fail(kOperatorExpected);
        op = OpIn;
        ++p;
        break;
    case u'&':
        // These two catch a connective straight after the first operand, as in [a]&[b], and give a
        // more helpful message than a missing operator.
        Fail(kAmpersand);
    case u'|':
        Fail(kBar);
    default:
        Fail(kOperatorExpected);
    }
    ++p;
    SkipWhite(p);

    if (op == OpIn || op == OpNotIn) {
        if (*p == u'(')
            return ValueList(p, left, op == OpNotIn);
        if (*p == u'[') {
            if (!leftIsField)
                Fail(kDelimiters);
            return SubSelect(p, left, op == OpNotIn);
        }
        Fail(op == OpIn ? kAfterIn : kAfterNotIn);
    }

    bool isNull = false;
    bool rightIsField = false;
    String right;
    if (StartsWithNull(p)) {
        isNull = true;
        p += 4;
    } else {
        if (!IsOpening(*p))
            Fail(kDelimiters);
        rightIsField = *p == u'[';
        if (!ReadOperand(p, right))
            Fail(kDelimiters);
    }

    if (leftIsField && rightIsField) {
        // No value needs a type here, so nothing else would look the names up; request text has to
        // name fields of its own table on both sides.
        CheckOwnField(left);
        CheckOwnField(right);
        return FieldToField(op, left, right);
    }
    if (leftIsField) {
        // Looked up before the NULL test, so that the field name in an = NULL or != NULL
        // comparison is checked as well.
        const int type = ValueType(left, op);
        if (isNull) {
            if (op == OpEqual)
                return WhereIsNull(left);
            if (op == OpNotEqual)
                return WhereIsNotNull(left);
            Fail(kNullOperator);
        }
        return FieldToValue(op, left, ParseValue(right, type, 0));
    }
    // Covers two quoted values, and also a quoted value compared with NULL, which leaves
    // rightIsField false.
    if (!rightIsField)
        Fail(kConstants);
    const int type = ValueType(right, op);
    return ValueToField(op, ParseValue(left, type, 0), right);
}

VSQLQuery VSQLWhereParser::ValueList(const char16_t*& p, const String& field, bool negated) {
    // A join has no single table to type the values by.
    if (m_scope.table == nullptr)
        Fail(kNoTable);
    const VSQLTable& table = *m_scope.table;
    // The lookup fails with 255 when the table has no such field. All values of the list are read
    // as this one type.
    const int type = table.GetFieldType(table.GetFieldIndex(field.GetText())) & SQL_TYPE_MASK;

    VSQLDatumList values;
    ++p;
    for (;;) {
        SkipWhite(p);
        if (*p == 0)
            Fail(kValueListForm);
        if (*p == u')') {
            ++p;
            break;
        }
        // A comma is skipped only after a first value, and a quote must follow it: ('a',) and
        // (,'a') both fail, while ('a' 'b') is read as two values.
        if (*p == u',' && values.GetCount() > 0) {
            ++p;
            SkipWhite(p);
        }
        if (*p != u'\'' && *p != u'"')
            Fail(kValueListForm);
        String text;
        if (!ReadOperand(p, text))
            Fail(kValueListForm);
        auto value = std::make_unique<VSQLDatum>(ParseValue(text, type, 1));
        // The pointer keeps ownership until Add has returned, so an exception in Add does not leak
        // the datum; release then leaves it to the list.
        values.Add(value.get());
        value.release();
    }
    return negated ? WhereNotInList(field, values) : MakeWhereColumnInList(field, values);
}

VSQLQuery VSQLWhereParser::SubSelect(const char16_t*& p, const String& field, bool negated) {
    // A sub-select reads another table; a request may only filter its own.
    if (m_trust != VSQLWhereTrust::Trusted)
        Fail(kSubSelectRefused);

    String innerField;
    if (!ReadOperand(p, innerField))
        Fail(kDelimiters);
    SkipWhite(p);
    if (*p != u',')
        Fail(kSubSelectForm);
    ++p;
    SkipWhite(p);
    if (*p != u'[')
        Fail(kSubSelectForm);
    String tableName;
    if (!ReadOperand(p, tableName))
        Fail(kSubSelectForm);
    SkipWhite(p);

    VSQLQuery condition;
    // The condition is optional; without a second comma the sub-select gets an empty one.
    if (*p == u',') {
        ++p;
        if (m_scope.catalog == nullptr)
            Fail(kNoDatabase);
        // GetTable fails with 254 for a name the catalogue lacks.
        const VSQLTable* inner = m_scope.catalog->GetTable(tableName.GetText());
        if (inner == nullptr)
            throw VSQLHardException(
                SQL_ERROR_TABLE_UNKNOWN,
                Vantrel::FormatString(u"Table [%s] is not described.", tableName.GetText())
                    .GetText());
        // The sub-select's condition names the inner table's fields.
        const VSQLWhereScope outer = m_scope;
        // Must be set before the condition is parsed, because its values are typed by the inner
        // table's fields. Restore puts the outer scope back even on an exception, and refers to
        // outer, which is declared earlier and so outlives it.
        m_scope = VSQLWhereScope::ForTable(*inner, outer.catalog);
        struct Restore {
            VSQLWhereScope& scope;
            const VSQLWhereScope& saved;
            ~Restore() { scope = saved; }
        } restore{m_scope, outer};
        // Reads a complete statement, so a connective after the condition's first group joins
        // inside the sub-select, not outside it.
        condition = ProcessParams(p);
    }
    return negated ? WhereNotInSelect(field, tableName, innerField, condition)
                   : WhereInSelect(field, tableName, innerField, condition);
}

int VSQLWhereParser::ValueType(const String& field, int op) {
    // LIKE patterns are text whatever the field holds; NOT LIKE keeps the field's type.
    if (op == OpLike) {
        // The type is fixed, so the field's own is not looked up; this call keeps the name check
        // for request text.
        CheckOwnField(field);
        return TYPE_TEXT;
    }
    const VSQLTable* table = m_scope.table;
    // When the table has parameters, only their names are accepted here, not its fields; an
    // unknown one fails with 256.
    if (table != nullptr && table->GetParameters().GetCount() > 0) {
        const VSQLParameterList& parameters = table->GetParameters();
        return parameters.GetParameterType(parameters.FindParameter(field.GetText(), true));
    }
    if (m_scope.definition == nullptr)
        Fail(kNoTable);
    const ISQLRowDefinition& definition = *m_scope.definition;
    return definition.GetFieldType(definition.GetFieldIndex(field.GetText())) & SQL_TYPE_MASK;
}

// Trusted text passes unchecked. Otherwise the name must be a parameter or a field of the scope.
void VSQLWhereParser::CheckOwnField(const String& field) {
    if (m_trust == VSQLWhereTrust::Trusted)
        return;
    const VSQLTable* table = m_scope.table;
    if (table != nullptr && table->GetParameters().FindParameter(field.GetText(), false) >= 0)
        return;
    if (m_scope.definition == nullptr)
        Fail(kNoTable);
    // Called only for its failure on an unknown name; the position is not needed.
    m_scope.definition->GetFieldIndex(field.GetText());
}

VSQLDatum VSQLWhereParser::ParseValue(const String& text, int type, int strict) {
    // Values in IN lists count too. Exactly MaxRequestValues pass and the next one fails; an
    // encoded statement inside trusted text is counted, as its trust is lowered while it is
    // parsed.
    if (m_trust == VSQLWhereTrust::Request && ++m_values > MaxRequestValues)
        Fail(kTooManyValues);
    VSQLDatum value = VSQLDatum::VSQLDatumOfType(type);
    value.FromTextWithProvider(text.GetText(), m_provider, strict);
    return value;
}

void SetQueryFromText(VSQLQuery& query, const char16_t* text, const VSQLWhereScope& scope,
                      const VFormatProvider& provider, VSQLWhereTrust trust) {
    VSQLWhereParser parser(scope, provider, trust);
    // Parsed into a separate result first, so a syntax error leaves the caller's query as it was.
    VSQLQuery result = parser.Parse(text);
    query.Clear();
    query.Append(result);
}

void SetQueryFromText(VSQLQuery& query, const char16_t* text, const RowSet& rows,
                      const VFormatProvider& provider, VSQLWhereTrust trust) {
    SetQueryFromText(query, text, VSQLWhereScope::ForRowSet(rows), provider, trust);
}
