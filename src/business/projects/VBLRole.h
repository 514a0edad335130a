// A project role: a named function a person can have on a project (a row of ProjectRole),
// with a default billing rate in a currency and a disabled mark. Roles are written by the
// administration pages; this object only reads its row, on first use (600 "VBLRole::Load -
// Record does not exist." when it is gone). A new role reads as an empty name and description,
// rate 0 in the base currency and not disabled, without touching the database.
//
// VBLRoleSet holds roles by Id, read by position in ascending Id order.
#pragma once

#include "business/base/VBLObject.h"
#include "business/money/VBLMoney.h"
#include "business/projects/VBLIdObjectSet.h"

class VBLRole : public VBLObject {
public:
    explicit VBLRole(ISQLDatabase* database);
    VBLRole(ISQLDatabase* database, const VSQLDatum& id);
    VBLRole(const VBLRole&) = default;
    VBLRole& operator=(const VBLRole&) = default;

    Vantrel::String GetName();
    Vantrel::String GetDescription();
    // The rate in the role's currency (the base currency when the row names none).
    VBLMoney GetRate();
    bool GetDisabled();

    // Both Ids null, or both equal.
    bool operator==(const VBLRole& other) const;
    bool operator!=(const VBLRole& other) const { return !(*this == other); }
};

using VBLRoleSet = VBLIdObjectSet<VBLRole>;
