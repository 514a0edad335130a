// The project team and task assignment commands of the XML API. A project's team is everybody,
// departments and users, each with the rate types it may book under; a task allows or denies
// members of its project's team. Removing a member from the team also removes its entries from
// every task of the project; an entry set on a task makes its member one of the team.
//
// Both change commands save once, after every element has been applied, inside the command's
// transaction: a failure leaves nothing of the command behind.
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiText.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "business/organisation/VBLDepartment.h"
#include "business/people/VBLUser.h"
#include "business/projects/VBLAssignment.h"
#include "business/projects/VBLBilling.h"
#include "business/projects/VBLProject.h"
#include "business/projects/VBLRole.h"
#include "business/projects/VBLTask.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VXmlOutput.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

using ApiText::Named;

// The lists of rate types: a department's, a user's and everybody's.
enum ListKind { DEPARTMENT_LIST = 0, USER_LIST = 1, ALL_LIST = 2 };

// The kind of team member an element names, and its object.
struct Member {
    enum Kind { ALL, DEPARTMENT, USER } kind;
    VSQLDatum id;
};

// The member's key in the project's sets and in a task's: its Id, or the everybody key.
template <class Apply>
void ForMember(ISQLDatabase* database, const Member& member, Apply apply) {
    switch (member.kind) {
    case Member::ALL:
        apply(VBLAllAssignment(database));
        break;
    case Member::DEPARTMENT:
        apply(VBLDepartmentAssignment(VBLDepartment(database, member.id)));
        break;
    case Member::USER:
        apply(VBLUserAssignment(VBLUser(database, member.id)));
        break;
    }
}

// Adds the member to the project's team, or removes it; nothing is stored when nothing changes.
void ChangeTeam(VBLProject& project, const Member& member, bool add) {
    VBLProjectAssignmentSet team = project.GetAssignmentSet();
    auto change = [&](auto set, auto assignment, auto store) {
        if (set.Contains(assignment) == add)
            return;
        add ? void(set.Add(assignment)) : void(set.Remove(assignment));
        (team.*store)(set);
        project.SetAssignmentSet(team);
    };
    ForMember(team.GetDatabase(), member, [&](const auto& assignment) {
        using T = std::decay_t<decltype(assignment)>;
        if constexpr (std::is_same_v<T, VBLAllAssignment>)
            change(team.GetAllAssignmentSet(), assignment,
                   &VBLProjectAssignmentSet::SetAllAssignmentSet);
        else if constexpr (std::is_same_v<T, VBLDepartmentAssignment>)
            change(team.GetDepartmentAssignmentSet(), assignment,
                   &VBLProjectAssignmentSet::SetDepartmentAssignmentSet);
        else
            change(team.GetUserAssignmentSet(), assignment,
                   &VBLProjectAssignmentSet::SetUserAssignmentSet);
    });
}

// The task's entry of the member: removed (state < 0) or set to the state. False when the task
// had no such entry to remove.
bool ChangeTaskEntry(VBLTaskAssignmentSet& entries, const Member& member, int state) {
    bool held = false;
    ForMember(entries.GetDatabase(), member, [&](const auto& assignment) {
        using T = std::decay_t<decltype(assignment)>;
        if constexpr (std::is_same_v<T, VBLAllAssignment>) {
            held = entries.GetAllAssignmentSet().Contains(assignment);
            state < 0 ? entries.RemoveAllAssignment(assignment)
                      : entries.SetAllAssignmentState(assignment, state);
        } else if constexpr (std::is_same_v<T, VBLDepartmentAssignment>) {
            held = entries.GetDepartmentAssignmentSet().Contains(assignment);
            state < 0 ? entries.RemoveDepartmentAssignment(assignment)
                      : entries.SetDepartmentAssignmentState(assignment, state);
        } else {
            held = entries.GetUserAssignmentSet().Contains(assignment);
            state < 0 ? entries.RemoveUserAssignment(assignment)
                      : entries.SetUserAssignmentState(assignment, state);
        }
    });
    return held;
}

