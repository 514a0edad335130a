#include "business/organisation/VBLClient.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"

using Vantrel::String;

VBLClient::VBLClient(ISQLDatabase* database) : VBLUnit(database, Tree::Client) {}

VBLClient::VBLClient(ISQLDatabase* database, const VSQLDatum& id)
    : VBLUnit(database, id, Tree::Client) {}

VBLRateEntry VBLClient::DefaultEntry() {
    const VBLRateHistory history = GetHistoricalRateSet();
    if (!history.IsDefinedAt(VSQLDatum::MinDate()))
        ThrowBLSoft(VBLErrorCode::RATES_TOO_LATE, u"VBLClient", u"GetDefaultBillingRate",
                    u"HistoricalRateSet undefined at past.");
    return history.GetAt(history.GetHistoricalObject(VSQLDatum::MinDate()));
}

VBLMoney VBLClient::GetDefaultBillingRate() {
    return DefaultEntry().GetRate();
}

String VBLClient::GetDefaultBillingRateDescription() {
    return DefaultEntry().GetDescription();
}

void VBLClient::SetFirstEntry(const std::function<void(VBLRateEntry&)>& change) {
    const VBLRateHistory history = GetHistoricalRateSet();
    // A client without any rate (a root made before a base currency existed) starts its
    // history at the minimum date.
    VBLRateEntry first = history.GetCount() > 0
                             ? history.GetAt(0)
                             : VBLRateEntry(VBLMoney(GetDatabase()), VSQLDatum::MinDate());
    change(first);
    VBLRateHistory replaced(GetDatabase());
    replaced.AddHistoricalObject(first);
    SetHistoricalRateSet(replaced);
}

void VBLClient::SetDefaultBillingRate(const VBLMoney& rate) {
    // Work billed at a negative rate would be a credit to the client on every invoice.
    const VSQLMoney amount = rate.GetAmount();
    if (!amount.IsNull() && amount.ValueNumeric().Value() < 0)
        ThrowBLSoft(VBLErrorCode::BELOW_MINIMUM, u"VBLClient", u"SetDefaultBillingRate",
                    u"Value less than minimum.");
    SetFirstEntry([&](VBLRateEntry& entry) { entry.SetRate(rate); });
}

void VBLClient::SetDefaultBillingRateDescription(const String& description) {
    SetFirstEntry([&](VBLRateEntry& entry) { entry.SetDescription(description); });
}

VBLClient VBLClient::GetParent() {
    return ById<VBLClient>(GetDatabase(), GetParentId());
}

VBLClient VBLClient::GetRoot() {
    return ById<VBLClient>(GetDatabase(), GetRootId());
}

VBLProjectClient::VBLProjectClient(ISQLDatabase* database, const VSQLDatum& clientId)
    : VBLProjectClient(database, clientId, VSQLNumeric::VSQLNumericFromValue(1.0)) {}

VBLProjectClient::VBLProjectClient(ISQLDatabase* database, const VSQLDatum& clientId,
                                   const VSQLDatum& billingPercentage)
    : VBLClient(database, clientId), m_billingPercentage(SQL_NULLABLE) {
    m_billingPercentage.Assign(billingPercentage);
}

bool VBLProjectClient::operator==(const VBLProjectClient& other) const {
    return VBLHierarchyItem::operator==(other) && m_billingPercentage == other.m_billingPercentage;
}
