// A unit of the client tree, whose root is billable (work is billed to clients). A new client
// places itself under the tree's root when it first loads (600 "VBLClient::LoadHierarchyItem -
// Root client does not exist." without one), and keeps twelve user-defined fields (indexes 0
// to 11, columns Info1 to Info12 of its row).
//
// A client's default billing rate is the first entry of its billing-rate history, the one in
// effect at the minimum date; setting it keeps that entry's date and drops the later ones.
//
// VBLProjectClient is a client attached to a project with a billing percentage (1.0 unless
// given); the project objects read and write the ProjectClient row.
#pragma once

#include "business/money/VBLMoney.h"
#include "business/organisation/VBLUnit.h"

class VBLClient : public VBLUnit {
public:
    explicit VBLClient(ISQLDatabase* database);
    VBLClient(ISQLDatabase* database, const VSQLDatum& id);

    // The twelve user-defined fields (VBLUnit.h), written by Validate.
    using VBLUnit::GetUserDefinedFieldValue;
    using VBLUnit::SetUserDefinedFieldValue;

    // Both getters: 610 "VBLClient::GetDefaultBillingRate - HistoricalRateSet undefined at
    // past." when the history has no entry at the minimum date.
    VBLMoney GetDefaultBillingRate();
    Vantrel::String GetDefaultBillingRateDescription();
    // The history becomes its first entry alone, with the rate or description replaced;
    // written by the next Validate.
    void SetDefaultBillingRate(const VBLMoney& rate);
    void SetDefaultBillingRateDescription(const Vantrel::String& description);

    VBLClient GetParent();
    VBLClient GetRoot();

private:
    // The entry in effect at the minimum date (610 as above).
    VBLRateEntry DefaultEntry();
    // The history replaced by the first entry as changed.
    void SetFirstEntry(const std::function<void(VBLRateEntry&)>& change);
};

class VBLProjectClient : public VBLClient {
public:
    // The client with a billing percentage of 1.0.
    VBLProjectClient(ISQLDatabase* database, const VSQLDatum& clientId);
    VBLProjectClient(ISQLDatabase* database, const VSQLDatum& clientId,
                     const VSQLDatum& billingPercentage);

    void CopyFrom(const VBLProjectClient& other) { *this = other; }

    VSQLDatum GetBillingPercentage() const { return m_billingPercentage; }

    // The same client with the same percentage.
    bool operator==(const VBLProjectClient& other) const;
    bool operator!=(const VBLProjectClient& other) const { return !(*this == other); }

private:
    VSQLNumeric m_billingPercentage;
};
