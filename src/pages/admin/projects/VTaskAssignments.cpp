#include "pages/admin/projects/VTaskAssignments.h"

#include "base/VTsException.h"
#include "business/projects/VBLProject.h"
#include "business/projects/VBLTask.h"
#include "data/VSQLDatum.h"
#include "server/http/VFormFieldGroup.h"

using Vantrel::String;

namespace VTaskAssignments {

namespace {

[[noreturn]] void InvalidEntry(const String& field) {
    throw VTsRequestException(555, (u"Invalid Entry - " + field).GetText());
}

// An absent option is false; a present one must parse as a boolean.
bool ReadOption(const VFormFieldGroup& form, const char16_t* name) {
    const VFormField& field = form.FindField(String(name));
    if (!field.IsPresent())
        return false;
    uint8_t value = 0;
    if (!field.GetBool(value))
        InvalidEntry(String(name));
    return value != 0;
}

// The leading decimal digits of the text (none: 0).
VSQLDatum LeadingId(std::u16string_view text) {
    uint32_t id = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        id = id * 10 + static_cast<uint32_t>(c - u'0');
    }
    return VSQLReference::VSQLReferenceFromValue(id);
}

// Adds the allowed members of the lists that the team lacks; true when it added any.
template <class Team, class States>
bool AddAllowed(Team& team, States& states) {
    bool added = false;
    for (unsigned int i = 0; i < states.GetCount(); ++i) {
        if (states.GetStateAt(i) != ASSIGNMENT_ALLOW)
            continue;
        const auto member = states.GetObject(i);
        if (!team.Contains(member)) {
            team.Add(member);
            added = true;
        }
    }
    return added;
}

void ExtendProjectTeam(VBLTask& task, VBLAllStateSet& everybody, VBLDepartmentStateSet& departments,
                       VBLUserStateSet& users) {
    VBLProject project = task.GetProject();
    // A task not yet placed in a stored project has no team to extend.
    if (project.IsNew())
        return;
    VBLProjectAssignmentSet team = project.GetAssignmentSet();
    VBLDepartmentAssignmentSet teamDepartments = team.GetDepartmentAssignmentSet();
    VBLUserAssignmentSet teamUsers = team.GetUserAssignmentSet();
    VBLAllAssignmentSet teamAll = team.GetAllAssignmentSet();
    bool added = AddAllowed(teamDepartments, departments);
    added = AddAllowed(teamUsers, users) || added;
    added = AddAllowed(teamAll, everybody) || added;
    if (!added)
        return;
    team.SetDepartmentAssignmentSet(teamDepartments);
    team.SetUserAssignmentSet(teamUsers);
    team.SetAllAssignmentSet(teamAll);
    project.SetAssignmentSet(team);
    project.Save();
}

} // namespace

void ReadAssignmentListBox(const VFormFieldGroup& list, const String& listName,
                           ISQLDatabase* database, VBLAllStateSet& everybody,
                           VBLDepartmentStateSet& departments, VBLUserStateSet& users, int state) {
    for (unsigned int i = 0; i < list.GetCount(); ++i) {
        const VFormField& field = list.GetAt(i);
        const String value = field.GetValue().Trim();
        const std::u16string_view text = value.GetView();
        const char16_t kind = text.empty() ? u'\0' : text.front();
        const std::u16string_view rest = text.empty() ? text : text.substr(1);
        switch (kind) {
        case u'A':
        case u'a':
            everybody.SetState(VBLAllAssignment(database), state);
            break;
        case u'D':
        case u'd':
            departments.SetState(VBLDepartmentAssignment(VBLUnit(database, LeadingId(rest))),
                                 state);
            break;
        case u'U':
        case u'u':
            users.SetState(VBLUserAssignment(VBLUser(database, LeadingId(rest))), state);
            break;
        default:
            InvalidEntry(listName + field.GetName());
        }
    }
}

void SetTaskAssignmentsFromForm(const VFormFieldGroup& form, VBLTask& task,
                                bool extendProjectTeam) {
    {
        const VFormField& wanted = form.FindField(String(u"SetTaskAssignments"));
        uint8_t value = 0;
        if (!wanted.IsPresent() || !wanted.GetBool(value) || !value)
            return;
    }
    const bool intoTask = ReadOption(form, u"Task.ApplyChangesToRootTask");
    const bool keepOptions = ReadOption(form, u"Task.NoSaveApplyReplaceState");
    const bool toSubTasks = ReadOption(form, u"Task.ApplyChangesToSubTasks");
    const bool replaceSubTasks = ReadOption(form, u"Task.ReplaceSubTaskAssignments");
    if (toSubTasks && replaceSubTasks)
        InvalidEntry(String(u"Task.ReplaceSubTaskAssignments"));

    ISQLDatabase* database = task.GetDatabase();
    VBLAllStateSet everybody;
    VBLDepartmentStateSet departments;
    VBLUserStateSet users;
    const String allowed(u"allowedlistbox");
    const String denied(u"deniedlistbox");
    ReadAssignmentListBox(form.GetSubGroup(allowed), allowed, database, everybody, departments,
                          users, ASSIGNMENT_ALLOW);
    ReadAssignmentListBox(form.GetSubGroup(denied), denied, database, everybody, departments, users,
                          ASSIGNMENT_DENY);
    const bool listed =
        everybody.GetCount() > 0 || departments.GetCount() > 0 || users.GetCount() > 0;

    if (extendProjectTeam && listed)
        ExtendProjectTeam(task, everybody, departments, users);

    VBLTaskAssignmentSet set(database);
    for (unsigned int i = 0; i < everybody.GetCount(); ++i)
        set.SetAllAssignmentState(everybody.GetObject(i), everybody.GetStateAt(i));
    for (unsigned int i = 0; i < departments.GetCount(); ++i)
        set.SetDepartmentAssignmentState(departments.GetObject(i), departments.GetStateAt(i));
    for (unsigned int i = 0; i < users.GetCount(); ++i)
        set.SetUserAssignmentState(users.GetObject(i), users.GetStateAt(i));

    // The descendants first: without the merge their changes are the differences between the
    // task's stored assignments and the lists, which the task's own change would hide. A task
    // that is not stored yet has no descendants.
    if (!task.IsNull()) {
        if (toSubTasks && listed)
            task.PropagateUserAssignments(set, false, intoTask);
        else if (replaceSubTasks)
            task.ReplaceSubtreeAssignments(set, false);
    }

    if (!intoTask)
        task.SetUserAssignments(set);
    else if (listed) {
        // Merging into a task that is not stored yet is setting its assignments: it has none.
        if (task.IsNull())
            task.SetUserAssignments(set);
        else
            task.MergeUserAssignments(set);
    }

    if (!keepOptions) {
        task.SetApplyChangesToSubTasks(toSubTasks);
        task.SetReplaceSubTaskAssignments(replaceSubTasks);
    }
}

} // namespace VTaskAssignments
