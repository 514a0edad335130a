// Assignments that convert: from C numbers, between any two datum types, and the running sum.
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"

using Vantrel::String;

namespace {

[[noreturn]] void ThrowCannotAssign(const char16_t* message) {
    throw VSQLHardException(SQL_ERROR_CANNOT_ASSIGN, message);
}

// The "cannot assign" messages of the number assignments, by form and target type.
[[noreturn]] void ThrowNumberRefused(const char16_t* form, int type) {
    const char16_t* name = type == TYPE_DATE || type == TYPE_DATE_MIN || type == TYPE_DATE_MAX
                               ? u"TYPE_DATE..."
                               : VSQLDatum::GetTypeName(type);
    String message =
        Vantrel::FormatString(u"VSQLDatum::operator=(%s): cannot assign to %s", form, name);
    ThrowCannotAssign(message.GetText());
}

} // namespace

// --- Numbers ---
//
// int32 and uint32: ids, INT and ELAPSEDTIME take the bits; REAL, NUMERIC and MONEY the value;
// the text types its decimal text; BIT 1 for a value that is not 0. Dates, TIME and DATETIME
// refuse with 267. double: REAL, NUMERIC, MONEY and the text types only.

template <class Number>
VSQLDatum& VSQLDatum::AssignWholeNumber(Number value, const char16_t* form) {
    switch (GetType()) {
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_INT:
    case TYPE_ELAPSEDTIME:
    case TYPE_BIT:
        SetValue(value);
        break;
    case TYPE_REAL:
        SetReal(static_cast<double>(value));
        break;
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        SetValue(sql_numeric(static_cast<double>(value)));
        break;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        SetValue(String(value, 10));
        break;
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
    case TYPE_TIME:
    case TYPE_DATETIME:
        ThrowNumberRefused(form, GetType());
    default:
        Vantrel::ThrowNeverHere();
    }
    return *this;
}

VSQLDatum& VSQLDatum::operator=(int32_t value) {
    return AssignWholeNumber(value, u"int32");
}

VSQLDatum& VSQLDatum::operator=(uint32_t value) {
    return AssignWholeNumber(value, u"uint32");
}

VSQLDatum& VSQLDatum::operator=(double value) {
    switch (GetType()) {
    case TYPE_REAL:
        SetReal(value);
        break;
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        SetValue(sql_numeric(value));
        break;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        SetValue(String(value));
        break;
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_INT:
    case TYPE_ELAPSEDTIME:
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
    case TYPE_TIME:
    case TYPE_DATETIME:
    case TYPE_BIT:
        ThrowNumberRefused(u"double", GetType());
    default:
        Vantrel::ThrowNeverHere();
    }
    return *this;
}

// --- Between datum types ---
//
// By target type T and source type S ("plain" is operator= with its rules, "parse" reads the
// source's text with FromText under the format):
//   1-3      1-3 plain; INT through the int32 form; text parse
//   INT      1-3 and ELAPSEDTIME through uint32; INT through int32; DATETIME as a time_t;
//            BIT 0/1; text parse
//   REAL,    INT int32; ELAPSEDTIME uint32; BIT 0/1; REAL and NUMERIC their double; text parse
//   NUMERIC
//   MONEY    MONEY; text parse
//   text     every type: its text under the format; an open DATE_MIN / DATE_MAX bound gives
//            the empty text
//   DATE     DATE plain; DATETIME its date; DATE_MIN / DATE_MAX null at their bound, else
//            plain; text parse, the empty text null
//   DATE_MIN DATE_MIN, DATE_MAX plain; DATE plain, a null one the bound; DATETIME its date;
//            text parse, the empty text the bound (DATE_MAX likewise with its own bound)
//   TIME     TIME plain; DATETIME its time; text parse
//   ELAPSED  INT int32; ELAPSEDTIME plain; DATETIME as a time_t; text parse
//   DATETIME INT, ELAPSEDTIME as a time_t; dates at midnight; DATETIME plain; text parse
//   BIT      INT int32; REAL, NUMERIC 0/1; BIT plain; text parse
// Every other pair is refused with 267. Values are read through the typed readers, so a null
// source reaching a conversion that needs its value (only possible when the target does not
// allow null) is refused with 269.

