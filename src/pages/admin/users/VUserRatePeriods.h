// Changes of a user's effective-dated hourly rates from posted form fields: the payroll-rate
// block of the user editor, and the two steps with which quick add gives a new user its cost
// and payroll rates. They change the histories the user holds in memory; the caller saves.
#pragma once

#include "business/money/VBLRateEntry.h"

class ISQLDatabase;
class VBLUser;
class VUserStatusModuleContext;

namespace VUserRatePeriods {

// The payroll-rate block (HourlyPayrollRate.Value, .Currency, .EffectiveDate,
// .OldEffectiveDate, ratefunction, function): for a new user ("add") the opening rate changes;
// otherwise "addrate", "editrate" or "removerate" change one dated entry. Field errors are
// reported through the context (the history is then left as it was); an unreadable currency
// Id, a date before the first entry (616) and an emptied history (611) are the data and
// business layers' exceptions.
void UpdateUserPayrollRate(ISQLDatabase* database, VUserStatusModuleContext& context,
                           VBLUser& user);

// Reduces the history to the rate in effect today, valid from the minimum date.
void KeepRateInEffectToday(VBLRateHistory& history);

// Sets the amount and currency of the opening entry (the one in effect at the minimum date)
// from posted texts: an empty amount is 0, an empty currency the base currency. An amount that
// does not parse is "Invalid entry in field." on the field named, the history unchanged.
void SetOpeningRateFromForm(VUserStatusModuleContext& context, const Vantrel::String& amount,
                            const Vantrel::String& currency, const Vantrel::String& field,
                            VBLRateHistory& history, ISQLDatabase* database);

} // namespace VUserRatePeriods
