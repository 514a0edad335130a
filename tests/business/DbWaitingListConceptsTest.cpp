// The approvers' timesheet waiting and history lists, read through their concepts: filtered,
// sorted and paged in memory, with the total before paging.
#include "base/VTsException.h"
#include "business/ApprovalDbFixture.h"

#include <optional>

// Exercises the approvers' list concepts by selecting from them through VSQLRowSet as if they were
// tables. Set-up makes one approver and a one-step approval path; the helpers then add timesheets
// through the real submit call, and expense and time-off data through direct SQL. The tests are
// mostly tables of cases: a condition, perhaps a page, the expected ids in order and the total.
// ApproverId must be in each condition, and it works as an input that comes back null in the rows.
// Ids are read back with LastId straight after an insert, so the order of the inserts matters.
class DbWaitingListConcepts : public ApprovalDb {
protected:
    // Without a company from the base set-up there is nothing to build on, so this returns early
    // and leaves approver empty.
    void SetUp() override {
        ApprovalDb::SetUp();
        if (!company)
            return;
        approver.emplace(MakeUser(u"Approver"));
        // One step with one named user, so a submitted sheet waits for the approver at once and a
        // single approval completes it.
        path = MakePath({{1, MakeType(VBLApproverType::NAMED_USER, u"Named", &*approver)}}, {});
    }
    // A submitted timesheet of the owner waiting for the approver.
    VSQLDatum Waiting(const VBLUser& owner) {
        // Each call makes a period of its own, so one owner can have many waiting sheets. The
        // returned Id is the one the lists show as ReportPeriodId.
        TestSheet sheet(db, MakePeriod(owner), owner);
        TestPath copy(db, path);
        sheet.Submit(As(owner), Now(), u"", copy);
        return sheet.GetSheetId();
    }
    // The condition each list demands; the other filters are added to it, and
    // ListsWithoutAnApproverAreRefused shows what happens without it.
    VSQLQuery ForApprover() { return WhereEqual(u"ApproverId", approver->GetId()); }
    // The ReportPeriodId column of the rows.
    std::vector<uint32_t> Periods(const VSQLRowSet& rows) {
        std::vector<uint32_t> ids;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.push_back(rows.GetRow(i).GetField(u"ReportPeriodId").Value());
        return ids;
    }

    // The Id of the last row inserted into the table.
    uint32_t LastId(const char16_t* table) {
        // Sorts by Id downwards and reads one row. It relies on ids growing with each insert and
        // on the table not being empty, so call it directly after the insert and before another
        // one into the same table.
        VSQLRowSet rows(db, table);
        const VSQLSortOrder byId =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id", 1)});
        rows.Select(nullptr, &byId, 0, 1);
        return rows.GetRow(0).GetField(u"Id").Value();
    }
    // An expense sheet of the owner with the status, department and submission time (empty:
    // never submitted); returns its Id.
    uint32_t Expense(const VBLUser& owner, int status, int department,
                     const std::u16string& submitted) {
        // An empty time must become an unquoted NULL; in quotes it would be text and not a missing
        // value.
        Sql(u"INSERT INTO Expense (ApprovalStatus, UserId, UsersUnitId, ExpenseDate, SubmittedOn, "
            u"Description, SavedOn, Paid) VALUES (" +
            Decimal(status) + u", " + Decimal(owner.GetId().Value()) + u", " + Decimal(department) +
            u", '2026-03-01', " + (submitted.empty() ? u"NULL" : u"'" + submitted + u"'") +
            u", 'Trip', '2026-03-01 09:00:00', 0)");
        return LastId(u"Expense");
    }
    void ExpenseLine(uint32_t expense, int project, int client, double amount) {
        // The amount is cut to a whole number, so pass amounts without a fraction. The line asks
        // for reimbursement at an exchange value of 1, so the list's ReimbursementTotal is simply
        // the sum of such amounts.
        Sql(u"INSERT INTO ExpenseEntry (ExpenseId, ProjectId, ClientId, ExpenseTypeId, EntryDate, "
            u"Amount, NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue) "
            u"VALUES (" +
            Decimal(expense) + u", " + Decimal(project) + u", " + Decimal(client) +
            u", 1, '2026-03-01', " + Decimal(static_cast<long long>(amount)) + u", 0, 1, 1, 0, 1)");
    }
    // A request of the approver on the expense sheet (one made ahead of routing when forward).
    void ExpenseRequest(uint32_t expense, bool forward = false) {
        Sql(u"INSERT INTO ExpApprovalRequest (ExpenseId, EffectiveDate, ApproverId, NodeId, "
            u"ApproverTypeId, DueDate, IsForwardGenerated) VALUES (" +
            Decimal(expense) + u", '2026-03-01 10:00:00', " + Decimal(approver->GetId().Value()) +
            u", 1, 1, '2026-03-02', " + (forward ? u"1" : u"0") + u")");
    }
    // A history entry of the user (the approver by default) on the expense sheet.
    void ExpenseHistory(uint32_t expense, int action, const VBLUser* by = nullptr) {
        // With no user given, the entry is the approver's own. The tests use action 1 for a
        // submission, and 2, 3 and -1 for entries that the history list shows.
        Sql(u"INSERT INTO ExpHistory (ExpenseId, EffectiveDate, Action, UserId, ApprovalComments, "
            u"IsLastSubmit) VALUES (" +
            Decimal(expense) + u", '2026-03-01 11:00:00', " + Decimal(action) + u", " +
            Decimal((by ? *by : *approver).GetId().Value()) + u", '', 0)");
    }
    // A time-off request of the owner with its days (hours on each); returns its Id.
    uint32_t TimeOff(const VBLUser& owner, int status, int department, int kind,
                     std::initializer_list<std::pair<const char16_t*, int>> days) {
        // TotalHours is stored as 0 and the hours go into the entry rows, from which the waiting
        // list takes its start and end days and their hours.
        Sql(u"INSERT INTO TimeOffRequest (UserId, UnitId, TimeOffId, ApprovalStatus, SubmittedOn, "
            u"TotalHours) VALUES (" +
            Decimal(owner.GetId().Value()) + u", " + Decimal(department) + u", " + Decimal(kind) +
            u", " + Decimal(status) + u", '2026-03-01 08:00:00', 0)");
        const uint32_t id = LastId(u"TimeOffRequest");
        for (const auto& [day, hours] : days)
            Sql(u"INSERT INTO TimeOffRequestEntry (TimeOffRequestId, EntryDate, Hours) VALUES (" +
                Decimal(id) + u", '" + day + u"', " + Decimal(hours) + u")");
        return id;
    }
    // The node is a parameter so that the same approver can be asked twice about one request.
    void TimeOffRequest(uint32_t request, int node) {
        Sql(u"INSERT INTO TimeOffApprovalRequest (TimeOffRequestId, EffectiveDate, ApproverId, "
            u"NodeId, ApproverTypeId) VALUES (" +
            Decimal(request) + u", '2026-03-01 10:00:00', " + Decimal(approver->GetId().Value()) +
            u", " + Decimal(node) + u", 1)");
    }
    // Writes the approver's own entry. Calling it twice for one request gives the two history rows
    // that the list must merge.
    void TimeOffHistory(uint32_t request, int action) {
        Sql(u"INSERT INTO TimeOffApprovalHistory (TimeOffRequestId, EffectiveDate, Action, UserId, "
            u"ApprovalComments, IsLastSubmit) VALUES (" +
            Decimal(request) + u", '2026-03-01 11:00:00', " + Decimal(action) + u", " +
            Decimal(approver->GetId().Value()) + u", '', 0)");
    }

