/*
 * Carries out one posted operation on tasks: an update of a single task, a new order for a task's
 * children, or a deletion by list. An update first fills a task object from the form and only then
 * opens a transaction for the writes, so a field that can't be read costs nothing in the database.
 * The readers share lastField, which holds the name of the field last looked at; when a setter
 * throws, Update uses it to tell the error page which field to mark. Sort and Delete return an
 * empty string when they succeed, an update the success page.
 */
#include "pages/admin/projects/VTaskEditor.h"

#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/money/VBLCurrency.h"
#include "business/projects/VBLProject.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLTransaction.h"
#include "pages/admin/projects/VProjectMassUpdate.h"
#include "pages/admin/projects/VProjectSelection.h"
#include "pages/admin/projects/VTaskAssignments.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "server/http/VFormFieldGroup.h"

#include <map>
#include <memory>
#include <set>

using Vantrel::String;

namespace VTaskEditor {

namespace {

// Leaves the nested reading code in one step; Update turns it into the error page. The name is
// held as it was looked up, without the module prefix.
struct InvalidEntry {
    String field;
};

// The field read into the datum when it is posted; InvalidEntry when it does not parse.
bool ReadPosted(const VFormFieldGroup& form, const char16_t* name, VSQLDatum& datum,
                String& lastField) {
    // Set before the lookup, so that a soft exception from the setter the caller runs next is
    // reported against this field.
    lastField = String(name);
    const VFormField& field = form.FindField(String(name));
    if (!field.IsPresent())
        return false;
    // A true result only says that the field was posted and parsed. The datum can still be null,
    // which is why callers test IsNull before they use the value.
    if (!field.GetDatum(datum))
        throw InvalidEntry{String(name)};
    return true;
}

// Both dates posted and valid with the start after the end: the error, before any change.
bool EntryDatesReversed(IAdminModuleHost& host, const VFormFieldGroup& form) {
    // A date that is blank or doesn't parse gives false here, which isn't approval: ApplyFields
    // reads both fields again and throws InvalidEntry for one it can't parse.
    VSQLDate start(SQL_NULLABLE);
    VSQLDate end(SQL_NULLABLE);
    const VFormField& startField = form.FindField(String(u"Task.EntryStartDate"));
    const VFormField& endField = form.FindField(String(u"Task.EntryEndDate"));
    if (startField.IsBlank() || endField.IsBlank() || !startField.GetDatum(start) ||
        !endField.GetDatum(end))
        return false;
    try {
        // The scratch range applies the same order rule that the task's own range will meet later,
        // and its soft exception is the answer. No task has been loaded at this point.
        VBLDateRange check;
        check.SetStartDateAndEndDate(start, end);
        return false;
    } catch (const VBLObjectSoftException&) {
    }
    host.SetVariable(String(u"_error"), String(u"End Date cannot be earlier than Start Date."));
    host.SetVariable(String(u"_errorfield"), endField.GetFullName());
    return true;
}

// The money field with its currency, stored by the setter.
template <class Setter>
void ReadMoney(ISQLDatabase* database, const VFormFieldGroup& form, const char16_t* name,
               const char16_t* currencyName, String& lastField, Setter set) {
    // The amount decides whether anything happens: a currency posted without its amount field is
    // ignored. When the amount is posted but null, the setter still runs with a money that has no
    // amount set, so the estimate is replaced rather than kept.
    VSQLMoney amount(SQL_NULLABLE);
    if (!ReadPosted(form, name, amount, lastField))
        return;
    // Built afresh rather than from the task's present estimate, so a currency that isn't posted
    // falls back to the one a new VBLMoney starts with.
    VBLMoney money(database);
    if (!amount.IsNull())
        money.SetAmount(amount);
    VSQLReference currency;
    if (ReadPosted(form, currencyName, currency, lastField))
        money.SetCurrency(VBLCurrency(database, currency));
    set(money);
}

// Changes only what the form posts; an absent field leaves the task's value as it is. The changes
// stay in the task object until Update saves it, and a setter's soft exception passes through to
// Update.
void ApplyFields(IAdminModuleHost& host, const VFormFieldGroup& form, VBLTask& task,
                 String& lastField) {
    ISQLDatabase* database = host.GetDatabase();
    // Null means the field was absent. A field posted empty still gives a pointer, so its empty
    // text reaches the setter.
    const auto text = [&](const char16_t* name) -> const VFormField* {
        lastField = String(name);
        const VFormField& field = form.FindField(String(name));
        return field.IsPresent() ? &field : nullptr;
    };
    if (const VFormField* name = text(u"Task.Name"))
        task.SetName(name->GetValue().Trim(), true);
    if (const VFormField* code = text(u"Task.Code"))
        task.SetTaskCode(code->GetValue());
    if (const VFormField* description = text(u"Task.Description"))
        task.SetDescription(description->GetValue());
    // A posted value that comes out null counts as false; only an absent field keeps the current
    // setting. Task.ClosedStatus below follows the same rule.
    VSQLBit allowed(SQL_NULLABLE);
    if (ReadPosted(form, u"Task.TimeEntryAllowed", allowed, lastField))
        task.SetTimeEntryAllowed(!allowed.IsNull() && allowed.ValueBit() != 0);
    if (const VFormField* hours = text(u"Task.EstimatedHours")) {
        // An emptied box means zero hours: the text "0" is put into a temporary field and parsed
        // in its place. "7.5" is parsed as posted, and text that is no number is refused.
        VSQLNumeric value;
        if (!VFormField(String(u"Task.EstimatedHours"),
                        hours->GetValue().IsEmpty() ? String(u"0") : hours->GetValue())
                 .GetDatum(value))
            throw InvalidEntry{String(u"Task.EstimatedHours")};
        task.SetEstimatedHours(value);
    }
    ReadMoney(database, form, u"Task.EstimatedCost", u"Task.CostCurrencyId", lastField,
              [&task](const VBLMoney& money) { task.SetEstimatedCost(money); });
    ReadMoney(database, form, u"Task.EstimatedExpense", u"Task.ExpenseCurrencyId", lastField,
              [&task](const VBLMoney& money) { task.SetEstimatedExpenses(money); });
    VSQLDateMin start;
    VSQLDateMax end;
    const bool startPosted = ReadPosted(form, u"Task.EntryStartDate", start, lastField);
    const bool endPosted = ReadPosted(form, u"Task.EntryEndDate", end, lastField);
    if (startPosted || endPosted) {
        // A date that isn't posted is taken from the task's own range, and both ends are set in
        // one call so that they are judged as a pair. Moving 1-31 March to 1-30 June one end at a
        // time would first put 1 June after 31 March. A single posted date that conflicts with the
        // stored one is also caught here, since EntryDatesReversed looks only at posted pairs.
        VBLDateRange range = task.GetEntryDateRange();
        range.SetStartDateAndEndDate(startPosted ? VSQLDatum(start) : range.GetStartDate(),
                                     endPosted ? VSQLDatum(end) : range.GetEndDate());
        task.SetEntryDateRange(range);
    }
    VSQLBit closed(SQL_NULLABLE);
    if (ReadPosted(form, u"Task.ClosedStatus", closed, lastField))
        task.SetClosed(!closed.IsNull() && closed.ValueBit() != 0);
    // Unlike the two flags, a null here leaves the task's setting alone, as there is no number to
    // pass on.
    VSQLInt billable(SQL_NULLABLE);
    if (ReadPosted(form, u"Task.Billable", billable, lastField) && !billable.IsNull())
        task.SetBillable(billable.ValueInt());
    // Field names count from 1 and the task's values from 0: Task.Info1 is value 0 and Task.Info10
    // is value 9.
    for (unsigned int n = 1; n <= 10; ++n) {
        const String name = u"Task.Info" + Vantrel::DecimalText(n);
        lastField = name;
        const VFormField& field = form.FindField(name);
        if (!field.IsPresent())
            continue;
        // Parsing works on a copy, so text that doesn't parse leaves the task's own value
        // unchanged.
        const std::unique_ptr<VBLUserDefinedFieldValue> value =
            task.GetUserDefinedFieldValue(n - 1).Clone();
        if (!ParseUserDefinedFieldValue(host.GetUserContext(), *value, field.GetValue()))
            throw InvalidEntry{name};
        task.SetUserDefinedFieldValue(n - 1, *value);
    }
}

String Update(IAdminModuleHost& host, const VFormFieldGroup& form) {
    ISQLDatabase* database = host.GetDatabase();
    const String prefix = host.GetModulePrefix();
    VProjectMassUpdate::EchoForm(host);
    if (EntryDatesReversed(host, form))
        return host.GetErrorPage();
    String lastField;
    // Tells the handler below whether lastField means anything. Once it is false, a failure comes
    // from the assignments, the save or the roll-up, and the last field read isn't to blame.
    bool readingFields = true;
    try {
        VBLTask task(database);
        VSQLReference id(SQL_NULLABLE);
        // Without a usable Id the task stays empty, and the update adds a new one.
        const VFormField& idField = form.FindField(String(u"Task.Id"));
        if (idField.IsPresent() && idField.GetDatum(id) && !id.IsNull())
            task = VBLTask(database, id);
        VSQLReference projectId(SQL_NULLABLE);
        VSQLReference parentId(SQL_NULLABLE);
        const bool projectPosted = ReadPosted(form, u"Task.ProjectId", projectId, lastField);
        const bool parentPosted = ReadPosted(form, u"Task.ParentId", parentId, lastField);
        // A new task goes under the project even when its form offered no parent to choose
        // (a select without options posts nothing); a new task without a project is refused.
        const bool newTask = task.IsNull();
        // With project 7 and parent 12 posted, the task goes under 12. With project 7 and a blank
        // parent it goes under the root task of 7. An existing task whose form has no parent field
        // stays where it is, while a new one goes under the root.
        if (projectPosted && parentPosted && !parentId.IsNull()) {
            VBLTask parent(database, parentId);
            task.SetParent(parent);
        } else if (projectPosted && (parentPosted || newTask) && !projectId.IsNull()) {
            VBLProject project(database, projectId);
            task.SetParent(project.GetRootTask());
        }
        if (newTask && task.GetProjectId().IsNull()) {
            lastField = String(u"Task.ProjectId");
            throw VBLObjectSoftException(603, u"VTaskEditor - The task has no project.");
        }
        ApplyFields(host, form, task, lastField);
        readingFields = false;
        {
            // The assignment call can write to descendants and the project's team at once, so it
            // shares the transaction with the task's own save; an exception from either skips the
            // commit. It must come before SaveAll, which writes the lists it has set in the task.
            VSQLTransaction transaction(database);
            VTaskAssignments::SetTaskAssignmentsFromForm(form, task, true);
            task.SaveAll();
            transaction.Commit();
        }
        task.GetProject().UpdateRollUp();
    } catch (const InvalidEntry& invalid) {
        return VProjectMassUpdate::ReportInvalidEntry(host, invalid.field);
    } catch (const VBLObjectSoftException& e) {
        host.SetVariable(String(u"_error"),
                         String(VProjectMassUpdate::BusinessErrorText(e.GetCode())));
        // A duplicate name may show up only at the save, when lastField no longer points to it, so
        // the name field is marked explicitly. A failure while reading still marks the field being
        // read, because that assignment comes second.
        if (e.GetCode() == VBLErrorCode::ALREADY_EXISTS)
            host.SetVariable(String(u"_errorfield"), prefix + u"Task.Name");
        if (readingFields)
            host.SetVariable(String(u"_errorfield"), prefix + lastField);
        host.EchoPostedForm();
        return host.GetErrorPage();
    }
    return VAdminModule::SuccessPage(host);
}

// The children of a task take the posted positions; every row below a child keeps its place
// under it. Positions must be distinct and fit the five digits of a level.
String Sort(IAdminModuleHost& host, const VFormFieldGroup& form) {
    ISQLDatabase* database = host.GetDatabase();
    String error;
    VSQLReference id(SQL_NULLABLE);
    const VFormField& idField = form.FindField(String(u"Task.Id"));
    if (!idField.IsPresent() || !idField.GetDatum(id) || id.IsNull()) {
        error = String(u"Missing Task.Id value");
    } else {
        VBLTask task(database, id);
        // Supplies the position of one child: child "15" is looked up as Task.ChildLevel.15. False
        // tells SortChildren that the position is absent or no integer.
        error = task.SortChildren([&form](const String& child, int& position) {
            const VFormField& field = form.FindField(u"Task.ChildLevel." + child);
            return field.IsPresent() && field.GetInt(position);
        });
    }
    if (error.IsEmpty())
        return String();
    host.SetVariable(String(u"_error"), error);
    return host.GetErrorPage();
}

String Delete(IAdminModuleHost& host) {
    // The code below dereferences the list, so it relies on Refuse not returning. A list that is
    // posted without digits is accepted and deletes nothing.
    const String* list = host.GetFormValue(u"deletelist");
    if (!list)
        VAdminModule::Refuse(String(u"List of records to delete not specified."));
    ISQLDatabase* database = host.GetDatabase();
    std::vector<VSQLDatum> ids;
    const std::u16string_view text = list->GetView();
    // Each run of digits is one Id, and other characters only separate: "12,x7" gives 12 and 7. A
    // run that reaches the end of the text finds no stop character, hence the npos case.
    for (size_t i = 0; i < text.size();) {
        const size_t end = text.find_first_not_of(u"0123456789", i);
        const size_t stop = end == std::u16string_view::npos ? text.size() : end;
        if (stop > i) {
            VSQLReference id;
            id.FromText(String(text.substr(i, stop - i)).GetText());
            ids.push_back(id);
            i = stop;
        } else {
            ++i;
        }
    }
    for (const VSQLDatum& id : ids) {
        // One transaction for each task: a refusal at the third Id leaves the first two deleted.
        VSQLTransaction transaction(database);
        VBLTask task(database, id);
        // A project's root task goes only with its project.
        if (task.GetParentTaskId().IsNull())
            VAdminModule::Refuse(String(u"Record Id has not been specified."));
        // Fetched while the task still exists, because it is needed after the deletion. The
        // roll-up then runs without the deleted task and is committed together with the deletion.
        VBLProject project = task.GetProject();
        task.Delete();
        project.UpdateRollUp();
        transaction.Commit();
    }
    return String();
}

} // namespace

String UpdateTask(IAdminModuleHost& host) {
    // Field names used with this group are relative to the module's prefix; error fields set by
    // hand have to add it again.
    const VFormFieldGroup form(host.GetUserContext(), host.GetForm(), host.GetModulePrefix());
    const VFormField& function = form.FindField(String(u"function"));
    if (!function.IsPresent())
        return String();
    const String operation = function.GetValue();
    if (operation.CompareIgnoringCase(String(u"update")) == 0)
        return Update(host, form);
    if (operation.CompareIgnoringCase(String(u"sort")) == 0)
        return Sort(host, form);
    if (operation.CompareIgnoringCase(String(u"donothing")) == 0) {
        host.EchoPostedForm();
        return String();
    }
    if (operation.CompareIgnoringCase(String(u"delete")) == 0)
        return Delete(host);
    return String();
}

} // namespace VTaskEditor
