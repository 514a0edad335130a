#include "business/money/VBLRateEntry.h"

VBLRateEntry::VBLRateEntry(const VBLMoney& rate, const VSQLDatum& effectiveDate)
    : m_effectiveDate(VSQLDatum::VSQLDatumRigidCopy(effectiveDate)), m_rate(rate) {}