    // A task of the project; returns its Id.
    uint32_t MakeTask(int project) {
        // The entry dates span 2000 to 2100, so the March 2026 entries fall inside them. The lists
        // reach the project of a timesheet line through this task.
        Sql(u"INSERT INTO Task (ProjectId, Name, TimeEntryAllowed, ActualHours, ActualHours_RU, "
            u"EntryStartDate, EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate, "
            u"ClosedCount, AssignmentFlag, Billable, LevelCount, ApprovalRequired, "
            u"HierarchyTaskName) VALUES (" +
            Decimal(project) +
            u", 'Build', 1, 0, 0, '2000-01-01', '2100-01-01', '2000-01-01', '2100-01-01', 0, 0, "
            u"1, 0, 0, 'Build')");
        return LastId(u"Task");
    }
    // A column of the rows, as ids.
    static std::vector<uint32_t> Ids(const VSQLRowSet& rows, const char16_t* column) {
        // Keeps the row order and any repeated ids, so comparing the result checks sorting and
        // duplicates too.
        std::vector<uint32_t> ids;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.push_back(rows.GetRow(i).GetField(column).Value());
        return ids;
    }
    VSQLQuery ForApproverAnd(const char16_t* column, const VSQLDatum& value) {
        return WhereAnd(ForApprover(), WhereEqual(column, value));
    }

    // Optional because a user can be built just when the database is there, which is not yet so
    // when the fixture is constructed.
    std::optional<VBLUser> approver;
    // Id of the approval path; Waiting loads its own copy from it for each submission.
    VSQLDatum path;
};

// Twenty-five sheets split into pages of ten leave five on the last one, and the total stays 25
// whichever page is read.
TEST_P(DbWaitingListConcepts, WaitingListPagesThroughTwentyFive) {
    const VBLUser owner = MakeUser(u"Owner");
    std::vector<uint32_t> ids;
    for (int i = 0; i < 25; ++i)
        ids.push_back(Waiting(owner).Value());
    VSQLRowSet rows(db, u"SortableTimesheetWaitingList");
    const VSQLQuery condition = ForApprover();
    const VSQLSortOrder byPeriod =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"ReportPeriodId", 1)});
    struct Case {
        int first, count, rows;
    };
    // A count of -1 means no limit. A start of 30 lies past the end and gives no rows rather than
    // an error, still with the full total.
    for (const Case& c : {Case{20, 10, 5}, Case{0, -1, 25}, Case{0, 10, 10}, Case{30, 10, 0}}) {
        SCOPED_TRACE(c.first);
        rows.Select(condition, &byPeriod, c.first, c.count);
        EXPECT_EQ(c.rows, rows.GetRowCount());
        EXPECT_EQ(25, rows.GetSelectState().GetTotal());
    }
    rows.Select(condition, &byPeriod, 20, 10);
    // Position 20 counted down from the newest, ids[24], is ids[4].
    EXPECT_EQ(ids[4], rows.GetRow(0).GetField(u"ReportPeriodId").Value()); // descending
    // The approver is a filter and is not filled in, although each row was found through it.
    EXPECT_TRUE(rows.GetRow(0).GetField(u"ApproverId").IsNull());
    EXPECT_EQ(u"Owner, ", Text(rows.GetRow(0).GetField(u"UserName").ValueString()));
    // Count applies the condition without a page, so the last Select of five rows does not affect
    // it.
    EXPECT_EQ(25, rows.Count(&condition));
    // Approved sheets leave the list.
    TestSheet sheet(db, Ref(ids[0]), owner);
    sheet.Approve(As(*approver), Now(), u"");
    // The list reads current data on each call, so the same row set sees the approval.
    EXPECT_EQ(24, rows.Count(&condition));
}