// The task's state for the member, or -1 when it holds no entry for it.
int TaskEntryState(VBLTaskAssignmentSet& entries, const Member& member) {
    int state = -1;
    ForMember(entries.GetDatabase(), member, [&](const auto& assignment) {
        using T = std::decay_t<decltype(assignment)>;
        auto of = [&](auto set) {
            if (set.Contains(assignment))
                state = set.GetState(assignment);
        };
        if constexpr (std::is_same_v<T, VBLAllAssignment>)
            of(entries.GetAllAssignmentSet());
        else if constexpr (std::is_same_v<T, VBLDepartmentAssignment>)
            of(entries.GetDepartmentAssignmentSet());
        else
            of(entries.GetUserAssignmentSet());
    });
    return state;
}

// The member an element names by its required "DepartmentRef" (by Id only) or "UserRef"; the
// cursor is back on the element's first child.
Member ReadMember(const VApiContextRef& context, VXmlCallbackDocument& document,
                  Member::Kind kind) {
    Member member{kind, VSQLReference(SQL_NULLABLE)};
    if (kind == Member::DEPARTMENT)
        member.id = ReadRequiredReference(context, document, u"DepartmentRef", &ReadIdRef);
    else if (kind == Member::USER)
        member.id = ReadRequiredReference(context, document, u"UserRef", &ReadUserRef);
    document.ResetCurrent();
    return member;
}

// The billing type a "RateTypeAdd" or "RateTypeDel" names for a list of the kind.
VBLBillingType ReadRateType(const VApiContextRef& context, VXmlCallbackDocument& document,
                            ListKind list) {
    ISQLDatabase* database = context.database;
    const String type = ReadChildText(document, u"Type", false);
    if (Named(type, u"ProjectRate"))
        return VBLBillingTypeProjectRate(database);
    if (Named(type, u"ProjectRoleRate")) {
        const VSQLDatum role =
            ReadRequiredReference(context, document, u"ProjectRoleRef", &ReadProjectRoleRef);
        return VBLBillingTypeRoleRate(VBLRole(database, role));
    }
    if ((Named(type, u"UserRate") && list == USER_LIST) ||
        (Named(type, u"DepartmentRate") && list == DEPARTMENT_LIST))
        return VBLBillingTypeUserRate(database);
    ThrowTagError(API_BAD_VALUE, String(u"Type"));
}

// Each "RateTypeAdd" and "RateTypeDel" of the member element, in order, one stored change each.
void ApplyRateTypes(const VApiContextRef& context, VXmlCallbackDocument& document,
                    VBLBilling& billing, const Member& member) {
    ISQLDatabase* database = context.database;
    document.ResetCurrent();
    while (document.FindNextElement(nullptr)) {
        const String tag = document.GetName();
        const bool add = Named(tag, u"RateTypeAdd");
        if (!add && !Named(tag, u"RateTypeDel"))
            continue;
        document.EnterElement();
        auto change = [&](auto& set) {
            const VBLBillingType type =
                ReadRateType(context, document,
                             member.kind == Member::ALL          ? ALL_LIST
                             : member.kind == Member::DEPARTMENT ? DEPARTMENT_LIST
                                                                 : USER_LIST);
            add ? set.AddObject(type) : set.RemoveObject(type);
        };
        if (member.kind == Member::ALL) {
            VBLBillingTypeSet set = billing.GetAllBillingTypeSet();
            change(set);
            billing.SetAllBillingTypeSet(set);
        } else if (member.kind == Member::DEPARTMENT) {
            VBLDepartmentBillingTypeSet set =
                billing.GetDepartmentBillingTypeSet(VBLDepartment(database, member.id));
            change(set);
            billing.SetDepartmentBillingTypeSet(set);
        } else {
            VBLUserBillingTypeSet set = billing.GetUserBillingTypeSet(VBLUser(database, member.id));
            change(set);
            billing.SetUserBillingTypeSet(set);
        }
        document.LeaveElement();
    }
}

