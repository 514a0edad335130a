// The task commands of the XML API (add, modify, delete through the task object, each on a
// project the caller may edit the tasks of) and the summary of projects with their flat task
// lists, read from the tables and the project view without business objects.
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiText.h"
#include "api/ApiUserDefinedFields.h"
#include "api/ApiValueWriters.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/organisation/VBLClient.h"
#include "business/projects/VBLProject.h"
#include "business/projects/VBLTask.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VXmlOutput.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

constexpr unsigned int taskFieldCount = 10;
const char16_t* const billingOptions[] = {u"Non-Billable", u"Billable", u"Both"};

using ApiText::Named;

void CheckTaskPermission(VApiContext& context, VBLTask& task) {
    VBLProject project = task.GetProject();
    CheckObjectPermission(String(u"EditAllProjectTasks"), context, String(u"EditProjectTasks"),
                          project, true);
}

// Applies one child of TaskAdd or TaskMod at the cursor; others are passed over.
void ApplyTaskElement(VXmlCallbackDocument& command, const VApiContextRef& context, VBLTask& task,
                      bool adding) {
    const String tag = command.GetName();
    if (Named(tag, u"Name")) {
        if (!adding)
            task.SetName(command.GetText(), true);
    } else if (Named(tag, u"Code")) {
        task.SetTaskCode(command.GetText());
    } else if (Named(tag, u"Description")) {
        task.SetDescription(command.GetText());
    } else if (Named(tag, u"EstimatedHours")) {
        VSQLNumeric hours(SQL_NULLABLE);
        ReadElementValue(command, hours, true, true);
        task.SetEstimatedHours(hours);
    } else if (Named(tag, u"EstimatedCost")) {
        task.SetEstimatedCost(ReadAmount(context, command, true));
    } else if (Named(tag, u"Closed") || Named(tag, u"TimesheetEntryAllowed")) {
        VSQLBit value(SQL_NULLABLE);
        ReadElementValue(command, value, false, true);
        if (Named(tag, u"Closed"))
            task.SetClosed(value.ValueBit() != 0);
        else
            task.SetTimeEntryAllowed(value.ValueBit() != 0);
    } else if (Named(tag, u"BillingOption")) {
        const String text = command.GetText();
        int option = -1;
        for (int i = 0; i < 3; ++i)
            if (Named(text, billingOptions[i]))
                option = i;
        if (option < 0)
            ThrowTagError(API_BAD_VALUE, String(u"BillingOption"));
        task.SetBillable(option);
    } else if (Named(tag, u"TimesheetEntryStartDate") || Named(tag, u"TimesheetEntryEndDate")) {
        task.SetEntryDateRange(ReadDateRange(command, task.GetEntryDateRange(), u"TimesheetEntry"));
    } else if (Named(tag, u"UserDefinedField")) {
        ApplyFieldValue(command, task, taskFieldCount);
    }
}

} // namespace

void VApiHandler::WriteTask(VBLTask& task) {
    VXmlOutput& output = *m_output;
    output.StartElement(u"Task");
    output.OpenChildren();
    if (!task.IsNull())
        output.WriteElement(u"Id", task.GetId());
    output.StartElement(u"Name", task.GetName().GetText());
    output.StartElement(u"Code", task.GetTaskCode().GetText());
    output.StartElement(u"Description", task.GetDescription().GetText());
    const VSQLDatum parent = task.GetParentTaskId();
    if (!parent.IsNull())
        output.WriteElement(u"ParentTaskId", parent);
    const VSQLDatum project = task.GetProjectId();
    if (!project.IsNull())
        output.WriteElement(u"ProjectId", project);
    output.WriteElement(u"EstimatedHours", task.GetEstimatedHours());
    output.WriteElement(u"ActualHours", task.GetActualHours());
    VBLMoney cost = task.GetEstimatedCost();
    WriteMoney(output, cost, u"EstimatedCost");
    const VBLDateRange entry = task.GetEntryDateRange();
    output.WriteElement(u"TimesheetEntryStartDate", entry.GetStartDate());
    output.WriteElement(u"TimesheetEntryEndDate", entry.GetEndDate());
    output.WriteElement(u"TimesheetEntryAllowed",
                        VSQLBit::VSQLBitFromValue(task.GetTimeEntryAllowed()));
    output.WriteElement(u"Closed", VSQLBit::VSQLBitFromValue(task.IsClosed()));
    output.WriteElement(u"EffectiveClosed", VSQLBit::VSQLBitFromValue(task.IsEffectivelyClosed()));
    const int billable = task.GetBillable();
    output.StartElement(u"BillingOption",
                        billable >= 0 && billable <= 2 ? billingOptions[billable] : u"");
    for (unsigned int slot : EnabledFieldSlots(m_request.database, UDF_TASK, taskFieldCount))
        WriteFieldValue(output, slot, task.GetUserDefinedFieldValue(slot));
    output.EndElement();
}

