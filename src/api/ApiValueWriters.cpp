/*
 * Writes the XML fragments that several answers share, the larger ones built from the smaller: a
 * project's rate element holds a HistoricalRate, which holds a Rate with its currency and amount.
 * The writers keep no state of their own; the position in the output is what passes between them.
 * A writer that opens an element's children also ends that element, so calls can follow one
 * another at the same level. The Id and Name element and the billing method are started but not
 * ended here.
 */
#include "api/ApiValueWriters.h"

#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/money/VBLRateEntry.h"
#include "data/VSQLDatum.h"
#include "data/VXmlOutput.h"

using Vantrel::String;

void WriteIdNameElement(VXmlOutput& output, const char16_t* element, const VSQLDatum& id,
                        const String& name) {
    output.StartElement(element);
    output.SetAttribute(u"Id", id.ToString().GetText());
    output.SetAttribute(u"Name", name.GetText());
}

void WriteMoney(VXmlOutput& output, VBLMoney& money, const char16_t* element) {
    output.StartElement(element);
    output.OpenChildren();
    output.WriteElement(u"CurrencyId", money.GetCurrency().GetId());
    output.WriteElement(u"Amount", money.GetAmount());
    output.EndElement();
}

void WriteHistoricalRate(VXmlOutput& output, const VBLRateEntry& rate, const VSQLDatum& until) {
    output.StartElement(u"HistoricalRate");
    output.OpenChildren();
    // A named copy, because WriteMoney takes its money by non-const reference and could not bind
    // to a temporary.
    VBLMoney amount = rate.GetRate();
    WriteMoney(output, amount, u"Rate");
    output.WriteElement(u"EffectiveDate", rate.GetEffectiveDate());
    output.WriteElement(u"EffectiveUntilDate", until);
    output.EndElement();
}

void WriteHistoricalProjectMemberRate(VXmlOutput& output, const char16_t* element,
                                      const VSQLDatum& projectId, const char16_t* memberElement,
                                      const VSQLDatum& memberId, const VBLRateEntry& rate,
                                      const VSQLDatum& until) {
    output.StartElement(element);
    output.OpenChildren();
    output.WriteElement(u"ProjectId", projectId);
    // With a null element name, memberId is not looked at, so a caller may pass any datum for it.
    if (memberElement != nullptr)
        output.WriteElement(memberElement, memberId);
    WriteHistoricalRate(output, rate, until);
    output.EndElement();
}

void WriteHistoricalProjectProjectRoleRate(VXmlOutput& output, const VSQLDatum& projectId,
                                           const VSQLDatum& projectRoleId, const VBLRateEntry& rate,
                                           const VSQLDatum& until) {
    WriteHistoricalProjectMemberRate(output, u"HistoricalProjectProjectRoleRate", projectId,
                                     u"ProjectRoleId", projectRoleId, rate, until);
}

void WriteClientBillingAllocationMethod(VXmlOutput& output, int method) {
    static constexpr const char16_t* names[] = {u"NoClient", u"Single", u"Bucket",
                                                u"ClientCostAllocation"};
    // The test guards the table index: 2 gives "Bucket", while -1 or 4 writes no element at all.
    if (method >= 0 && method < 4)
        output.StartElement(u"ClientBillingAllocationMethod", names[method]);
}

String FormatUserDefinedFieldValue(const VBLUserDefinedFieldValue& value) {
    // The display form is the API's: dates as "March 5, 2024".
    return DisplayUserDefinedFieldValue(value);
}