void VSQLDatum::Assign(const VSQLDatum& source, const char16_t* format) {
    if (source.IsNull() && IsNullable()) {
        Null();
        return;
    }
    const int target = GetType();
    const int from = source.GetType();
    // The text of a text source; a null one reads as the empty text.
    auto sourceText = [&source]() { return source.IsNull() ? String() : source.ValueString(); };
    auto parse = [&]() {
        String text = sourceText();
        FromText(text.GetText(), format, 0);
    };

    switch (target) {
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
        if (from >= TYPE_SEQUENCE && from <= TYPE_ENUM)
            *this = source;
        else if (from == TYPE_INT)
            *this = source.ValueInt();
        else if (IsTextDatumType(from))
            parse();
        else
            break;
        return;
    case TYPE_INT:
        if ((from >= TYPE_SEQUENCE && from <= TYPE_ENUM) || from == TYPE_ELAPSEDTIME)
            *this = source.Value();
        else if (from == TYPE_INT)
            *this = source.ValueInt();
        else if (from == TYPE_DATETIME)
            *this = static_cast<int32_t>(source.ValueDateTime().ToTimeT());
        else if (from == TYPE_BIT)
            *this = static_cast<uint32_t>(source.ValueBit() != 0 ? 1 : 0);
        else if (IsTextDatumType(from))
            parse();
        else
            break;
        return;
    case TYPE_REAL:
    case TYPE_NUMERIC:
        if (from == TYPE_INT)
            *this = source.ValueInt();
        else if (from == TYPE_ELAPSEDTIME)
            *this = source.Value();
        else if (from == TYPE_BIT)
            *this = static_cast<uint32_t>(source.ValueBit() != 0 ? 1 : 0);
        else if (from == TYPE_REAL)
            *this = source.ValueReal();
        else if (from == TYPE_NUMERIC)
            *this = source.ValueNumeric().Value();
        else if (IsTextDatumType(from))
            parse();
        else
            break;
        return;
    case TYPE_MONEY:
        if (from == TYPE_MONEY)
            *this = source.ValueNumeric().Value();
        else if (IsTextDatumType(from))
            parse();
        else
            break;
        return;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT: {
        // A text source is its own text under its default format; the text is stored as the
        // text types' parse stores it: whole.
        String text;
        if (source.IsNull() || (from == TYPE_DATE_MIN && source == MinDate()) ||
            (from == TYPE_DATE_MAX && source == MaxDate()))
            text = String();
        else if (IsTextDatumType(from))
            text = source.ValueString();
        else
            text = source.Format(format);
        SetValue(text);
        return;
    }
    case TYPE_DATE:
        if (from == TYPE_DATE)
            *this = source;
        else if (from == TYPE_DATETIME)
            SetValue(sql_date(source.ValueDateTime().Date()));
        else if ((from == TYPE_DATE_MIN && source == MinDate()) ||
                 (from == TYPE_DATE_MAX && source == MaxDate()))
            Null();
        else if (from == TYPE_DATE_MIN || from == TYPE_DATE_MAX)
            *this = source;
        else if (IsTextDatumType(from) && sourceText().IsEmpty())
            Null();
        else if (IsTextDatumType(from))
            parse();
        else
            break;
        return;
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX: {
        const sql_date bound =
            target == TYPE_DATE_MIN ? sql_date::MinimumDate() : sql_date::MaximumDate();
        if (from == TYPE_DATE_MIN || from == TYPE_DATE_MAX)
            *this = source;
        else if (from == TYPE_DATE && source.IsNull())
            SetValue(bound);
        else if (from == TYPE_DATE)
            *this = source;
        else if (from == TYPE_DATETIME)
            SetValue(sql_date(source.ValueDateTime().Date()));
        else if (IsTextDatumType(from) && sourceText().IsEmpty())
            SetValue(bound);
        else if (IsTextDatumType(from))
            parse();
        else
            break;
        return;
    }
    case TYPE_TIME:
        if (from == TYPE_TIME)
            *this = source;
        else if (from == TYPE_DATETIME)
            SetValue(source.ValueDateTime().Time());
        else if (IsTextDatumType(from))
            parse();
        else
            break;
        return;
    case TYPE_ELAPSEDTIME:
        if (from == TYPE_INT)
            *this = source.ValueInt();
        else if (from == TYPE_ELAPSEDTIME)
            *this = source;
        else if (from == TYPE_DATETIME)
            *this = static_cast<int32_t>(source.ValueDateTime().ToTimeT());
        else if (IsTextDatumType(from))
            parse();
        else
            break;
        return;
    case TYPE_DATETIME:
        if (from == TYPE_INT)
            SetFromTimeT(static_cast<time_t>(source.ValueInt()));
        else if (from == TYPE_ELAPSEDTIME)
            SetFromTimeT(static_cast<time_t>(source.Value()));
        else if (from == TYPE_DATE || from == TYPE_DATE_MIN || from == TYPE_DATE_MAX)
            SetValue(sql_datetime(source.ValueDate()));
        else if (from == TYPE_DATETIME)
            *this = source;
        else if (IsTextDatumType(from))
            parse();
        else
            break;
        return;
    case TYPE_BIT:
        // A BIT refuses the types outside its row like every other target.
        if (from == TYPE_INT)
            *this = source.ValueInt();
        else if (from == TYPE_REAL)
            SetBit(source.ValueReal() != 0.0 ? 1 : 0);
        else if (from == TYPE_NUMERIC)
            SetBit(source.ValueNumeric().Value() != 0.0 ? 1 : 0);
        else if (from == TYPE_BIT)
            *this = source;
        else if (IsTextDatumType(from))
            parse();
        else
            break;
        return;
    default: // untyped
        break;
    }
    String message = Vantrel::FormatString(u"VSQLDatum::Assign(VSQLDatum) Cannot assign %s to %s",
                                           GetTypeName(from), GetTypeName(target));
    ThrowCannotAssign(message.GetText());
}

