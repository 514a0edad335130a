// The project commands of the XML API: add, modify and delete through the project object, whose
// name, code and dates live in its root task; the recomputation of a project's estimates and
// the project role query. Versions 1 and 2 know one client per project
// ("ClientRef", "ClientId"); later ones the client list and its billing allocation method.
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiText.h"
#include "api/ApiValueWriters.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "business/base/VBLObjectException.h"
#include "business/organisation/VBLClient.h"
#include "business/people/VBLUser.h"
#include "business/projects/VBLBilling.h"
#include "business/projects/VBLProject.h"
#include "business/projects/VBLRole.h"
#include "business/projects/VBLTask.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VXmlOutput.h"

#include <memory>
#include <set>
#include <vector>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

using ApiText::Named;

int ParseAllocationMethod(const String& text) {
    static const char16_t* const methods[] = {u"NoClient", u"Single", u"Bucket",
                                              u"ClientCostAllocation"};
    for (int method = 0; method < 4; ++method)
        if (Named(text, methods[method]))
            return method;
    return 0;
}

// The user of the reference when it holds the permission; an empty user for a null reference
// (when allowed); nothing when the user does not hold it.
bool ReadHolder(const VApiContextRef& context, VXmlCallbackDocument& command,
                const char16_t* permission, VBLUser& out) {
    VSQLDatum id = VSQLReference(SQL_NULLABLE);
    ReadUserRef(context, id, command, true);
    if (id.IsNull()) {
        out = VBLUser(context.database);
        return true;
    }
    VBLUser user(context.database, id);
    if (!user.HasPermission(String(permission)))
        return false;
    out = user;
    return true;
}

} // namespace

void VApiHandler::EditProjectList(VXmlCallbackDocument& command, VBLProject& project,
                                  const String& tag) {
    ISQLDatabase* database = m_request.database;
    const VApiContextRef context = GetContextRef();
    const bool add = tag.Right(3).CompareIgnoringCase(String(u"Add")) == 0;
    command.EnterElement();
    if (Named(tag, u"ProjectClientAdd") || Named(tag, u"ProjectClientDel")) {
        const VSQLDatum id = ReadRequiredReference(context, command, u"ClientRef", &ReadIdRef);
        command.ResetCurrent();
        VSQLNumeric percentage(SQL_NULLABLE);
        const bool hasPercentage = command.FindNextElement(u"BillingPercentage");
        if (hasPercentage)
            ReadElementValue(command, percentage, true, true);
        const VBLProjectClient client = hasPercentage ? VBLProjectClient(database, id, percentage)
                                                      : VBLProjectClient(database, id);
        VBLProjectClientSet clients = project.GetClientSet();
        if (add)
            clients.Add(client);
        else
            clients.Remove(client);
        project.SetClientSet(clients);
    } else if (Named(tag, u"ProjectRoleAdd") || Named(tag, u"ProjectRoleDel")) {
        const VSQLDatum id =
            ReadRequiredReference(context, command, u"ProjectRoleRef", &ReadProjectRoleRef);
        VBLRoleSet roles = project.GetRoleSet();
        if (add)
            roles.AddObject(VBLRole(database, id));
        else
            roles.RemoveObject(VBLRole(database, id));
        project.SetRoleSet(roles);
    } else {
        const VSQLDatum id =
            ReadRequiredReference(context, command, u"ExpenseTypeRef", &ReadExpenseTypeRef);
        VBLProjectExpenseTypeSet types = project.GetExpenseTypeSet();
        if (add)
            types.AddObject(VBLProjectExpenseType(database, id));
        else
            types.RemoveObject(VBLProjectExpenseType(database, id));
        project.SetExpenseTypeSet(types);
    }
    command.LeaveElement();
}

