// An hourly amount effective from a date, and the history of them (VBLRateHistory): each
// entry applies from its effective date until the day before the next one's; an entry at the
// minimum date applies to all earlier time.
#pragma once

#include "business/base/VBLHistoricalObjectSet.h"
#include "business/money/VBLMoney.h"
#include "data/VSQLDatum.h"

class VBLRateEntry {
public:
    // The date keeps its type (DATE_MIN for stored entries); the description is empty.
    VBLRateEntry(const VBLMoney& rate, const VSQLDatum& effectiveDate);

    const VSQLDatum& GetEffectiveDate() const { return m_effectiveDate; }
    VBLMoney GetRate() const { return m_rate; }
    const Vantrel::String& GetDescription() const { return m_description; }
    void SetRate(const VBLMoney& rate) { m_rate = rate; }
    void SetDescription(const Vantrel::String& description) { m_description = description; }

private:
    VSQLDatum m_effectiveDate;
    VBLMoney m_rate;
    Vantrel::String m_description;
};

using VBLRateHistory = VBLHistoricalObjectEffectiveDateSet<VBLRateEntry>;

// Two histories of the same entries: dates, currencies, stored amounts and descriptions.
bool SameRateEntries(const VBLRateHistory& a, const VBLRateHistory& b);
