/*
 * Builds rate entries and compares two histories position by position, so the same entries in
 * another order count as different.
 */
#include "business/money/VBLRateEntry.h"

VBLRateEntry::VBLRateEntry(const VBLMoney& rate, const VSQLDatum& effectiveDate)
    : m_effectiveDate(VSQLDatum::VSQLDatumRigidCopy(effectiveDate)), m_rate(rate) {}

bool SameRateEntries(const VBLRateHistory& a, const VBLRateHistory& b) {
    if (a.GetCount() != b.GetCount())
        return false;
    for (unsigned int i = 0; i < a.GetCount(); ++i) {
        const VBLRateEntry& x = a.ElementAt(i);
        const VBLRateEntry& y = b.ElementAt(i);
        // Copies, because GetCurrency may fill in the base currency; an entry without a currency
        // thus equals one that names the base currency.
        VBLMoney xRate = x.GetRate();
        VBLMoney yRate = y.GetRate();
        if (x.GetEffectiveDate().Compare(y.GetEffectiveDate()) != 0 ||
            !(xRate.GetCurrency() == yRate.GetCurrency()) ||
            xRate.GetStoredAmount().Compare(yRate.GetStoredAmount()) != 0 ||
            x.GetDescription() != y.GetDescription())
            return false;
    }
    return true;
}
