/*
 * Narrows the selected Ids to stored rows, answers whether a new name or date range is acceptable,
 * and recalculates project roll-ups. Soft exceptions raised by the date ranges and roll-ups are
 * turned into a plain false or a message, so a caller can report a refusal without catching it.
 */
#include "business/projects/VBLMassUpdate.h"

#include "base/VPointerArray.h"
#include "business/base/VBLErrorCodes.h"
#include "business/money/VBLCurrency.h"
#include "business/projects/VBLProject.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace VBLMassUpdate {

namespace {

uint32_t IdOf(const VSQLDatum& id) {
    return id.IsNull() ? 0 : id.Value();
}

// The rows of the table among the Ids, in the order of their Ids.
void SelectExisting(VSQLRowSet& rows, const std::vector<uint32_t>& ids) {
    // The Ids go into one IN list, so an Id given twice still yields one row and an Id no longer
    // stored yields none. Callers return early on an empty selection, so the list always has an
    // entry.
    VOwnedRecordArray<VSQLDatum> list;
    for (uint32_t id : ids)
        list.Add(new VSQLDatum(VSQLReference::VSQLReferenceFromValue(id)));
    const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
    rows.Select(MakeWhereColumnInList(u"Id", list), &order, 0, -1);
}

} // namespace

std::vector<VSQLDatum> ExistingProjects(ISQLDatabase* database, const std::vector<uint32_t>& ids) {
    std::vector<VSQLDatum> projectIds;
    if (ids.empty())
        return projectIds;
    VSQLRowSet rows(database, u"Project");
    SelectExisting(rows, ids);
    for (int i = 0; i < rows.GetRowCount(); ++i)
        projectIds.push_back(rows.GetRow(i).GetField(u"Id"));
    return projectIds;
}

std::vector<SelectedTask> ExistingTasks(ISQLDatabase* database, const std::vector<uint32_t>& ids) {
    std::vector<SelectedTask> tasks;
    if (ids.empty())
        return tasks;
    VSQLRowSet rows(database, u"Task");
    SelectExisting(rows, ids);
    for (int i = 0; i < rows.GetRowCount(); ++i)
        tasks.push_back(SelectedTask{rows.GetRow(i).GetField(u"Id"),
                                     IdOf(rows.GetRow(i).GetField(u"ParentId"))});
    return tasks;
}

VBLSiblingNames::VBLSiblingNames(ISQLDatabase* database, const String& name,
                                 const std::vector<SelectedTask>& selected) {
    // Counts the selected tasks per parent, since two of them given the same name would clash with
    // each other even if no stored task bears it yet.
    for (const SelectedTask& task : selected)
        ++m_selectedUnderParent[task.parentId];
    if (selected.empty())
        return;
    VSQLRowSet rows(database, u"Task");
    // Rows without a parent are left out; IdOf would otherwise file them all together under 0.
    rows.Select(WhereAnd(WhereEqual(u"Name", VSQLText::VSQLTextFromValue(name)),
                         WhereIsNotNull(u"ParentId")),
                nullptr, 0, -1);
    for (int i = 0; i < rows.GetRowCount(); ++i)
        m_named.emplace(IdOf(rows.GetRow(i).GetField(u"ParentId")),
                        IdOf(rows.GetRow(i).GetField(u"Id")));
}

bool VBLSiblingNames::Refused(uint32_t parentId, uint32_t taskId) const {
    const auto selected = m_selectedUnderParent.find(parentId);
    if (selected != m_selectedUnderParent.end() && selected->second > 1)
        return true;
    const auto [first, last] = m_named.equal_range(parentId);
    // The task itself is no obstacle. If only task 20 under parent 7 bears the name, and one task
    // there is selected, task 20 may keep it but task 21 is refused.
    for (auto it = first; it != last; ++it)
        if (it->second != taskId)
            return true;
    return false;
}

bool InOrder(const VSQLDatum& start, const VSQLDatum& end) {
    try {
        // A scratch range does the comparison, so the rule is the same one ChangeRange meets.
        VBLDateRange check;
        check.SetStartDateAndEndDate(start, end);
    } catch (const VBLObjectSoftException&) {
        return false;
    }
    return true;
}

bool ChangeRange(VBLDateRange& range, const std::optional<VSQLDatum>& start,
                 const std::optional<VSQLDatum>& end) {
    try {
        // An absent side keeps its present date, while a null datum is passed on as the new value.
        // Both sides are set in one call because a step between could be out of order: moving 1-5
        // March to 10-15 March start first would put the 10th after the 5th.
        range.SetStartDateAndEndDate(start ? *start : range.GetStartDate(),
                                     end ? *end : range.GetEndDate());
    } catch (const VBLObjectSoftException& e) {
        // Only the order refusal becomes false; other soft exceptions go on to the caller.
        if (e.GetCode() != VBLErrorCode::START_AFTER_END)
            throw;
        return false;
    }
    return true;
}

VBLMoney MakeMoney(ISQLDatabase* database, const VSQLDatum& amount, const VSQLDatum& currencyId) {
    VBLMoney money(database, amount);
    money.SetCurrency(VBLCurrency(database, currencyId));
    return money;
}

// Projects are taken in ascending Id, each once. The first refusal ends the loop, leaving later
// projects untouched; no transaction is opened here to undo the earlier ones.
String UpdateRollUps(ISQLDatabase* database, const std::set<uint32_t>& projectIds) {
    try {
        for (uint32_t projectId : projectIds)
            VBLProject(database, VSQLReference::VSQLReferenceFromValue(projectId)).UpdateRollUp();
    } catch (const VBLObjectSoftException& e) {
        return e.GetMessage();
    }
    return String();
}

} // namespace VBLMassUpdate
