/*
 * Compares who was assigned to the changed tasks before and after, and sends each employee with a
 * difference one notice. The Ids in the change log are read first, then the changed tasks are
 * turned into a map from employee to gained and lost tasks, then one message per map entry goes
 * out, and last the rows with those Ids are deleted. The order matters, because the Ids read at
 * the start fix which rows this run may remove.
 */
#include "notify/TaskAssignmentNotices.h"

#include "base/VStringPairSet.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "notify/ReminderMacros.h"
#include "notify/ReminderSupport.h"
#include "notify/VNotificationService.h"
#include "notify/VNotificationTypes.h"
#include "notify/VReminderTable.h"
#include "notify/VUserTaskChangeMap.h"

#include <algorithm>
#include <set>
#include <vector>

using Vantrel::String;
using namespace ReminderSupport;

namespace TaskAssignmentNotices {

namespace {

constexpr int noticeTemplate = VNotificationTypes::TaskAssignmentsChanged;
constexpr const char16_t* changeLog = u"TaskUserAssignmentsChanges";
// Log rows removed per statement.
constexpr size_t deleteBlock = 256;

// The users the procedure view lists for the task.
std::set<uint32_t> UsersOf(const VReminderRun& run, const char16_t* view, const VSQLDatum& task) {
    VSQLRowSet rows(&run.database, view);
    rows.Select(WhereEqual(u"TaskId", task));
    // A set, so that a user listed twice for a task counts once and comparing before with after is
    // a simple lookup.
    std::set<uint32_t> users;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const VSQLDatum& user = rows.GetRow(i).GetField(u"UserId");
        if (!user.IsNull())
            users.insert(user.Value());
    }
    return users;
}

// The entry of the user, made when it has none.
TaskAssignmentChange& EntryOf(VUserTaskChangeMap& changes, uint32_t userId) {
    // Adding first is what allows the result of Find to be used without a null check.
    changes.Add(userId);
    return changes.Find(userId)->change;
}

// A task counts when time may be entered on it and it is not closed itself.
bool Counts(const Row& task) {
    // Null leans towards counting: a null TimeEntryAllowed means allowed and a null Closed means
    // open. With TimeEntryAllowed null and Closed 0 the task counts; with Closed 1 it does not.
    const VSQLDatum& allowed = task.GetField(u"TimeEntryAllowed");
    const VSQLDatum& closed = task.GetField(u"Closed");
    return (allowed.IsNull() || allowed.ValueBit() != 0) &&
           (closed.IsNull() || closed.ValueInt() <= 0);
}

// The Ids of the change log as it stands: only these rows are removed at the end, so that a
// change logged while the notices go out waits for the next run.
std::vector<VSQLDatum> LoggedChanges(const VReminderRun& run) {
    VSQLFieldList only;
    only.AddField(u"Id");
    VSQLRowSet rows(&run.database, changeLog, only);
    rows.Select(WhereIsNotNull(u"Id"));
    std::vector<VSQLDatum> ids;
    ids.reserve(rows.GetRowCount());
    for (int i = 0; i < rows.GetRowCount(); ++i)
        ids.push_back(rows.GetRow(i).GetField(u"Id"));
    return ids;
}

void RemoveChanges(const VReminderRun& run, const std::vector<VSQLDatum>& ids) {
    // With 600 Ids the blocks start at 0, 256 and 512 and hold 256, 256 and 88 Ids; an empty list
    // runs no statement.
    for (size_t start = 0; start < ids.size(); start += deleteBlock) {
        VOwnedRecordArray<VSQLDatum> block;
        for (size_t i = start; i < std::min(ids.size(), start + deleteBlock); ++i)
            block.Add(new VSQLDatum(ids[i]));
        run.database.DeleteWhere(changeLog, MakeWhereColumnInList(u"Id", block));
    }
}

} // namespace

void SendTaskAssignmentNotices(const VReminderRun& run) {
    NotificationTemplateSettings settings;
    if (!InItsHour(run, noticeTemplate, settings))
        return;
    const std::vector<VSQLDatum> logged = LoggedChanges(run);
    if (logged.empty())
        return;

    VSQLRowSet changedTasks(&run.database, u"vTUA_ChangedTasks");
    changedTasks.Select();
    VUserTaskChangeMap changes;
    for (int i = 0; i < changedTasks.GetRowCount(); ++i) {
        const Row& task = changedTasks.GetRow(i);
        if (!Counts(task))
            continue;
        const VSQLDatum& taskId = task.GetField(u"TaskId");
        const int id = static_cast<int>(taskId.Value());
        const std::set<uint32_t> before = UsersOf(run, u"pTaskUserAssignments_before", taskId);
        const std::set<uint32_t> after = UsersOf(run, u"pTaskUserAssignments_after", taskId);
        // Just the differences are recorded: with users 1 and 2 before and 2 and 3 after, user 1
        // gets the task as removed, user 3 gets it as added, and user 2 gets no entry for it.
        for (const uint32_t user : before)
            if (!after.count(user))
                EntryOf(changes, user).removed.AppendCopy(id);
        for (const uint32_t user : after)
            if (!before.count(user))
                EntryOf(changes, user).added.AppendCopy(id);
    }

    const String url = Preference(run, u"OrvaneURL");
    for (VUserTaskChangeMap::Entry* entry = changes.First(); entry; entry = changes.Next()) {
        const VSQLDatum userId = VSQLReference::VSQLReferenceFromValue(entry->userId);
        // The notice's own sets: the batch's macros of the day are not part of it.
        VStringPairSet text;
        VStringPairSet html;
        text.SetString(u"$URL", url);
        // The address is escaped in the link's target as well as in its text, since a quote in it
        // would otherwise end the attribute early.
        html.SetString(u"$URL", u"<a href=\"" + Html(url) + u"\">" + Html(url) + u"</a>");
        ReminderMacros::SetEmployeeNameMacros(run.database, userId, text, html);
        if (run.context && run.context->GetSystemContext())
            ReminderMacros::BuildTaskAssignmentTables(*run.context->GetSystemContext(),
                                                      LanguageOf(run, userId), run.database,
                                                      entry->change, changedTasks, text, html);
        run.service.SendTemplate(run.database, noticeTemplate, userId, &text, &html);
    }
    // Comes after the sending, so that an exception on the way leaves the log for the next run. It
    // is also reached when no employee had a difference, which keeps settled rows from being read
    // again.
    RemoveChanges(run, logged);
}

void Register() {
    VReminderTable::Register(noticeTemplate, SendTaskAssignmentNotices);
}

} // namespace TaskAssignmentNotices
