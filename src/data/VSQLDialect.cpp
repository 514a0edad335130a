// SQL text generation: the WHERE reader, key and order texts, and literals.
#include "data/VSQLDialect.h"

#include "base/Exception.h"
#include "base/VPointerArray.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLRowDefinition.h"
#include "data/Row.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

using Vantrel::String;

namespace {

bool IsTextType(int typeWord) {
    const int type = typeWord & SQL_TYPE_MASK;
    return type == TYPE_CHAR || type == TYPE_VARCHAR || type == TYPE_TEXT;
}

String Upper(const String& text) {
    String out(u"UPPER(");
    out += text;
    out += u')';
    return out;
}

[[noreturn]] void ThrowBadCondition(const char16_t* message) {
    throw VSQLHardException(SQL_ERROR_BAD_CONDITION, message);
}

// Appends ASCII characters to a text.
void AppendAscii(String& out, const char* chars, size_t count) {
    char16_t wide[80];
    while (count > 0) {
        const size_t part = std::min(count, std::size(wide));
        std::copy(chars, chars + part, wide);
        out.Append(wide, static_cast<unsigned int>(part));
        chars += part;
        count -= part;
    }
}

// The REAL literal: every digit needed to read the same double back (the shortest such form),
// with a sign in front as the original "%+#.1f" wrote it, and always a decimal point or an
// exponent, so that the literal stays a floating-point number in integer arithmetic.
void AppendRealLiteral(String& literal, double value) {
    char text[72];
    char* out = text;
    if (!std::signbit(value))
        *out++ = '+';
    char* const digits = out;
    out = std::to_chars(digits, text + 64, value).ptr;
    const bool floating = !std::isfinite(value) || std::find_if(digits, out, [](char c) {
                                                       return c == '.' || c == 'e';
                                                   }) != out;
    if (!floating) {
        *out++ = '.';
        *out++ = '0';
    }
    AppendAscii(literal, text, static_cast<size_t>(out - text));
}

// The decimal digits of a whole number, with a minus sign when negative: the literal of the
// integer types, as their "%i" form writes it.
void AppendIntegerLiteral(String& literal, int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    AppendAscii(literal, digits, static_cast<size_t>(end - digits));
}

// The NUMERIC and MONEY literal, as their "%i.%8d" form writes it: the sign, the whole units,
// a point and the eight decimals (Split rounds the rest half up at the eighth and carries
// into the whole units).
void AppendNumericLiteral(String& literal, const sql_numeric& value) {
    int sign;
    double whole;
    uint64_t decimals;
    value.Split(sign, whole, decimals); // refuses infinity and NaN
    std::string text;
    if (sign < 0)
        text += '-';
    text += WholeNumberDigits(whole);
    char eight[9] = {'.', '0', '0', '0', '0', '0', '0', '0', '0'};
    for (int i = 8; i > 0 && decimals > 0; --i, decimals /= 10)
        eight[i] = static_cast<char>('0' + decimals % 10);
    text.append(eight, sizeof eight);
    AppendAscii(literal, text.data(), text.size());
}

// The ISO forms the dialects with ISO dates write ("%Y-%m-%d", "%H:%M:%S"), for years of four
// digits; false for any other year, which the formatter writes.
bool AppendIsoDate(std::string& text, const sql_date& date) {
    const int year = date.Year();
    if (year < 0 || year > 9999)
        return false;
    const char digits[] = {char('0' + year / 1000),
                           char('0' + year / 100 % 10),
                           char('0' + year / 10 % 10),
                           char('0' + year % 10),
                           '-',
                           char('0' + date.Month() / 10 % 10),
                           char('0' + date.Month() % 10),
                           '-',
                           char('0' + date.Day() / 10 % 10),
                           char('0' + date.Day() % 10)};
    text.append(digits, sizeof digits);
    return true;
}

void AppendIsoTime(std::string& text, unsigned int hour, unsigned int minute, unsigned int second) {
    const char digits[] = {char('0' + hour / 10 % 10),   char('0' + hour % 10),   ':',
                           char('0' + minute / 10 % 10), char('0' + minute % 10), ':',
                           char('0' + second / 10 % 10), char('0' + second % 10)};
    text.append(digits, sizeof digits);
}

void AppendQuoted(String& literal, const std::string& text, char16_t delimiter) {
    // Dates and times: always short.
    char16_t quoted[40];
    if (text.size() + 2 > std::size(quoted))
        Vantrel::ThrowNeverHere();
    quoted[0] = delimiter;
    std::copy(text.begin(), text.end(), quoted + 1);
    quoted[text.size() + 1] = delimiter;
    literal.Append(quoted, static_cast<unsigned int>(text.size() + 2));
}

// The prefix, then the text between quotes with each quote in it doubled: a text literal,
// appended at once (most texts fit the buffer on the stack).
void AppendQuotedText(String& literal, std::u16string_view prefix, std::u16string_view text) {
    const size_t length = prefix.size() + text.size() +
                          static_cast<size_t>(std::count(text.begin(), text.end(), u'\'')) + 2;
    char16_t small[256];
    std::u16string large;
    char16_t* const start =
        length <= std::size(small) ? small : (large.resize(length), large.data());
    char16_t* out = std::copy(prefix.begin(), prefix.end(), start);
    *out++ = u'\'';
    for (const char16_t c : text) {
        *out++ = c;
        if (c == u'\'')
            *out++ = c;
    }
    *out = u'\'';
    literal.Append(start, static_cast<unsigned int>(length));
}

// The token reader of WhereText.
class WhereReader {
public:
    // With bound, the values marked bound become markers and their datums go there; with
    // bindAll as well, so does every other value that IsBound takes.
    WhereReader(const VSQLDialect& dialect, const ISQLCatalog* catalog,
                const ISQLRowDefinition& definition, VPointerArray* bound, bool bindAll = false)
        : m_dialect(dialect), m_catalog(catalog), m_definition(definition), m_bound(bound),
          m_bindAll(bindAll && bound != nullptr), m_upper(dialect.UsesUpper()),
          m_emptyIsNull(dialect.EmptyTextIsNull()) {}

