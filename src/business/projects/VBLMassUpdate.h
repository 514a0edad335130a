// What the project and task mass updates share: the selected rows that still exist, in the
// order of their Ids; a walk that changes each in its own transaction and ends at the first
// refusal; the date-range and money changes both apply; and, for tasks, the sibling-name rule.
#pragma once

#include "base/StringT.h"
#include "business/base/VBLDateRange.h"
#include "business/base/VBLObjectException.h"
#include "business/money/VBLMoney.h"
#include "data/VSQLDatum.h"
#include "data/VSQLTransaction.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

class ISQLDatabase;

namespace VBLMassUpdate {

// One selected task that exists, with its parent's Id (0 for a project's root task).
struct SelectedTask {
    VSQLDatum id;
    uint32_t parentId = 0;
};

// The projects among the Ids that exist, in the order of their Ids.
std::vector<VSQLDatum> ExistingProjects(ISQLDatabase* database, const std::vector<uint32_t>& ids);
// The tasks among the Ids that exist, in the order of their Ids.
std::vector<SelectedTask> ExistingTasks(ISQLDatabase* database, const std::vector<uint32_t>& ids);

// The rule for a new name given to the selected tasks: siblings never share a name, so the name
// is refused to every task whose parent holds two of the selected tasks, or holds another task
// that bears the name already.
class VBLSiblingNames {
public:
    VBLSiblingNames(ISQLDatabase* database, const Vantrel::String& name,
                    const std::vector<SelectedTask>& selected);
    bool Refused(uint32_t parentId, uint32_t taskId) const;

private:
    std::map<uint32_t, int> m_selectedUnderParent;
    std::multimap<uint32_t, uint32_t> m_named; // parent -> task already bearing the name
};

// Both dates in order (either may be open); false when the end lies before the start.
bool InOrder(const VSQLDatum& start, const VSQLDatum& end);

// The range with the given sides replaced; false, and the range unchanged, when the start would
// lie after the end.
bool ChangeRange(VBLDateRange& range, const std::optional<VSQLDatum>& start,
                 const std::optional<VSQLDatum>& end);

// An amount in the currency of the Id.
VBLMoney MakeMoney(ISQLDatabase* database, const VSQLDatum& amount, const VSQLDatum& currencyId);

// Re-reckons the roll-up of each project; the message of the first refusal, empty when none.
Vantrel::String UpdateRollUps(ISQLDatabase* database, const std::set<uint32_t>& projectIds);

// Walks the Ids: load(id) gives the object, then step(k, object) changes it inside its own
// transaction, committed when the step answers true. A step that answers false ends the walk
// with its transaction rolled back (stopped is set); a refusal ends it with its transaction
// rolled back, and its message is the answer. Empty when every object was changed.
template <class Load, class Step>
Vantrel::String Walk(ISQLDatabase* database, const std::vector<VSQLDatum>& ids, Load load,
                     Step step, bool& stopped) {
    stopped = false;
    for (size_t k = 0; k < ids.size(); ++k) {
        auto object = load(ids[k]);
        try {
            VSQLTransaction transaction(database);
            if (!step(k, object)) {
                stopped = true;
                return Vantrel::String();
            }
            transaction.Commit();
        } catch (const VBLObjectSoftException& e) {
            return e.GetMessage();
        }
    }
    return Vantrel::String();
}

} // namespace VBLMassUpdate