void VApiHandler::ApplyProjectElement(VXmlCallbackDocument& command, VBLProject& project,
                                      bool adding) {
    const String tag = command.GetName();
    const VApiContextRef context = GetContextRef();
    ISQLDatabase* database = m_request.database;
    // ProjectAdd tests one right per element where the Parts name one; ProjectMod the pair of
    // the element's area on this project.
    auto pair = [&](const char16_t* all, const char16_t* own) {
        if (!adding)
            CheckObjectPermission(String(all), *this, String(own), project, true);
    };
    auto information = [&] { pair(u"EditAllProjectInformation", u"EditProjectInformation"); };
    const bool clientList = m_version >= 3;
    if (Named(tag, u"Name") && !adding) {
        information();
        project.SetName(command.GetText());
    } else if (Named(tag, u"Code")) {
        information();
        project.SetCode(command.GetText());
    } else if (Named(tag, u"Description")) {
        information();
        project.SetDescription(command.GetText());
    } else if (Named(tag, u"ClientRef") && !clientList) {
        information();
        VSQLDatum client = VSQLReference(SQL_NULLABLE);
        ReadClientRef(context, client, command, true);
        VBLProjectClientSet clients;
        if (!client.IsNull()) {
            clients.Add(VBLProjectClient(database, client));
            if (adding) {
                // The client's default billing rate becomes the project's from the start.
                VBLBilling& billing = project.GetBilling();
                VBLRateHistory rates = billing.GetProjectHistoricalRateSet();
                rates.RemoveHistoricalObject(VSQLDatum::MinDate());
                rates.AddHistoricalObject(VBLRateEntry(
                    VBLClient(database, client).GetDefaultBillingRate(), VSQLDatum::MinDate()));
                billing.SetProjectHistoricalRateSet(rates);
            }
        }
        project.SetClientSet(clients);
    } else if (Named(tag, u"ProjectLeaderUserRef")) {
        information();
        VBLUser leader(database);
        if (ReadHolder(context, command, u"ProjectLeader", leader))
            project.SetProjectLeader(leader);
    } else if (Named(tag, u"ClientRepUserRef")) {
        information();
        VBLUser user(database);
        // A null reference changes nothing: an empty user holds no permission.
        if (ReadHolder(context, command, u"Client", user) && !user.IsNull())
            project.SetClientUser(user);
    } else if (Named(tag, u"RequireProjectLeaderApproval")) {
        information();
        VSQLBit required(SQL_NULLABLE);
        ReadElementValue(command, required, false, true);
        project.SetApprovalRequired(required.ValueBit() != 0);
    } else if (Named(tag, u"EstimatedExpense")) {
        information();
        project.SetEstimatedExpenses(ReadAmount(context, command, true));
    } else if (Named(tag, u"ExpenseEntryStartDate") || Named(tag, u"ExpenseEntryEndDate")) {
        information();
        project.SetExpenseEntryDateRange(
            ReadDateRange(command, project.GetExpenseEntryDateRange(), u"ExpenseEntry"));
    } else if (Named(tag, u"AllowedExpenseTypeAdd") || Named(tag, u"AllowedExpenseTypeDel")) {
        if (adding)
            HasPermission(String(u"EditProjectExpenses"), true);
        pair(u"EditAllProjectExpenses", u"EditProjectExpenses");
        EditProjectList(command, project, tag);
    } else if (Named(tag, u"ProjectRoleAdd") || Named(tag, u"ProjectRoleDel")) {
        if (adding)
            HasPermission(String(u"EditProjectRoles"), true);
        pair(u"EditAllProjectRoles", u"EditProjectRoles");
        EditProjectList(command, project, tag);
    } else if (clientList &&
               (Named(tag, u"ProjectClientAdd") || (Named(tag, u"ProjectClientDel") && !adding))) {
        // The client list and its method change what the project bills: they need the right to
        // change the project's information (or to add projects), as the other elements do.
        adding ? void(HasPermission(String(u"AddProjects"), true)) : information();
        EditProjectList(command, project, tag);
    } else if (clientList && Named(tag, u"ClientBillingAllocationMethod")) {
        adding ? void(HasPermission(String(u"AddProjects"), true)) : information();
        project.SetClientBillingAllocationMethod(ParseAllocationMethod(command.GetText()));
    }
}