    // The expression starting at position: its text and kind (13 AND, 14 OR, 25 anything
    // else); position moves past it.
    struct Expression {
        String text;
        int kind = QUERY_NESTED;
    };

    Expression Read(const VSQLQuery& query, unsigned int& position) const {
        const VSQLQueryToken& token = query.GetToken(position++);
        const int kind = token.GetKind();
        Expression result;
        switch (kind) {
        case QUERY_FIELD:
            result.text = FieldText(token.GetName(), m_definition);
            return result;
        case QUERY_TABLE:
            result.text = token.GetName();
            return result;
        case QUERY_VALUE:
            result.text = ValueText(token);
            return result;
        case QUERY_NESTED:
            result.text = Nested(token.GetNested(), m_definition);
            return result;
        case QUERY_IN_LIST:
        case QUERY_NOT_IN_LIST:
            result.text = InList(query, position, token);
            return result;
        case QUERY_IN_SELECT:
        case QUERY_NOT_IN_SELECT:
            result.text = InSelect(query, position, token);
            return result;
        default:
            break;
        }
        if (kind < QUERY_ADD || kind > QUERY_IS_NOT_NULL)
            Vantrel::ThrowNeverHere();

        if (VSQLQuery::IsPostfixKind(kind)) {
            result.text = Read(query, position).text;
            result.text += m_dialect.TokenText(token);
            return result;
        }
        if (VSQLQuery::IsInfixKind(kind))
            result.text = Wrapped(Read(query, position), kind);

        // The right operand (or the single one of NOT and negation).
        if (IsComparison(kind) && IsNullOperand(query, position)) {
            ++position;
            result.text += NullComparison(kind);
        } else {
            result.text += m_dialect.TokenText(token);
            result.text += Wrapped(Read(query, position), kind);
        }
        if (kind == QUERY_AND || kind == QUERY_OR)
            result.kind = kind;
        return result;
    }

private:
    static bool IsComparison(int kind) {
        return kind >= QUERY_EQUAL && kind <= QUERY_GREATER_EQUAL;
    }

