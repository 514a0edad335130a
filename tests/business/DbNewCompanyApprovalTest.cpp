// Approvals in a company that has only what a new company starts with (tables, views and
// initial rows): its people, their supervisors, roles and approval paths are set up through the
// business objects alone. A supervisor step waits for the supervisor and the supervisor
// approves; a step that nobody may act on is approved by the system with the reason in its
// history row; the shipped weekly period, time-off codes and expense types are there to use.
#include "business/BusinessTestValues.h"
#include "business/ChainPathMaker.h"
#include "business/CompanyContext.h"
#include "business/approval/VBLApprovalRights.h"
#include "business/approval/VBLApproverType.h"
#include "business/base/VBLClock.h"
#include "business/configuration/VBLPermission.h"
#include "business/expensesheet/VBLExpenseApprovers.h"
#include "business/organisation/VBLUserTimesheetPeriod.h"
#include "business/people/VBLUser.h"
#include "business/people/VBLUserDatedAssignment.h"
#include "business/timeoff/VBLTimeOffRequest.h"
#include "business/timeoff/VBLTimeOffRequestApprovers.h"
#include "business/timesheet/VBLTimesheet.h"
#include "business/timesheet/VBLTimesheetApprovers.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/catalogue/InitialRows.h"
#include "data/database/DbFixture.h"

#include <memory>
#include <set>
#include <string>

namespace {

// One history row of a sheet, as stored.
struct HistoryRow {
    int action = 0;
    VSQLDatum userId;
    VSQLDatum approverTypeId;
    std::u16string comments;
};

class DbNewCompanyApproval : public LiveDatabase {
protected:
    void SetUp() override {
        LiveDatabase::SetUp();
        if (!company)
            return;
        context = OpenCompanyContext(*company);
        udb = context->GetProxy(0);
        supervisorType = IdWhere(u"ApproverType", WhereEqual(u"ApproverRole", Int(3)));
        administratorRole = IdWhere(u"Role", WhereEqual(u"Name", Char(u"Administrator")));
        employeeRole = IdWhere(u"Role", WhereEqual(u"Name", Char(u"Employee")));
    }
    void TearDown() override {
        context.reset();
        LiveDatabase::TearDown();
    }
    TestScripts CompanyScripts(SchemaDialect dialect) override {
        return {GetCreateTablesScript(dialect), GetCreateViewsScript(dialect),
                GetInitialRowsScript(dialect)};
    }

    static VSQLDatum Char(const char16_t* text) { return VSQLChar::VSQLCharFromValue(text); }
    static VSQLDatum Int(int value) { return VSQLInt::VSQLIntFromValue(value); }

    // The Id of the only row of the table that matches.
    VSQLDatum IdWhere(const char16_t* table, const VSQLQuery& condition) {
        VSQLRowSet rows(proxies[1].get(), table);
        rows.Select(condition);
        EXPECT_EQ(rows.GetRowCount(), 1) << Narrow(Vantrel::String(table));
        return rows.GetRowCount() == 1 ? rows.GetRow(0).GetField(u"Id") : VSQLDatum(NullRef());
    }

    // A saved user with a login and the role.
    VBLUser SavedUser(const char16_t* last, const VSQLDatum& role) {
        VBLUser user(udb);
        user.SetLastName(last);
        user.SetLoginNameAndPassword(Vantrel::String(last).ToLower(), u"secret1");
        VBLObjectSet<VBLPermissionRole> roles = user.GetUserRoleSet();
        roles.Add(VBLPermissionRole(udb, role));
        user.SetUserRoleSet(roles);
        user.Save();
        return VBLUser(udb, user.GetId());
    }
    // The supervisor takes charge of the user from the start of 2026.
    void Supervise(const VBLUser& supervisor, VBLUser user) {
        VBLUserSupervisorHistory supervisors(udb);
        supervisors.AddHistoricalObject(
            VBLUserSupervisorAssignment(supervisor, VBLDateRange(D(2026, 1, 1))));
        user.SetSupervisorSet(supervisors);
        user.Save();
    }
    // Gives the user a timesheet and a time-off path of the one approver type.
    void Follow(VBLUser user, const VSQLDatum& type) {
        user.SetTimesheetApprovalPathId(
            MakeChainPath<VBLTimesheetApprovalPath>(udb, u"Timesheets", {type}));
        user.SetTimeOffRequestApprovalPathId(
            MakeChainPath<VBLTimeOffRequestApprovalPath>(udb, u"Time off", {type}));
        user.Save();
    }
    VSQLDatum Now() {
        clock.Advance(0, 60);
        return VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
    }