// Takes the member's entries off every task of the project, each task saved at once.
void RemoveFromTasks(ISQLDatabase* database, VBLProject& project, const Member& member) {
    VSQLRowSet tasks(database, u"Task");
    tasks.Select(WhereEqual(u"ProjectId", project.GetId()));
    for (int i = 0; i < tasks.GetRowCount(); ++i) {
        VBLTask task(database, tasks.GetRow(i).GetField(u"Id"));
        VBLTaskAssignmentSet entries(database);
        task.GetUserAssignments(entries);
        if (!ChangeTaskEntry(entries, member, -1))
            continue;
        task.SetUserAssignments(entries);
        task.SaveAll();
    }
}

void WriteRateTypes(VXmlOutput& output, VBLBillingTypeSet& set, ListKind list) {
    for (unsigned int i = 0; i < set.GetCount(); ++i) {
        const VBLBillingType type = set.GetObject(i);
        output.StartElement(u"RateType");
        output.OpenChildren();
        switch (type.GetKind()) {
        case PROJECT_RATE:
            output.StartElement(u"Type", u"ProjectRate");
            break;
        case ROLE_RATE:
            output.StartElement(u"Type", u"ProjectRoleRate");
            output.WriteElement(u"RoleId", type.GetProjectRoleId());
            break;
        default:
            output.StartElement(u"Type", list == DEPARTMENT_LIST ? u"DepartmentRate" : u"UserRate");
            break;
        }
        output.EndElement();
    }
}

void WriteAssignmentStatus(VXmlOutput& output, int state) {
    output.StartElement(u"Status", state == ASSIGNMENT_DENY ? u"Deny" : u"Allow");
}

// "Allow" 1 or "Deny" 0 from the required "Status" child of the current element.
int ReadAssignmentStatus(VXmlCallbackDocument& document) {
    const String status = ReadChildText(document, u"Status", false);
    if (Named(status, u"Allow"))
        return ASSIGNMENT_ALLOW;
    if (Named(status, u"Deny"))
        return ASSIGNMENT_DENY;
    ThrowTagError(API_BAD_VALUE, String(u"Status"));
}

} // namespace

void VApiHandler::WriteProjectTeam(VBLProject& project) {
    ISQLDatabase* database = m_request.database;
    VXmlOutput& output = *m_output;
    VBLBilling& billing = project.GetBilling();
    output.StartElement(u"ProjectTeam");
    output.OpenChildren();
    output.WriteElement(u"ProjectId", project.GetId());
    VBLProjectAssignmentSet team = project.GetAssignmentSet();
    if (team.GetAllAssignmentSet().GetCount() > 0) {
        output.StartElement(u"MemberAll");
        output.OpenChildren();
        VBLBillingTypeSet types = billing.GetAllBillingTypeSet();
        WriteRateTypes(output, types, ALL_LIST);
        output.EndElement();
    }
    VBLDepartmentAssignmentSet departments = team.GetDepartmentAssignmentSet();
    for (unsigned int i = 0; i < departments.GetCount(); ++i) {
        const VSQLDatum id = departments.GetObject(i).GetId();
        output.StartElement(u"MemberDepartment");
        output.OpenChildren();
        output.WriteElement(u"DepartmentId", id);
        VBLDepartmentBillingTypeSet types =
            billing.GetDepartmentBillingTypeSet(VBLDepartment(database, id));
        WriteRateTypes(output, types, DEPARTMENT_LIST);
        output.EndElement();
    }
    VBLUserAssignmentSet users = team.GetUserAssignmentSet();
    for (unsigned int i = 0; i < users.GetCount(); ++i) {
        const VSQLDatum id = users.GetObject(i).GetId();
        output.StartElement(u"MemberUser");
        output.OpenChildren();
        output.WriteElement(u"UserId", id);
        VBLUserBillingTypeSet types = billing.GetUserBillingTypeSet(VBLUser(database, id));
        WriteRateTypes(output, types, USER_LIST);
        output.EndElement();
    }
    output.EndElement();
}