// Sorting by UserName must put Abe's sheet first. The second sort entry is not relied upon: the
// test accepts Zed's two sheets in either order.
TEST_P(DbWaitingListConcepts, FirstSortEntryDecidesAndHoursAreSummed) {
    const VBLUser zed = MakeUser(u"Zed");
    const VBLUser abe = MakeUser(u"Abe");
    // Abe's sheet is submitted between Zed's two, so the expected order cannot arise from the
    // order of insertion.
    const VSQLDatum z1 = Waiting(zed);
    const VSQLDatum a1 = Waiting(abe);
    const VSQLDatum z2 = Waiting(zed);
    // 30 billable, 5 non-billable and 8 time-off hours on a1.
    Sql(u"INSERT INTO TaskTimesheet (TaskId, Billable, ReportPeriodId) VALUES (1, 1, " +
        Decimal(a1.Value()) + u")");
    Sql(u"INSERT INTO TaskTimesheet (TaskId, Billable, ReportPeriodId) VALUES (1, 0, " +
        Decimal(a1.Value()) + u")");
    // One statement adds an entry to each task line, 30 hours on the billable one and 5 on the
    // other. Both carry a note, which gives the comment count of 2 checked below.
    Sql(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, TimeIn, TimeOut, "
        u"Comments) SELECT Id, '2026-03-09', CASE WHEN Billable = 1 THEN 30 ELSE 5 END, "
        u"'00:00:00', '00:00:00', 'Note' FROM TaskTimesheet");
    Sql(u"INSERT INTO TimeOffTimesheet (TimeOffId, ReportPeriodId, RowPosition) VALUES (1, " +
        Decimal(a1.Value()) + u", 0)");
    // Time off has its own tables, and its 8 hours count towards the total but belong to neither
    // the billable nor the non-billable hours.
    Sql(u"INSERT INTO TimeOffEntry (TimeOffTimesheetId, EntryDate, Duration, RowPosition, "
        u"IsUserModified) SELECT Id, '2026-03-10', 8, 0, 0 FROM TimeOffTimesheet");
    VSQLRowSet rows(db, u"SortableTimesheetWaitingList");
    const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields(
        {VSQLSortField(u"UserName"), VSQLSortField(u"ReportPeriodId", 1)});
    rows.Select(ForApprover(), &order);
    ASSERT_EQ(3, rows.GetRowCount());
    EXPECT_EQ(a1.Value(), rows.GetRow(0).GetField(u"ReportPeriodId").Value());
    const std::vector<uint32_t> zeds = {Periods(rows)[1], Periods(rows)[2]};
    EXPECT_TRUE((zeds == std::vector<uint32_t>{z2.Value(), z1.Value()}) ||
                (zeds == std::vector<uint32_t>{z1.Value(), z2.Value()}));
    const Row& hours = rows.GetRow(0);
    EXPECT_DOUBLE_EQ(30, hours.GetField(u"BillableHours").ValueNumeric().Value());
    EXPECT_DOUBLE_EQ(5, hours.GetField(u"NonBillableHours").ValueNumeric().Value());
    EXPECT_DOUBLE_EQ(8, hours.GetField(u"TimeOffHours").ValueNumeric().Value());
    // 30 billable, 5 non-billable and 8 time-off hours make 43.
    EXPECT_DOUBLE_EQ(43, hours.GetField(u"TotalHours").ValueNumeric().Value());
    EXPECT_EQ(2, hours.GetField(u"Comments").ValueInt());
}

