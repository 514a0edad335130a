// Approvals: a 2.x period waiting for approval gets the request of its approver on a one-step
// supervisor path; the requests and history entries that were answered become history.
#include "migrator/from2x/VMigrator23.h"

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/sql_date.h"

#include <cstdio>

using Vantrel::String;

namespace {

// The creation script's approver type of a sheet owner's supervisor.
constexpr int32_t kSupervisorApproverType = 4;
// History actions of the current schema.
constexpr int32_t kApproveAction = 2;
constexpr int32_t kRejectAction = 3;
// Rights of a sheet approver as the Permissions column keeps them.
constexpr uint32_t kView = 0x1;
constexpr uint32_t kApprove = 0x2;
constexpr uint32_t kEdit = 0x4;
// Task lines and time-off lines have separate bits, so a mask can open one kind and leave the
// other shut. SupervisorRights sets kView, kApprove and kEdit beside them as soon as either kind
// needs them.
constexpr uint32_t kAllTaskLines = 0x20000;
constexpr uint32_t kAllTimeOffLines = 0x40000;
constexpr uint32_t kApproveTaskLines = 0x80000;
constexpr uint32_t kApproveTimeOffLines = 0x100000;
constexpr uint32_t kEditTaskLines = 0x200000;
constexpr uint32_t kEditTimeOffLines = 0x400000;

} // namespace

// The three names are the path table, the request table and the column that holds the sheet's key
// in both. AskSupervisor writes through them, so one routine serves timesheets and expenses.
const VMigrator23::SheetTables VMigrator23::kTimesheetSheets{
    u"TSApprovalPath", u"TSApprovalRequest", u"ReportPeriodId"};
const VMigrator23::SheetTables VMigrator23::kExpenseSheets{u"ExpApprovalPath",
                                                           u"ExpApprovalRequest", u"ExpenseId"};

// The rights are computed first because both the new timesheet requests and the history rows store
// m_supervisorRights. The user and report period maps must already be filled, and the expense
// sheets already written, since this step looks answers and approvers up in them.
void VMigrator23::MigrateApprovals() {
    m_supervisorRights = SupervisorRights();
    Progress(u"Migrating Approval Requests");
    std::printf("     Migrating Approval Requests...          ");
    MigrateApprovalRequests();
    std::printf("\n");
    RequestExpenseApprovals();
    Progress(u"Migrating Approval History");
    std::printf("     Migrating Approval History...          ");
    // ApprovalHistory is optional in a 2.x source. Without it, history consists of the answered
    // requests that MigrateApprovalRequests has already appended to the same TSHistory table.
    if (Source().GetCatalog()->FindTableIfAny(u"ApprovalHistory") != -1)
        CopyTable(&VMigrator23::MapApprovalHistoryRow, u"ApprovalHistory", u"TSHistory");
    else
        std::printf("\n");
}

// Builds the Permissions mask from the flags of the supervisor's ApproverType row. With
// ApproveTask alone the result is 0x1 + 0x2 + 0x20000 + 0x80000 = 0xA0003, and EditTask raises it
// to 0x2A0007. If neither approve flag is set the mask is 0.
uint32_t VMigrator23::SupervisorRights() {
    // What the supervisor's approver type lets an approver do on the whole sheet.
    VSQLRowSet types(&Destination(), u"ApproverType");
    const VSQLQuery supervisor = WhereEqual(u"Id", IntValue(kSupervisorApproverType));
    ReadFirst(types, &supervisor);
    const Row& type = types.GetRow(0);
    auto holds = [&](const char16_t* column) { return type.GetField(column).ValueBit() != 0; };
    uint32_t mask = 0;
    if (holds(u"ApproveTask")) {
        mask |= kView | kApprove | kAllTaskLines | kApproveTaskLines;
        // Editing is looked at only inside the approve branch, so an edit flag without its approve
        // flag grants nothing.
        if (holds(u"EditTask"))
            mask |= kEdit | kEditTaskLines;
    }
    // The two kinds are joined by OR, so the shared view and approve bits may be set twice without
    // harm. ApproveTimeOff alone gives 0x140003, and both approve flags together give 0x1E0003.
    if (holds(u"ApproveTimeOff")) {
        mask |= kView | kApprove | kAllTimeOffLines | kApproveTimeOffLines;
        if (holds(u"EditTimeOff"))
            mask |= kEdit | kEditTimeOffLines;
    }
    return mask;
}