// --- Running sum ---

VSQLDatum& VSQLDatum::operator+=(const VSQLDatum& other) {
    if (other.IsNull())
        return *this;
    if (!IsCompatibleType(other.GetType()))
        throw VSQLHardException(SQL_ERROR_INCOMPATIBLE, u"VSQLDatum::operator+=: different types");
    const bool empty = IsNull();
    switch (GetType()) {
    case TYPE_INT: {
        uint32_t sum = other.Value() + (empty ? 0u : Value());
        SetValue(sum);
        break;
    }
    case TYPE_REAL:
        SetReal(empty ? other.ValueReal() : ValueReal() + other.ValueReal());
        break;
    case TYPE_NUMERIC:
    case TYPE_MONEY: {
        sql_numeric sum = other.ValueNumeric();
        if (!empty)
            sum = sql_numeric(ValueNumeric().Value() + sum.Value());
        SetValue(sum);
        break;
    }
    default:
        throw VSQLHardException(
            SQL_ERROR_NOT_ALLOWED,
            u"VSQLDatum::operator+=: this operation is not allowed for this datum");
    }
    return *this;
}

// Assign with the provider's format on the text side: a text source is parsed under the
// provider's format for this datum's type; a source formatted into a text datum uses the
// provider's format for the source's type; other pairs use no format.
void VSQLDatum::AssignWithProvider(const VSQLDatum& source, const VFormatProvider& provider) {
    const int from = source.GetType();
    const int to = GetType();
    String format;
    bool haveFormat = false;
    if (IsTextDatumType(from) && to >= TYPE_SEQUENCE && to <= TYPE_LAST) {
        format = provider.CopyFormat(to);
        haveFormat = true;
    } else if (IsTextDatumType(to) && from >= TYPE_SEQUENCE && from <= TYPE_LAST) {
        format = provider.CopyFormat(from);
        haveFormat = true;
    }
    Assign(source, haveFormat ? format.GetText() : nullptr);
}