void VApiHandler::TaskAdd(VXmlCallbackDocument& command) {
    command.EnterElement();
    ISQLDatabase* database = m_request.database;
    const VApiContextRef context = GetContextRef();
    VBLTask task(database);
    const String name = ReadChildText(command, u"Name", false);
    VBLTask parent(database,
                   ReadRequiredReference(context, command, u"ParentTaskRef", &ReadTaskRef));
    RunTranslated([&] {
        task.SetName(name, true);
        CheckTaskPermission(*this, parent);
        task.SetParent(parent);
        command.ResetCurrent();
        while (command.FindNextElement(nullptr))
            ApplyTaskElement(command, context, task, true);
        task.SaveAll();
    });
    AnswerSaved(task.GetId(), [&] { WriteTask(task); });
}

void VApiHandler::TaskMod(VXmlCallbackDocument& command) {
    command.EnterElement();
    const VApiContextRef context = GetContextRef();
    VBLTask task(m_request.database,
                 ReadRequiredReference(context, command, u"TaskRef", &ReadTaskRef));
    RunTranslated([&] {
        task.LoadTask();
        CheckTaskPermission(*this, task);
        command.ResetCurrent();
        while (command.FindNextElement(nullptr))
            ApplyTaskElement(command, context, task, false);
        task.SaveAll();
    });
    AnswerSaved(task.GetId(), [&] { WriteTask(task); });
}

void VApiHandler::TaskDel(VXmlCallbackDocument& command) {
    command.EnterElement();
    const VSQLDatum id = ReadRequiredReference(GetContextRef(), command, u"TaskRef", &ReadTaskRef);
    VBLTask task(m_request.database, id);
    try {
        task.LoadTask();
        CheckTaskPermission(*this, task);
        task.Delete();
    } catch (const VException& e) {
        TranslateObjectException(e);
        throw;
    }
    WriteCommandResult(VApiStatus());
}

void VApiHandler::ProjectTaskSummaryQuery(VXmlCallbackDocument& command) {
    // Only the short form is offered, and no defaults.
    if (IsDetailedInformation(command))
        ThrowAttributeError(command.GetName(), String(u"DetailedInformation"));
    command.EnterElement();
    if (command.FindNextElement(u"DefaultInformation"))
        throw ZQAPIException(API_UNRECOGNIZED).With(u"tagname", String(u"DefaultInformation"));
    command.ResetCurrent();
    if (!command.FindNextElement(u"SearchParam")) {
        WriteCommandResult(VApiStatus());
        return;
    }
    ISQLDatabase* database = m_request.database;
    VSearchFieldMap fields;
    fields.Add(u"ClientId", TYPE_REFERENCE, &ReadClientRef, u"ClientRef");
    fields.Add(u"Id", TYPE_REFERENCE, &ReadProjectRef, u"ProjectRef");
    VSQLQuery condition;
    BuildSearchCondition(condition, GetContextRef(), command, fields, String(u"and"));

    // One row per project and client that meets the condition: the projects found, and under
    // each the clients that the condition let through.
    const VSQLSortOrder byId = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
    VSQLRowSet found(database, u"XMLAPI_Project");
    found.Select(condition, &byId);
    struct Summary {
        const Row* project = nullptr;
        std::vector<VSQLDatum> clients;
        std::vector<const Row*> tasks;
        std::vector<std::pair<String, VSQLDatum>> roles;
    };
    std::map<int64_t, Summary> summaries;
    for (int i = 0; i < found.GetRowCount(); ++i) {
        const Row& row = found.GetRow(i);
        Summary& summary = summaries[row.GetField(u"Id").Value()];
        if (summary.project == nullptr)
            summary.project = &row;
        if (!row.GetField(u"ClientId").IsNull())
            summary.clients.push_back(row.GetField(u"ClientId"));
    }
    VSQLRowSet tasks(database, u"Task");
    const VSQLSortOrder byName = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Name")});
    tasks.Select(nullptr, &byName);
    for (int i = 0; i < tasks.GetRowCount(); ++i) {
        const VSQLDatum& project = tasks.GetRow(i).GetField(u"ProjectId");
        if (!project.IsNull() && summaries.count(project.Value()))
            summaries[project.Value()].tasks.push_back(&tasks.GetRow(i));
    }
    VSQLRowSet roleNames(database, u"ProjectRole");
    roleNames.Select();
    std::map<int64_t, String> names;
    for (int i = 0; i < roleNames.GetRowCount(); ++i)
        names[roleNames.GetRow(i).GetField(u"Id").Value()] =
            roleNames.GetRow(i).GetField(u"Name").ValueString();
    VSQLRowSet roleMap(database, u"ProjectRoleMap");
    roleMap.Select();
    for (int i = 0; i < roleMap.GetRowCount(); ++i) {
        const Row& row = roleMap.GetRow(i);
        const auto project = summaries.find(row.GetField(u"ProjectId").Value());
        const auto name = names.find(row.GetField(u"ProjectRoleId").Value());
        if (project != summaries.end() && name != names.end())
            project->second.roles.emplace_back(name->second, row.GetField(u"ProjectRoleId"));
    }

    WriteCommandResult(VApiStatus());
    VXmlOutput& output = *m_output;
    output.OpenChildren();
    for (auto& [id, summary] : summaries) {
        const Row& project = *summary.project;
        output.StartElement(u"ProjectTaskSummary");
        output.OpenChildren();
        output.StartElement(u"Project");
        output.OpenChildren();
        output.WriteElement(u"Id", project.GetField(u"Id"));
        output.WriteElement(u"Name", project.GetField(u"Name"));
        const VSQLDatum& method = project.GetField(u"ClientBillingAllocationMethod");
        if (!method.IsNull())
            output.WriteElement(u"ClientBillingAllocationMethod", method);
        for (const VSQLDatum& client : summary.clients) {
            output.StartElement(u"ProjectClient");
            output.OpenChildren();
            output.WriteElement(u"ClientId", client);
            output.StartElement(u"ClientName", VBLClient(database, client).GetName().GetText());
            output.EndElement();
        }
        output.EndElement();
        for (const Row* task : summary.tasks) {
            output.StartElement(u"Task");
            output.OpenChildren();
            output.WriteElement(u"Id", task->GetField(u"Id"));
            output.WriteElement(u"Name", task->GetField(u"Name"));
            output.WriteElement(u"ParentTaskId", task->GetField(u"ParentId"));
            output.WriteElement(u"ProjectId", task->GetField(u"ProjectId"));
            output.EndElement();
        }
        std::stable_sort(
            summary.roles.begin(), summary.roles.end(),
            [](const auto& a, const auto& b) { return a.first.CompareIgnoringCase(b.first) < 0; });
        for (const auto& [name, roleId] : summary.roles) {
            output.StartElement(u"ProjectRole");
            output.OpenChildren();
            output.WriteElement(u"Id", roleId);
            output.StartElement(u"Name", name.GetText());
            output.EndElement();
        }
        output.EndElement();
    }
}