void VApiHandler::ProjectTeamMod(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const VApiContextRef context = GetContextRef();
    command.EnterElement();
    const VSQLDatum id = ReadRequiredReference(context, command, u"ProjectRef", &ReadProjectRef);
    VBLProject project(database, id);
    RunTranslated([&] {
        project.LoadProject();
        CheckObjectPermission(String(u"EditAllProjectAssignments"), *this,
                              String(u"EditProjectAssignments"), project, true);
        command.ResetCurrent();
        while (command.FindNextElement(nullptr)) {
            const String tag = command.GetName();
            static const struct {
                const char16_t* prefix;
                Member::Kind kind;
            } kinds[] = {{u"MemberAll", Member::ALL},
                         {u"MemberDepartment", Member::DEPARTMENT},
                         {u"MemberUser", Member::USER}};
            for (const auto& kind : kinds) {
                const String prefix(kind.prefix);
                if (tag.GetLength() != prefix.GetLength() + 3 ||
                    tag.Left(prefix.GetLength()).CompareIgnoringCase(prefix) != 0)
                    continue;
                const String action = tag.Right(3);
                const bool add = Named(action, u"Add");
                if (!add && !Named(action, u"Mod") && !Named(action, u"Del"))
                    continue;
                command.EnterElement();
                const Member member = ReadMember(context, command, kind.kind);
                if (Named(action, u"Del")) {
                    ChangeTeam(project, member, false);
                    RemoveFromTasks(database, project, member);
                } else {
                    if (add)
                        ChangeTeam(project, member, true);
                    ApplyRateTypes(context, command, project.GetBilling(), member);
                }
                command.LeaveElement();
            }
        }
        project.Save();
    });
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteProjectTeam(project);
}

void VApiHandler::ProjectTeamQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    VSearchFieldMap fields;
    fields.Add(u"ProjectId", TYPE_REFERENCE, &ReadProjectRef, u"ProjectRef");
    fields.Add(u"MemberAll", TYPE_BIT, nullptr, u"MemberAll");
    fields.Add(u"MemberUser_UserId", TYPE_REFERENCE, &ReadUserRef, u"MemberUser.UserRef");
    fields.Add(u"MemberDept_DeptId", TYPE_REFERENCE, &ReadIdRef, u"MemberDepartment.DepartmentRef");
    const VSQLSortOrder order =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"ProjectId")});
    VSQLDatum last = VSQLReference(SQL_NULLABLE);
    RunObjectQuery(
        command, fields, u"XMLAPI_ProjectTeam", &order,
        [&] {
            VBLProject project(database);
            WriteProjectTeam(project);
        },
        [&](const Row& row) {
            // Each project whose team has a matching member once, with its whole team.
            const VSQLDatum& id = row.GetField(u"ProjectId");
            if (!last.IsNull() && last == id)
                return;
            last = id;
            VBLProject project(database, id);
            WriteProjectTeam(project);
        });
}

