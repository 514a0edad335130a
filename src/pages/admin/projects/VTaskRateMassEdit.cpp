/*
 * Gives a set of task rates one new amount and currency from one effective date. The date,
 * currency and amount are checked first, then the user's right to edit each of the rates, and only
 * after that is the first rate written. A field error returns the page named in the posted
 * "errorpage", a missing right the host's error page. Success returns an empty string or, on
 * request, the posted alternative page.
 */
#include "pages/admin/projects/VTaskRateMassEdit.h"

#include "app/VUserContext.h"
#include "business/base/EntryBounds.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/money/VBLRateBase.h"
#include "business/money/VBLRateEntry.h"
#include "data/ISQLDatabase.h"
#include "pages/admin/projects/VProjectSelection.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "server/http/VFormFieldGroup.h"

#include <map>
#include <set>

using Vantrel::String;

namespace VTaskRateMassEdit {

namespace {

// Every maximal run of digits is one Id.
std::vector<uint32_t> DigitRuns(std::u16string_view text) {
    std::vector<uint32_t> ids;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] < u'0' || text[i] > u'9') {
            ++i;
            continue;
        }
        uint64_t value = 0;
        // The value stops at the largest 32-bit number instead of wrapping: 4294967297 becomes
        // 4294967295, where a plain cast would turn it into Id 1. Holding it there after every
        // digit also keeps the 64-bit product from overflowing, however long the run is.
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            value = std::min<uint64_t>(value * 10 + (text[i] - u'0'), UINT32_MAX);
        ids.push_back(static_cast<uint32_t>(value));
    }
    return ids;
}

String InvalidEntry(IAdminModuleHost& host, const VFormField& field) {
    host.SetVariable(String(u"_errorfield"), field.GetFullName());
    host.SetVariable(String(u"_error"), String(u"Invalid entry in field."));
    return VAdminModule::PostedText(host, u"errorpage");
}

} // namespace

String MassEditProjectRates(IAdminModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    const String function = VAdminModule::PostedText(host, u"function");
    host.EchoFields(u".");
    if (const String* addmore = host.GetFormValue(u"addmore"))
        host.SetVariable(String(u"addmore"), *addmore);
    if (!host.CheckRequiredFields())
        return VAdminModule::RequiredFieldsMissing(host, host.GetCurrentPage());

    const VFormFieldGroup form(host.GetUserContext(), host.GetForm());
    // Without an effective date no entry can be placed in a history: it is an invalid entry
    // rather than a failure halfway through the rates.
    const VFormField& dateField = form.FindField(String(u"MassRateEdit.EffectiveDate"));
    VSQLDateMin effective;
    if (!dateField.IsPresent() || !dateField.GetDatum(effective) || effective.IsNull())
        return InvalidEntry(host,
                            dateField.IsPresent()
                                ? dateField
                                : VFormField(String(u"MassRateEdit.EffectiveDate"), String()));
    // Currency and amount are both optional: a field that isn't posted leaves what a new VBLMoney
    // starts with. A field that is posted but null is refused, so a blank box doesn't pass for an
    // absent one.
    VBLMoney money(database);
    const VFormField& currencyField = form.FindField(String(u"MassRateEdit.CurrencyId"));
    if (currencyField.IsPresent()) {
        VSQLReference currency;
        if (!currencyField.GetDatum(currency) || currency.IsNull())
            return InvalidEntry(host, currencyField);
        money.SetCurrency(VBLCurrency(database, currency));
    }
    const VFormField& valueField = form.FindField(String(u"MassRateEdit.Value"));
    if (valueField.IsPresent()) {
        VSQLMoney amount(SQL_NULLABLE);
        if (!valueField.GetDatum(amount) || amount.IsNull() ||
            !EntryBounds::InRange(amount.ValueNumeric().Value(), EntryBounds::kMaxAmount))
            return InvalidEntry(host, valueField);
        money.SetAmount(amount);
    }
    // Returns the same empty string as a completed edit, but before the rate Ids are read, so it
    // vouches for the fields only and not for the right to edit.
    if (function.CompareIgnoringCase(String(u"checkonly")) == 0)
        return String();

    const std::vector<uint32_t> rateIds =
        DigitRuns(VAdminModule::PostedText(host, u"MassRateEdit.SelectedTaskRateIds").GetView());
    if (!rateIds.empty()) {
        // Every rate must price a project whose rates the user may edit; nothing is written
        // otherwise.
        const std::multimap<uint32_t, uint32_t> owners =
            VBLTaskRate::ProjectsPriced(database, rateIds);
        // May name a project more than once, as several rates can price the same one.
        std::vector<uint32_t> projects;
        for (const auto& [rate, project] : owners)
            projects.push_back(project);
        const std::vector<uint32_t> editable =
            VProjectSelection::ProjectsWithEditableRates(host, projects);
        const std::set<uint32_t> allowed(editable.begin(), editable.end());
        for (uint32_t rate : rateIds) {
            const auto [first, last] = owners.equal_range(rate);
            // A rate that prices no project starts as false and is refused. One that prices
            // several needs all of them: with projects 1 and 2 and only 1 allowed, the result goes
            // from true to false at project 2.
            bool may = first != last;
            for (auto it = first; it != last; ++it)
                may = may && allowed.count(it->second) > 0;
            if (!may) {
                host.SetVariable(String(u"_error"),
                                 String(u"You do not have permission to edit the rates on any of "
                                        u"the selected projects."));
                return host.GetErrorPage();
            }
        }
    }
    for (uint32_t id : rateIds) {
        VBLTaskRate rate(database, VSQLReference::VSQLReferenceFromValue(id));
        // Edited as a local object, so the change takes effect only when the history is handed
        // back to the rate and saved.
        VBLRateHistory history = rate.GetHistoricalRateSet();
        // Removing first lets the new entry take the place of one at the same date. With 80 from 1
        // March in the history, an edit to 95 from 1 March leaves just the 95 for that day, and
        // entries at other dates stay.
        history.RemoveHistoricalObject(effective);
        history.AddHistoricalObject(VBLRateEntry(money, effective));
        rate.SetHistoricalRateSet(history);
        rate.Save();
    }
    const String* alternative = host.GetFormValue(u"MassRateEdit.usealtnextpage");
    if (alternative && !alternative->IsEmpty()) {
        // Parsed as a bit so that only a true value selects the alternative page; null or zero
        // falls through to the empty result.
        VSQLDatum bit = VSQLDatum::VSQLDatumOfType(TYPE_BIT);
        bit.FromText(alternative->GetText());
        if (!bit.IsNull() && bit.ValueBit() != 0)
            return VAdminModule::PostedText(host, u"altnextpage");
    }
    return String();
}

} // namespace VTaskRateMassEdit