// Works in two passes over the source: periods still waiting get an approver and an open request,
// then answered requests are appended to history. In the 2.x tables status 0 is waiting, whereas
// waiting destination expense sheets are found by status 1.
void VMigrator23::MigrateApprovalRequests() {
    VSQLSortOrder latest;
    latest.Parse(u"-SubmitedOn");
    const VSQLQuery waiting = WhereEqual(u"ApprovalStatus", IntValue(0));
    ForEachSourcePage(u"UserReportPeriod", &waiting, nullptr, kPage, [&](VSQLRowSet& page) {
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& userPeriod = page.GetRow(i);
            const std::optional<int32_t> period =
                FindMappedField(m_userReportPeriods, userPeriod, u"Id");
            if (!period)
                ReportDroppedRecord(u"Invalid Report Period Id", userPeriod);
            // The destination period was written by an earlier step under a new key, so it is
            // fetched again by the mapped id to have its approver filled in.
            VSQLRowSet periods(&Destination(), u"ReportPeriod");
            const VSQLQuery ofPeriod = WhereEqual(u"Id", IntValue(*period));
            ReadFirst(periods, &ofPeriod);
            Row& destination = periods.GetRow(0);
            // The approver of the latest pending request, else the owner's supervisor.
            std::optional<int32_t> approver;
            // LastSaved stands in as the submission date until a pending request with a migrated
            // approver supplies its own SubmitedOn.
            VSQLDatum submitted = userPeriod.GetField(u"LastSaved");
            const VSQLQuery pending = WhereAnd(
                WhereEqual(u"UserReportPeriodId", IntValue(userPeriod.GetField(u"Id").ValueInt())),
                WhereEqual(u"ApprovalStatus", IntValue(0)));
            ForEachSourcePage(u"ApprovalRequest", &pending, &latest, kPage, [&](VSQLRowSet& asks) {
                // Requests arrive newest first, and the loop stops at the first approver found in
                // m_userIds. If the newest request names a user who was not migrated, the next
                // older one is tried, and its date is taken along with its approver.
                for (int r = 0; r < asks.GetRowCount() && !approver; ++r) {
                    approver = FindMappedField(m_userIds, asks.GetRow(r), u"ApproverId");
                    if (approver)
                        submitted = asks.GetRow(r).GetField(u"SubmitedOn");
                }
            });
            // The supervisor is asked only if m_timesheetApprovals is nonzero. When it is zero and
            // no pending request gave an approver, the period falls through to the approved case
            // below.
            if (!approver && m_timesheetApprovals != 0) {
                VSQLRowSet supervisors(&Destination(), HierarchyTable());
                // The lookup uses the destination row's UserId, because the hierarchy table read
                // here is the destination's and holds its keys, not those of 2.x.
                const VSQLQuery ofUser = WhereEqual(u"UserId", destination.GetField(u"UserId"));
                supervisors.Select(&ofUser, nullptr, 0, 1);
                if (supervisors.GetRowCount() > 0)
                    approver = supervisors.GetRow(0).GetField(u"SupervisorId").ValueInt();
            }
            // The approver column is named differently among destination schemas, so the row
            // itself is asked which one it has.
            const char16_t* approverColumn =
                destination.FindFieldIndex(u"ApproverId") != -1 ? u"ApproverId" : u"SupervisorId";
            if (!approver) {
                // Nobody is left to answer: the period counts as approved.
                destination.GetField(u"ApprovalStatus").SetValue(2);
                // The approver is cleared together with the status change, so an approved period
                // does not keep pointing at someone. The continue then skips AskSupervisor, and no
                // path or request is created.
                destination.GetField(approverColumn).Null();
                periods.Update();
                continue;
            }
            destination.GetField(approverColumn).SetValue(*approver);
            periods.Update();
            // A date is needed from here on, since AskSupervisor derives the due date from it. The
            // current time is used when neither LastSaved nor the chosen request had one.
            if (submitted.IsNull())
                submitted = NowValue();
            AskSupervisor(kTimesheetSheets, *period, *approver, submitted, m_supervisorRights);
        }
    });
    // Requests that were answered are history now.
    const VSQLQuery answered = WhereOr(WhereEqual(u"ApprovalStatus", IntValue(1)),
                                       WhereEqual(u"ApprovalStatus", IntValue(2)));
    // Status 1 and 2 are the two answers; AppendHistoryRow turns 2 into a rejection and 1 into an
    // approval. Rows are gathered per page and inserted together, and the insert is skipped when
    // no request of the page could be mapped.
    ForEachSourcePage(u"ApprovalRequest", &answered, nullptr, kPage, [&](VSQLRowSet& page) {
        VSQLRowSet history(&Destination(), u"TSHistory");
        for (int i = 0; i < page.GetRowCount(); ++i)
            AppendHistoryRow(page.GetRow(i), history);
        if (history.GetRowCount() > 0)
            history.Insert(0);
    });
}

