// Whose a stored sheet is, for requests that name a sheet by its Id and may only touch their
// own user's sheets (the offline sheets sent by mail and their replies).
#pragma once

#include "data/VSQLDatum.h"

class ISQLDatabase;

enum class StoredSheet { Timesheet, ExpenseSheet };

// The UserId of the sheet's row (a timesheet's period, an expense sheet's header); null when
// no such sheet is stored.
VSQLDatum StoredSheetOwner(ISQLDatabase& database, StoredSheet kind, const VSQLDatum& sheetId);
