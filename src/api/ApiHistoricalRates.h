// The step that sets one entry of an effective-dated rate history from a command's
// "HistoricalRate" element, shared by the commands that change rate histories (a user's cost
// rate, a project's rates), and the end of an entry's effect.
#pragma once

#include "business/money/VBLRateEntry.h"

struct VApiContextRef;
class VXmlCallbackDocument;

// Reads the child "HistoricalRate" of the command element (its "Rate", an amount, and its
// "EffectiveDate", empty for the earliest date; each missing one is 2005), puts the rate into
// the history at that date in place of an entry of the same date, and keeps only the first of
// the run of equal rates (same currency and amount) that holds it. Gives the entry in effect at
// the date afterwards; the cursor is back on the command's children.
VBLRateEntry ApplyHistoricalRate(VXmlCallbackDocument& command, const VApiContextRef& context,
                                 VBLRateHistory& history);

// The last day the entry at the position is in effect: the day before the next entry's
// effective date, or the latest date.
VSQLDatum EffectiveUntil(const VBLRateHistory& history, unsigned int position);