    // The user's week of Monday 16 March 2026, made from the company's period definition.
    VBLUserTimesheetPeriod Week(const VBLUser& user) {
        VBLAutoUserTimesheetPeriod periods(user);
        VBLUserTimesheetPeriod period = periods.GetUserTimesheetPeriod(D(2026, 3, 18));
        if (period.IsNull())
            period.SaveReportPeriod();
        return VBLUserTimesheetPeriod(udb, period.GetId());
    }
    // The user's week with 8 hours of the shipped "Vacation" on Monday, saved and submitted along
    // the user's timesheet path.
    VSQLDatum SubmitWeek(VBLUser owner) {
        VBLTimesheet sheet(Week(owner), VBLModifyingUser(owner), VBLTimesheet::OWNER);
        sheet.Load();
        VBLTimesheetRow* row = sheet.GetTimesheetTimeOffRowSequence().AddRow(
            VBLTimesheetTimeOffRowDefinition(VBLTimeOff(udb, vacation())));
        sheet.GetTimesheetCell(row, sheet.GetTimesheetColumn(D(2026, 3, 16)))
            ->SetDuration(VBLDuration(8));
        sheet.Save(Now());
        VBLTimesheetApprovalPath path(udb, owner.GetTimesheetApprovalPathId());
        sheet.Submit(Now(), u"", path);
        return sheet.GetSheetId();
    }
    VSQLDatum vacation() { return IdWhere(u"Timeoff", WhereEqual(u"Name", Char(u"Vacation"))); }

    // The sheet's history, oldest first.
    std::vector<HistoryRow> History(const char16_t* table, const char16_t* sheetColumn,
                                    const VSQLDatum& sheetId) {
        VSQLRowSet rows(proxies[1].get(), table);
        VSQLSortOrder order;
        order.Add(VSQLSortField(u"Id"));
        rows.Select(WhereEqual(sheetColumn, sheetId), &order);
        std::vector<HistoryRow> history;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            const VSQLDatum& comments = row.GetField(u"ApprovalComments");
            history.push_back(
                {row.GetField(u"Action").ValueInt(), row.GetField(u"UserId"),
                 row.GetField(u"ApproverTypeId"),
                 comments.IsNull() ? std::u16string() : Text(comments.ValueString())});
        }
        return history;
    }
    std::vector<HistoryRow> TimesheetHistory(const VSQLDatum& id) {
        return History(u"TSHistory", u"ReportPeriodId", id);
    }
    int Status(const char16_t* table, const VSQLDatum& id) {
        VSQLRowSet rows(proxies[1].get(), table);
        rows.Select(WhereEqual(u"Id", id));
        return rows.GetRow(0).GetField(u"ApprovalStatus").ValueInt();
    }
    // The approvers of the sheet's pending requests, each once.
    std::u16string Waiting(const char16_t* table, const char16_t* sheetColumn,
                           const VSQLDatum& id) {
        VSQLRowSet rows(proxies[1].get(), table);
        rows.Select(WhereEqual(sheetColumn, id));
        std::set<uint32_t> ids;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.insert(rows.GetRow(i).GetField(u"ApproverId").Value());
        std::u16string approvers;
        for (uint32_t approver : ids)
            approvers += (approvers.empty() ? u"" : u" ") + Decimal(approver);
        return approvers;
    }
    static std::u16string IdText(const VBLUser& user) { return Decimal(user.GetIdValue()); }

    std::unique_ptr<VSystemContext> context;
    ISQLDatabase* udb = nullptr;
    VSQLDatum supervisorType, administratorRole, employeeRole;
    VBLFixedClock clock{sql_datetime(2026, 3, 16, 9, 30, 0)};

private:
    VBLClockOverride m_useClock{clock};
};

