/*
 * Puts one rate from a command into an effective-dated history and works out when an entry's
 * effect ends. The history stays a list by date in which a new entry next to equal rates is merged
 * with them.
 */
#include "api/ApiHistoricalRates.h"

#include "api/ApiElementReaders.h"
#include "api/ApiReferenceReaders.h"
#include "data/VXmlCallbackDocument.h"

VBLRateEntry ApplyHistoricalRate(VXmlCallbackDocument& command, const VApiContextRef& context,
                                 VBLRateHistory& history) {
    command.ResetCurrent();
    RequireChildElement(command, u"HistoricalRate");
    command.EnterElement();
    RequireChildElement(command, u"Rate");
    const VBLMoney rate = ReadAmount(context, command, false);
    // The search starts again from the first child, so "EffectiveDate" may stand before or after
    // "Rate".
    command.ResetCurrent();
    RequireChildElement(command, u"EffectiveDate");
    VSQLDateMin date(SQL_NULLABLE);
    ReadElementValue(command, date, true, true);
    const VSQLDatum effective = date.IsNull() ? VSQLDatum(VSQLDatum::MinDate()) : VSQLDatum(date);
    history.RemoveHistoricalObject(effective);
    history.AddHistoricalObject(VBLRateEntry(rate, effective));

    // The run of equal rates around the new entry keeps its first entry only.
    auto same = [&](unsigned int position) {
        return history.ElementAt(position).GetRate().CurrencyAndAmountEqual(rate);
    };
    const unsigned int at = history.GetHistoricalObject(effective);
    unsigned int end = at + 1;
    while (end < history.GetCount() && same(end))
        ++end;
    // Runs from the back, so a removal leaves the positions still to be tested unchanged. With 10
    // (January), a new 10 (March), 10 (June) and 12 (September), June goes and then March.
    for (unsigned int k = end - 1; k > 0 && same(k - 1); --k)
        history.RemoveHistoricalObject(history.ElementAt(k).GetEffectiveDate());
    command.LeaveElement();
    // Looked up anew, since the new entry itself may have been merged into an earlier one.
    return history.GetAt(history.GetHistoricalObject(effective));
}

VSQLDatum EffectiveUntil(const VBLRateHistory& history, unsigned int position) {
    if (position + 1 < history.GetCount())
        return VSQLDateMax::VSQLDateMaxFromValue(
            history.ElementAt(position + 1).GetEffectiveDate().PreviousDay().ValueDate());
    return VSQLDatum::MaxDate();
}