    // What a comparison with a null value (or an empty text, where that is null) reads as.
    // =, < and <= test for null, <> and > for not null, and >= for not null as well: it is
    // the negation of <, so NOT (A < v) and A >= v select the same rows for every v, as
    // NOT (A = v) and A <> v, and NOT (A <= v) and A > v do.
    static const char16_t* NullComparison(int kind) {
        switch (kind) {
        case QUERY_EQUAL:
        case QUERY_LESS:
        case QUERY_LESS_EQUAL:
            return u" IS NULL";
        default:
            return u" IS NOT NULL";
        }
    }

    // A single value token holding null, or an empty text where the product stores the empty
    // text as null.
    bool IsNullOperand(const VSQLQuery& query, unsigned int position) const {
        const VSQLQueryToken& next = query.GetToken(position);
        if (next.GetKind() != QUERY_VALUE)
            return false;
        const VSQLDatum& value = next.GetValue();
        if (value.IsNull())
            return true;
        return m_emptyIsNull && IsTextType(value.GetType()) && value.GetLength() == 0;
    }

    // An AND or OR operand of another operator is put in parentheses.
    static String Wrapped(const Expression& operand, int kind) {
        if ((operand.kind == QUERY_AND || operand.kind == QUERY_OR) && operand.kind != kind) {
            String out(u"(");
            out += operand.text;
            out += u')';
            return out;
        }
        return operand.text;
    }

    String FieldText(const String& name, const ISQLRowDefinition& definition) const {
        const int position = definition.GetFieldIndex(name.GetText());
        String expression;
        definition.GetSelectExpression(expression, position, true);
        if (m_upper && IsTextType(definition.GetFieldType(position)))
            return Upper(expression);
        return expression;
    }

    // A bound value is a marker; its datum goes to the statement apart from the text.
    String ValueText(const VSQLQueryToken& token) const {
        const VSQLDatum& value = token.GetValue();
        if (!token.IsBound())
            return ValueText(value);
        if (m_bound == nullptr)
            ThrowBadCondition(u"a bound value where the statement binds none");
        m_bound->Append(const_cast<VSQLDatum*>(&value));
        if (m_upper && IsTextType(value.GetType()))
            return Upper(String(u"?"));
        return String(u"?");
    }

    String ValueText(const VSQLDatum& value) const {
        String literal = IsBound(value) ? String(u"?") : m_dialect.LiteralText(value);
        if (m_upper && IsTextType(value.GetType()))
            return Upper(literal);
        return literal;
    }

    // Whether the value goes as a marker, its datum appended to the bound values.
    bool IsBound(const VSQLDatum& value) const {
        if (!m_bindAll || value.IsNull())
            return false;
        switch (value.GetType() & SQL_TYPE_MASK) {
        case TYPE_REAL:
        case TYPE_NUMERIC:
        case TYPE_MONEY:
        case TYPE_ELAPSEDTIME:
            return false;
        default:
            m_bound->Append(const_cast<VSQLDatum*>(&value));
            return true;
        }
    }

    // A nested condition read on the definition, its values bound as this reader binds them.
    String Nested(const VSQLQuery& condition, const ISQLRowDefinition& definition) const {
        if (!m_bindAll)
            return m_dialect.WhereText(m_catalog, condition, definition, m_bound);
        if (condition.IsEmpty())
            return String(u"1=1");
        unsigned int position = 0;
        return WhereReader(m_dialect, m_catalog, definition, m_bound, true)
            .Read(condition, position)
            .text;
    }

