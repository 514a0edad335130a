#include "pages/admin/projects/VProjectMassUpdate.h"

#include "app/VUserContext.h"
#include "app/VUserPreferenceCache.h"
#include "base/AsciiText.h"
#include "base/TextUtil.h"
#include "base/VStringArray.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/projects/VBLMassUpdate.h"
#include "business/projects/VBLProject.h"
#include "data/ISQLDatabase.h"
#include "pages/admin/projects/VProjectSelection.h"
#include "pages/admin/projects/VTaskAssignments.h"
#include "pages/host/IAdminModuleHost.h"
#include "server/http/VFormData.h"
#include "server/http/VFormFieldGroup.h"

#include <array>
#include <memory>
#include <optional>

using Vantrel::String;

namespace VProjectMassUpdate {

namespace {

using Vantrel::Ascii::StartsWithNoCase;

// A field that did not parse: the invalid-entry answer is the module's result.
struct InvalidEntry {
    String field;
};

// The given field read into the datum; InvalidEntry when it does not parse.
void Read(const VFormField& field, VSQLDatum& datum, const String& name) {
    if (!field.GetDatum(datum))
        throw InvalidEntry{name};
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

std::optional<VSQLDatum> ReadDatum(const VFormFieldGroup& form, const char16_t* name,
                                   const char16_t* keep, VSQLDatum datum) {
    const VFormField* field = Given(form, name, keep);
    if (!field)
        return std::nullopt;
    Read(*field, datum, String(name));
    return datum;
}

// An amount with the currency field that must come with it.
struct MoneyChange {
    VSQLDatum amount;
    VSQLDatum currency;
};
std::optional<MoneyChange> ReadMoney(const VFormFieldGroup& form, const char16_t* name,
                                     const char16_t* currencyName) {
    std::optional<VSQLDatum> amount = ReadDatum(form, name, u"", VSQLMoney(SQL_NULLABLE));
    if (!amount)
        return std::nullopt;
    VSQLReference currency;
    const VFormField& field = form.FindField(String(currencyName));
    if (!field.IsPresent() || !field.GetDatum(currency) || currency.IsNull())
        throw InvalidEntry{String(currencyName)};
    return MoneyChange{*amount, currency};
}

// A start and an end date, either of them given; InvalidEntry on the end when both are given
// and the end lies before the start.
struct RangeChange {
    std::optional<VSQLDatum> start;
    std::optional<VSQLDatum> end;
    bool Given() const { return start || end; }
};
RangeChange ReadRange(const VFormFieldGroup& form, const char16_t* startName,
                      const char16_t* endName) {
    RangeChange range;
    range.start = ReadDatum(form, startName, u"", VSQLDate(SQL_NULLABLE));
    range.end = ReadDatum(form, endName, u"", VSQLDate(SQL_NULLABLE));
    if (range.start && range.end && !VBLMassUpdate::InOrder(*range.start, *range.end))
        throw InvalidEntry{String(endName)};
    return range;
}

// The stored range with the given sides replaced; false when the start would lie after the
// end.
bool ChangeRange(VBLDateRange& range, const RangeChange& change) {
    return VBLMassUpdate::ChangeRange(range, change.start, change.end);
}

VBLMoney MakeMoney(ISQLDatabase* database, const MoneyChange& change) {
    return VBLMassUpdate::MakeMoney(database, change.amount, change.currency);
}

VBLUser UserOf(ISQLDatabase* database, const VSQLDatum& id) {
    return id.IsNull() ? VBLUser(database) : VBLUser(database, id);
}

enum ReplaceMode { ADD = 0, OVERWRITE = 1, REPLACE = 2 };

// Everything the form asks to change, read and checked before any project is touched.
struct ProjectChanges {
    std::optional<VSQLDatum> leader;
    bool clientsPosted = false;
    int replaceMode = ADD;
    VBLProjectClientSet clients;
    int method = COST_ALLOCATION_NONE;
    std::optional<VSQLDatum> approver;
    const VFormField* description = nullptr;
    std::optional<VSQLDatum> hours;
    std::optional<MoneyChange> cost;
    std::optional<MoneyChange> expenses;
    std::optional<bool> approvalRequired;
    std::optional<bool> timeEntryAllowed;
    RangeChange entryRange;
    RangeChange expenseRange;
    std::optional<bool> closed;
    std::optional<VSQLDatum> billable;
    std::vector<std::unique_ptr<VBLUserDefinedFieldValue>> info;
    std::array<bool, 10> infoGiven{};
    std::vector<VSQLDatum> allowExpenseTypes;
    std::vector<VSQLDatum> removeExpenseTypes;
    bool assignments = false;
};

void ReadClients(const VFormFieldGroup& form, ISQLDatabase* database, ProjectChanges& changes) {
    VStringArray keys;
    form.ListKeys(keys, String(u"Project.Client"), String(u"."), String(u"0123456789"));
    if (const VFormField* mode = Given(form, u"Project.Client.ReplaceMode", u"no")) {
        if (mode->GetValue().CompareIgnoringCase(String(u"ReplaceOnlyExisting")) == 0)
            changes.replaceMode = REPLACE;
        else if (mode->GetValue().CompareIgnoringCase(String(u"Overwrite")) == 0)
            changes.replaceMode = OVERWRITE;
    }
    for (unsigned int i = 0; i < keys.GetCount(); ++i) {
        const VFormFieldGroup row = form.GetSubGroup(u"Project.Client" + *keys.Get(i) + u".");
        // Only a row whose client is given changes the clients: the keep value leaves them.
        const VFormField* clientField = Given(row, u"ClientId", u"no");
        if (!clientField)
            continue;
        VSQLReference clientId(SQL_NULLABLE);
        Read(*clientField, clientId, String(u"ClientId"));
        changes.clientsPosted = true;
        VSQLDatum percentage = VSQLNumeric::VSQLNumericFromValue(1.0);
        if (const VFormField* posted = Given(row, u"BillingPercentage", u"no")) {
            VSQLNumeric number(SQL_NULLABLE);
            if (posted->GetDatum(number) && !number.IsNull())
                percentage = number;
        }
        if (!clientId.IsNull())
            changes.clients.Add(VBLProjectClient(database, clientId, percentage));
    }
    if (changes.clientsPosted && changes.clients.GetCount() > 0) {
        int method = 0;
        if (form.FindField(String(u"Project.ClientBillingAllocationMethod")).GetInt(method))
            changes.method = method;
    }
}

void ReadChanges(const VFormFieldGroup& form, IAdminModuleHost& host, ProjectChanges& changes,
                 String& lastField) {
    ISQLDatabase* database = host.GetDatabase();
    const auto at = [&lastField](const char16_t* name) { lastField = String(name); };
    at(u"Project.ProjectLeader.UserId");
    changes.leader =
        ReadDatum(form, u"Project.ProjectLeader.UserId", u"no", VSQLReference(SQL_NULLABLE));
    at(u"Project.Client.ReplaceMode");
    ReadClients(form, database, changes);
    at(u"Project.ClientApprover.UserId");
    changes.approver =
        ReadDatum(form, u"Project.ClientApprover.UserId", u"no", VSQLReference(SQL_NULLABLE));
    changes.description = Given(form, u"Project.Description", u"");
    at(u"Project.EstimatedHours");
    changes.hours = ReadDatum(form, u"Project.EstimatedHours", u"", VSQLNumeric(SQL_NULLABLE));
    at(u"Project.EstimatedCost");
    changes.cost = ReadMoney(form, u"Project.EstimatedCost", u"Project.CostCurrencyId");
    at(u"Project.EstimatedExpense");
    changes.expenses = ReadMoney(form, u"Project.EstimatedExpense", u"Project.ExpenseCurrencyId");
    at(u"Project.ApprovalRequired");
    changes.approvalRequired = ReadBool(form, u"Project.ApprovalRequired", u"half_off");
    at(u"Project.TimeEntryAllowed");
    changes.timeEntryAllowed = ReadBool(form, u"Project.TimeEntryAllowed", u"half_off");
    at(u"Project.TimeEntryEndDate");
    changes.entryRange =
        ReadRange(form, u"Project.TimeEntryStartDate", u"Project.TimeEntryEndDate");
    at(u"Project.ExpenseIncurEndDate");
    changes.expenseRange =
        ReadRange(form, u"Project.ExpenseIncurStartDate", u"Project.ExpenseIncurEndDate");
    at(u"Project.Closed");
    changes.closed = ReadBool(form, u"Project.Closed", u"");
    at(u"Project.Billable");
    changes.billable = ReadDatum(form, u"Project.Billable", u"", VSQLInt(SQL_NULLABLE));

    VBLProject blank(database);
    for (unsigned int n = 1; n <= 10; ++n) {
        const String name = u"Project.Info" + Vantrel::DecimalText(n);
        lastField = name;
        changes.info.push_back(blank.GetInfoField(n - 1).Clone());
        const VFormField& field = form.FindField(name);
        if (!field.IsPresent() || field.GetValue().IsEmpty())
            continue;
        if (!ParseUserDefinedFieldValue(host.GetUserContext(), *changes.info.back(),
                                        field.GetValue()))
            throw InvalidEntry{name};
        changes.infoGiven[n - 1] = true;
    }

    constexpr std::u16string_view expensePrefix = u"Project.AllowedExpense.";
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormField& field = form.GetAt(i);
        const std::u16string_view name = field.GetName().GetView();
        if (!StartsWithNoCase(name, expensePrefix))
            continue;
        lastField = field.GetName();
        VSQLReference id;
        id.FromText(String(name.substr(expensePrefix.size())).GetText());
        if (field.GetValue() == String(u"1"))
            changes.allowExpenseTypes.push_back(id);
        else if (field.GetValue() == String(u"0"))
            changes.removeExpenseTypes.push_back(id);
    }
    at(u"Project.AssignmentChangeType");
    changes.assignments = Given(form, u"Project.AssignmentChangeType", u"no") != nullptr;
}

// Merges the new clients into the project's by the replace mode.
VBLProjectClientSet MergeClients(VBLProjectClientSet current, ProjectChanges& changes) {
    if (changes.replaceMode == OVERWRITE)
        return changes.clients;
    for (unsigned int i = 0; i < changes.clients.GetCount(); ++i) {
        const VBLProjectClient client = changes.clients.GetObject(i);
        const bool held = current.Contains(client);
        if (held && changes.replaceMode == REPLACE)
            current.Remove(client);
        if (!held || changes.replaceMode == REPLACE)
            current.Add(client);
    }
    return current;
}

void Flag(IAdminModuleHost& host, VBLProject& project, int code) {
    host.SetVariable(u"_error_" + Vantrel::DecimalText(project.GetId().Value()) + u"_" +
                         Vantrel::DecimalText(code),
                     String(u"1"));
}

// The changes applied to one project ("update") or only checked ("verify").
void ChangeProject(IAdminModuleHost& host, VBLProject& project, ProjectChanges& changes,
                   bool update) {
    ISQLDatabase* database = host.GetDatabase();
    if (changes.entryRange.Given()) {
        VBLDateRange range = project.GetEntryDateRange();
        if (!ChangeRange(range, changes.entryRange)) {
            if (!update)
                Flag(host, project, changes.entryRange.start ? 1 : 2);
        } else if (update) {
            project.SetEntryDateRange(range);
        }
    }
    if (changes.expenseRange.Given()) {
        VBLDateRange range = project.GetExpenseEntryDateRange();
        if (!ChangeRange(range, changes.expenseRange)) {
            if (!update)
                Flag(host, project, changes.expenseRange.start ? 3 : 4);
        } else if (update) {
            project.SetExpenseEntryDateRange(range);
        }
    }
    bool allocationRefused = false;
    if (changes.clientsPosted &&
        VBLProject::IsCostAllocationChangeRestricted(project.GetClientBillingAllocationMethod(),
                                                     changes.method) &&
        !project.HasNoEntries()) {
        Flag(host, project, 5);
        allocationRefused = true;
    }
    if (!update)
        return;
    if (changes.leader)
        project.SetProjectLeader(UserOf(database, *changes.leader));
    if (changes.clientsPosted && !allocationRefused) {
        project.SetClientBillingAllocationMethod(changes.method);
        project.SetClientSet(MergeClients(project.GetClientSet(), changes));
    }
    if (changes.approver)
        project.SetClientUser(UserOf(database, *changes.approver));
    if (changes.description)
        project.SetDescription(changes.description->GetValue());
    if (changes.hours)
        project.SetEstimatedHours(*changes.hours);
    if (changes.cost)
        project.SetEstimatedCost(MakeMoney(database, *changes.cost));
    if (changes.expenses)
        project.SetEstimatedExpenses(MakeMoney(database, *changes.expenses));
    if (changes.approvalRequired)
        project.SetApprovalRequired(*changes.approvalRequired);
    if (changes.timeEntryAllowed)
        project.SetTimeEntryAllowed(*changes.timeEntryAllowed);
    if (changes.billable)
        project.GetRootTask().SetBillable(changes.billable->ValueInt());
    if (changes.closed)
        project.SetClosed(*changes.closed);
}

void ApplyInfoFields(VBLProject& project, const ProjectChanges& changes) {
    for (unsigned int n = 0; n < 10; ++n)
        if (changes.infoGiven[n])
            project.SetInfoField(n, *changes.info[n]);
}

void ApplyExpenseTypes(ISQLDatabase* database, VBLProject& project, const ProjectChanges& changes) {
    if (changes.allowExpenseTypes.empty() && changes.removeExpenseTypes.empty())
        return;
    VBLProjectExpenseTypeSet types = project.GetExpenseTypeSet();
    for (const VSQLDatum& id : changes.allowExpenseTypes)
        types.AddObject(VBLProjectExpenseType(database, id));
    for (const VSQLDatum& id : changes.removeExpenseTypes)
        types.RemoveObject(VBLProjectExpenseType(database, id));
    project.SetExpenseTypeSet(types);
}

} // namespace

const VFormField* Given(const VFormFieldGroup& form, const char16_t* name, const char16_t* keep) {
    const VFormField& field = form.FindField(String(name));
    if (!field.IsPresent() || field.GetValue().CompareIgnoringCase(String(keep)) == 0)
        return nullptr;
    return &field;
}

void EchoListBoxes(IAdminModuleHost& host, const VFormFieldGroup& form) {
    for (const char16_t* box : {u"allowedlistbox", u"deniedlistbox"}) {
        const VFormFieldGroup group = form.GetSubGroup(String(box));
        for (unsigned int j = 0; j < group.GetCount(); ++j)
            host.SetVariable(String(box) + u"." + Vantrel::DecimalText(j),
                             group.GetAt(j).GetValue());
    }
}

void EchoForm(IAdminModuleHost& host) {
    host.EchoFields(u".");
    if (const String* addmore = host.GetFormValue(u"addmore"))
        host.SetVariable(String(u"addmore"), *addmore);
}

String ReportInvalidEntry(IAdminModuleHost& host, const String& name) {
    host.SetVariable(String(u"_errorfield"), host.GetModulePrefix() + name);
    host.SetVariable(String(u"_error"), String(u"Invalid entry in field."));
    EchoForm(host);
    if (const String* page = host.GetFormValue(u"errorpage"))
        return *page;
    return host.GetCurrentPage();
}

const char16_t* BusinessErrorText(uint16_t code) {
    switch (code) {
    case 603:
        return u"Field cannot be empty.";
    case 601:
        return u"Name cannot be duplicated.";
    case 604:
        return u"End Date cannot be earlier than Start Date.";
    case 638:
        return u"Value less than minimum.";
    case 639:
        return u"Value greater than maximum.";
    default:
        return u"Error";
    }
}

bool ReadSelection(const VFormFieldGroup& form, std::vector<uint32_t>& ids) {
    const VFormField& field = form.FindField(String(u"MassEdit.IdList"));
    return field.IsPresent() && VProjectSelection::ReadIdList(field.GetValue(), u"[Id]", ids);
}

void SetProgress(IAdminModuleHost& host, const char16_t* name, const String& value) {
    host.GetUserContext()->GetPreferences().SetTemporaryValue(String(name), value);
}

String FinishWalk(IAdminModuleHost& host, const char16_t* doneName, const String& error) {
    SetProgress(host, doneName, String(u"1"));
    String page;
    if (!error.IsEmpty()) {
        host.SetVariable(String(u"_error"), error);
        if (const String* errorPage = host.GetFormValue(u"errorpage"))
            page = *errorPage;
    }
    EchoForm(host);
    return page;
}

String MassUpdateProject(IAdminModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    const String prefix = host.GetModulePrefix();
    const VFormFieldGroup form(host.GetUserContext(), host.GetForm(), prefix);
    const String function = form.FindField(String(u"function")).GetValue();
    EchoListBoxes(host, form);
    if (function.CompareIgnoringCase(String(u"donothing")) == 0) {
        EchoForm(host);
        return String();
    }
    const bool verify = function.CompareIgnoringCase(String(u"verify")) == 0;
    const bool update = function.CompareIgnoringCase(String(u"update")) == 0;

    ProjectChanges changes;
    String lastField;
    std::vector<uint32_t> ids;
    try {
        ReadChanges(form, host, changes, lastField);
        if ((verify || update) && !ReadSelection(form, ids))
            throw InvalidEntry{String(u"MassEdit.IdList")};
    } catch (const InvalidEntry& invalid) {
        return ReportInvalidEntry(host, invalid.field);
    } catch (const VBLObjectSoftException& e) {
        host.SetVariable(String(u"_errorfield"), prefix + lastField);
        return FinishWalk(host, u"MassEdit.Projects.Done", e.GetMessage());
    }
    if (!verify && !update)
        return FinishWalk(host, u"MassEdit.Projects.Done", String());

    // Only projects that exist are walked, in the order of their Ids.
    const std::vector<VSQLDatum> projectIds = VBLMassUpdate::ExistingProjects(database, ids);
    SetProgress(host, u"MassEdit.Projects.Count", Vantrel::DecimalText(projectIds.size()));

    bool stopped = false;
    const String error = VBLMassUpdate::Walk(
        database, projectIds, [database](const VSQLDatum& id) { return VBLProject(database, id); },
        [&](size_t k, VBLProject& project) {
            SetProgress(host, u"MassEdit.Projects.Current", Vantrel::DecimalText(k + 1));
            ChangeProject(host, project, changes, update);
            if (!update)
                return true;
            try {
                ApplyInfoFields(project, changes);
            } catch (const VBLObjectSoftException& e) {
                // A refused information field ends the request on the form itself.
                host.SetVariable(String(u"_error"), String(BusinessErrorText(e.GetCode())));
                if (e.GetCode() == VBLErrorCode::ALREADY_EXISTS)
                    host.SetVariable(String(u"_errorfield"), prefix + u"Project.Name");
                host.EchoPostedForm();
                return false;
            }
            ApplyExpenseTypes(database, project, changes);
            project.Save();
            if (changes.assignments) {
                VBLTask root(project.GetRootTask());
                VTaskAssignments::SetTaskAssignmentsFromForm(form, root, true);
                root.SaveAll();
            }
            if (changes.hours || changes.cost || changes.expenses)
                project.UpdateRollUp();
            return true;
        },
        stopped);
    if (stopped)
        return host.GetErrorPage();
    return FinishWalk(host, u"MassEdit.Projects.Done", error);
}

} // namespace VProjectMassUpdate
