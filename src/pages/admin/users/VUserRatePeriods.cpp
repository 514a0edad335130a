/*
 * Posted texts become an amount, a currency and a date, and these change a list of dated rate
 * entries. The changes share two steps: Restated builds a new entry from the one in effect on a
 * date, and Replace puts it in place of whatever starts on its date. UpdateUserPayrollRate works
 * on a local history and hands it to the user as its last step, so a return after a field error
 * sets nothing. The other two entry points change the caller's history directly.
 */
#include "pages/admin/users/VUserRatePeriods.h"

#include "business/base/VBLClock.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/people/VBLUser.h"
#include "data/VSQLException.h"
#include "pages/host/VFormValidation.h"
#include "pages/host/VUserStatusModuleContext.h"

using Vantrel::String;

namespace VUserRatePeriods {

namespace {

const String valueField(u"HourlyPayrollRate.Value");
const String currencyField(u"HourlyPayrollRate.Currency");
const String effectiveField(u"HourlyPayrollRate.EffectiveDate");
const String oldEffectiveField(u"HourlyPayrollRate.OldEffectiveDate");

bool Is(const String& text, const char16_t* value) {
    return text.CompareIgnoringCase(String(value)) == 0;
}

// The amount in the currency; a null currency Id is the base currency.
VBLMoney MakeMoney(ISQLDatabase* database, const VSQLDatum& amount, const VSQLDatum& currencyId) {
    if (currencyId.IsNull())
        return VBLMoney(database, amount);
    return VBLMoney(VBLCurrency(database, currencyId), amount);
}

// The entry in effect on the date, moved to another effective date with another rate; it
// keeps its description.
VBLRateEntry Restated(const VBLRateHistory& history, const VSQLDatum& inEffectOn,
                      const VBLMoney& rate, const VSQLDatum& effectiveDate) {
    // The entry is built and returned by value, so callers finish this lookup before Replace
    // starts changing the same history.
    const VBLRateEntry& found = history.ElementAt(history.GetHistoricalObject(inEffectOn));
    VBLRateEntry entry(rate, effectiveDate);
    entry.SetDescription(found.GetDescription());
    return entry;
}

// The entry in effect on the date, its effective date replaced: an entry already on that date
// gives way.
void Replace(VBLRateHistory& history, const VBLRateEntry& entry) {
    // The removal goes first so that two entries never share an effective date; the order matters
    // because both calls use the same date.
    history.RemoveHistoricalObject(entry.GetEffectiveDate());
    history.AddHistoricalObject(entry);
}

// Copies posted values into page variables of the same names, so the page shown after an amount
// error still has them.
void EchoRateRow(VUserStatusModuleContext& context) {
    for (const char16_t* name : {u"default", u"edit", u"HourlyPayrollRate.OldEffectiveDate"})
        context.SetVariable(String(name), context.GetFormText(String(name)));
}

void EchoEditState(VUserStatusModuleContext& context) {
    context.SetVariable(String(u"edit"), context.GetFormText(String(u"edit")));
}

VSQLDatum MinDate() {
    return VSQLDateMin::VSQLDateMinFromValue(sql_date::MinimumDate());
}

} // namespace

// The currency and amount are checked before the function is looked at, so even "removerate" needs
// both to be posted and readable.
void UpdateUserPayrollRate(ISQLDatabase* database, VUserStatusModuleContext& context,
                           VBLUser& user) {
    const String currencyText = context.GetFormText(currencyField);
    const String valueText = context.GetFormText(valueField);
    if (currencyText.IsEmpty())
        return context.ReportFieldError(valueField, String(u"Invalid Currency Type"));
    if (valueText.IsEmpty())
        return context.ReportFieldError(valueField, String(u"Invalid Currency Value"));

    VBLRateHistory history = user.GetPayrollHistoricalRateSet();
    VSQLReference currencyId(SQL_NULLABLE);
    currencyId.FromText(currencyText.GetText());
    const String rateFunction = context.GetFormText(String(u"ratefunction"));
    const String function = context.GetFormText(String(u"function"));

    VSQLMoney amount;
    try {
        amount.FromTextWithProvider(valueText.GetText(), context.GetFormatProvider());
    } catch (const VException&) {
        EchoRateRow(context);
        return context.ReportFieldError(valueField, String(u"Invalid Hourly Rate."));
    }
    const VBLMoney rate = MakeMoney(database, amount, currencyId);

    // A new user's rate is handled before the effective date is read, so that field is not needed
    // here. Only the entry at the minimum date changes; later ones stay.
    if (Is(function, u"add")) {
        Replace(history, Restated(history, MinDate(), rate, MinDate()));
        user.SetPayrollHistoricalRateSet(history);
        return;
    }

    VSQLDateMin effective;
    if (!VFormValidation::ReadDate(context.GetFormText(effectiveField), context.GetFormatProvider(),
                                   effective)) {
        EchoEditState(context);
        return context.ReportFieldError(effectiveField, String(u"Invalid Effective Date."));
    }

    // With entries from the minimum date and from 1 March, a rate added on 1 June copies the March
    // description and leaves March in place, while one added on 1 March replaces that entry.
    if (Is(rateFunction, u"addrate")) {
        Replace(history, Restated(history, effective, rate, effective));
    } else if (Is(rateFunction, u"editrate")) {
        VSQLDateMin old;
        if (!VFormValidation::ReadDate(context.GetFormText(oldEffectiveField),
                                       context.GetFormatProvider(), old)) {
            EchoEditState(context);
            return context.ReportFieldError(oldEffectiveField,
                                            String(u"Invalid Old Effective Date."));
        }
        // Built while the old entry is still present: when 1 March moves to 15 March, the entry in
        // effect on 15 March is still the March one, so its description is kept. Removing first
        // would find the entry before it.
        const VBLRateEntry moved = Restated(history, effective, rate, effective);
        history.RemoveHistoricalObject(old);
        Replace(history, moved);
    } else if (Is(rateFunction, u"removerate")) {
        // The posted date may lie anywhere in the entry's time: with entries from 1 March and 1
        // June, 15 April finds the March one, and its own start date is what gets removed.
        const VSQLDatum starts =
            history.ElementAt(history.GetHistoricalObject(effective)).GetEffectiveDate();
        history.RemoveHistoricalObject(starts);
    }
    user.SetPayrollHistoricalRateSet(history);
}

// With 20 from the minimum date, 25 from 1 March and 30 from 1 June, a call on 15 April leaves 25
// from the minimum date: the 20 is put back first, then gives way in Replace.
void KeepRateInEffectToday(VBLRateHistory& history) {
    const VSQLDatum today = VSQLDateMin::VSQLDateMinFromValue(VBLClock::Today());
    const VBLRateEntry& current = history.ElementAt(history.GetHistoricalObject(today));
    VBLRateEntry opening(current.GetRate(), MinDate());
    opening.SetDescription(current.GetDescription());
    // The earliest entry stays beside the opening one when it starts after the minimum date.
    const VBLRateEntry earliest = history.GetAt(0);
    // The opening and earliest entries are separate objects by now; current was obtained from the
    // history and must not be used after this.
    history.RemoveAll();
    history.AddHistoricalObject(earliest);
    Replace(history, opening);
}

void SetOpeningRateFromForm(VUserStatusModuleContext& context, const String& amountText,
                            const String& currencyText, const String& field,
                            VBLRateHistory& history, ISQLDatabase* database) {
    VSQLMoney amount = VSQLMoney::VSQLMoneyFromValue(0.0);
    if (!amountText.IsEmpty()) {
        try {
            amount.FromText(amountText.GetText());
        } catch (const VException&) {
            return context.ReportFieldError(field, String(u"Invalid entry in field."));
        }
    }
    // Stays null when no currency is posted, which MakeMoney turns into the base currency. The Id
    // is parsed outside the try block, so an unreadable one leaves as an exception before the
    // history is touched.
    VSQLReference currencyId(SQL_NULLABLE);
    currencyId.Null();
    if (!currencyText.IsEmpty())
        currencyId.FromText(currencyText.GetText());
    Replace(history,
            Restated(history, MinDate(), MakeMoney(database, amount, currencyId), MinDate()));
}

} // namespace VUserRatePeriods
