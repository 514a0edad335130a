#include "pages/admin/projects/VTaskMassUpdate.h"

#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "base/VPointerArray.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/money/VBLCurrency.h"
#include "business/projects/VBLProject.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "pages/admin/projects/VProjectMassUpdate.h"
#include "pages/admin/projects/VProjectSelection.h"
#include "pages/admin/projects/VTaskAssignments.h"
#include "pages/host/IAdminModuleHost.h"
#include "server/http/VFormFieldGroup.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>

using Vantrel::String;
using VProjectMassUpdate::Given;

namespace VTaskMassUpdate {

namespace {

struct InvalidEntry {
    String field;
};

std::optional<VSQLDatum> ReadDatum(const VFormFieldGroup& form, const char16_t* name,
                                   VSQLDatum datum) {
    const VFormField* field = Given(form, name, u"");
    if (!field)
        return std::nullopt;
    if (!field->GetDatum(datum))
        throw InvalidEntry{String(name)};
    return datum;
}

std::optional<bool> ReadBool(const VFormFieldGroup& form, const char16_t* name,
                             const char16_t* keep) {
    const VFormField* field = Given(form, name, keep);
    if (!field)
        return std::nullopt;
    uint8_t value = 0;
    if (!field->GetBool(value))
        throw InvalidEntry{String(name)};
    return value != 0;
}

struct TaskChanges {
    const VFormField* name = nullptr;
    const VFormField* code = nullptr;
    const VFormField* description = nullptr;
    std::optional<VSQLDatum> hours;
    std::optional<VSQLDatum> cost;
    VSQLReference costCurrency;
    std::optional<bool> timeEntryAllowed;
    std::optional<VSQLDatum> start;
    std::optional<VSQLDatum> end;
    std::optional<bool> closed;
    std::optional<VSQLDatum> billable;
    std::vector<std::unique_ptr<VBLUserDefinedFieldValue>> info;
    std::array<bool, 10> infoGiven{};
    bool assignments = false;
};

void ReadChanges(const VFormFieldGroup& form, IAdminModuleHost& host, TaskChanges& changes,
                 String& lastField) {
    const auto at = [&lastField](const char16_t* name) { lastField = String(name); };
    at(u"Task.Name");
    changes.name = Given(form, u"Task.Name", u"");
    changes.code = Given(form, u"Task.Code", u"");
    changes.description = Given(form, u"Task.Description", u"");
    at(u"Task.EstimatedHours");
    changes.hours = ReadDatum(form, u"Task.EstimatedHours", VSQLNumeric(SQL_NULLABLE));
    at(u"Task.EstimatedCost");
    changes.cost = ReadDatum(form, u"Task.EstimatedCost", VSQLMoney(SQL_NULLABLE));
    if (changes.cost) {
        const VFormField& currency = form.FindField(String(u"Task.CostCurrencyId"));
        if (!currency.IsPresent() || !currency.GetDatum(changes.costCurrency) ||
            changes.costCurrency.IsNull())
            throw InvalidEntry{String(u"Task.CostCurrencyId")};
    }
    at(u"Task.TimeEntryAllowed");
    changes.timeEntryAllowed = ReadBool(form, u"Task.TimeEntryAllowed", u"half_off");
    at(u"Task.TimeEntryEndDate");
    changes.start = ReadDatum(form, u"Task.TimeEntryStartDate", VSQLDate(SQL_NULLABLE));
    changes.end = ReadDatum(form, u"Task.TimeEntryEndDate", VSQLDate(SQL_NULLABLE));
    if (changes.start && changes.end) {
        try {
            VBLDateRange check;
            check.SetStartDateAndEndDate(*changes.start, *changes.end);
        } catch (const VBLObjectSoftException&) {
            throw InvalidEntry{String(u"Task.TimeEntryEndDate")};
        }
    }
    at(u"Task.Closed");
    changes.closed = ReadBool(form, u"Task.Closed", u"");
    at(u"Task.Billable");
    changes.billable = ReadDatum(form, u"Task.Billable", VSQLInt(SQL_NULLABLE));

    VBLTask blank(host.GetDatabase());
    for (unsigned int n = 1; n <= 10; ++n) {
        const String name = u"Task.Info" + Vantrel::DecimalText(n);
        lastField = name;
        changes.info.push_back(blank.GetUserDefinedFieldValue(n - 1).Clone());
        const VFormField& field = form.FindField(name);
        if (!field.IsPresent() || field.GetValue().IsEmpty())
            continue;
        if (!ParseUserDefinedFieldValue(host.GetUserContext(), *changes.info.back(),
                                        field.GetValue()))
            throw InvalidEntry{name};
        changes.infoGiven[n - 1] = true;
    }
    at(u"Task.AssignmentChangeType");
    changes.assignments = Given(form, u"Task.AssignmentChangeType", u"no") != nullptr;
}

uint32_t IdOf(const VSQLDatum& id) {
    return id.IsNull() ? 0 : id.Value();
}

void Flag(IAdminModuleHost& host, uint32_t taskId, int code) {
    host.SetVariable(u"_error_" + Vantrel::DecimalText(taskId) + u"_" + Vantrel::DecimalText(code),
                     String(u"1"));
}

} // namespace

String MassUpdateTask(IAdminModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    const String prefix = host.GetModulePrefix();
    const VFormFieldGroup form(host.GetUserContext(), host.GetForm(), prefix);
    const String function = form.FindField(String(u"function")).GetValue();
    VProjectMassUpdate::EchoListBoxes(host, form);
    if (function.CompareIgnoringCase(String(u"donothing")) == 0) {
        VProjectMassUpdate::EchoForm(host);
        return String();
    }
    const bool verify = function.CompareIgnoringCase(String(u"verify")) == 0;
    const bool update = function.CompareIgnoringCase(String(u"update")) == 0;
    constexpr const char16_t* done = u"MassEdit.Tasks.Done";

    TaskChanges changes;
    String lastField;
    std::vector<uint32_t> ids;
    try {
        ReadChanges(form, host, changes, lastField);
        if ((verify || update) && !VProjectMassUpdate::ReadSelection(form, ids))
            throw InvalidEntry{String(u"MassEdit.IdList")};
    } catch (const InvalidEntry& invalid) {
        return VProjectMassUpdate::ReportInvalidEntry(host, invalid.field);
    } catch (const VBLObjectSoftException& e) {
        host.SetVariable(String(u"_errorfield"), prefix + lastField);
        return VProjectMassUpdate::FinishWalk(host, done, e.GetMessage());
    }
    if (!verify && !update)
        return VProjectMassUpdate::FinishWalk(host, done, String());

    // Only tasks that exist are walked, in the order of their Ids; the selected tasks are
    // counted by parent, so that a name given to two siblings is refused to both.
    std::vector<VSQLDatum> taskIds;
    std::map<uint32_t, int> selectedUnderParent;
    if (!ids.empty()) {
        VOwnedRecordArray<VSQLDatum> list;
        for (uint32_t id : ids)
            list.Add(new VSQLDatum(VSQLReference::VSQLReferenceFromValue(id)));
        VSQLRowSet rows(database, u"Task");
        const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
        rows.Select(MakeWhereColumnInList(u"Id", list), &order, 0, -1);
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            taskIds.push_back(rows.GetRow(i).GetField(u"Id"));
            ++selectedUnderParent[IdOf(rows.GetRow(i).GetField(u"ParentId"))];
        }
    }
    std::multimap<uint32_t, uint32_t> named; // parent -> task already bearing the new name
    if (changes.name && !taskIds.empty()) {
        VSQLRowSet rows(database, u"Task");
        rows.Select(
            WhereAnd(WhereEqual(u"Name", VSQLText::VSQLTextFromValue(changes.name->GetValue())),
                     WhereIsNotNull(u"ParentId")),
            nullptr, 0, -1);
        for (int i = 0; i < rows.GetRowCount(); ++i)
            named.emplace(IdOf(rows.GetRow(i).GetField(u"ParentId")),
                          IdOf(rows.GetRow(i).GetField(u"Id")));
    }
    VProjectMassUpdate::SetProgress(host, u"MassEdit.Tasks.Count",
                                    Vantrel::DecimalText(taskIds.size()));