// Four approved sheets and one waiting sheet show which filters apply to the history list and how
// they combine. The waiting sheet must not turn up in any case.
TEST_P(DbWaitingListConcepts, HistoryListFilters) {
    const VBLUser ann = MakeUser(u"Ann");
    const VBLUser bob = MakeUser(u"Bob");
    std::vector<VSQLDatum> sheets;
    // Positions 0 and 1 belong to Ann and 2 to 4 to Bob; the cases below name sheets by these
    // positions.
    for (const VBLUser* owner : {&ann, &ann, &bob, &bob, &bob})
        sheets.push_back(Waiting(*owner));
    // Approve the first four; the fifth waits and is no history of the approver yet.
    for (int i = 0; i < 4; ++i) {
        TestSheet sheet(db, sheets[static_cast<size_t>(i)], i < 2 ? ann : bob);
        sheet.Approve(As(*approver), Now(), u"");
    }
    // The department filter looks at the unit stored on the period, so just the sheet at position
    // 2 is in department 7.
    Sql(u"UPDATE ReportPeriod SET UnitId = 7 WHERE Id = " + Decimal(sheets[2].Value()));
    // Bob is in group 2 of set 1; a line of a task of project 3 on the fourth sheet.
    Sql(u"INSERT INTO UserGroupSet (Name, Enabled) VALUES ('Teams', 1)");
    // Kept as text now because both groups below need it.
    const std::u16string set = Decimal(LastId(u"UserGroupSet"));
    Sql(u"INSERT INTO UserGroup (UserGroupSetId, Name, Enabled) VALUES (" + set + u", 'Red', 1)");
    // Must be read before Blue is inserted, or LastId would return Blue's Id and Bob would join
    // the wrong group.
    const uint32_t red = LastId(u"UserGroup");
    Sql(u"INSERT INTO UserGroup (UserGroupSetId, Name, Enabled) VALUES (" + set + u", 'Blue', 1)");
    const uint32_t blue = LastId(u"UserGroup");
    Sql(u"INSERT INTO UserUserGroup (UserId, UserGroupId) VALUES (" + Decimal(bob.GetId().Value()) +
        u", " + Decimal(red) + u")");
    // Gives the project filter its single match, position 3. The other sheets have no task lines
    // at all.
    Sql(u"INSERT INTO TaskTimesheet (TaskId, Billable, ReportPeriodId) VALUES (" +
        Decimal(MakeTask(3)) + u", 1, " + Decimal(sheets[3].Value()) + u")");
    VSQLRowSet rows(db, u"SortableTimesheetHistoryList");
    const VSQLSortOrder order =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"ReportPeriodId")});
    struct Case {
        const char* name;
        VSQLQuery condition;
        std::vector<size_t> expected;
    };
    // The name filter takes part of a name in any case, so "an" finds Ann. Status 1 finds nothing,
    // as the listed sheets are all approved. Bob is in Red, so Red and the whole set find his two
    // sheets; with Blue and the set together the result is empty, since the group outranks the
    // set. Project 3 is on Bob's sheet, so combined with Ann it matches nothing.
    const Case cases[] = {
        {"all", ForApprover(), {0, 1, 2, 3}},
        {"user", WhereAnd(ForApprover(), WhereEqual(u"UserId", bob.GetId())), {2, 3}},
        {"name",
         WhereAnd(ForApprover(), WhereEqual(u"UserName", VSQLChar::VSQLCharFromValue(u"an"))),
         {0, 1}},
        {"status",
         WhereAnd(ForApprover(), WhereEqual(u"ApprovalStatus", VSQLInt::VSQLIntFromValue(1))),
         {}},
        {"department", WhereAnd(ForApprover(), WhereEqual(u"DepartmentId", Ref(7))), {2}},
        {"group", ForApproverAnd(u"UserGroupId", Ref(red)), {2, 3}},
        {"empty group", ForApproverAnd(u"UserGroupId", Ref(blue)), {}},
        {"group set", ForApproverAnd(u"UserGroupSetId", Ref(LastId(u"UserGroupSet"))), {2, 3}},
        // The group decides when both are given.
        {"group over set",
         WhereAnd(ForApproverAnd(u"UserGroupId", Ref(blue)),
                  WhereEqual(u"UserGroupSetId", Ref(LastId(u"UserGroupSet")))),
         {}},
        {"project", ForApproverAnd(u"ProjectId", Ref(3)), {3}},
        {"project and user",
         WhereAnd(ForApproverAnd(u"ProjectId", Ref(3)), WhereEqual(u"UserId", ann.GetId())),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.Select(c.condition, &order);
        std::vector<uint32_t> expected;
        for (size_t i : c.expected)
            expected.push_back(sheets[i].Value());
        EXPECT_EQ(expected, Periods(rows));
        // No page is asked for here, so the total must equal the number of rows.
        EXPECT_EQ(static_cast<int>(expected.size()), rows.GetSelectState().GetTotal());
        // The department is an input like the approver and stays null even in rows found by it.
        for (int i = 0; i < rows.GetRowCount(); ++i)
            EXPECT_TRUE(rows.GetRow(i).GetField(u"DepartmentId").IsNull());
    }
}