    // field [NOT] IN (v1, v2, ...): operator, field, INT count n, n values.
    String InList(const VSQLQuery& query, unsigned int& position, const VSQLQueryToken& op) const {
        const VSQLQueryToken& field = query.GetToken(position++);
        if (field.GetKind() != QUERY_FIELD)
            ThrowBadCondition(u"ill-formed query");
        const int fieldPosition = m_definition.GetFieldIndex(field.GetName().GetText());
        const int fieldType = m_definition.GetFieldType(fieldPosition) & SQL_TYPE_MASK;

        const VSQLQueryToken& countToken = query.GetToken(position++);
        const VSQLDatum& countValue = countToken.GetValue();
        if (countToken.GetKind() != QUERY_VALUE || countValue.IsNull() ||
            countValue.GetType() != TYPE_INT)
            ThrowBadCondition(u"ill-formed query");
        const int32_t count = countValue.ValueInt();
        if (count <= 0)
            ThrowBadCondition(u"IN clause must contain at least a single value");

        String out = FieldText(field.GetName(), m_definition);
        out += m_dialect.TokenText(op);
        out += u'(';
        for (int32_t i = 0; i < count; ++i) {
            const VSQLQueryToken& item = query.GetToken(position++);
            if (item.GetKind() != QUERY_VALUE)
                ThrowBadCondition(u"ill-formed query");
            if (!item.GetValue().IsCompatibleType(fieldType))
                ThrowBadCondition(u"Value list datum and field must be of compatible types");
            if (i > 0)
                out += u", ";
            out += ValueText(item);
        }
        out += u')';
        return out;
    }

    // field [NOT] IN (SELECT subField FROM table WHERE condition): operator, field, table,
    // field of that table, nested condition.
    String InSelect(const VSQLQuery& query, unsigned int& position,
                    const VSQLQueryToken& op) const {
        const VSQLQueryToken& field = query.GetToken(position++);
        const VSQLQueryToken& tableToken = query.GetToken(position++);
        const VSQLQueryToken& subField = query.GetToken(position++);
        const VSQLQueryToken& nested = query.GetToken(position++);
        if (field.GetKind() != QUERY_FIELD || tableToken.GetKind() != QUERY_TABLE ||
            subField.GetKind() != QUERY_FIELD || nested.GetKind() != QUERY_NESTED)
            ThrowBadCondition(u"ill-formed query");

        const VSQLTable* table = FindTable(tableToken.GetName());
        const int tableKind = table->GetKind();
        if (tableKind != SQL_KIND_TABLE && tableKind != SQL_KIND_VIEW)
            ThrowBadCondition(u"Nested SELECT must be a table or a view");

        String out = FieldText(field.GetName(), m_definition);
        out += m_dialect.TokenText(op);
        out += u"(SELECT ";
        out += FieldText(subField.GetName(), *table);
        out += u" FROM ";
        out += table->GetDatabaseName();
        out += u" WHERE ";
        out += Nested(nested.GetNested(), *table);
        out += u')';
        return out;
    }

    const VSQLTable* FindTable(const String& name) const {
        if (m_catalog == nullptr)
            throw VSQLHardException(
                SQL_ERROR_TABLE_UNKNOWN,
                Vantrel::FormatString(u"Table [%s] is not described.", name).GetText());
        return m_catalog->GetTable(name.GetText());
    }

    const VSQLDialect& m_dialect;
    const ISQLCatalog* m_catalog;
    const ISQLRowDefinition& m_definition;
    VPointerArray* m_bound;
    bool m_bindAll;
    bool m_upper;
    bool m_emptyIsNull;
};

} // namespace

VSQLDialect::~VSQLDialect() = default;

String VSQLDialect::PrimaryKeyOrderText(const ISQLRowDefinition& full) const {
    String out;
    String expression;
    const int count = full.GetFieldCount();
    for (int i = 0; i < count && full.IsPrimary(i); ++i) {
        if (i > 0)
            out += u',';
        full.GetSelectExpression(expression, i, true);
        if (UsesUpper() && IsTextType(full.GetFieldType(i)))
            out += Upper(expression);
        else
            out += expression;
        out += u" ASC";
    }
    return out;
}