void VApiHandler::WriteProject(VBLProject& project) {
    VXmlOutput& output = *m_output;
    output.StartElement(u"Project");
    output.OpenChildren();
    if (!project.IsNew())
        output.WriteElement(u"Id", project.GetId());
    output.StartElement(u"Name", project.GetName().GetText());
    output.StartElement(u"Code", project.GetCode().GetText());
    output.StartElement(u"Description", project.GetDescription().GetText());
    VBLProjectClientSet clients = project.GetClientSet();
    if (m_version >= 3) {
        const int method = project.GetClientBillingAllocationMethod();
        if (method != 0)
            WriteClientBillingAllocationMethod(output, method);
        for (unsigned int i = 0; i < clients.GetCount(); ++i) {
            VBLProjectClient client = clients.GetObject(i);
            output.StartElement(u"ProjectClient");
            output.OpenChildren();
            output.WriteElement(u"ClientId", client.GetId());
            if (m_version >= 6)
                output.StartElement(u"ClientName", client.GetName().GetText());
            if (method == 3)
                output.WriteElement(u"BillingPercentage", client.GetBillingPercentage());
            output.EndElement();
        }
    } else if (clients.GetCount() > 0) {
        output.WriteElement(u"ClientId", clients.GetObject(0).GetId());
    }
    const VBLUser leader = project.GetProjectLeader();
    if (!leader.IsNull())
        output.WriteElement(u"ProjectLeaderUserId", leader.GetId());
    const VBLUser clientUser = project.GetClientUser();
    if (!clientUser.IsNull())
        output.WriteElement(u"ClientRepUserId", clientUser.GetId());
    output.WriteElement(u"RequireProjectLeaderApproval",
                        VSQLBit::VSQLBitFromValue(project.GetApprovalRequired()));
    const VBLDateRange expenses = project.GetExpenseEntryDateRange();
    output.WriteElement(u"ExpenseEntryStartDate", expenses.GetStartDate());
    output.WriteElement(u"ExpenseEntryEndDate", expenses.GetEndDate());
    VBLMoney estimate = project.GetEstimatedExpenses();
    WriteMoney(output, estimate, u"EstimatedExpense");
    VBLProjectExpenseTypeSet types = project.GetExpenseTypeSet();
    for (unsigned int i = 0; i < types.GetCount(); ++i)
        output.WriteElement(u"AllowedExpenseTypeId", types.GetObject(i).GetId());
    VBLRoleSet roles = project.GetRoleSet();
    for (unsigned int i = 0; i < roles.GetCount(); ++i)
        output.WriteElement(u"ProjectRoleId", roles.GetObject(i).GetId());
    output.EndElement();
}

void VApiHandler::ProjectAdd(VXmlCallbackDocument& command) {
    command.EnterElement();
    HasPermission(String(u"AddProjects"), true);
    VBLProject project(m_request.database);
    RunTranslated([&] {
        project.SetName(ReadChildText(command, u"Name", false));
        command.ResetCurrent();
        while (command.FindNextElement(nullptr))
            ApplyProjectElement(command, project, true);
        project.Save();
    });
    AnswerSaved(project.GetId(), [&] { WriteProject(project); });
}

void VApiHandler::ProjectMod(VXmlCallbackDocument& command) {
    command.EnterElement();
    const VSQLDatum id =
        ReadRequiredReference(GetContextRef(), command, u"ProjectRef", &ReadProjectRef);
    VBLProject project(m_request.database, id);
    RunTranslated([&] {
        project.LoadProject();
        command.ResetCurrent();
        while (command.FindNextElement(nullptr))
            ApplyProjectElement(command, project, false);
        project.Save();
    });
    AnswerSaved(project.GetId(), [&] { WriteProject(project); });
}

void VApiHandler::ProjectDel(VXmlCallbackDocument& command) {
    command.EnterElement();
    const VSQLDatum id =
        ReadRequiredReference(GetContextRef(), command, u"ProjectRef", &ReadProjectRef);
    VBLProject project(m_request.database, id);
    CheckObjectPermission(String(u"DeleteAllProjects"), *this, String(u"DeleteProjects"), project,
                          true);
    try {
        project.Delete();
    } catch (const VException& e) {
        TranslateObjectException(e);
        throw;
    }
    WriteCommandResult(VApiStatus());
}