// Combines filters with paging over 25 sheets whose department, project and client follow from
// their position, so the expected positions can be worked out by hand.
TEST_P(DbWaitingListConcepts, ExpenseWaitingListFiltersAndPages) {
    const VBLUser owner = MakeUser(u"Owner");
    // Sheet k: department 7 for every fifth, else 8; a line of project 3 for the first ten,
    // else 4; client 11 on odd sheets, else 12.
    std::vector<uint32_t> ids;
    for (int k = 0; k < 25; ++k) {
        ids.push_back(Expense(owner, 1, k % 5 == 0 ? 7 : 8, u"2026-03-02 08:00:00"));
        ExpenseLine(ids.back(), k < 10 ? 3 : 4, k % 2 ? 11 : 12, 10);
        ExpenseRequest(ids.back());
    }
    // Neither a sheet held only by a request made ahead nor an approved one waits.
    ExpenseRequest(Expense(owner, 1, 7, u"2026-03-02 08:00:00"), true);
    // Status 2 is an approved sheet; its request still exists, so the list has to check the status
    // too. This sheet and the one before are in department 7, so that filter would show them if
    // they slipped through.
    ExpenseRequest(Expense(owner, 2, 7, u"2026-03-02 08:00:00"));
    VSQLRowSet rows(db, u"SortableExpenseWaitingList");
    const VSQLSortOrder byId =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"ExpenseId", 1)});
    struct Case {
        const char* name;
        VSQLQuery condition;
        int first, count;
        std::vector<int> sheets; // positions k, in the order shown
        int total;
    };
    // Positions run downwards because the sort is descending. Department 7 holds the multiples of
    // five: 20, 15, 10, 5, 0. Project 3 holds 9 down to 0, so skipping five and taking three gives
    // 4, 3, 2 with a total of 10. Client 11 keeps the odd ones among them, and department 7 with
    // project 3 leaves 5 and 0.
    const Case cases[] = {
        {"last page", ForApprover(), 20, 10, {4, 3, 2, 1, 0}, 25},
        {"department", ForApproverAnd(u"DepartmentId", Ref(7)), 0, -1, {20, 15, 10, 5, 0}, 5},
        {"project, second page", ForApproverAnd(u"ProjectId", Ref(3)), 5, 3, {4, 3, 2}, 10},
        {"project and client",
         WhereAnd(ForApproverAnd(u"ProjectId", Ref(3)), WhereEqual(u"ClientId", Ref(11))),
         0,
         -1,
         {9, 7, 5, 3, 1},
         5},
        {"department and project",
         WhereAnd(ForApproverAnd(u"DepartmentId", Ref(7)), WhereEqual(u"ProjectId", Ref(3))),
         0,
         -1,
         {5, 0},
         2},
        {"no match", ForApproverAnd(u"ClientId", Ref(99)), 0, -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.Select(c.condition, &byId, c.first, c.count);
        std::vector<uint32_t> expected;
        for (int k : c.sheets)
            expected.push_back(ids[static_cast<size_t>(k)]);
        EXPECT_EQ(expected, Ids(rows, u"ExpenseId"));
        // The total counts the matches of the filter and not the rows of the page: 10 for the
        // project page that shows three.
        EXPECT_EQ(c.total, rows.GetSelectState().GetTotal());
    }
    const VSQLQuery all = ForApprover();
    // The two extra sheets added after the loop are left out of Count as well as of Select.
    EXPECT_EQ(25, rows.Count(&all));
    rows.Select(all, &byId, 0, 1);
    const Row& row = rows.GetRow(0);
    EXPECT_TRUE(row.GetField(u"ApproverId").IsNull());
    EXPECT_EQ(u"Owner", Text(row.GetField(u"UserLastName").ValueString()));
    // The sheet has one line of 10, reimbursable at an exchange value of 1.
    EXPECT_DOUBLE_EQ(10, row.GetField(u"ReimbursementTotal").ValueNumeric().Value());
    EXPECT_EQ(1, row.GetField(u"ApprovalStatus").ValueInt());
}