String VSQLDialect::PrimaryWhere(const Row& row) const {
    String out(u"(");
    String column;
    const int count = row.GetFieldCount();
    for (int i = 0; i < count && row.IsPrimary(i); ++i) {
        const VSQLDatum& value = row.GetFieldAt(i);
        if (value.IsNull())
            throw VSQLHardException(SQL_ERROR_NULL_KEY, u"Row::PrimaryWhere: field is null");
        if (i > 0)
            out += u" AND ";
        row.GetColumnName(column, i);
        String literal = LiteralText(value);
        out += u'(';
        if (UsesUpper() && IsTextType(row.GetFieldType(i))) {
            out += Upper(column);
            out += u'=';
            out += Upper(literal);
        } else {
            out += column;
            out += u'=';
            out += literal;
        }
        out += u')';
    }
    out += u')';
    return out;
}

String VSQLDialect::WhereText(const ISQLCatalog* catalog, const VSQLQuery& condition,
                              const ISQLRowDefinition& definition,
                              VPointerArray* boundValues) const {
    if (condition.IsEmpty())
        return String(u"1=1");
    WhereReader reader(*this, catalog, definition, boundValues);
    unsigned int position = 0;
    return reader.Read(condition, position).text;
}

String VSQLDialect::WhereText(const ISQLCatalog* catalog, const VSQLQuery& condition,
                              const ISQLRowDefinition& definition, VPointerArray& bound) const {
    if (condition.IsEmpty())
        return String(u"1=1");
    WhereReader reader(*this, catalog, definition, &bound, true);
    unsigned int position = 0;
    return reader.Read(condition, position).text;
}

String VSQLDialect::TokenText(const VSQLQueryToken& token) const {
    switch (token.GetKind()) {
    case QUERY_ADD:
        return String(u" + ");
    case QUERY_SUBTRACT:
    case QUERY_NEGATE:
        return String(u" - ");
    case QUERY_MULTIPLY:
        return String(u" * ");
    case QUERY_DIVIDE:
        return String(u" / ");
    case QUERY_EQUAL:
        return String(u" = ");
    case QUERY_NOT_EQUAL:
        return String(u" <> ");
    case QUERY_LESS:
        return String(u" < ");
    case QUERY_LESS_EQUAL:
        return String(u" <= ");
    case QUERY_GREATER:
        return String(u" > ");
    case QUERY_GREATER_EQUAL:
        return String(u" >= ");
    case QUERY_LIKE:
        return String(u" LIKE ");
    case QUERY_NOT_LIKE:
        return String(u" NOT LIKE ");
    case QUERY_AND:
        return String(u" AND ");
    case QUERY_OR:
        return String(u" OR ");
    case QUERY_NOT:
        return String(u" NOT ");
    case QUERY_IS_NULL:
        return String(u" IS NULL");
    case QUERY_IS_NOT_NULL:
        return String(u" IS NOT NULL");
    case QUERY_IN_SELECT:
    case QUERY_IN_LIST:
        return String(u" IN ");
    case QUERY_NOT_IN_SELECT:
    case QUERY_NOT_IN_LIST:
        return String(u" NOT IN ");
    case QUERY_FIELD:
    case QUERY_TABLE:
        return token.GetName();
    case QUERY_VALUE:
        return LiteralText(token.GetValue());
    case QUERY_NESTED:
        return String();
    default:
        Vantrel::ThrowNeverHere();
    }
}

String VSQLDialect::LiteralText(const VSQLDatum& datum) const {
    String literal;
    AppendLiteral(literal, datum);
    return literal;
}

