// A user's overtime rules by date range: the dated history of its rule assignments, with the
// lookups the user pages and the API make on it beyond those of every history.
//
// An assignment T offers GetDateRange(), GetOvertimeRule() (whose GetId() is the rule's Id
// datum) and an equality of equal rules and equal ranges.
#pragma once

#include "business/base/VBLHistoricalObjectSet.h"

template <class T>
class VBLOvertimeRuleHistory : public VBLHistoricalObjectSet<T> {
public:
    using VBLHistoricalObjectSet<T>::VBLHistoricalObjectSet;
    using VBLHistoricalObjectSet<T>::GetCount;
    using VBLHistoricalObjectSet<T>::ElementAt;

    // Some held assignment equals the given one.
    bool Contains(const T& assignment) const {
        for (unsigned int i = 0; i < GetCount(); ++i)
            if (ElementAt(i) == assignment)
                return true;
        return false;
    }
    // The position of the assignment of the rule that starts on the date (compared as a
    // calendar date, whatever its bound type); -1 when none does.
    int IndexOf(const VSQLDatum& ruleId, const VSQLDatum& startDate) const {
        for (unsigned int i = 0; i < GetCount(); ++i) {
            const T& assignment = ElementAt(i);
            if (assignment.GetOvertimeRule().GetId() == ruleId &&
                CompareDates(assignment.GetDateRange().GetStartDate(), startDate) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Removes the assignment in effect on the date; 616
    // "VBLHistoricalObjectSet::GetHistoricalObject - Out of range." when none is.
    void RemoveHistoricalObject(const VSQLDatum& date) {
        this->RemoveAt(this->GetHistoricalObject(date));
    }
};