// Uses three listed sheets that differ in owner, status, department, client and submission time,
// so each filter picks out a different part of them.
TEST_P(DbWaitingListConcepts, ExpenseHistoryListFilters) {
    const VBLUser ann = MakeUser(u"Ann");
    const VBLUser bob = MakeUser(u"Bob");
    // Submitted late in the day on purpose: a DateTo of 5 March must still include 17:30.
    const uint32_t early = Expense(ann, 2, 7, u"2026-03-05 17:30:00");
    ExpenseLine(early, 3, 11, 20);
    const uint32_t late = Expense(bob, 3, 8, u"2026-03-10 08:00:00");
    ExpenseLine(late, 4, 12, 5);
    // Has no submission time and no expense line, so the date, client and project filters all
    // leave it out.
    const uint32_t unsubmitted = Expense(bob, 2, 8, u"");
    ExpenseHistory(early, 2);
    ExpenseHistory(late, 3);
    // An entry with action -1 puts the sheet on the list just as 2 and 3 do.
    ExpenseHistory(unsubmitted, -1);
    // Neither another approver's answer nor the approver's own submission counts.
    ExpenseHistory(Expense(ann, 2, 7, u"2026-03-05 09:00:00"), 2, &bob);
    // The approver's entry here has action 1, a submission, which does not make the sheet part of
    // the approver's history.
    ExpenseHistory(Expense(ann, 1, 7, u"2026-03-05 09:00:00"), 1);
    VSQLRowSet rows(db, u"SortableExpenseHistoryList");
    // The sort entry on a filter-only field is passed over.
    const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields(
        {VSQLSortField(u"ExpenseId"), VSQLSortField(u"DepartmentId")});
    struct Case {
        const char* name;
        VSQLQuery condition;
        std::vector<uint32_t> expected;
    };
    // Both date bounds include their whole day: from 5 to 10 March finds the sheets of 17:30 on
    // the 5th and 08:00 on the 10th. From the 6th drops the first. The name filter ignores case,
    // so "AN" finds Ann. The sheet with project 4 has status 3, so asking for project 4 with
    // status 2 gives nothing.
    const Case cases[] = {
        {"all", ForApprover(), {early, late, unsubmitted}},
        {"from", ForApproverAnd(u"DateFrom", D(2026, 3, 6)), {late}},
        {"to, same day", ForApproverAnd(u"DateTo", D(2026, 3, 5)), {early}},
        {"from and to",
         WhereAnd(ForApproverAnd(u"DateFrom", D(2026, 3, 5)),
                  WhereEqual(u"DateTo", D(2026, 3, 10))),
         {early, late}},
        {"status", ForApproverAnd(u"ApprovalStatus", VSQLInt::VSQLIntFromValue(3)), {late}},
        {"user", ForApproverAnd(u"UserId", bob.GetId()), {late, unsubmitted}},
        {"name", ForApproverAnd(u"UserName", VSQLChar::VSQLCharFromValue(u"AN")), {early}},
        {"department", ForApproverAnd(u"DepartmentId", Ref(8)), {late, unsubmitted}},
        {"client", ForApproverAnd(u"ClientId", Ref(11)), {early}},
        {"project", ForApproverAnd(u"ProjectId", Ref(4)), {late}},
        {"project and status",
         WhereAnd(ForApproverAnd(u"ProjectId", Ref(4)),
                  WhereEqual(u"ApprovalStatus", VSQLInt::VSQLIntFromValue(2))),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.Select(c.condition, &order);
        EXPECT_EQ(c.expected, Ids(rows, u"ExpenseId"));
        EXPECT_EQ(static_cast<int>(c.expected.size()), rows.GetSelectState().GetTotal());
        for (int i = 0; i < rows.GetRowCount(); ++i)
            EXPECT_TRUE(rows.GetRow(i).GetField(u"DepartmentId").IsNull());
    }
    // Caught by hand because both the code and the text are checked. A range from 6 to 5 March is
    // refused outright instead of giving an empty list.
    try {
        rows.Select(WhereAnd(ForApproverAnd(u"DateFrom", D(2026, 3, 6)),
                             WhereEqual(u"DateTo", D(2026, 3, 5))));
        // Reached if Select returns normally, which would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE() << "not refused";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(552, e.GetCode());
        EXPECT_EQ(u"Submitted From date cannot be later than Submitted To date.", Message(e));
    }
}

// A request routed to the approver on several nodes must show as one row, which has an effect on
// paging and totals that the cases spell out.
TEST_P(DbWaitingListConcepts, TimeOffWaitingListShowsEachRequestOnce) {
    const VBLUser owner = MakeUser(u"Owner");
    // Two days with different hours and a free day between them, so the start and end values
    // checked last cannot be mixed up.
    const uint32_t first = TimeOff(owner, 1, 7, 5, {{u"2026-03-09", 8}, {u"2026-03-11", 4}});
    const uint32_t second = TimeOff(owner, 1, 8, 6, {{u"2026-03-12", 8}});
    const uint32_t third = TimeOff(owner, 1, 7, 6, {{u"2026-03-13", 8}});
    // The approver answers for the first request on two nodes: the source holds it twice.
    TimeOffRequest(first, 1);
    TimeOffRequest(first, 2);
    TimeOffRequest(second, 1);
    TimeOffRequest(third, 1);
    // The request for approval exists, but the time-off request itself has status 2 and so no
    // longer waits.
    TimeOffRequest(TimeOff(owner, 2, 7, 5, {{u"2026-03-09", 8}}), 1); // approved already
    VSQLRowSet rows(db, u"SortableTimeOffRequestWaitingList");
    const VSQLSortOrder byId =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"TimeOffRequestId")});
    struct Case {
        const char* name;
        VSQLQuery condition;
        int first, count;
        std::vector<uint32_t> expected;
        int total;
    };
    // Unfiltered, the source rows are first, first, second, third: the total is 4 though three are
    // shown. Skipping one and taking two gives the repeated first and second; the repeat is
    // dropped and the page is not refilled, so one row comes back. With a filter the repeat is not
    // counted: department 7 holds first and third, and the total is 2.
    const Case cases[] = {
        {"all", ForApprover(), 0, -1, {first, second, third}, 4},
        // The duplicate keeps its place on the page.
        {"page over the duplicate", ForApprover(), 1, 2, {second}, 4},
        {"department", ForApproverAnd(u"DepartmentId", Ref(7)), 0, -1, {first, third}, 2},
        {"kind", ForApproverAnd(u"TimeOffId", Ref(6)), 0, -1, {second, third}, 2},
        {"kind, second page", ForApproverAnd(u"TimeOffId", Ref(6)), 1, 5, {third}, 2},
        {"department and kind",
         WhereAnd(ForApproverAnd(u"DepartmentId", Ref(7)), WhereEqual(u"TimeOffId", Ref(6))),
         0,
         -1,
         {third},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.Select(c.condition, &byId, c.first, c.count);
        // Compares the whole id list, so a request shown twice would fail here.
        EXPECT_EQ(c.expected, Ids(rows, u"TimeOffRequestId"));
        EXPECT_EQ(c.total, rows.GetSelectState().GetTotal());
    }
    rows.Select(ForApprover(), &byId, 0, 1);
    const Row& row = rows.GetRow(0);
    // Start and end come from the first and last entry days, 9 and 11 March, each with the hours
    // of its own day: 8 and 4.
    EXPECT_EQ(D(2026, 3, 9).ValueDate(), row.GetField(u"StartDate").ValueDate());
    EXPECT_DOUBLE_EQ(8, row.GetField(u"StartHours").ValueNumeric().Value());
    EXPECT_EQ(D(2026, 3, 11).ValueDate(), row.GetField(u"EndDate").ValueDate());
    EXPECT_DOUBLE_EQ(4, row.GetField(u"EndHours").ValueNumeric().Value());
    EXPECT_TRUE(row.GetField(u"ApproverId").IsNull());
}

