// VSQLDatum's text forms: dispatch by type to the value formatters of ValueFormat.cpp.
#include "data/VSQLDatum.h"
#include "data/ValueFormat.h"

#include "base/Exception.h"

using Vantrel::String;

// Null is answered with the empty text before the type is looked at, so a null datum never reaches
// a formatter, whatever the format. The texts go to the real, amount, date, date-time and bit
// formatters; the others get just the value and the format.
String FormatDatum(const VSQLDatum& datum, const char16_t* format, const VTextProvider& texts) {
    String out;
    if (datum.IsNull())
        return out;
    const int type = datum.GetType();
    if (type < TYPE_SEQUENCE || type > TYPE_LAST)
        Vantrel::ThrowNeverHere();
    // A null format becomes the default of the type, whatever the type. An empty one does so only
    // for type codes above TYPE_REAL; up to there it reaches the formatter as it is.
    if (format == nullptr || (*format == 0 && type > TYPE_REAL))
        format = GetDefaultFormat(type);
    switch (type) {
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
        FormatUnsignedValue(out, datum.Value(), format);
        break;
    case TYPE_INT:
        FormatIntValue(out, datum.ValueInt(), format);
        break;
    case TYPE_REAL:
        FormatRealValue(out, datum.ValueReal(), format, texts);
        break;
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        FormatNumericValue(out, datum.ValueNumeric(), format, texts);
        break;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        FormatTextValue(out, datum.ValueString().GetView(), format);
        break;
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        FormatDateValue(out, datum.ValueDate(), format, texts);
        break;
    case TYPE_TIME:
        FormatTimeValue(out, datum.ValueTime(), format);
        break;
    case TYPE_ELAPSEDTIME:
        FormatElapsedTimeValue(out, datum.Value(), format);
        break;
    case TYPE_DATETIME:
        FormatDateTimeValue(out, datum.ValueDateTime(), format, texts);
        break;
    case TYPE_BIT:
        FormatBitValue(out, datum.ValueBit() != 0, format, texts);
        break;
    default:
        Vantrel::ThrowNeverHere();
    }
    return out;
}

String VSQLDatum::Format(const char16_t* format) const {
    return FormatDatum(*this, format, DefaultTextProvider());
}

// The provider serves twice: for the format of this datum's type and, in FormatDatum, for the
// texts. A null datum returns first, so no format is copied for it.
String VSQLDatum::FormatWithProvider(const VFormatProvider& provider) const {
    if (IsNull())
        return String();
    // A copy: another thread may replace the provider's format while this one is in use.
    String format = provider.CopyFormat(GetType());
    return FormatDatum(*this, format.GetText(), provider);
}

String VSQLDatum::ToString() const {
    return FormatDatum(*this, nullptr, DefaultTextProvider());
}
