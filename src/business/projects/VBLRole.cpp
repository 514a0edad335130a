/*
 * Reads the columns of one ProjectRole row through Field on each call, keeping no copies and
 * offering no setters, and treats two roles as equal when their Ids match.
 */
#include "business/projects/VBLRole.h"

#include "business/money/VBLCurrency.h"
#include "data/Row.h"

namespace {

const VBLObjectDescription kind{u"VBLRole", u"ProjectRole", u"Cannot delete a null Role.", false};

} // namespace

VBLRole::VBLRole(ISQLDatabase* database) : VBLObject(kind, database) {}

VBLRole::VBLRole(ISQLDatabase* database, const VSQLDatum& id) : VBLObject(kind, database, id) {}

Vantrel::String VBLRole::GetName() {
    return Field(u"Name").ValueString();
}

Vantrel::String VBLRole::GetDescription() {
    // Description may be NULL in the row, which reads as empty text.
    const VSQLDatum& description = Field(u"Description");
    return description.IsNull() ? Vantrel::String() : description.ValueString();
}

VBLMoney VBLRole::GetRate() {
    const VSQLDatum amount = Field(u"Rate");
    const VSQLDatum currency = Field(u"CurrencyId");
    // A new role stays in the base currency without looking it up.
    if (currency.IsNull())
        return VBLMoney(GetDatabase(), amount);
    return VBLMoney(VBLCurrency(GetDatabase(), currency), amount);
}

bool VBLRole::GetDisabled() {
    return Field(u"Disabled").Value() != 0;
}

bool VBLRole::operator==(const VBLRole& other) const {
    // If either Id is null the answer is settled here, so Value below is taken only from two Ids
    // that are set.
    if (IsNull() || other.IsNull())
        return IsNull() && other.IsNull();
    return GetId().Value() == other.GetId().Value();
}
