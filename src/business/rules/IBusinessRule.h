// What every stored rule of a user answers (overtime rules and timesheet validation rules).
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

class IBusinessRule {
public:
    // The rule's Id datum (null for a rule never saved).
    virtual VSQLDatum GetId() const = 0;
    virtual Vantrel::String GetName() = 0;
    virtual Vantrel::String GetDescription() = 0;
    virtual bool IsEnabled() = 0;
    virtual ~IBusinessRule();
};
