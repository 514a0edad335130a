/*
 * Applies one form of changes to a selection of tasks. ReadChanges parses the whole form into a
 * TaskChanges before a task is loaded, and the walk's callback then applies those same values to
 * one task after another. With "verify" the callback only sets flags for names and dates that a
 * task would refuse; with "update" it skips those two changes where refused, makes the others and
 * saves. Projects whose hours or cost changed are collected on the way for the roll-ups at the
 * end.
 */
#include "pages/admin/projects/VTaskMassUpdate.h"

#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/projects/VBLMassUpdate.h"
#include "business/projects/VBLProject.h"
#include "data/ISQLDatabase.h"
#include "pages/admin/projects/VProjectMassUpdate.h"
#include "pages/admin/projects/VProjectSelection.h"
#include "pages/admin/projects/VTaskAssignments.h"
#include "pages/host/IAdminModuleHost.h"
#include "server/http/VFormFieldGroup.h"

#include <array>
#include <memory>
#include <optional>
#include <set>

using Vantrel::String;
using VProjectMassUpdate::Given;

namespace VTaskMassUpdate {

namespace {

// Thrown by the readers and caught before the walk starts, so one bad entry stops the request with
// no task changed.
struct InvalidEntry {
    String field;
};

// The datum comes in empty, carrying the type to parse as, and goes out filled, so the same code
// reads numbers, money, dates and integers. No value means that the tasks keep what they have.
std::optional<VSQLDatum> ReadDatum(const VFormFieldGroup& form, const char16_t* name,
                                   VSQLDatum datum) {
    const VFormField* field = Given(form, name, u"");
    if (!field)
        return std::nullopt;
    if (!field->GetDatum(datum))
        throw InvalidEntry{String(name)};
    return datum;
}

// Has three outcomes: no value for "leave as is", otherwise true or false. The keep text goes to
// Given as the entry that stands for no change.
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

// The form parsed once for all tasks. An empty optional or a null pointer means no change, so the
// walk tests for presence and not for the value: closed holding false is a change that reopens
// tasks.
struct TaskChanges {
    // These three point at fields found in the form group, so the group has to outlive this
    // object; MassUpdateTask declares it first.
    const VFormField* name = nullptr;
    const VFormField* code = nullptr;
    const VFormField* description = nullptr;
    std::optional<VSQLDatum> hours;
    std::optional<VSQLDatum> cost;
    // Holds something meaningful only when cost has a value.
    VSQLReference costCurrency;
    std::optional<bool> timeEntryAllowed;
    std::optional<VSQLDatum> start;
    std::optional<VSQLDatum> end;
    std::optional<bool> closed;
    std::optional<VSQLDatum> billable;
    // After a full read there are ten values here, given or not. Only those marked in infoGiven
    // were parsed from the form; the others are blanks that must not be written to a task.
    std::vector<std::unique_ptr<VBLUserDefinedFieldValue>> info;
    std::array<bool, 10> infoGiven{};
    bool assignments = false;
};

void ReadChanges(const VFormFieldGroup& form, IAdminModuleHost& host, TaskChanges& changes,
                 String& lastField) {
    // Notes the field being read, so that a soft exception, which carries no field name, can still
    // be shown next to one.
    const auto at = [&lastField](const char16_t* name) { lastField = String(name); };
    at(u"Task.Name");
    changes.name = Given(form, u"Task.Name", u"");
    changes.code = Given(form, u"Task.Code", u"");
    changes.description = Given(form, u"Task.Description", u"");
    at(u"Task.EstimatedHours");
    changes.hours = ReadDatum(form, u"Task.EstimatedHours", VSQLNumeric(SQL_NULLABLE));
    at(u"Task.EstimatedCost");
    changes.cost = ReadDatum(form, u"Task.EstimatedCost", VSQLMoney(SQL_NULLABLE));
    // An amount needs a currency to become money, so a cost without one is refused. A currency
    // posted without a cost is ignored.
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
    // Only a pair can be checked here. A single date has to be compared with each task's own
    // range, which happens in the walk.
    if (changes.start && changes.end && !VBLMassUpdate::InOrder(*changes.start, *changes.end))
        throw InvalidEntry{String(u"Task.TimeEntryEndDate")};
    at(u"Task.Closed");
    changes.closed = ReadBool(form, u"Task.Closed", u"");
    at(u"Task.Billable");
    changes.billable = ReadDatum(form, u"Task.Billable", VSQLInt(SQL_NULLABLE));

    // An empty task supplies the information values to parse into, as no real task is loaded yet.
    VBLTask blank(host.GetDatabase());
    for (unsigned int n = 1; n <= 10; ++n) {
        const String name = u"Task.Info" + Vantrel::DecimalText(n);
        lastField = name;
        // Added before the test for a blank field, so that field n stays at index n - 1 even when
        // earlier fields are skipped.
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

// Null becomes 0, so that a task without a parent can be passed on as a plain number too.
uint32_t IdOf(const VSQLDatum& id) {
    return id.IsNull() ? 0 : id.Value();
}

// Task 42 with code 3 sets "_error_42_3". The walk uses 1 for a refused start date, 2 for a
// refused end date and 3 for a refused name.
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
        // The Id list is required only when tasks will be walked. With another function the form's
        // fields are still checked, and the request ends before the walk.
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

    // Only tasks that exist are walked, in the order of their Ids.
    const std::vector<VBLMassUpdate::SelectedTask> selected =
        VBLMassUpdate::ExistingTasks(database, ids);
    std::vector<VSQLDatum> taskIds;
    for (const VBLMassUpdate::SelectedTask& task : selected)
        taskIds.push_back(task.id);
    // Gets the whole selection along with the new name, because every selected task is to take
    // that same name and two selected siblings would collide with each other.
    std::optional<VBLMassUpdate::VBLSiblingNames> siblings;
    if (changes.name)
        siblings.emplace(database, changes.name->GetValue(), selected);
    VProjectMassUpdate::SetProgress(host, u"MassEdit.Tasks.Count",
                                    Vantrel::DecimalText(taskIds.size()));

    std::set<uint32_t> estimatesChanged;
    // Projects whose team has been extended already. For tasks of projects 5, 5 and 8 the
    // insertions report true, false and true, so the second task of project 5 leaves the team
    // alone.
    std::set<uint32_t> extended;
    bool stopped = false;
    String error = VBLMassUpdate::Walk(
        database, taskIds, [database](const VSQLDatum& id) { return VBLTask(database, id); },
        [&](size_t k, VBLTask& task) {
            const uint32_t taskId = IdOf(taskIds[k]);
            VProjectMassUpdate::SetProgress(host, u"MassEdit.Tasks.Current",
                                            Vantrel::DecimalText(k + 1));
            // A refused name doesn't stop an update: the task keeps its old name and still
            // receives the other changes.
            if (changes.name) {
                const bool refused = siblings->Refused(IdOf(task.GetParentTaskId()), taskId);
                if (refused && verify)
                    Flag(host, taskId, 3);
                else if (!refused && update)
                    task.SetName(changes.name->GetValue(), true);
            }
            if (changes.start || changes.end) {
                // A copy, so a refused change leaves the task's range as it was. If a task runs
                // from 1 to 31 May and only a start of 10 June is given, verify sets flag 1 and
                // update goes on without the dates.
                VBLDateRange range = task.GetEntryDateRange();
                if (!VBLMassUpdate::ChangeRange(range, changes.start, changes.end)) {
                    if (verify)
                        Flag(host, taskId, changes.start ? 1 : 2);
                } else if (update) {
                    task.SetEntryDateRange(range);
                }
            }
            // Verify ends here for this task. Nothing above changes the task unless update is set,
            // and everything below does.
            if (!update)
                return true;
            if (changes.code)
                task.SetTaskCode(changes.code->GetValue());
            if (changes.description)
                task.SetDescription(changes.description->GetValue());
            if (changes.hours)
                task.SetEstimatedHours(*changes.hours);
            if (changes.cost)
                task.SetEstimatedCost(
                    VBLMassUpdate::MakeMoney(database, *changes.cost, changes.costCurrency));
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
                // Has to precede SaveAll, which stores the lists this call sets in the task.
                VTaskAssignments::SetTaskAssignmentsFromForm(form, task, extend);
            }
            task.SaveAll();
            if (changes.hours || changes.cost)
                estimatesChanged.insert(IdOf(task.GetProjectId()));
            return true;
        },
        stopped);
    // Runs only when the walk reported no error; an error from the roll-ups then becomes the
    // result of the request.
    if (error.IsEmpty())
        error = VBLMassUpdate::UpdateRollUps(database, estimatesChanged);
    return VProjectMassUpdate::FinishWalk(host, done, error);
}

} // namespace VTaskMassUpdate
