// Exchange values of currencies.
//
// VBLExchangeRate: how many units of a currency equal one unit of the base currency. Only
// values of at least 0.000001 are held: a null or smaller value is refused with 618
// "VBLExchangeRate::SetAmount - Invalid value.", by the constructors as by the setters, and the
// rate keeps what it held.
//
// VBLExchangeRateEntry: a value effective from a date; a currency's history of them is a
// VBLExchangeRateHistory, each entry in effect until the day before the next one's date.
#pragma once

#include "business/base/VBLHistoricalObjectSet.h"
#include "data/VSQLDatum.h"

class VBLExchangeRate {
public:
    // The smallest value a rate holds.
    static constexpr double minimum = 0.000001;

    // 1.0.
    VBLExchangeRate();
    explicit VBLExchangeRate(const VSQLDatum& value);
    explicit VBLExchangeRate(double value);

    void SetAmount(const VSQLDatum& value);
    void SetAmount(double value);
    // A copy of the value datum (NUMERIC).
    VSQLNumeric GetAmount() const { return m_value; }
    double GetValue() const { return m_value.ValueNumeric().Value(); }

private:
    VSQLNumeric m_value;
};

class VBLExchangeRateEntry {
public:
    VBLExchangeRateEntry(const VBLExchangeRate& rate, const VSQLDatum& effectiveDate);

    // The first day on which the value applies (DATE_MIN).
    const VSQLDatum& GetEffectiveDate() const { return m_effectiveDate; }
    VBLExchangeRate GetExchangeRate() const { return m_rate; }

private:
    VSQLDateMin m_effectiveDate;
    VBLExchangeRate m_rate;
};

using VBLExchangeRateHistory = VBLHistoricalObjectEffectiveDateSet<VBLExchangeRateEntry>;
