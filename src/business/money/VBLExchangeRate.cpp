/*
 * Holds an exchange value as NUMERIC, letting the datum constructor and setter hand on to the
 * double setter, which tests the lower limit before it touches m_value.
 */
#include "business/money/VBLExchangeRate.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"

VBLExchangeRate::VBLExchangeRate() : m_value(VSQLNumeric::VSQLNumericFromValue(1.0)) {}

VBLExchangeRate::VBLExchangeRate(const VSQLDatum& value) : VBLExchangeRate() {
    SetAmount(value);
}

VBLExchangeRate::VBLExchangeRate(double value) : VBLExchangeRate() {
    SetAmount(value);
}

void VBLExchangeRate::SetAmount(const VSQLDatum& value) {
    if (value.IsNull())
        ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, u"VBLExchangeRate", u"SetAmount",
                    u"Invalid value.");
    // The datum is first assigned to a NUMERIC, so that the value is read as a number whatever
    // type the caller passes; the double overload then applies the range check.
    VSQLNumeric number;
    number.Assign(value);
    SetAmount(number.ValueNumeric().Value());
}

void VBLExchangeRate::SetAmount(double value) {
    // Written so that a value that is not a number is refused as well.
    if (!(value >= minimum))
        ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, u"VBLExchangeRate", u"SetAmount",
                    u"Invalid value.");
    m_value.SetValue(sql_numeric(value));
}

VBLExchangeRateEntry::VBLExchangeRateEntry(const VBLExchangeRate& rate,
                                           const VSQLDatum& effectiveDate)
    : m_rate(rate) {
    m_effectiveDate.Assign(effectiveDate);
}