void VApiHandler::UpdateCalculatedValues(VXmlCallbackDocument& command) {
    command.EnterElement();
    while (command.FindNextElement(nullptr)) {
        if (!Named(command.GetName(), u"ProjectRef"))
            continue;
        VSQLDatum id = VSQLReference(SQL_NULLABLE);
        ReadProjectRef(GetContextRef(), id, command, false);
        VBLProject project(m_request.database, id);
        try {
            project.LoadProject();
            CheckObjectPermission(String(u"DeleteAllProjects"), *this, String(u"DeleteProjects"),
                                  project, true);
            project.UpdateRollUp();
        } catch (const VException& e) {
            TranslateObjectException(e);
            throw;
        }
    }
    WriteCommandResult(VApiStatus());
}

void VApiHandler::ProjectRoleQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    auto write = [&](VBLRole& role, bool details) {
        VXmlOutput& output = *m_output;
        output.StartElement(u"ProjectRole");
        output.OpenChildren();
        output.WriteElement(u"Id", role.GetId());
        if (details) {
            output.StartElement(u"Name", role.GetName().GetText());
            output.StartElement(u"Description", role.GetDescription().GetText());
            VBLMoney rate = role.GetRate();
            WriteMoney(output, rate, u"DefaultBillingRate");
            output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!role.GetDisabled()));
        }
        output.EndElement();
    };
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    RunObjectQuery(
        command, fields, u"XMLAPI_ProjectRole", nullptr,
        [&] {
            VBLRole role(database);
            write(role, true);
        },
        [&](const Row& row) {
            VBLRole role(database, row.GetField(u"Id"));
            write(role, detailed);
        });
}

