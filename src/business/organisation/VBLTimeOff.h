// Read-only catalogue objects: a time-off type (table Timeoff), which time-off requests and
// timesheet rows refer to and whose accrual and reset settings a user's allowance starts
// from, and a payment method of expenses (table PaymentMethod). Neither writes its table: an
// administration page maintains them and the daily accrual run advances the last-run times.
#pragma once

#include "business/base/VBLObject.h"

class VBLTimeOff : public VBLObject {
public:
    // A new type: an empty name and code, not disabled, no accrual or reset settings.
    explicit VBLTimeOff(ISQLDatabase* database);
    // A stored type, loaded on first use.
    VBLTimeOff(ISQLDatabase* database, const VSQLDatum& id);
    VBLTimeOff(const VBLTimeOff&) = default;
    VBLTimeOff& operator=(const VBLTimeOff&) = default;

    Vantrel::String GetName();
    Vantrel::String GetDescription();
    Vantrel::String GetCode();
    bool IsDisabled();
    // The type's default accrual and reset settings, as stored (INT, DATETIME and NUMERIC
    // datums, null when unset).
    VSQLDatum GetAccrueFrequencyType();
    VSQLDatum GetResetFrequencyType();
    VSQLDatum GetAccrueDate();
    VSQLDatum GetResetDate();
    VSQLDatum GetAccrueHours();
    VSQLDatum GetResetHours();

protected:
    void SetDefaults(Row& row) override;
};

class VBLPaymentMethod : public VBLObject {
public:
    VBLPaymentMethod(ISQLDatabase* database, const VSQLDatum& id);
    VBLPaymentMethod(const VBLPaymentMethod&) = default;
    VBLPaymentMethod& operator=(const VBLPaymentMethod&) = default;

    Vantrel::String GetName();
    Vantrel::String GetDescription();
    bool IsDisabled();
};
