// The user editor's handlers of the hourly cost rate: the amount and the currency of the
// default rate or of one dated rate, each handler working on the history as the previous field
// left it.
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/people/VBLUser.h"
#include "data/VSQLException.h"
#include "pages/admin/users/VUserEditorHandlers.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VFormValidation.h"
#include "pages/host/VUserStatusModuleContext.h"

using Vantrel::String;
using namespace VUserEditor;

namespace VUserEditorHandlers {

namespace {

// Both handlers share these names, as each reads the other's field: the amount is refused without
// a currency, and the currency looks at the amount. They also serve as the error field names.
const String valueField(u"HourlyCostRate.Value");
const String currencyField(u"HourlyCostRate.Currency");
const String effectiveField(u"HourlyCostRate.EffectiveDate");
const String oldEffectiveField(u"HourlyCostRate.OldEffectiveDate");

// The effective date that marks the default rate; entries with later dates are the dated rates.
VSQLDatum MinDate() {
    return VSQLDateMin::VSQLDateMinFromValue(sql_date::MinimumDate());
}

bool Is(const String& text, const char16_t* value) {
    return text.CompareIgnoringCase(String(value)) == 0;
}

String Posted(IAdminModuleHost& host, const String& field) {
    // A field that was not posted and one posted empty look the same to the callers.
    const String* value = host.GetFormValue(field.GetText());
    return value ? *value : String();
}

void EchoRateRow(IAdminModuleHost& host) {
    // Puts the posted row state back into page variables, so that the error page can show the same
    // rate row again.
    for (const char16_t* name : {u"default", u"edit", u"HourlyCostRate.OldEffectiveDate"})
        host.SetVariable(String(name), Posted(host, String(name)));
}

void EchoEditState(IAdminModuleHost& host) {
    host.SetVariable(String(u"edit"), Posted(host, String(u"edit")));
}

// A copy of the entry in effect on the date.
VBLRateEntry InEffect(const VBLRateHistory& history, const VSQLDatum& date) {
    // The entry found may begin before the date: with rates from 1 January and 1 July, 15 March
    // gives the one of 1 January. Callers that need an exact match compare its effective date
    // themselves.
    return history.GetAt(history.GetHistoricalObject(date));
}

// The default entry. A user whose history has none (only a new user is given one) gets one of
// 0 in the base currency, which the handler then changes.
VBLRateEntry DefaultEntry(ISQLDatabase* database, const VBLRateHistory& history) {
    // On the minimum date no earlier entry can apply, so this asks for the default itself. A newly
    // made entry is not part of the history until the caller stores it.
    if (history.IsDefinedAt(MinDate()))
        return InEffect(history, MinDate());
    return VBLRateEntry(VBLMoney(database), MinDate());
}

// The entry with another rate and effective date; the description stays.
VBLRateEntry Moved(const VBLRateEntry& entry, const VBLMoney& rate, const VSQLDatum& date) {
    VBLRateEntry moved(rate, date);
    // The new entry is built from rate and date alone, so the description has to be carried over
    // by hand.
    moved.SetDescription(entry.GetDescription());
    return moved;
}

// The changed entry in place of the one on its effective date.
void Store(VBLRateHistory& history, const VBLRateEntry& entry) {
    // Removing first keeps a single entry per date. This also runs when the date has no entry yet,
    // as for a default just made or a rate being added.
    history.RemoveHistoricalObject(entry.GetEffectiveDate());
    history.AddHistoricalObject(entry);
}

bool ReadDate(IAdminModuleHost& host, const String& field, VSQLDatum& date) {
    return VFormValidation::ReadDate(Posted(host, field), VUserStatusModuleContext::FormatsOf(host),
                                     date);
}

bool ReadAmount(IAdminModuleHost& host, const String& text, VSQLDatum& amount) {
    try {
        // Reads the number in the host's formats, so separators follow those settings. After a
        // false result the callers stop and leave the amount unused.
        amount.FromTextWithProvider(text.GetText(), VUserStatusModuleContext::FormatsOf(host));
        return true;
    } catch (const VException&) {
        return false;
    }
}

bool Amount(IAdminModuleHost& host, State& state, const String& value) {
    ISQLDatabase* database = host.GetDatabase();
    VBLUser& user = *state.user;
    if (Posted(host, currencyField).IsEmpty())
        return Fail(host, state, valueField, String(u"Invalid Currency Type"));
    // Changes are made to this copy and reach the user through SetCostHistoricalRateSet, so an
    // error on the way leaves the user's rates as they were.
    VBLRateHistory history = user.GetCostHistoricalRateSet();

    if (value.IsEmpty() && !Is(state.operation, u"updaterate")) {
        // A user without a cost rate shows none; left empty, it keeps none.
        if (history.GetCount() == 0)
            return true;
        // Emptying the amount resets the default to 0 in the base currency and keeps its
        // description; dated rates stay.
        const VBLRateEntry entry = DefaultEntry(database, history);
        Store(history, Moved(entry, VBLMoney(database), MinDate()));
        user.SetCostHistoricalRateSet(history);
        return true;
    }
    VSQLMoney amount;
    if (!ReadAmount(host, value, amount)) {
        EchoRateRow(host);
        return Fail(host, state, valueField, String(u"Invalid Hourly Rate."));
    }

    const String rateFunction = Posted(host, String(u"ratefunction"));
    // Here the default is set and "ratefunction" plays no part. The amount alone changes: for a
    // new user, 25 makes the fresh entry 25 in the base currency until the currency handler sets
    // another.
    if (!history.IsDefinedAt(MinDate()) || state.add) {
        VBLRateEntry entry = DefaultEntry(database, history);
        VBLMoney rate = entry.GetRate();
        rate.SetAmount(amount);
        entry.SetRate(rate);
        if (state.add)
            entry.SetDescription(String(u"Default Rate."));
        Store(history, entry);
    } else if (Is(rateFunction, u"addrate") || Is(rateFunction, u"editrate") ||
               Is(rateFunction, u"removerate")) {
        VSQLDateMin effective;
        if (!ReadDate(host, effectiveField, effective)) {
            EchoEditState(host);
            return Fail(host, state, effectiveField, String(u"Invalid Effective Date."));
        }
        if (Is(rateFunction, u"removerate")) {
            // Removes by the found entry's own date, which may be earlier than the posted one:
            // with a rate from 1 July, a posted 15 July removes that rate.
            history.RemoveHistoricalObject(InEffect(history, effective).GetEffectiveDate());
        } else {
            if (Is(rateFunction, u"editrate")) {
                VSQLDateMin old;
                // The old date is merely checked for readability here; the currency handler is the
                // one that moves the entry away from it.
                if (!ReadDate(host, oldEffectiveField, old)) {
                    EchoEditState(host);
                    return Fail(host, state, oldEffectiveField,
                                String(u"Invalid Old Effective Date."));
                }
            }
            // When the currency field has been handled before, this is the entry it placed on the
            // date, so the amount joins the new currency. Otherwise the rate preceding the date
            // serves as the pattern.
            const VBLRateEntry follows = InEffect(history, effective);
            VBLMoney rate = follows.GetRate();
            rate.SetAmount(amount);
            VBLRateEntry entry = Moved(follows, rate, effective);
            // The pattern's description came along with the copy; an added rate must not carry it,
            // for example "Default Rate.".
            if (Is(rateFunction, u"addrate"))
                entry.SetDescription(String());
            Store(history, entry);
        }
    }
    user.SetCostHistoricalRateSet(history);
    return true;
}

// For a rate added on a new date or moved to one, this has to run before the amount handler, and
// the posting order decides that. Once Amount has stored an entry on the effective date, the tests
// below find it and refuse the date as taken, except for "addrate" in a mass edit.
bool Currency(IAdminModuleHost& host, State& state, const String& value) {
    ISQLDatabase* database = host.GetDatabase();
    VBLUser& user = *state.user;
    const String amountText = Posted(host, valueField);
    VBLRateHistory history = user.GetCostHistoricalRateSet();
    if (amountText.IsEmpty()) {
        // No amount for a user without a cost rate: still none, in no currency.
        if (history.GetCount() == 0 && !Is(state.operation, u"updaterate"))
            return true;
        return Fail(host, state, valueField, String(u"Invalid Currency Value"));
    }

    if (value.IsEmpty()) {
        // An empty currency puts the default entry in the base currency, whatever "ratefunction"
        // says.
        VBLRateEntry entry = DefaultEntry(database, history);
        VBLMoney rate = entry.GetRate();
        rate.SetCurrency(VBLCurrency::GetBaseCurrency(database));
        entry.SetRate(rate);
        Store(history, entry);
        user.SetCostHistoricalRateSet(history);
        return true;
    }
    VSQLReference currencyId;
    // Text that can't be read leaves as an exception, which CostRate doesn't turn into a field
    // error of its own.
    currencyId.FromText(value.GetText());
    const VBLCurrency currency(database, currencyId);

    const String rateFunction = Posted(host, String(u"ratefunction"));
    const bool addRate = Is(rateFunction, u"addrate");
    // The same condition as in Amount, so both handlers change the same default entry and their
    // order doesn't matter for it.
    if (!history.IsDefinedAt(MinDate()) || state.add) {
        VBLRateEntry entry = DefaultEntry(database, history);
        VBLMoney rate = entry.GetRate();
        rate.SetCurrency(currency);
        entry.SetRate(rate);
        Store(history, entry);
    } else if (addRate || Is(rateFunction, u"editrate")) {
        // The amount is read just to refuse a bad one before the history changes; storing it is
        // left to Amount. "removerate" does not come here, as a removed rate needs no currency.
        VSQLMoney amount;
        VSQLDateMin effective;
        if (!ReadAmount(host, amountText, amount)) {
            EchoRateRow(host);
            return Fail(host, state, valueField, String(u"Invalid Hourly Rate."));
        }
        if (!ReadDate(host, effectiveField, effective)) {
            EchoRateRow(host);
            return Fail(host, state, effectiveField, String(u"Invalid Effective Date."));
        }
        const String taken(u"There is already a rate for this date.");
        // The date whose entry serves as the source: the effective date for an added rate, the old
        // date for an edited one.
        VSQLDatum from = effective;
        if (addRate) {
            // A mass edit replaces a rate on that date.
            if (CompareDates(InEffect(history, effective).GetEffectiveDate(), effective) == 0 &&
                !Is(state.operation, u"massedit")) {
                EchoRateRow(host);
                return Fail(host, state, effectiveField, taken);
            }
        } else {
            VSQLDateMin old;
            if (!ReadDate(host, oldEffectiveField, old)) {
                EchoEditState(host);
                return Fail(host, state, oldEffectiveField, String(u"Invalid Old Effective Date."));
            }
            // With an unchanged date the entry found would be the edited one itself, so the clash
            // is tested just for a moved date. Moving 1 July to 1 August is refused if a rate
            // already starts on 1 August.
            if (CompareDates(old, effective) != 0 &&
                CompareDates(InEffect(history, effective).GetEffectiveDate(), effective) == 0) {
                EchoRateRow(host);
                return Fail(host, state, effectiveField, taken);
            }
            from = old;
        }
        // Copied before the removal below. An edited rate leaves its old date, so one moved from 1
        // July to 1 August lets the preceding rate apply through July; an added rate leaves its
        // source in place.
        const VBLRateEntry source = InEffect(history, from);
        if (!addRate)
            history.RemoveHistoricalObject(source.GetEffectiveDate());
        VBLMoney rate = source.GetRate();
        rate.SetCurrency(currency);
        Store(history, Moved(source, rate, effective));
    }
    user.SetCostHistoricalRateSet(history);
    return true;
}

} // namespace

bool CostRate(IAdminModuleHost& host, State& state, const String& name, const String& value) {
    try {
        if (IsField(name, u"HourlyCostRate.Value"))
            return Amount(host, state, value);
        if (IsField(name, u"HourlyCostRate.Currency"))
            return Currency(host, state, value);
    } catch (const VBLObjectSoftException& refusal) {
        // A negative rate is reported on the amount field, whichever of the two fields was being
        // handled. Other refusals go on to the frame, which reports them on the current field.
        if (refusal.GetCode() != VBLErrorCode::BELOW_MINIMUM)
            throw;
        EchoRateRow(host);
        return Fail(host, state, valueField, String(u"The rate can not be less than 0."));
    }
    return false;
}

} // namespace VUserEditorHandlers