TEST_P(DbNewCompanyApproval, TheSupervisorStepWaitsForTheSupervisorWhoApproves) {
    // Both are plain employees: the shipped supervisor type grants the approval by itself.
    VBLUser boss = SavedUser(u"Boss", employeeRole);
    VBLUser worker = SavedUser(u"Worker", employeeRole);
    Supervise(boss, worker);
    Follow(worker, supervisorType);

    const VSQLDatum week = SubmitWeek(worker);
    EXPECT_EQ(Status(u"ReportPeriod", week), 1);
    EXPECT_EQ(Waiting(u"TSApprovalRequest", u"ReportPeriodId", week), IdText(boss));
    for (const HistoryRow& row : TimesheetHistory(week))
        EXPECT_NE(row.action, 2) << "nothing is approved on submitting";

    // Only the supervisor may act on it.
    VBLTimesheet asWorker(Week(worker), VBLModifyingUser(worker), VBLTimesheet::APPROVER);
    EXPECT_REFUSED(asWorker.Approve(Now(), u""), 630,
                   u"VBLApprovableSheet::Approve - Not waiting for approver.");
    VBLTimesheet asBoss(Week(worker), VBLModifyingUser(boss), VBLTimesheet::APPROVER);
    asBoss.Approve(Now(), u"Enjoy");
    EXPECT_EQ(Status(u"ReportPeriod", week), 2);
    EXPECT_EQ(Waiting(u"TSApprovalRequest", u"ReportPeriodId", week), u"");
    // Every approval since the submit is the supervisor's, under the supervisor type; the
    // sheet-level one carries the comment.
    int approvals = 0, commented = 0;
    for (const HistoryRow& row : TimesheetHistory(week)) {
        if (row.action != 2)
            continue;
        ++approvals;
        EXPECT_EQ(row.userId.Value(), boss.GetIdValue());
        EXPECT_EQ(row.approverTypeId.Value(), supervisorType.Value());
        commented += row.comments == u"Enjoy";
    }
    EXPECT_GT(approvals, 0);
    EXPECT_EQ(commented, 1);

    // A time-off request along the same kind of path waits for the same supervisor.
    auto request = std::make_unique<VBLTimeOffRequest>(udb, NullRef(), VBLModifyingUser(worker),
                                                       VBLTimeOffRequest::OWNER);
    request->SetUser(worker);
    request->SetTimeOff(VBLTimeOff(udb, vacation()));
    request->SetEntries(VBLTimeOffRequestEntryCollection(
        udb, N(8), VBLTimeOffRequestEntry(udb, sql_date(2026, 3, 23), 8),
        VBLTimeOffRequestEntry(udb, sql_date(2026, 3, 24), 8)));
    request->SetComments(VSQLText::VSQLTextFromValue(u"Two days"));
    request->Save(Now());
    VBLTimeOffRequestApprovalPath timeOffPath(udb, worker.GetTimeOffRequestApprovalPathId());
    request->Submit(Now(), u"", timeOffPath);
    const VSQLDatum requestId = request->GetSheetId();
    EXPECT_EQ(Status(u"TimeOffRequest", requestId), 1);
    EXPECT_EQ(Waiting(u"TimeOffApprovalRequest", u"TimeOffRequestId", requestId), IdText(boss));
}

