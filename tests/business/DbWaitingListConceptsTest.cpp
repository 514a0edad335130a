// The approvers' timesheet waiting and history lists, read through their concepts: filtered,
// sorted and paged in memory, with the total before paging.
#include "app/VTsException.h"
#include "business/ApprovalDbFixture.h"

#include <optional>

class DbWaitingListConcepts : public ApprovalDb {
protected:
    void SetUp() override {
        ApprovalDb::SetUp();
        if (!company)
            return;
        approver.emplace(MakeUser(u"Approver"));
        path = MakePath({{1, MakeType(VBLApproverType::NAMED_USER, u"Named", &*approver)}}, {});
    }
    // A submitted timesheet of the owner waiting for the approver.
    VSQLDatum Waiting(const VBLUser& owner) {
        TestSheet sheet(db, MakePeriod(owner), owner);
        TestPath copy(db, path);
        sheet.Submit(As(owner), Now(), u"", copy);
        return sheet.GetSheetId();
    }
    VSQLQuery ForApprover() { return WhereEqual(u"ApproverId", approver->GetId()); }
    // The ReportPeriodId column of the rows.
    std::vector<uint32_t> Periods(const VSQLRowSet& rows) {
        std::vector<uint32_t> ids;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.push_back(rows.GetRow(i).GetField(u"ReportPeriodId").Value());
        return ids;
    }

    std::optional<VBLUser> approver;
    VSQLDatum path;
};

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
    for (const Case& c : {Case{20, 10, 5}, Case{0, -1, 25}, Case{0, 10, 10}, Case{30, 10, 0}}) {
        SCOPED_TRACE(c.first);
        rows.Select(condition, &byPeriod, c.first, c.count);
        EXPECT_EQ(c.rows, rows.GetRowCount());
        EXPECT_EQ(25, rows.GetSelectState().GetTotal());
    }
    rows.Select(condition, &byPeriod, 20, 10);
    EXPECT_EQ(ids[4], rows.GetRow(0).GetField(u"ReportPeriodId").Value()); // descending
    EXPECT_TRUE(rows.GetRow(0).GetField(u"ApproverId").IsNull());
    EXPECT_EQ(u"Owner, ", Text(rows.GetRow(0).GetField(u"UserName").ValueString()));
    EXPECT_EQ(25, rows.Count(&condition));
    // Approved sheets leave the list.
    TestSheet sheet(db, Ref(ids[0]), owner);
    sheet.Approve(As(*approver), Now(), u"");
    EXPECT_EQ(24, rows.Count(&condition));
}

TEST_P(DbWaitingListConcepts, FirstSortEntryDecidesAndHoursAreSummed) {
    const VBLUser zed = MakeUser(u"Zed");
    const VBLUser abe = MakeUser(u"Abe");
    const VSQLDatum z1 = Waiting(zed);
    const VSQLDatum a1 = Waiting(abe);
    const VSQLDatum z2 = Waiting(zed);
    // 30 billable, 5 non-billable and 8 time-off hours on a1.
    Sql(u"INSERT INTO TaskTimesheet (TaskId, Billable, ReportPeriodId) VALUES (1, 1, " +
        Decimal(a1.Value()) + u")");
    Sql(u"INSERT INTO TaskTimesheet (TaskId, Billable, ReportPeriodId) VALUES (1, 0, " +
        Decimal(a1.Value()) + u")");
    Sql(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, TimeIn, TimeOut, "
        u"Comments) SELECT Id, '2026-03-09', CASE WHEN Billable = 1 THEN 30 ELSE 5 END, "
        u"'00:00:00', '00:00:00', 'Note' FROM TaskTimesheet");
    Sql(u"INSERT INTO TimeOffTimesheet (TimeOffId, ReportPeriodId, RowPosition) VALUES (1, " +
        Decimal(a1.Value()) + u", 0)");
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
    EXPECT_DOUBLE_EQ(43, hours.GetField(u"TotalHours").ValueNumeric().Value());
    EXPECT_EQ(2, hours.GetField(u"Comments").ValueInt());
}

TEST_P(DbWaitingListConcepts, HistoryListFilters) {
    const VBLUser ann = MakeUser(u"Ann");
    const VBLUser bob = MakeUser(u"Bob");
    std::vector<VSQLDatum> sheets;
    for (const VBLUser* owner : {&ann, &ann, &bob, &bob, &bob})
        sheets.push_back(Waiting(*owner));
    // Approve the first four; the fifth waits and is no history of the approver yet.
    for (int i = 0; i < 4; ++i) {
        TestSheet sheet(db, sheets[static_cast<size_t>(i)], i < 2 ? ann : bob);
        sheet.Approve(As(*approver), Now(), u"");
    }
    Sql(u"UPDATE ReportPeriod SET UnitId = 7 WHERE Id = " + Decimal(sheets[2].Value()));
    VSQLRowSet rows(db, u"SortableTimesheetHistoryList");
    const VSQLSortOrder order =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"ReportPeriodId")});
    struct Case {
        const char* name;
        VSQLQuery condition;
        std::vector<size_t> expected;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.Select(c.condition, &order);
        std::vector<uint32_t> expected;
        for (size_t i : c.expected)
            expected.push_back(sheets[i].Value());
        EXPECT_EQ(expected, Periods(rows));
        EXPECT_EQ(static_cast<int>(expected.size()), rows.GetSelectState().GetTotal());
        for (int i = 0; i < rows.GetRowCount(); ++i)
            EXPECT_TRUE(rows.GetRow(i).GetField(u"DepartmentId").IsNull());
    }
}

TEST_P(DbWaitingListConcepts, ListsWithoutAnApproverAreRefused) {
    for (const char16_t* list :
         {u"SortableTimesheetWaitingList", u"SortableTimesheetHistoryList"}) {
        VSQLRowSet rows(db, list);
        try {
            rows.Select();
            ADD_FAILURE() << "not refused";
        } catch (const VTsHardException& e) {
            EXPECT_EQ(551, e.GetCode());
            EXPECT_NE(std::u16string::npos,
                      Message(e).find(u"::Select: ApproverId not specified."));
        }
    }
    VSQLRowSet rows(db, u"SortableTimesheetWaitingList");
    const VSQLSortOrder missing =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"NoSuchField")});
    EXPECT_THROW(rows.Select(ForApprover(), &missing), VSQLHardException);
}

INSTANTIATE_BUSINESS_DB(DbWaitingListConcepts);