void VApiHandler::TaskQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    const auto slots = EnabledFieldSlots(database, UDF_TASK, taskFieldCount);
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    // "ActivityId" is not offered: no column holds it, so a search on it is an unknown tag.
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    fields.Add(u"Code", TYPE_CHAR, nullptr, u"Code");
    fields.Add(u"ParentTaskId", TYPE_REFERENCE, &ReadTaskRef, u"ParentTaskRef");
    fields.Add(u"ProjectId", TYPE_REFERENCE, &ReadProjectRef, u"ProjectRef");
    fields.Add(u"TimesheetEntryStartDate", TYPE_DATE_MIN, nullptr, u"TimesheetEntryStartDate");
    fields.Add(u"TimesheetEntryEndDate", TYPE_DATE_MAX, nullptr, u"TimesheetEntryEndDate");
    fields.Add(u"TimesheetEntryAllowed", TYPE_BIT, nullptr, u"TimesheetEntryAllowed");
    fields.Add(u"Closed", TYPE_BIT, nullptr, u"Closed");
    fields.Add(u"EffectiveClosed", TYPE_BIT, nullptr, u"EffectiveClosed");
    fields.Add(u"BillingOption", TYPE_CHAR, nullptr, u"BillingOption");
    OfferFieldSearch(fields, slots);
    RunObjectQuery(
        command, fields, u"XMLAPI_Task", nullptr,
        [&] {
            VBLTask task(database);
            WriteTask(task);
        },
        [&](const Row& row) {
            VXmlOutput& output = *m_output;
            output.StartElement(u"Task");
            output.OpenChildren();
            output.WriteElement(u"Id", row.GetField(u"Id"));
            if (detailed) {
                for (const char16_t* column : {u"Name", u"Code", u"Description"})
                    output.WriteElement(column, row.GetField(column));
                for (const char16_t* column : {u"ParentTaskId", u"ProjectId"})
                    if (!row.GetField(column).IsNull())
                        output.WriteElement(column, row.GetField(column));
                output.WriteElement(u"EstimatedHours", row.GetField(u"EstimatedHours"));
                output.WriteElement(u"ActualHours", row.GetField(u"ActualHours"));
                if (!row.GetField(u"EstimatedCost_CurrencyId").IsNull() &&
                    !row.GetField(u"EstimatedCost_Amount").IsNull()) {
                    output.StartElement(u"EstimatedCost");
                    output.OpenChildren();
                    output.WriteElement(u"CurrencyId", row.GetField(u"EstimatedCost_CurrencyId"));
                    output.WriteElement(u"Amount", row.GetField(u"EstimatedCost_Amount"));
                    output.EndElement();
                }
                for (const char16_t* column :
                     {u"TimesheetEntryStartDate", u"TimesheetEntryEndDate",
                      u"TimesheetEntryAllowed", u"Closed", u"EffectiveClosed", u"BillingOption"})
                    output.WriteElement(column, row.GetField(column));
                for (unsigned int slot : slots)
                    WriteStoredFieldValue(output, database, UDF_TASK, slot, row);
            }
            output.EndElement();
        });
}