// Reads the destination's own Expense rows, so it must run after the expenses were copied, when
// AddExpenseSheet has set their status, supervisor and submission date.
void VMigrator23::RequestExpenseApprovals() {
    // Sheets waiting for approval ask the owner's supervisor, who 2.x expenses went to.
    VSQLRowSet types(&Destination(), u"ApproverType");
    const VSQLQuery supervisor = WhereEqual(u"Id", IntValue(kSupervisorApproverType));
    ReadFirst(types, &supervisor);
    // Expenses have no separate line kinds, so only the low three bits are used: 0 without
    // ApproveExpense, 3 with it, and 7 when EditExpense is set too.
    uint32_t rights = 0;
    if (types.GetRow(0).GetField(u"ApproveExpense").ValueBit() != 0)
        rights = kView | kApprove |
                 (types.GetRow(0).GetField(u"EditExpense").ValueBit() != 0 ? kEdit : 0);
    const VSQLQuery waiting = WhereEqual(u"ApprovalStatus", IntValue(1));
    VSQLRowSet sheets(&Destination(), u"Expense");
    sheets.Select(&waiting, nullptr, 0, -1);
    for (int i = 0; i < sheets.GetRowCount(); ++i) {
        Row& sheet = sheets.GetRow(i);
        const VSQLDatum& approver = sheet.GetField(u"SupervisorId");
        // The approval is written through a second rowset that holds just this sheet, while the
        // outer one stays a list to walk. SupervisorId is already null here, so there is no
        // approver to clear.
        if (approver.IsNull()) {
            // Nobody is left to answer: the sheet counts as approved.
            VSQLRowSet one(&Destination(), u"Expense");
            const VSQLQuery ofSheet = WhereEqual(u"Id", sheet.GetField(u"Id"));
            ReadFirst(one, &ofSheet);
            one.GetRow(0).GetField(u"ApprovalStatus").SetValue(2);
            one.Update();
            continue;
        }
        const VSQLDatum& submitted = sheet.GetField(u"SubmittedOn");
        AskSupervisor(kExpenseSheets, sheet.GetField(u"Id").ValueInt(), approver.ValueInt(),
                      submitted.IsNull() ? NowValue() : submitted, rights);
    }
}

