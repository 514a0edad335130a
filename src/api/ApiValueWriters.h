// The small writers that several XML API answers share, and the API's text of user-defined
// field values. Each writes into the output at its current position; "entered" elements are
// ended before the writer returns.
#pragma once

#include "base/StringT.h"

class VBLMoney;
class VBLRateEntry;
class VBLUserDefinedFieldValue;
class VSQLDatum;
class VXmlOutput;

// The element with the attributes "Id" and "Name", left current.
void WriteIdNameElement(VXmlOutput& output, const char16_t* element, const VSQLDatum& id,
                        const Vantrel::String& name);
// The element entered, with "CurrencyId" and "Amount".
void WriteMoney(VXmlOutput& output, VBLMoney& money, const char16_t* element);
// "HistoricalRate" entered, with "Rate" (WriteMoney), "EffectiveDate" and
// "EffectiveUntilDate".
void WriteHistoricalRate(VXmlOutput& output, const VBLRateEntry& rate, const VSQLDatum& until);
// The element entered, with "ProjectId", the member's Id under its element (none for the
// project's own rate) and the rate.
void WriteHistoricalProjectMemberRate(VXmlOutput& output, const char16_t* element,
                                      const VSQLDatum& projectId, const char16_t* memberElement,
                                      const VSQLDatum& memberId, const VBLRateEntry& rate,
                                      const VSQLDatum& until);
// "HistoricalProjectProjectRoleRate" entered, with "ProjectId", "ProjectRoleId" and the rate.
void WriteHistoricalProjectProjectRoleRate(VXmlOutput& output, const VSQLDatum& projectId,
                                           const VSQLDatum& projectRoleId, const VBLRateEntry& rate,
                                           const VSQLDatum& until);
// "ClientBillingAllocationMethod": "NoClient" 0, "Single" 1, "Bucket" 2,
// "ClientCostAllocation" 3; nothing for another method.
void WriteClientBillingAllocationMethod(VXmlOutput& output, int method);
// Texts and drop-downs as stored, dates in the API's form, numbers in their default text; a
// value of no kind cannot be written (ERROR_NEVERHERE).
Vantrel::String FormatUserDefinedFieldValue(const VBLUserDefinedFieldValue& value);