// A step that nobody may act on goes on as approved by the system, and its history row says
// why; giving the named approver a shipped role that holds the approval rights makes the step
// wait for them instead.
TEST_P(DbNewCompanyApproval, AStepNobodyMayActOnIsApprovedWithItsReason) {
    VBLUser worker = SavedUser(u"Worker", employeeRole);
    VBLUser named = SavedUser(u"Named", employeeRole);
    // A new approver type leaves the rights to the approver's roles.
    VBLApproverType byRole(udb, NullRef());
    byRole.SetName(u"Office manager");
    byRole.SetApproverRole(VBLApproverType::NAMED_USER);
    byRole.SetUser(named);
    byRole.SaveApproverType();
    VBLApproverType nobody(udb, NullRef());
    nobody.SetName(u"Nobody named");
    nobody.SetApproverRole(VBLApproverType::NAMED_USER);
    nobody.SaveApproverType();

    const VSQLDatum systemType = IdWhere(u"ApproverType", WhereEqual(u"ApproverRole", Int(0)));
    const struct {
        const char* what;
        const char16_t* owner;
        VSQLDatum type; // null: the default path of a new user
        VSQLDatum recordedType;
        const char16_t* reason;
    } cases[] = {
        {"a supervisor step for someone without a supervisor", u"Alone", supervisorType,
         supervisorType, VBLSystemApprovalReason::NO_SUPERVISOR},
        {"a named approver whose roles grant no approval", u"Clerk", byRole.GetId(), byRole.GetId(),
         VBLSystemApprovalReason::NAMED_USER_MAY_NOT_APPROVE},
        {"an approver type that names nobody", u"Staff", nobody.GetId(), nobody.GetId(),
         VBLSystemApprovalReason::NO_NAMED_USER},
        {"the default path, which has no approver", u"Newcomer", NullRef(), systemType,
         VBLSystemApprovalReason::NO_STEP_APPROVED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VBLUser owner = SavedUser(c.owner, employeeRole);
        if (!c.type.IsNull())
            Follow(owner, c.type);
        const VSQLDatum week = SubmitWeek(owner);
        EXPECT_EQ(Status(u"ReportPeriod", week), 2);
        int systemApprovals = 0;
        for (const HistoryRow& row : TimesheetHistory(week)) {
            if (row.action != 2)
                continue;
            EXPECT_TRUE(row.userId.IsNull());
            if (row.approverTypeId.Value() == c.recordedType.Value() && row.comments == c.reason)
                ++systemApprovals;
        }
        EXPECT_EQ(systemApprovals, 1) << "one sheet-level row with the reason";
    }

    // The shipped Administrator role holds the approval rights: the same step now waits.
    VBLObjectSet<VBLPermissionRole> roles = named.GetUserRoleSet();
    roles.Add(VBLPermissionRole(udb, administratorRole));
    named.SetUserRoleSet(roles);
    named.Save();
    Follow(worker, byRole.GetId());
    const VSQLDatum week = SubmitWeek(worker);
    EXPECT_EQ(Status(u"ReportPeriod", week), 1);
    EXPECT_EQ(Waiting(u"TSApprovalRequest", u"ReportPeriodId", week), IdText(named));
}

// What a new company is ready to use: a weekly period, time-off codes, expense types and
// approver types that grant what their names say.
TEST_P(DbNewCompanyApproval, ShipsAWeeklyPeriodTimeOffCodesAndExpenseTypes) {
    VBLUser worker = SavedUser(u"Worker", employeeRole);
    VBLUserTimesheetPeriod week = Week(worker);
    EXPECT_EQ(week.GetDateRange().GetStartDate().ValueDate().Compare(sql_date(2026, 3, 16)), 0);
    EXPECT_EQ(week.GetDateRange().GetEndDate().ValueDate().Compare(sql_date(2026, 3, 22)), 0);

    for (const char16_t* code : {u"Vacation", u"Sick", u"Personal"}) {
        const VSQLQuery named = WhereEqual(u"Name", Char(code));
        EXPECT_EQ(CountRows(u"Timeoff", &named), 1) << Narrow(code);
    }
    const VSQLQuery enabled = WhereEqual(u"Disabled", VSQLBit::VSQLBitFromValue(0));
    EXPECT_GE(CountRows(u"ExpenseType", &enabled), 4);

    // Each predefined type of an approving role approves what its role says, by itself.
    const struct {
        int role;
        bool task, timeOff, expense, timeOffRequest;
    } grants[] = {
        {1, true, false, true, false}, {2, true, false, true, false}, {3, true, true, true, true}};
    for (const auto& g : grants) {
        SCOPED_TRACE(g.role);
        const VSQLDatum id = IdWhere(u"ApproverType", WhereEqual(u"ApproverRole", Int(g.role)));
        VBLTimesheetApproverType timesheet(udb, id);
        VBLPermissionIdSet permissions = timesheet.GetPermissionSet(worker);
        auto holds = [&](int permission) {
            return permissions.HasPermission(VBLApproverTypePermission(permission));
        };
        EXPECT_EQ(holds(VBLApproverPermissionIds::APPROVE_TASK), g.task);
        EXPECT_EQ(holds(VBLApproverPermissionIds::APPROVE_TIME_OFF), g.timeOff);
        VBLTimeOffRequestApproverType timeOff(udb, id);
        EXPECT_EQ(timeOff.GetUserPermissions(worker).HasPermission(VBLTimeOffRequestPermission(
                      VBLApproverPermissionIds::APPROVE_TIME_OFF_REQUEST)),
                  g.timeOffRequest);
        VBLApproverType type(udb, id);
        EXPECT_TRUE(type.GetOverridePermissions());
        VBLExpenseApproverType expense(udb, id);
        EXPECT_EQ(expense.GetUserPermissions(worker).HasPermission(
                      VBLExpensePermission(VBLApproverPermissionIds::APPROVE_EXPENSE)),
                  g.expense);
    }
}

INSTANTIATE_LIVE(DbNewCompanyApproval);

} // namespace