void VSQLDialect::AppendLiteral(String& literal, const VSQLDatum& datum) const {
    if (datum.IsNull()) {
        literal += u"NULL";
        return;
    }
    const char16_t delimiter = GetDateDelimiter();
    switch (datum.GetType()) {
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
        AppendIntegerLiteral(literal, datum.Value());
        return;
    case TYPE_INT:
        AppendIntegerLiteral(literal, datum.ValueInt());
        return;
    case TYPE_BIT:
        literal += datum.ValueBit() ? u'1' : u'0';
        return;
    case TYPE_REAL:
        AppendRealLiteral(literal, datum.ValueReal());
        return;
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        AppendNumericLiteral(literal, datum.ValueNumeric());
        return;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        AppendQuotedText(literal, GetTextPrefix().GetView(), datum.ValueView());
        return;
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX: {
        std::string iso;
        if (IsIsoDateFormat() && AppendIsoDate(iso, datum.ValueDate())) {
            if (DateNeedsTime())
                iso += " 00:00:00";
            AppendQuoted(literal, iso, delimiter);
            return;
        }
        String text = datum.Format(GetDateFormat());
        if (DateNeedsTime())
            text += u" 00:00:00";
        literal += text.Quote(delimiter);
        return;
    }
    case TYPE_TIME: {
        String text = datum.Format(u"%H:%M:%S");
        if (TimeNeedsDate()) {
            VSQLDatum day = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
            day.SetValue(sql_date::MinimumDate());
            text = day.Format(GetDateFormat()) + u" " + text;
        }
        literal += text.Quote(delimiter);
        return;
    }
    case TYPE_ELAPSEDTIME:
        literal += datum.Format(u"%s");
        return;
    case TYPE_DATETIME: {
        const sql_datetime value = datum.ValueDateTime();
        std::string iso;
        if (IsIsoDateFormat() && AppendIsoDate(iso, value.Date())) {
            iso += ' ';
            AppendIsoTime(iso, value.hour, value.minute, value.second);
            AppendQuoted(literal, iso, delimiter);
            return;
        }
        String format(GetDateFormat());
        format += u" %H:%M:%S";
        literal += datum.Format(format.GetText()).Quote(delimiter);
        return;
    }
    default:
        Vantrel::ThrowNeverHere();
    }
}

void VSQLDialect::ForEachOrderTerm(
    const ISQLRowDefinition& full, const ISQLRowDefinition& rowDefinition,
    const VSQLSortOrder& order,
    const std::function<void(const String& expression, bool descending, bool upper)>& term) const {
    String expression;
    auto add = [&](const ISQLRowDefinition& definition, int position, bool descending) {
        definition.GetSelectExpression(expression, position, true);
        if (UsesUpper() && IsTextType(definition.GetFieldType(position)))
            term(Upper(expression), descending, true);
        else
            term(expression, descending, false);
    };
    const int entries = order.GetCount();
    for (int i = 0; i < entries; ++i) {
        const VSQLSortField& entry = order.GetAt(i);
        add(full, full.GetFieldIndex(entry.GetName().GetText()), entry.IsDescending());
    }
    // The order ends on the whole key, so rows with equal sort values come back in one order.
    String name;
    const int count = rowDefinition.GetFieldCount();
    for (int i = 0; i < count && rowDefinition.IsPrimary(i) && !rowDefinition.IsAggregate(i); ++i) {
        rowDefinition.GetFieldName(name, i);
        bool named = false;
        for (int k = 0; k < entries && !named; ++k)
            named =
                ISQLRowDefinition::NamesEqual(order.GetAt(k).GetName().GetText(), name.GetText());
        if (!named)
            add(rowDefinition, i, false);
    }
}

String VSQLDialect::OrderByText(const ISQLRowDefinition& full,
                                const ISQLRowDefinition& rowDefinition,
                                const VSQLSortOrder* order) const {
    if (order != nullptr && order->IsAnyOrder())
        return String();
    if (order == nullptr || order->IsEmpty()) {
        if (rowDefinition.HasAggregates())
            return String();
        return PrimaryKeyOrderText(full);
    }
    String out;
    ForEachOrderTerm(full, rowDefinition, *order,
                     [&](const String& expression, bool descending, bool) {
                         if (!out.IsEmpty())
                             out += u',';
                         out += expression;
                         out += descending ? u" DESC" : u" ASC";
                     });
    return out;
}