void VApiHandler::ProjectQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    command.EnterElement();
    if (command.FindNextElement(u"DefaultInformation")) {
        VBLProject project(database);
        WriteCommandResult(VApiStatus());
        m_output->OpenChildren();
        WriteProject(project);
        return;
    }
    command.ResetCurrent();
    if (!command.FindNextElement(u"SearchParam")) {
        WriteCommandResult(VApiStatus());
        return;
    }
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    fields.Add(u"Code", TYPE_CHAR, nullptr, u"Code");
    fields.Add(u"ClientId", TYPE_REFERENCE, &ReadClientRef, u"ClientRef");
    fields.Add(u"ProjectLeaderUserId", TYPE_REFERENCE, &ReadUserRef, u"ProjectLeaderUserRef");
    fields.Add(u"ClientRepUserId", TYPE_REFERENCE, &ReadUserRef, u"ClientRepUserRef");
    fields.Add(u"RequireProjectLeaderApproval", TYPE_BIT, nullptr, u"RequireProjectLeaderApproval");
    if (m_version >= 3)
        fields.Add(u"ClientBillingAllocationMethod", TYPE_CHAR, nullptr,
                   u"ClientBillingAllocationMethod");
    VSQLQuery condition;
    BuildSearchCondition(condition, GetContextRef(), command, fields, String(u"and"));

    // The views repeat a project once per client it has (and per detail): each project is
    // written once, each of its details once, in the order the rows come.
    const VSQLSortOrder order =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Name"), VSQLSortField(u"Id")});
    struct Detail {
        const char16_t* view;
        const char16_t* column;
        std::unique_ptr<VSQLRowSet> rows;
        int next = 0;
        // The distinct non-null values of the project at the walk's position.
        std::vector<VSQLDatum> Take(int64_t project) {
            std::vector<VSQLDatum> values;
            std::set<int64_t> seen;
            for (; next < rows->GetRowCount(); ++next) {
                const Row& row = rows->GetRow(next);
                if (row.GetField(u"Id").Value() != project)
                    break;
                const VSQLDatum& value = row.GetField(column);
                if (!value.IsNull() && seen.insert(value.Value()).second)
                    values.push_back(value);
            }
            return values;
        }
    };
    std::vector<Detail> details;
    details.push_back({u"XMLAPI_Proj_ProjectClient", u"ProjClnt_ClientId", nullptr});
    if (detailed) {
        details.push_back({u"XMLAPI_Proj_AllowedExpenseType", u"AllowedExpenseTypeId", nullptr});
        details.push_back({u"XMLAPI_Proj_ProjectRole", u"ProjectRoleId", nullptr});
    }
    for (Detail& detail : details) {
        detail.rows = std::make_unique<VSQLRowSet>(database, detail.view);
        detail.rows->Select(condition, &order);
    }
    VSQLRowSet projects(database, u"XMLAPI_Project");
    projects.Select(condition, &order);

    WriteCommandResult(VApiStatus());
    VXmlOutput& output = *m_output;
    output.OpenChildren();
    std::set<int64_t> written;
    for (int i = 0; i < projects.GetRowCount(); ++i) {
        const Row& row = projects.GetRow(i);
        const int64_t id = row.GetField(u"Id").Value();
        if (!written.insert(id).second)
            continue;
        const String method = row.GetField(u"ClientBillingAllocationMethod").IsNull()
                                  ? String()
                                  : row.GetField(u"ClientBillingAllocationMethod").ValueString();
        std::vector<std::vector<VSQLDatum>> values;
        for (Detail& detail : details)
            values.push_back(detail.Take(id));
        auto writeClient = [&](const VSQLDatum& client, bool percentage) {
            output.StartElement(u"ProjectClient");
            output.OpenChildren();
            output.WriteElement(u"ClientId", client);
            if (!detailed || m_version >= 6)
                output.StartElement(u"ClientName", VBLClient(database, client).GetName().GetText());
            if (percentage) {
                VBLProjectClientSet clients =
                    VBLProject(database, row.GetField(u"Id")).GetClientSet();
                output.WriteElement(u"BillingPercentage",
                                    clients.GetObjectByKey(client).GetBillingPercentage());
            }
            output.EndElement();
        };
        output.StartElement(u"Project");
        output.OpenChildren();
        output.WriteElement(u"Id", row.GetField(u"Id"));
        output.WriteElement(u"Name", row.GetField(u"Name"));
        if (!detailed) {
            if (m_version >= 3)
                output.WriteElement(u"ClientBillingAllocationMethod",
                                    row.GetField(u"ClientBillingAllocationMethod"));
            for (const VSQLDatum& client : values[0])
                writeClient(client, false);
            output.EndElement();
            continue;
        }
        output.WriteElement(u"Code", row.GetField(u"Code"));
        output.WriteElement(u"Description", row.GetField(u"Description"));
        if (!method.IsEmpty())
            output.StartElement(u"ClientBillingAllocationMethod", method.GetText());
        if (m_version >= 3) {
            for (const VSQLDatum& client : values[0])
                writeClient(client, Named(method, u"ClientCostAllocation"));
        } else {
            output.WriteElement(u"ClientId",
                                values[0].empty() ? VSQLReference(SQL_NULLABLE) : values[0][0]);
        }
        for (const char16_t* column : {u"ProjectLeaderUserId", u"ClientRepUserId"})
            if (!row.GetField(column).IsNull())
                output.WriteElement(column, row.GetField(column));
        output.WriteElement(u"RequireProjectLeaderApproval",
                            row.GetField(u"RequireProjectLeaderApproval"));
        // The open ends of the range are written empty.
        output.WriteElement(
            u"ExpenseEntryStartDate",
            VSQLDateMin::VSQLDateMinFromValue(row.GetField(u"ExpenseEntryStartDate").ValueDate()));
        output.WriteElement(
            u"ExpenseEntryEndDate",
            VSQLDateMax::VSQLDateMaxFromValue(row.GetField(u"ExpenseEntryEndDate").ValueDate()));
        if (!row.GetField(u"EstimatedExpense_CurrencyId").IsNull() &&
            !row.GetField(u"EstimatedExpense_Amount").IsNull()) {
            output.StartElement(u"EstimatedExpense");
            output.OpenChildren();
            output.WriteElement(u"CurrencyId", row.GetField(u"EstimatedExpense_CurrencyId"));
            output.WriteElement(u"Amount", row.GetField(u"EstimatedExpense_Amount"));
            output.EndElement();
        }
        for (const VSQLDatum& type : values[1])
            output.WriteElement(u"AllowedExpenseTypeId", type);
        for (const VSQLDatum& role : values[2])
            output.WriteElement(u"ProjectRoleId", role);
        output.EndElement();
    }
}