// Needs a submission date that is not null. The path row and the request carry the same sheet key
// and NodeId 1, which ties the request to the step it answers.
void VMigrator23::AskSupervisor(const SheetTables& tables, int32_t sheet, int32_t approver,
                                const VSQLDatum& submitted, uint32_t rights) {
    // A path of one step, the supervisor's, not approved yet.
    VSQLRowSet path(&Destination(), tables.path);
    Row& node = *path.AddRow();
    node.GetField(tables.sheetColumn).SetValue(sheet);
    node.GetField(u"NodeId").SetValue(1);
    // The step leads to itself, as there is no second node in the path to go on to.
    node.GetField(u"ToNodeId").SetValue(1);
    node.GetField(u"ApproverTypeId").SetValue(kSupervisorApproverType);
    node.GetField(u"AndOr").SetValue(1);
    node.GetField(u"IsApproved").SetBit(0);
    path.Insert(0);
    VSQLRowSet requests(&Destination(), tables.requests);
    Row& request = *requests.AddRow();
    request.GetField(tables.sheetColumn).SetValue(sheet);
    request.GetField(u"EffectiveDate").Assign(submitted);
    request.GetField(u"ApproverId").SetValue(approver);
    request.GetField(u"NodeId").SetValue(1);
    request.GetField(u"ApproverTypeId").SetValue(kSupervisorApproverType);
    // The due date counts whole days from the day of submission. With m_dueDays at 5, a sheet
    // submitted on 3 March at 14:30 is due on 8 March, while EffectiveDate keeps the time.
    VSQLDatum due = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    due.SetValue(submitted.ValueDateTime().Date());
    due.AddDays(m_dueDays);
    request.GetField(u"DueDate").Assign(due);
    request.GetField(u"Permissions").SetValue(rights);
    request.GetField(u"IsForwardGenerated").SetBit(0);
    requests.Insert(0);
}

// Returns how many rows it added for one source row, 1 or 0. The progress count goes up in both
// cases, because a dropped row has been dealt with too.
int VMigrator23::MapApprovalHistoryRow(const Row& source, VSQLRowSet& destination) {
    ++m_current;
    return AppendHistoryRow(source, destination) ? 1 : 0;
}

// Serves both answered requests and ApprovalHistory rows, which share the columns read here. The
// return value tells whether a row was added.
bool VMigrator23::AppendHistoryRow(const Row& source, VSQLRowSet& destination) {
    // Answers whose period or approver was not migrated have nobody to belong to.
    const std::optional<int32_t> period =
        FindMappedField(m_userReportPeriods, source, u"UserReportPeriodId");
    const std::optional<int32_t> approver = FindMappedField(m_userIds, source, u"ApproverId");
    // The check comes before AddRow, so a dropped answer leaves no half-filled row behind to be
    // inserted with the others.
    if (!period || !approver)
        return false;
    Row& row = *destination.AddRow();
    row.GetField(u"ReportPeriodId").SetValue(*period);
    const VSQLDatum& updated = source.GetField(u"UpdateDate");
    row.GetField(u"EffectiveDate").Assign(updated.IsNull() ? NowValue() : updated);
    const VSQLDatum& status = source.GetField(u"ApprovalStatus");
    // Only status 2 counts as a rejection. Status 1, a null or another value is recorded as an
    // approval: 2 becomes action 3, and 1 or null becomes action 2.
    const bool rejected = !status.IsNull() && status.ValueInt() == 2;
    row.GetField(u"Action").SetValue(rejected ? kRejectAction : kApproveAction);
    row.GetField(u"ActualUserId").SetValue(*approver);
    row.GetField(u"UserId").SetValue(*approver);
    row.GetField(u"ApproverTypeId").SetValue(kSupervisorApproverType);
    const VSQLDatum& comments = source.GetField(u"Comments");
    row.GetField(u"ApprovalComments").SetValue(comments.IsNull() ? String() : comments.Format());
    row.GetField(u"SheetHours").SetFromText(u"0");
    // The rights the answer was given with, which the approval workflow reads back.
    row.GetField(u"Permissions").SetValue(m_supervisorRights);
    // An answer closes the submission it answers.
    row.GetField(u"IsLastSubmit").SetBit(1);
    row.GetField(u"IsForwardGenerated").SetBit(0);
    row.GetField(u"IsValid").SetBit(1);
    return true;
}

// Destination catalogs differ in how they spell this table, and the second spelling is returned
// without a check of its own. CopyExpenses uses the same answer to find supervisors.
const char16_t* VMigrator23::HierarchyTable() {
    return Destination().GetCatalog()->FindTableIfAny(u"UserHierarchy") != -1 ? u"UserHierarchy"
                                                                              : u"UserHiearchy";
}