// Covers the filters on time-off history and shows that several answers to one request give a
// single row.
TEST_P(DbWaitingListConcepts, TimeOffHistoryListFilters) {
    const VBLUser ann = MakeUser(u"Ann");
    const VBLUser bob = MakeUser(u"Bob");
    const uint32_t march = TimeOff(ann, 2, 7, 5, {{u"2026-03-09", 8}, {u"2026-03-10", 8}});
    const uint32_t april = TimeOff(bob, 3, 8, 6, {{u"2026-04-06", 8}});
    // Gets a submission entry and no answer, so it must stay out even when its user, department or
    // kind matches.
    const uint32_t mine = TimeOff(ann, 1, 7, 5, {{u"2026-03-20", 8}});
    // Two answers on the first request; only a submission on the last.
    TimeOffHistory(march, 2);
    // A second answer to the same request. Unlike in the unfiltered waiting list, the repeat does
    // not raise the total.
    TimeOffHistory(march, 2);
    TimeOffHistory(april, 3);
    TimeOffHistory(mine, 1);
    VSQLRowSet rows(db, u"SortableTimeOffRequestHistoryList");
    const VSQLSortOrder byId =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"TimeOffRequestId", 1)});
    struct Case {
        const char* name;
        VSQLQuery condition;
        std::vector<uint32_t> expected;
    };
    // Newest first, so april precedes march. StartDate is compared with the request's first day
    // and EndDate with its last: a start from 10 March leaves out the request of 9 to 10 March
    // although it includes the 10th. Both bounds are inclusive, as the case from 9 March to 6
    // April finds both requests.
    const Case cases[] = {
        {"all", ForApprover(), {april, march}},
        {"user", ForApproverAnd(u"UserId", ann.GetId()), {march}},
        {"status", ForApproverAnd(u"ApprovalStatus", VSQLInt::VSQLIntFromValue(3)), {april}},
        {"department", ForApproverAnd(u"DepartmentId", Ref(7)), {march}},
        {"kind", ForApproverAnd(u"TimeOffId", Ref(6)), {april}},
        {"starting on or after", ForApproverAnd(u"StartDate", D(2026, 3, 10)), {april}},
        {"ending on or before", ForApproverAnd(u"EndDate", D(2026, 3, 10)), {march}},
        {"within",
         WhereAnd(ForApproverAnd(u"StartDate", D(2026, 3, 9)),
                  WhereEqual(u"EndDate", D(2026, 4, 6))),
         {april, march}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.Select(c.condition, &byId);
        EXPECT_EQ(c.expected, Ids(rows, u"TimeOffRequestId"));
        EXPECT_EQ(static_cast<int>(c.expected.size()), rows.GetSelectState().GetTotal());
    }
    rows.Select(ForApprover(), &byId, 1, 1);
    // Skipping one row lands on march, with a total of 2; had its two answers counted apart, the
    // total would be 3.
    EXPECT_EQ(std::vector<uint32_t>{march}, Ids(rows, u"TimeOffRequestId"));
    EXPECT_EQ(2, rows.GetRow(0).GetField(u"Action").ValueInt());
    EXPECT_EQ(2, rows.GetSelectState().GetTotal());
}

// This concept filters by department, project and client, and sums hours for each period. The
// second period gets hours as well, so a sum that ran across periods would show in the first one's
// figures.
TEST_P(DbWaitingListConcepts, NewTimesheetWaitingListFiltersAndSumsOwnHours) {
    const VBLUser zed = MakeUser(u"Zed");
    const VBLUser abe = MakeUser(u"Abe");
    const VSQLDatum inSeven = Waiting(zed);
    const VSQLDatum inEight = Waiting(abe);
    // Its UnitId is left as created, unlike the other two. It also has no task lines, so the
    // project and client filters cannot match it.
    const VSQLDatum nowhere = Waiting(zed);
    Sql(u"UPDATE ReportPeriod SET UnitId = 7 WHERE Id = " + Decimal(inSeven.Value()));
    Sql(u"UPDATE ReportPeriod SET UnitId = 8 WHERE Id = " + Decimal(inEight.Value()));
    // A task of project 3; 30 billable hours of it billed to client 11 and 5 non-billable
    // hours on the first period, 8 time-off hours; a line of client 12 on the second.
    const std::u16string build = Decimal(MakeTask(3)), other = Decimal(MakeTask(4));
    Sql(u"INSERT INTO TaskTimesheet (TaskId, ClientId, Billable, ReportPeriodId) VALUES (" + build +
        u", 11, 1, " + Decimal(inSeven.Value()) + u")");
    // This line has no client, which matters for the note chosen below.
    Sql(u"INSERT INTO TaskTimesheet (TaskId, Billable, ReportPeriodId) VALUES (" + other +
        u", 0, " + Decimal(inSeven.Value()) + u")");
    Sql(u"INSERT INTO TaskTimesheet (TaskId, ClientId, Billable, ReportPeriodId) VALUES (" + other +
        u", 12, 1, " + Decimal(inEight.Value()) + u")");
    // Adds an entry to all three task lines, so the second period gets 30 hours too. ClientId = 12
    // is not true for a NULL client, so that line falls to ELSE and gets a note. The first period
    // thus has two notes and the second none.
    Sql(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, TimeIn, TimeOut, "
        u"Comments) SELECT Id, '2026-03-09', CASE WHEN Billable = 1 THEN 30 ELSE 5 END, "
        u"'00:00:00', '00:00:00', CASE WHEN ClientId = 12 THEN NULL ELSE 'Note' END "
        u"FROM TaskTimesheet");
    // Adds the time-off line to the first period alone; the statement after it puts 8 hours on it.
    Sql(u"INSERT INTO TimeOffTimesheet (TimeOffId, ReportPeriodId, RowPosition) VALUES (1, " +
        Decimal(inSeven.Value()) + u", 0)");
    Sql(u"INSERT INTO TimeOffEntry (TimeOffTimesheetId, EntryDate, Duration, RowPosition, "
        u"IsUserModified) SELECT Id, '2026-03-10', 8, 0, 0 FROM TimeOffTimesheet");

    VSQLRowSet rows(db, u"NewTimesheetWaitingListConcept");
    const VSQLSortOrder byPeriod =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"ReportPeriodId")});
    struct Case {
        const char* name;
        VSQLQuery condition;
        std::vector<uint32_t> expected;
    };
    // Department 7 finds its own period and the one without a department. A null department acts
    // as no filter and returns all three. Project 3 and client 12 each match a different period,
    // so together they match none.
    const Case cases[] = {
        {"all", ForApprover(), {inSeven.Value(), inEight.Value(), nowhere.Value()}},
        // A period of no department passes every department filter.
        {"department", ForApproverAnd(u"DepartmentId", Ref(7)), {inSeven.Value(), nowhere.Value()}},
        {"null department",
         ForApproverAnd(u"DepartmentId", NullRef()),
         {inSeven.Value(), inEight.Value(), nowhere.Value()}},
        {"project", ForApproverAnd(u"ProjectId", Ref(3)), {inSeven.Value()}},
        {"client", ForApproverAnd(u"ClientId", Ref(12)), {inEight.Value()}},
        {"project and client",
         WhereAnd(ForApproverAnd(u"ProjectId", Ref(3)), WhereEqual(u"ClientId", Ref(12))),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.Select(c.condition, &byPeriod);
        EXPECT_EQ(c.expected, Periods(rows));
        EXPECT_EQ(static_cast<int>(c.expected.size()), rows.GetSelectState().GetTotal());
    }
    // One row is read, yet the total still counts all three periods.
    rows.Select(ForApprover(), &byPeriod, 0, 1);
    ASSERT_EQ(1, rows.GetRowCount());
    EXPECT_EQ(3, rows.GetSelectState().GetTotal());
    const Row& row = rows.GetRow(0);
    EXPECT_DOUBLE_EQ(30, row.GetField(u"Billable").ValueNumeric().Value());
    EXPECT_DOUBLE_EQ(5, row.GetField(u"NonBillable").ValueNumeric().Value());
    EXPECT_DOUBLE_EQ(8, row.GetField(u"TimeOffHours").ValueNumeric().Value());
    // Project time is the billable and non-billable hours together, 30 + 5; the 8 time-off hours
    // are added just in TotalHours, which gives 43.
    EXPECT_DOUBLE_EQ(35, row.GetField(u"ProjectTotal").ValueNumeric().Value());
    EXPECT_DOUBLE_EQ(43, row.GetField(u"TotalHours").ValueNumeric().Value());
    // Counts the notes on this period's own two entries; the time-off entry has none.
    EXPECT_EQ(2, row.GetField(u"CommentCount").ValueInt());
    EXPECT_EQ(u"Zed, ", Text(row.GetField(u"UserName").ValueString()));
    EXPECT_TRUE(row.GetField(u"DepartmentId").IsNull()); // the keys are inputs only
}

