/*
 * Gives typed access to the rows of Timeoff and PaymentMethod, two separate kinds of VBLObject
 * that differ in their description records. The accessors go through Field by column name and keep
 * no values of their own. Names, descriptions and codes come back as formatted text, while the
 * accrual and reset columns come back as data.
 */
#include "business/organisation/VBLTimeOff.h"

#include "data/DatumValues.h"
#include "data/Row.h"

namespace {

const VBLObjectDescription timeOffKind{u"VBLTimeOff", u"Timeoff", u"Time Off is null.", true};
const VBLObjectDescription paymentMethodKind{u"VBLPaymentMethod", u"PaymentMethod",
                                             u"Object is null.", true};

} // namespace

VBLTimeOff::VBLTimeOff(ISQLDatabase* database) : VBLObject(timeOffKind, database) {}

VBLTimeOff::VBLTimeOff(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(timeOffKind, database, id) {}

void VBLTimeOff::SetDefaults(Row& row) {
    // The base defaults go in first, so the values set below stand where both set the same column.
    VBLObject::SetDefaults(row);
    row.GetField(u"Description").SetValue(u"");
    row.GetField(u"Code").SetValue(u"");
    row.GetField(u"Type").SetValue(0u);
}

Vantrel::String VBLTimeOff::GetName() {
    return Field(u"Name").Format();
}

Vantrel::String VBLTimeOff::GetDescription() {
    return Field(u"Description").Format();
}

Vantrel::String VBLTimeOff::GetCode() {
    return Field(u"Code").Format();
}

bool VBLTimeOff::IsDisabled() {
    // A row without a Disabled value counts as enabled.
    return BitOrFalse(Field(u"Disabled"));
}

// This and the accrual and reset accessors below return the column unconverted, so a caller must
// allow for null before taking a value from it.
VSQLDatum VBLTimeOff::GetAccrueFrequencyType() {
    return Field(u"AccrueFrequencyType");
}

VSQLDatum VBLTimeOff::GetResetFrequencyType() {
    return Field(u"ResetFrequencyType");
}

VSQLDatum VBLTimeOff::GetAccrueDate() {
    return Field(u"AccrueDate");
}

VSQLDatum VBLTimeOff::GetResetDate() {
    return Field(u"ResetDate");
}

VSQLDatum VBLTimeOff::GetAccrueHours() {
    return Field(u"AccrueHours");
}

VSQLDatum VBLTimeOff::GetResetHours() {
    return Field(u"ResetHours");
}

VBLPaymentMethod::VBLPaymentMethod(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(paymentMethodKind, database, id) {}

Vantrel::String VBLPaymentMethod::GetName() {
    return Field(u"Name").Format();
}

Vantrel::String VBLPaymentMethod::GetDescription() {
    return Field(u"Description").Format();
}

bool VBLPaymentMethod::IsDisabled() {
    return BitOrFalse(Field(u"Disabled"));
}