String VSQLDialect::DistinctOrderColumns(const ISQLRowDefinition& full,
                                         const ISQLRowDefinition& rowDefinition,
                                         const VSQLSortOrder* order) const {
    String out;
    if (!UsesUpper())
        return out;
    auto add = [&out](const String& expression, bool, bool upper) {
        if (upper) {
            out += u',';
            out += expression;
        }
    };
    if (order != nullptr && !order->IsEmpty()) {
        ForEachOrderTerm(full, rowDefinition, *order, add);
    } else if (!rowDefinition.HasAggregates()) {
        String expression;
        for (int i = 0; i < full.GetFieldCount() && full.IsPrimary(i); ++i) {
            full.GetSelectExpression(expression, i, true);
            if (IsTextType(full.GetFieldType(i)))
                add(Upper(expression), false, true);
        }
    }
    return out;
}

bool VSQLDialect::EmptyTextIsNull() const {
    return UsesUpper();
}

const char16_t* VSQLDialect::GetDateFormat() const {
    return u"%Y/%m/%d";
}

int VSQLDialect::GetKeyReadBack() const {
    return KEY_READBACK_MAX;
}

String VSQLDialect::KeyReadBackText(const String& column, const String& table) const {
    switch (GetKeyReadBack()) {
    case KEY_READBACK_STATEMENT:
        return LastKeyStatement();
    case KEY_READBACK_RETURNING:
        return String();
    default:
        return Vantrel::FormatString(u"SELECT MAX(%s) FROM %s", column, table);
    }
}

String VSQLDialect::InsertReturningText(const String& column) const {
    if (GetKeyReadBack() != KEY_READBACK_RETURNING)
        return String();
    return String(u" RETURNING ") + column;
}

String VSQLDialect::KeyCatchUpText(const String&, const String&, const VSQLDatum&) const {
    return String();
}

String VSQLDialect::KeysAheadText(const String&, const String&, int) const {
    return String();
}

String VSQLDialect::LastKeyStatement() const {
    return String();
}

String VSQLDialect::LimitText(int64_t) const {
    return String();
}

int VSQLDialect::GetInsertRowsLimit() const {
    return 1;
}

String VSQLDialect::KeyOrderUpdateWhere(const String&, const String&, const String&) const {
    return String();
}

String VSQLDialect::GroupValueColumn(int, int listed) const {
    return Vantrel::FormatString(u"column%d", listed);
}

// --- Product settings ---

VSQLDialectSettings VSQLDialectSettings::ForODBC(int dbms) {
    VSQLDialectSettings s;
    switch (dbms) {
    case DBMS_ACCESS:
        s.dateDelimiter = u'#';
        break;
    case DBMS_SQLSERVER:
    case DBMS_MSDE:
        s.textPrefix = u"N";
        break;
    case DBMS_SQLITE:
        // Text columns are COLLATE NOCASE, so plain comparisons already ignore case.
        s.isoDates = true;
        s.keyReadBack = KEY_READBACK_STATEMENT;
        s.lastKeyStatement = u"SELECT last_insert_rowid()";
        s.keysFollow = true;
        s.limitClause = true;
        // Below the library's limit of 500 terms of a compound statement.
        s.insertRows = 100;
        s.sharedValues = true;
        s.keyListUpdate = true;
        break;
    case DBMS_POSTGRESQL:
        // Text compares with case; UPPER() on both sides makes it ignore case. The empty text
        // stays a text, unlike on Oracle.
        s.usesUpper = true;
        s.isoDates = true;
        s.keyReadBack = KEY_READBACK_RETURNING;
        s.keyCatchUp = true;
        s.keysAhead = true;
        s.limitClause = true;
        s.insertRows = 1000;
        s.sharedValues = true;
        s.typedValueLists = true;
        s.keyOrderUpdate = true;
        break;
    default:
        break;
    }
    return s;
}