void VApiHandler::WriteTaskAssignment(VBLTask& task) {
    VXmlOutput& output = *m_output;
    output.StartElement(u"TaskAssignment");
    output.OpenChildren();
    output.WriteElement(u"TaskId", task.GetId());
    VBLTaskAssignmentSet entries(m_request.database);
    task.GetUserAssignments(entries);
    if (entries.GetAllCount() > 0) {
        output.StartElement(u"AllAssignment");
        output.OpenChildren();
        WriteAssignmentStatus(output, entries.GetAllAssignmentState(0));
        output.EndElement();
    }
    for (unsigned int i = 0; i < entries.GetDepartmentCount(); ++i) {
        output.StartElement(u"DepartmentAssignment");
        output.OpenChildren();
        output.WriteElement(u"DepartmentId", entries.GetDepartmentAssignment(i).GetId());
        WriteAssignmentStatus(output, entries.GetDepartmentAssignmentState(i));
        output.EndElement();
    }
    for (unsigned int i = 0; i < entries.GetUserCount(); ++i) {
        output.StartElement(u"UserAssignment");
        output.OpenChildren();
        output.WriteElement(u"UserId", entries.GetUserAssignment(i).GetId());
        WriteAssignmentStatus(output, entries.GetUserAssignmentState(i));
        output.EndElement();
    }
    output.EndElement();
}

void VApiHandler::TaskAssignmentMod(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const VApiContextRef context = GetContextRef();
    command.EnterElement();
    const VSQLDatum id = ReadRequiredReference(context, command, u"TaskRef", &ReadTaskRef);
    VBLTask task(database, id);
    RunTranslated([&] {
        VBLProject project = task.GetProject();
        CheckObjectPermission(String(u"EditAllProjectAssignments"), *this,
                              String(u"EditProjectAssignments"), project, true);
        VBLTaskAssignmentSet entries(database);
        task.GetUserAssignments(entries);
        command.ResetCurrent();
        while (command.FindNextElement(nullptr)) {
            const String tag = command.GetName();
            static const struct {
                const char16_t* add;
                const char16_t* del;
                Member::Kind kind;
            } kinds[] = {
                {u"AllAssignmentAdd", u"AllAssignmentDel", Member::ALL},
                {u"DepartmentAssignmentAdd", u"DepartmentAssignmentDel", Member::DEPARTMENT},
                {u"UserAssignmentAdd", u"UserAssignmentDel", Member::USER}};
            for (const auto& kind : kinds) {
                const bool add = Named(tag, kind.add);
                if (!add && !Named(tag, kind.del))
                    continue;
                command.EnterElement();
                const Member member = ReadMember(context, command, kind.kind);
                if (!add) {
                    ChangeTaskEntry(entries, member, -1);
                } else {
                    const int state = ReadAssignmentStatus(command);
                    if (TaskEntryState(entries, member) != state) {
                        ChangeTeam(project, member, true);
                        ChangeTaskEntry(entries, member, state);
                    }
                }
                command.LeaveElement();
            }
        }
        task.SetUserAssignments(entries);
        project.Save();
        task.SaveAll();
    });
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteTaskAssignment(task);
}

void VApiHandler::TaskAssignmentQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    VSearchFieldMap fields;
    fields.Add(u"TaskId", TYPE_REFERENCE, &ReadTaskRef, u"TaskRef");
    fields.Add(u"AllAssignment", TYPE_BIT, nullptr, u"AllAssignment");
    fields.Add(u"AllAssignment_Status", TYPE_CHAR, nullptr, u"AllAssignment.Status");
    fields.Add(u"UserAssignment_UserId", TYPE_REFERENCE, &ReadUserRef, u"UserAssignment.UserRef");
    fields.Add(u"UserAssignment_Status", TYPE_CHAR, nullptr, u"UserAssignment.Status");
    fields.Add(u"DeptAssignment_DeptId", TYPE_REFERENCE, &ReadIdRef,
               u"DepartmentAssignment.DepartmentRef");
    fields.Add(u"DeptAssignment_Status", TYPE_CHAR, nullptr, u"DepartmentAssignment.Status");
    const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"TaskId")});
    VSQLDatum last = VSQLReference(SQL_NULLABLE);
    RunObjectQuery(command, fields, u"XMLAPI_TaskAssignment", &order, nullptr, [&](const Row& row) {
        const VSQLDatum& id = row.GetField(u"TaskId");
        if (!last.IsNull() && last == id)
            return;
        last = id;
        VBLTask task(database, id);
        WriteTaskAssignment(task);
    });
}