// Selecting without an approver is an error with code 551 for each list, not an empty result. The
// exact texts are checked, so changing a message means changing it here too.
TEST_P(DbWaitingListConcepts, ListsWithoutAnApproverAreRefused) {
    struct Case {
        const char16_t* list;
        // Empty means that Select is called without any condition, which is a different case from
        // a condition that leaves out ApproverId.
        std::optional<VSQLQuery> condition;
        const char16_t* message;
    };
    // The last concept tells the two cases apart: no condition at all gives "parameters not
    // specified", while a condition on another field gives "ApproverId not specified". For the
    // expense history list, a condition on the user alone is refused as well.
    const Case cases[] = {
        {u"SortableTimesheetWaitingList", std::nullopt,
         u"VTsSortableTimesheetWaitingListSet::Select: ApproverId not specified."},
        {u"SortableTimesheetHistoryList", std::nullopt,
         u"VTsSortableTimesheetHistoryListSet::Select: ApproverId not specified."},
        {u"SortableExpenseWaitingList", std::nullopt,
         u"Ts_Concept_SortableExpenseWaitingList::Select: ApproverId not specified."},
        {u"SortableExpenseHistoryList", WhereEqual(u"UserId", Ref(1)),
         u"Ts_Concept_SortableExpenseHistoryList::Select: ApproverId not specified."},
        {u"SortableTimeOffRequestWaitingList", std::nullopt,
         u"Ts_Concept_SortableTimeOffRequestWaitingList::Select: ApproverId not specified."},
        {u"SortableTimeOffRequestHistoryList", std::nullopt,
         u"Ts_Concept_SortableTimeOffRequestWaitingList::Select: ApproverId not specified."},
        {u"NewTimesheetWaitingListConcept", std::nullopt,
         u"NewTimesheetWaitingListConcept::Select: parameters not specified."},
        {u"NewTimesheetWaitingListConcept", WhereEqual(u"DepartmentId", Ref(1)),
         u"NewTimesheetWaitingListConcept::Select: ApproverId not specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.list));
        VSQLRowSet rows(db, c.list);
        try {
            // A missing condition goes through the overload without arguments, as there is no
            // query to hand over.
            if (c.condition)
                rows.Select(*c.condition);
            else
                rows.Select();
            // Without this line a list that accepted the call would pass unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const VTsHardException& e) {
            EXPECT_EQ(551, e.GetCode());
            EXPECT_EQ(c.message, Message(e));
        }
    }
    VSQLRowSet rows(db, u"SortableTimesheetWaitingList");
    const VSQLSortOrder missing =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"NoSuchField")});
    // The approver is given here, so the unknown sort field is the cause. It is reported with
    // VSQLHardException and not with the type caught above. Compare the expense history test,
    // where a known field that serves just as a filter is passed over in the sort.
    EXPECT_THROW(rows.Select(ForApprover(), &missing), VSQLHardException);
}

// Makes the parameterised list tests run on the databases the macro supplies.
INSTANTIATE_BUSINESS_DB(DbWaitingListConcepts);