VSQLDialectSettings VSQLDialectSettings::ForOCI() {
    VSQLDialectSettings s;
    s.timeNeedsDate = true;
    s.usesUpper = true;
    s.emptyTextIsNull = true;
    return s;
}

VSQLProductDialect::VSQLProductDialect() {
    m_settings.dateDelimiter = u'#';
}

VSQLProductDialect VSQLProductDialect::ForProduct(int dbms) {
    return VSQLProductDialect(VSQLDialectSettings::ForODBC(dbms));
}

const char16_t* VSQLProductDialect::GetDateFormat() const {
    return m_settings.isoDates ? u"%Y-%m-%d" : VSQLDialect::GetDateFormat();
}

String VSQLProductDialect::GroupValueColumn(int type, int listed) const {
    const char16_t* cast = nullptr;
    if (m_settings.typedValueLists) {
        switch (type) {
        case TYPE_DATE:
        case TYPE_DATE_MIN:
        case TYPE_DATE_MAX:
            cast = u"DATE";
            break;
        case TYPE_TIME:
            cast = u"TIME";
            break;
        case TYPE_DATETIME:
            cast = u"TIMESTAMP";
            break;
        default:
            break;
        }
    }
    if (cast == nullptr)
        return VSQLDialect::GroupValueColumn(type, listed);
    return Vantrel::FormatString(u"CAST(column%d AS %s)", listed, cast);
}

String VSQLProductDialect::KeyCatchUpText(const String& table, const String& column,
                                          const VSQLDatum& key) const {
    if (!m_settings.keyCatchUp || key.IsNull())
        return String();
    // The identity only ever moves forward: a key at or below what it handed out already
    // leaves it alone. The column name is taken as written, so it is given in lower case,
    // as the unquoted name was created.
    String sequence = Vantrel::FormatString(u"pg_get_serial_sequence(%s, %s)", table.SqlQuote(),
                                            String(column).ToLower().SqlQuote());
    const String value = LiteralText(key);
    return Vantrel::FormatString(
        u"SELECT setval(%s, %s) WHERE %s > COALESCE(pg_sequence_last_value(%s::regclass), 0)",
        sequence, value, value, sequence);
}

String VSQLProductDialect::KeysAheadText(const String& table, const String& column,
                                         int count) const {
    if (!m_settings.keysAhead || count < 1)
        return String();
    // The identity's own sequence, named as KeyCatchUpText names it; nextval runs once a row.
    // The sequence is looked up once, in a sub-select that OFFSET 0 keeps apart: called in
    // nextval's argument, the catalogue look-up ran for every row, five times the nextvals'
    // own cost.
    return Vantrel::FormatString(
        u"SELECT nextval(q.s) FROM (SELECT pg_get_serial_sequence(%s, %s)::regclass AS s "
        u"OFFSET 0) AS q CROSS JOIN generate_series(1, %d)",
        table.SqlQuote(), String(column).ToLower().SqlQuote(), count);
}

String VSQLProductDialect::LimitText(int64_t rows) const {
    if (!m_settings.limitClause || rows < 0)
        return String();
    return u" LIMIT " + String(rows, 10);
}

String VSQLProductDialect::KeyOrderUpdateWhere(const String& table, const String& key,
                                               const String& keys) const {
    if (m_settings.keyListUpdate)
        return Vantrel::FormatString(u"%s IN (%s)", key, keys);
    if (!m_settings.keyOrderUpdate)
        return String();
    // The sub-select sorts before it locks, so the rows are locked in key order.
    return Vantrel::FormatString(
        u"%s IN (SELECT %s FROM %s WHERE %s IN (%s) ORDER BY %s FOR UPDATE)", key, key, table, key,
        keys, key);
}