    std::set<uint32_t> estimatesChanged;
    std::set<uint32_t> extended;
    String error;
    for (size_t k = 0; k < taskIds.size() && error.IsEmpty(); ++k) {
        VBLTask task(database, taskIds[k]);
        const uint32_t taskId = IdOf(taskIds[k]);
        try {
            VSQLTransaction transaction(database);
            VProjectMassUpdate::SetProgress(host, u"MassEdit.Tasks.Current",
                                            Vantrel::DecimalText(k + 1));
            if (changes.name) {
                const uint32_t parent = IdOf(task.GetParentTaskId());
                bool refused = selectedUnderParent[parent] > 1;
                const auto [first, last] = named.equal_range(parent);
                for (auto it = first; it != last && !refused; ++it)
                    refused = it->second != taskId;
                if (refused && verify)
                    Flag(host, taskId, 3);
                else if (!refused && update)
                    task.SetName(changes.name->GetValue(), true);
            }
            if (changes.start || changes.end) {
                VBLDateRange range = task.GetEntryDateRange();
                try {
                    range.SetStartDateAndEndDate(changes.start ? *changes.start
                                                               : range.GetStartDate(),
                                                 changes.end ? *changes.end : range.GetEndDate());
                    if (update)
                        task.SetEntryDateRange(range);
                } catch (const VBLObjectSoftException& e) {
                    if (e.GetCode() != 604)
                        throw;
                    if (verify)
                        Flag(host, taskId, changes.start ? 1 : 2);
                }
            }
            if (update) {
                if (changes.code)
                    task.SetTaskCode(changes.code->GetValue());
                if (changes.description)
                    task.SetDescription(changes.description->GetValue());
                if (changes.hours)
                    task.SetEstimatedHours(*changes.hours);
                if (changes.cost) {
                    VBLMoney cost(database, *changes.cost);
                    cost.SetCurrency(VBLCurrency(database, changes.costCurrency));
                    task.SetEstimatedCost(cost);
                }
                if (changes.timeEntryAllowed)
                    task.SetTimeEntryAllowed(*changes.timeEntryAllowed);
                if (changes.billable)
                    task.SetBillable(changes.billable->ValueInt());
                if (changes.closed)
                    task.SetClosed(*changes.closed);
                for (unsigned int n = 0; n < 10; ++n)
                    if (changes.infoGiven[n])
                        task.SetUserDefinedFieldValue(n, *changes.info[n]);
                if (changes.assignments) {
                    // Each project's team is extended once, from its first task of the walk.
                    const bool extend = extended.insert(IdOf(task.GetProjectId())).second;
                    VTaskAssignments::SetTaskAssignmentsFromForm(form, task, extend);
                }
                task.SaveAll();
                if (changes.hours || changes.cost)
                    estimatesChanged.insert(IdOf(task.GetProjectId()));
            }
            transaction.Commit();
        } catch (const VBLObjectSoftException& e) {
            error = e.GetMessage();
        }
    }
    if (error.IsEmpty()) {
        try {
            for (uint32_t projectId : estimatesChanged)
                VBLProject(database, VSQLReference::VSQLReferenceFromValue(projectId))
                    .UpdateRollUp();
        } catch (const VBLObjectSoftException& e) {
            error = e.GetMessage();
        }
    }
    return VProjectMassUpdate::FinishWalk(host, done, error);
}

} // namespace VTaskMassUpdate
