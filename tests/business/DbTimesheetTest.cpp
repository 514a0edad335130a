// The timesheet as its pages and the approval workflow use it: loading what is stored, saving
// what changed (rows, entries, task hours, rates, the change audit), the access modes, the
// approval actions along a path of timesheet approver types, and deleting a period.
#include "business/ChainPathMaker.h"
#include "business/SheetDbHelpers.h"
#include "business/TimesheetGridFixture.h"
#include "business/timesheet/VBLTimesheet.h"
#include "business/timesheet/VBLTimesheetApprovers.h"

#include <memory>
#include <string>
#include <vector>

class DbTimesheet : public TimesheetDb {
protected:
    void SetUp() override {
        TimesheetDb::SetUp();
        if (!company)
            return;
        Sql(u"UPDATE Project SET ClientBillingAllocationMethod = 0 WHERE Id = " + Decimal(project));
        owner = MakeUser(u"Owner");
        admin = MakeUser(u"Admin");
        period = MakePeriod(owner);
    }

    // A stored user of that last name.
    uint32_t MakeUser(const char16_t* lastName) { return InsertUser(tdb, lastName); }
    VBLUser User(uint32_t id) { return VBLUser(tdb, Ref(id)); }
    // The week from Monday 16 March 2026, due on the 23rd.
    uint32_t MakePeriod(uint32_t user, int status = 0) {
        Sql(u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, DueDate, Paid) "
            u"VALUES (" +
            Decimal(user) + u", '2026-03-16', '2026-03-22', " + Decimal(status) +
            u", '2026-03-23', 0)");
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ReportPeriod"));
    }
    // The period's sheet, acting as the user (the owner by default) in the mode.
    std::unique_ptr<VBLTimesheet> Sheet(int mode, uint32_t as = 0, uint32_t periodId = 0) {
        return std::make_unique<VBLTimesheet>(
            VBLUserTimesheetPeriod(tdb, Ref(periodId ? periodId : period)),
            VBLModifyingUser(User(as ? as : owner)), mode);
    }
    // An approver type of the role that grants task and time-off approval by itself.
    VSQLDatum MakeType(int role, const char16_t* name, uint32_t user = 0) {
        VBLApproverType type(tdb, VSQLReference(SQL_NULLABLE));
        type.SetName(name);
        type.SetApproverRole(role);
        if (user)
            type.SetUser(User(user));
        type.SaveApproverType();
        Sql(u"UPDATE ApproverType SET OverridePermissions = 1, ApproveTask = 1, "
            u"ApproveTimeOff = 1 WHERE Id = " +
            Decimal(type.GetId().Value()));
        return type.GetId();
    }
    // A stored timesheet path of one node after another.
    VSQLDatum MakePath(const std::vector<VSQLDatum>& types) {
        return MakeChainPath<VBLTimesheetApprovalPath>(tdb, u"Path", types);
    }
    // The owner's sheet with eight hours on Monday, saved, then submitted along the path.
    std::unique_ptr<VBLTimesheet> SubmitEightHours(const VSQLDatum& pathId) {
        auto sheet = Sheet(VBLTimesheet::OWNER);
        Book(*sheet, AddTaskRow(*sheet, design), 16, 8);
        sheet->Save(Now());
        VBLTimesheetApprovalPath path(tdb, pathId);
        sheet->Submit(Now(), u"Week done", path);
        return sheet;
    }
    // A path of one node, the owner's supervisor, who is the user throughout.
    VSQLDatum SupervisorPath(uint32_t supervisor) {
        Sql(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES (" +
            Decimal(owner) + u", " + Decimal(supervisor) + u", '2000-01-01', '2100-01-01')");
        return MakePath({MakeType(VBLApproverType::SUPERVISOR, u"Supervisor")});
    }
    VSQLDatum Now() {
        clock.Advance(0, 60);
        return VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
    }
    static VSQLDatum Time(int hour, int minute = 0) {
        return VSQLTime::VSQLTimeFromValue(sql_time(hour, minute, 0));
    }
    // The sheet's cell of the row on the day of March 2026.
    static VBLTimesheetCell& Cell(VBLTimesheet& sheet, VBLTimesheetRow* row, int day) {
        return *sheet.GetTimesheetCell(row, sheet.GetTimesheetColumn(VSQLDate(2026, 3, day)));
    }
    // Hours with a start at nine.
    static void Book(VBLTimesheet& sheet, VBLTimesheetRow* row, int day, double hours,
                     bool timed = true) {
        VBLTimesheetCell& cell = Cell(sheet, row, day);
        cell.SetDuration(VBLDuration(hours));
        if (timed)
            static_cast<VBLTimesheetTaskCell&>(cell).SetTimeRange(
                VBLTimeRange(Time(9), VBLDuration(hours)));
    }
    VBLTimesheetRow* AddTaskRow(VBLTimesheet& sheet, uint32_t task, int billable = 1) {
        sheet.Load();
        return sheet.GetTimesheetTaskRowSequence().AddRow(TaskDefinition(task, billable));
    }
    // Stored values, read beside the data layer's connection.
    long long Count(const std::u16string& table, const std::u16string& where) {
        return Sql(u"SELECT COUNT(*) FROM " + table + u" WHERE " + where);
    }
    std::u16string OfPeriod() { return u"ReportPeriodId = " + Decimal(period); }
    int Status() {
        return static_cast<int>(
            Sql(u"SELECT ApprovalStatus FROM ReportPeriod WHERE Id = " + Decimal(period)));
    }
    double ActualHours(uint32_t task) { return Hours(task, u"ActualHours"); }
    double RolledUp(uint32_t task) { return Hours(task, u"ActualHours_RU"); }

    uint32_t owner = 0, admin = 0, period = 0;
};

TEST_P(DbTimesheet, NewRowsSaveRatesPositionsAndNetHours) {
    auto sheet = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* billable = AddTaskRow(*sheet, design, 1);
    VBLTimesheetRow* internal = AddTaskRow(*sheet, phase, 0);
    Book(*sheet, billable, 16, 8);
    Book(*sheet, internal, 17, 2);
    sheet->Save(Now());

    const std::u16string ofDesign = OfPeriod() + u" AND TaskId = " + Decimal(design);
    EXPECT_EQ(Count(u"TaskTimesheet", OfPeriod()), 2);
    EXPECT_EQ(Sql(u"SELECT RowPosition FROM TaskTimesheet WHERE " + ofDesign), 0);
    EXPECT_EQ(Sql(u"SELECT RowPosition FROM TaskTimesheet WHERE " + OfPeriod() + u" AND TaskId = " +
                  Decimal(phase)),
              1);
    EXPECT_EQ(Sql(u"SELECT TaskRateId FROM TaskTimesheet WHERE " + ofDesign),
              Sql(u"SELECT TaskRateId FROM Project WHERE Id = " + Decimal(project)));
    EXPECT_EQ(Sql(u"SELECT TaskRateId FROM TaskTimesheet WHERE " + OfPeriod() + u" AND TaskId = " +
                  Decimal(phase)),
              Sql(u"SELECT NonBillableTaskRateId FROM SystemInformation"));
    EXPECT_EQ(Count(u"TimesheetEntry", u"TaskTimesheetId = " + Decimal(billable->GetId().Value())),
              1);
    EXPECT_DOUBLE_EQ(ActualHours(design), 8);
    EXPECT_DOUBLE_EQ(ActualHours(phase), 2);
    // The hours roll up the tree: design lies under phase, phase under the root.
    EXPECT_DOUBLE_EQ(RolledUp(design), 8);
    EXPECT_DOUBLE_EQ(RolledUp(phase), 10);
    EXPECT_DOUBLE_EQ(RolledUp(root), 10);
    EXPECT_EQ(Count(u"ReportPeriod", u"Id = " + Decimal(period) + u" AND SavedOn IS NOT NULL"), 1);
    // Each line's history entry states its own hours and the sheet's.
    const std::u16string lineEntries = OfPeriod() + u" AND TaskTimesheetId IS NOT NULL";
    EXPECT_EQ(Count(u"TSHistory", lineEntries), 2);
    EXPECT_EQ(Count(u"TSHistory", lineEntries + u" AND SheetHours = 10"), 2);
    EXPECT_EQ(Count(u"TSHistory", lineEntries + u" AND LineHours = 8 AND TaskTimesheetId = " +
                                      Decimal(billable->GetId().Value())),
              1);

    // Another request changes 8 hours to 6: the task nets 6.
    auto again = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* row =
        again->GetTimesheetTaskRowSequence().GetTimesheetTaskRow(billable->GetId());
    EXPECT_DOUBLE_EQ(Cell(*again, row, 16).GetDuration().GetHours(), 8);
    Book(*again, row, 16, 6);
    again->Save(Now());
    EXPECT_EQ(Count(u"TSHistory", lineEntries + u" AND SheetHours = 8 AND LineHours = 6"), 1);
    EXPECT_DOUBLE_EQ(ActualHours(design), 6);
    EXPECT_DOUBLE_EQ(ActualHours(phase), 2);
    EXPECT_DOUBLE_EQ(RolledUp(phase), 8);
    EXPECT_DOUBLE_EQ(RolledUp(root), 8);
    EXPECT_EQ(Count(u"TimesheetEntry", u"TaskTimesheetId = " + Decimal(billable->GetId().Value())),
              1);

    // A project that bills one client per line needs the client: nothing is stored.
    Sql(u"UPDATE Project SET ClientBillingAllocationMethod = 2 WHERE Id = " + Decimal(project));
    auto third = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* noClient = AddTaskRow(*third, root, 1);
    Book(*third, noClient, 18, 4);
    ExpectRefused([&] { third->Save(Now()); }, 644,
                  u"VBLTimeSheet::Save - Client must be specified.");
    EXPECT_EQ(Count(u"TaskTimesheet", OfPeriod()), 2);
    EXPECT_EQ(Count(u"TimesheetEntry", u"EntryDate = '2026-03-18'"), 0);
    EXPECT_DOUBLE_EQ(ActualHours(design), 6);
    EXPECT_TRUE(noClient->GetId().IsNull()) << "the failed save gives back what it took";
}

// The tasks of a save's rows, their projects and the non-billable rate are read in one go:
// each line takes its own project's rate and is checked by its own project's method.
TEST_P(DbTimesheet, RowsOnTwoProjectsTakeEachItsOwnProjectsRateAndMethod) {
    const uint32_t other = InsertProject();
    const uint32_t otherRoot = AddRoot(u"Hermes", other);
    const uint32_t otherTask = AddTask(otherRoot, u"Build");
    auto sheet = Sheet(VBLTimesheet::OWNER);
    Book(*sheet, AddTaskRow(*sheet, design, 1), 16, 8);
    Book(*sheet, AddTaskRow(*sheet, otherTask, 1), 17, 3);
    Book(*sheet, AddTaskRow(*sheet, phase, 0), 18, 2);
    sheet->Save(Now());

    const auto rateOfLine = [&](uint32_t task) {
        return Sql(u"SELECT TaskRateId FROM TaskTimesheet WHERE " + OfPeriod() + u" AND TaskId = " +
                   Decimal(task));
    };
    const auto rateOfProject = [&](uint32_t id) {
        return Sql(u"SELECT TaskRateId FROM Project WHERE Id = " + Decimal(id));
    };
    ASSERT_NE(rateOfProject(project), rateOfProject(other));
    EXPECT_EQ(rateOfLine(design), rateOfProject(project));
    EXPECT_EQ(rateOfLine(otherTask), rateOfProject(other));
    EXPECT_EQ(rateOfLine(phase), Sql(u"SELECT NonBillableTaskRateId FROM SystemInformation"));
    EXPECT_DOUBLE_EQ(ActualHours(otherTask), 3);
    EXPECT_DOUBLE_EQ(RolledUp(otherRoot), 3);
    EXPECT_DOUBLE_EQ(RolledUp(root), 10);

    // Once the other project bills a client per line, its row without one is refused.
    Sql(u"UPDATE Project SET ClientBillingAllocationMethod = 2 WHERE Id = " + Decimal(other));
    auto again = Sheet(VBLTimesheet::OWNER);
    Book(*again, AddTaskRow(*again, root, 1), 19, 4);
    ExpectRefused([&] { again->Save(Now()); }, 644,
                  u"VBLTimeSheet::Save - Client must be specified.");
    EXPECT_EQ(Count(u"TaskTimesheet", OfPeriod()), 3);
}

TEST_P(DbTimesheet, LoadsWhatWasSavedAndAnUnchangedSaveWritesNoEntry) {
    auto sheet = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* row = AddTaskRow(*sheet, design);
    Book(*sheet, row, 16, 8);
    Book(*sheet, row, 20, 1.5, false);
    Cell(*sheet, row, 20).SetComment(u"Call");
    VBLTimesheetRow* off =
        sheet->GetTimesheetTimeOffRowSequence().AddRow(TimeOffDefinition(vacation));
    Cell(*sheet, off, 17).SetDuration(VBLDuration(4.0), true);
    sheet->Save(Now());
    const long long savedOn = Count(u"ReportPeriod", u"SavedOn IS NOT NULL");
    const long long lastEntry = Sql(u"SELECT MAX(Id) FROM TimesheetEntry");

    auto loaded = Sheet(VBLTimesheet::OWNER);
    ASSERT_EQ(loaded->GetTimesheetColumnSequence().GetCount(), 7u);
    ASSERT_EQ(loaded->GetTimesheetTaskRowSequence().GetCount(), 1u);
    ASSERT_EQ(loaded->GetTimesheetTimeOffRowSequence().GetCount(), 1u);
    VBLTimesheetRow* task = loaded->GetTimesheetTaskRowSequence().GetObject(0);
    auto& monday = static_cast<VBLTimesheetTaskCell&>(Cell(*loaded, task, 16));
    EXPECT_DOUBLE_EQ(monday.GetDuration().GetHours(), 8);
    EXPECT_FALSE(monday.GetTimeRange().IsStartTimeNull());
    auto& friday = static_cast<VBLTimesheetTaskCell&>(Cell(*loaded, task, 20));
    EXPECT_EQ(friday.GetComment(), Vantrel::String(u"Call"));
    EXPECT_TRUE(friday.GetTimeRange().IsStartTimeNull());
    auto& vacationDay = static_cast<VBLTimesheetTimeOffCell&>(
        Cell(*loaded, loaded->GetTimesheetTimeOffRowSequence().GetObject(0), 17));
    EXPECT_EQ(vacationDay.IsUserModified(), 1);
    for (const auto& [key, cell] : loaded->GetCells())
        EXPECT_FALSE(cell->IsModified()) << "nothing read counts as a change";
    EXPECT_EQ(loaded->CheckForCompleteData(), 0) << "Friday has hours but no times";

    loaded->Save(Now());
    EXPECT_EQ(Sql(u"SELECT MAX(Id) FROM TimesheetEntry"), lastEntry);
    EXPECT_EQ(Count(u"ReportPeriod", u"SavedOn IS NOT NULL"), savedOn);
    EXPECT_DOUBLE_EQ(ActualHours(design), 9.5);

    // Removing the row deletes it with its entries and takes its hours off the task.
    auto removing = Sheet(VBLTimesheet::OWNER);
    removing->GetTimesheetTaskRowSequence().RemoveAllRows();
    removing->Save(Now());
    EXPECT_EQ(Count(u"TaskTimesheet", OfPeriod()), 0);
    EXPECT_EQ(Count(u"TimesheetEntry", u"1 = 1"), 0);
    EXPECT_DOUBLE_EQ(ActualHours(design), 0);
}

// An entry's info fields load as their kinds read them: the text of a field with a kind comes
// back, and a save of the entry writes it back; a field of no kind reads as empty whatever its
// column holds, and the save writes it empty.
TEST_P(DbTimesheet, EntryInfoFieldsLoadAsTheirKindsReadThem) {
    SetPreference(u"TimesheetEntry.info2.type", u"Text");
    auto sheet = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* row = AddTaskRow(*sheet, design);
    Book(*sheet, row, 16, 8);
    Cell(*sheet, row, 16).SetUserDefinedFieldValue(1, VBLUserDefinedFieldValueText(u"red"));
    sheet->Save(Now());
    Sql(u"UPDATE TimesheetEntry SET Info1 = 'kept', Info4 = 'kept'");

    auto loaded = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetCell& monday =
        Cell(*loaded, loaded->GetTimesheetTaskRowSequence().GetObject(0), 16);
    EXPECT_EQ(u"red",
              Text(static_cast<VBLUserDefinedFieldValueText&>(monday.GetUserDefinedFieldValue(1))
                       .GetText()));
    for (unsigned int i : {0u, 2u, 3u, 4u})
        EXPECT_TRUE(monday.GetUserDefinedFieldValue(i).IsNull()) << i;
    monday.SetDuration(VBLDuration(7.0));
    loaded->Save(Now());
    EXPECT_EQ(Count(u"TimesheetEntry", u"Info2 = 'red' AND Duration = 7"), 1);
    EXPECT_EQ(Count(u"TimesheetEntry", u"COALESCE(Info1, '') = '' AND Info4 = ''"), 1);
}

// The supervisors are read with the rows' tasks: the period names the one of its last day.
TEST_P(DbTimesheet, ASavedPeriodNamesTheSupervisorOfItsLastDay) {
    const uint32_t first = MakeUser(u"First");
    const uint32_t second = MakeUser(u"Second");
    const auto supervise = [&](uint32_t supervisor, const char16_t* start, const char16_t* end) {
        Sql(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES (" +
            Decimal(owner) + u", " + Decimal(supervisor) + u", '" + start + u"', '" + end + u"')");
    };
    supervise(first, u"2000-01-01", u"2026-03-18");
    supervise(second, u"2026-03-19", u"2100-01-01");
    auto sheet = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* row = AddTaskRow(*sheet, design);
    Book(*sheet, row, 16, 8);
    sheet->Save(Now());
    EXPECT_EQ(Sql(u"SELECT SupervisorId FROM ReportPeriod WHERE Id = " + Decimal(period)), second);

    // Nobody supervises the owner on the 22nd any more: the next save names nobody.
    Sql(u"UPDATE UserHierarchy SET EndDate = '2026-03-21' WHERE SupervisorId = " + Decimal(second));
    auto again = Sheet(VBLTimesheet::OWNER);
    Book(*again, again->GetTimesheetTaskRowSequence().GetTimesheetTaskRow(row->GetId()), 17, 4);
    again->Save(Now());
    EXPECT_EQ(Count(u"ReportPeriod", u"Id = " + Decimal(period) + u" AND SupervisorId IS NULL"), 1);
}

TEST_P(DbTimesheet, SupervisorApprovesOrTheSystemDoes) {
    const uint32_t supervisor = MakeUser(u"Supervisor");
    const VSQLDatum pathId = SupervisorPath(supervisor);

    auto sheet = SubmitEightHours(pathId);
    VBLTimesheetApprovalPath path(tdb, pathId);
    EXPECT_EQ(Status(), 1);
    // A request for the sheet and one for its row, all the supervisor's.
    EXPECT_GT(Count(u"TSApprovalRequest", OfPeriod()), 0);
    EXPECT_EQ(
        Count(u"TSApprovalRequest", OfPeriod() + u" AND ApproverId <> " + Decimal(supervisor)), 0);
    EXPECT_EQ(Count(u"TSHistory", OfPeriod() + u" AND Action = 1"), 1);
    EXPECT_EQ(Sql(u"SELECT SheetHours FROM TSHistory WHERE " + OfPeriod() + u" AND Action = 1"), 8);

    auto approving = Sheet(VBLTimesheet::APPROVER, supervisor);
    approving->Approve(Now(), u"Fine");
    EXPECT_EQ(Status(), 2);
    EXPECT_EQ(Count(u"TSApprovalRequest", OfPeriod()), 0);
    EXPECT_EQ(Count(u"TSApprovalPath", OfPeriod()), 0) << "no path copy is left";
    // The answers since the submit are marked as its last ones.
    EXPECT_GT(Count(u"TSHistory", OfPeriod() +
                                      u" AND Action = 2 AND IsLastSubmit = 1 AND UserId = " +
                                      Decimal(supervisor)),
              0);
    EXPECT_EQ(
        Count(u"TSHistory", OfPeriod() + u" AND Action = 2 AND UserId <> " + Decimal(supervisor)),
        0);

    // Without a supervisor the system approves at once.
    const uint32_t alone = MakeUser(u"Alone");
    const uint32_t alonePeriod = MakePeriod(alone);
    auto own = Sheet(VBLTimesheet::OWNER, alone, alonePeriod);
    Book(*own, AddTaskRow(*own, design), 16, 8);
    own->Save(Now());
    own->Submit(Now(), u"", path);
    EXPECT_EQ(Sql(u"SELECT ApprovalStatus FROM ReportPeriod WHERE Id = " + Decimal(alonePeriod)),
              2);
    EXPECT_EQ(Count(u"TSApprovalRequest", u"ReportPeriodId = " + Decimal(alonePeriod)), 0);
}

TEST_P(DbTimesheet, SubmitNeedsTimesAndResubmitNeedsAComment) {
    const uint32_t approver = MakeUser(u"Approver");
    VBLTimesheetApprovalPath path(
        tdb, MakePath({MakeType(VBLApproverType::NAMED_USER, u"Named", approver)}));
    auto sheet = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* row = AddTaskRow(*sheet, design);
    Book(*sheet, row, 16, 8, false);
    sheet->Save(Now());
    ExpectRefused([&] { sheet->Submit(Now(), u"Done", path); }, 649,
                  u"VBLTimesheet::CheckForCompleteData - Time range not specified.");
    EXPECT_EQ(Status(), 0);

    Book(*sheet, row, 16, 8);
    sheet->Save(Now());
    sheet->Submit(Now(), u"", path); // the first submit needs no comment
    EXPECT_EQ(Status(), 1);

    auto approving = Sheet(VBLTimesheet::APPROVER, approver);
    ExpectRefused([&] { approving->Reject(Now(), u""); }, 633,
                  u"VBLApprovableSheet::Reject - Comment required.");
    approving->Reject(Now(), u"Wrong task");
    EXPECT_EQ(Status(), 3);

    auto resubmitting = Sheet(VBLTimesheet::OWNER);
    ExpectRefused([&] { resubmitting->Submit(Now(), u" \t\r\n", path); }, 633,
                  u"VBLTimesheet::Submit - Comment required.");
    EXPECT_EQ(Status(), 3);
    resubmitting->Submit(Now(), u"Fixed", path);
    EXPECT_EQ(Status(), 1);
}

TEST_P(DbTimesheet, ProjectLeaderApprovesOnlyTheProjectThatAsksForIt) {
    const uint32_t leader = MakeUser(u"Leader");
    Sql(u"UPDATE Project SET ProjectLeaderId = " + Decimal(leader) + u" WHERE Id = " +
        Decimal(project));
    Sql(u"UPDATE Task SET ApprovalRequired = 1 WHERE Id = " + Decimal(root));
    const uint32_t free = InsertProject();
    const uint32_t freeTask = AddRoot(u"Internal", free);
    VBLTimesheetApprovalPath path(tdb,
                                  MakePath({MakeType(VBLApproverType::PROJECT_LEADER, u"Leader")}));

    auto sheet = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* asked = AddTaskRow(*sheet, design);
    VBLTimesheetRow* notAsked = AddTaskRow(*sheet, freeTask);
    Book(*sheet, asked, 16, 8);
    Book(*sheet, notAsked, 17, 3);
    sheet->Save(Now());
    sheet->Submit(Now(), u"", path);
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(Count(u"TSApprovalRequest", OfPeriod() + u" AND ApproverId = " + Decimal(leader) +
                                              u" AND TaskTimesheetId = " +
                                              Decimal(asked->GetId().Value())),
              1);
    EXPECT_EQ(Count(u"TSApprovalRequest",
                    OfPeriod() + u" AND TaskTimesheetId = " + Decimal(notAsked->GetId().Value())),
              0);

    auto approving = Sheet(VBLTimesheet::APPROVER, leader);
    approving->Approve(Now(), u"");
    EXPECT_EQ(Status(), 2);
}

TEST_P(DbTimesheet, AccessModesDecideWhoMayDoWhat) {
    const uint32_t approver = MakeUser(u"Approver");
    VBLTimesheetApprovalPath path(
        tdb, MakePath({MakeType(VBLApproverType::NAMED_USER, u"Named", approver)}));
    auto sheet = Sheet(VBLTimesheet::OWNER);
    Book(*sheet, AddTaskRow(*sheet, design), 16, 8);
    sheet->Save(Now());
    sheet->Submit(Now(), u"", path);

    auto owner1 = Sheet(VBLTimesheet::OWNER);
    ExpectRefused([&] { owner1->Save(Now()); }, 628,
                  u"VBLTimesheet::Save - Sheet has already been submitted.");
    ExpectRefused([&] { owner1->Reopen(Now()); }, 625,
                  u"VBLTimesheet::Reopen - Permission denied.");
    ExpectRefused([&] { owner1->Delete(Now()); }, 628,
                  u"VBLTimesheet::Delete - Sheet has already been submitted.");
    ExpectRefused([&] { owner1->Approve(Now(), u""); }, 625,
                  u"VBLTimesheet::Approve - Permission denied.");
    auto approving = Sheet(VBLTimesheet::APPROVER, approver);
    ExpectRefused([&] { approving->Delete(Now()); }, 625,
                  u"VBLTimesheet::Delete - Permission denied.");
    ExpectRefused([&] { approving->Unsubmit(Now()); }, 625,
                  u"VBLTimesheet::Unsubmit - Permission denied.");
    ExpectRefused([&] { approving->Submit(Now(), u"", path); }, 625,
                  u"VBLTimesheet::Submit - Permission denied.");
    approving->Approve(Now(), u"");
    ASSERT_EQ(Status(), 2);

    auto owner2 = Sheet(VBLTimesheet::OWNER);
    ExpectRefused([&] { owner2->Save(Now()); }, 628,
                  u"VBLTimesheet::Save - Sheet has already been submitted.");
    ExpectRefused([&] { owner2->Delete(Now()); }, 628,
                  u"VBLTimesheet::Delete - Sheet has already been submitted.");
    // Any mode above 1 is an administrator.
    auto administrator = Sheet(5, admin);
    administrator->Reopen(Now());
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(Count(u"TSHistory", OfPeriod() + u" AND Action = 4"), 1);
}

TEST_P(DbTimesheet, ChangesAfterTheFirstSubmitAreAuditedOncePerSave) {
    auto sheet = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* row = AddTaskRow(*sheet, design);
    Book(*sheet, row, 16, 8);
    sheet->Save(Now());
    Book(*sheet, row, 16, 5);
    sheet->Save(Now());
    EXPECT_EQ(Count(u"TSModifyDetail", OfPeriod()), 0) << "nothing before any submit";

    Book(*sheet, row, 16, 8);
    sheet->Save(Now());
    VBLTimesheetApprovalPath path(tdb, MakePath({MakeType(VBLApproverType::SYSTEM, u"System")}));
    sheet->Submit(Now(), u"", path);
    ASSERT_EQ(Status(), 2);

    auto administrator = Sheet(VBLTimesheet::ADMINISTRATOR, admin);
    VBLTimesheetRow* stored = administrator->GetTimesheetTaskRowSequence().GetObject(0);
    // The end time follows the hours without being recorded.
    Cell(*administrator, stored, 16).SetDuration(VBLDuration(6.0));
    Cell(*administrator, stored, 16).SetDuration(VBLDuration(7.0));
    administrator->Save(Now());
    VSQLRowSet audit(proxies[1].get(), u"TSModifyDetail");
    audit.Select(WhereEqual(u"ReportPeriodId", Ref(period)));
    ASSERT_EQ(audit.GetRowCount(), 1);
    auto text = [&](const char16_t* field) {
        return std::u16string(audit.GetRow(0).GetField(field).ValueString().GetView());
    };
    EXPECT_EQ(text(u"Field"), u"Duration");
    EXPECT_EQ(text(u"PrevValue"), u"8.0000");
    EXPECT_EQ(text(u"NewValue"), u"7.0000");
}

TEST_P(DbTimesheet, DeleteLeavesNothingOfThePeriod) {
    VBLTimesheetApprovalPath path(tdb, MakePath({MakeType(VBLApproverType::SYSTEM, u"System")}));
    auto sheet = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* row = AddTaskRow(*sheet, design);
    Book(*sheet, row, 16, 8);
    Cell(*sheet, sheet->GetTimesheetTimeOffRowSequence().AddRow(TimeOffDefinition(sick)), 17)
        .SetDuration(VBLDuration(2.0));
    sheet->Save(Now());
    sheet->Submit(Now(), u"", path);
    auto administrator = Sheet(VBLTimesheet::ADMINISTRATOR, admin);
    Book(*administrator, administrator->GetTimesheetTaskRowSequence().GetObject(0), 16, 7);
    administrator->Save(Now());
    ASSERT_GT(Count(u"TSModifyDetail", OfPeriod()), 0);
    ASSERT_GT(Count(u"TSHistory", OfPeriod()), 0);

    Sheet(VBLTimesheet::ADMINISTRATOR, admin)->Delete(Now());
    for (const char16_t* table : {u"ReportPeriod"})
        EXPECT_EQ(Count(table, u"Id = " + Decimal(period)), 0);
    for (const char16_t* table : {u"TaskTimesheet", u"TimeOffTimesheet", u"TSHistory",
                                  u"TSApprovalRequest", u"TSApprovalPath", u"TSModifyDetail"})
        EXPECT_EQ(Count(table, OfPeriod()), 0) << std::string(table, table + 12);
    EXPECT_EQ(Count(u"TimesheetEntry", u"1 = 1"), 0);
    EXPECT_EQ(Count(u"TimeOffEntry", u"1 = 1"), 0);
    EXPECT_DOUBLE_EQ(ActualHours(design), 0);
}

// The sheet reads the entries on its own lines: one of the owner's, on a day of the period but
// on a line of another of his periods, is not the sheet's and stays as it is.
TEST_P(DbTimesheet, EntriesOnAnotherPeriodsLinesAreNotTheSheets) {
    auto sheet = Sheet(VBLTimesheet::OWNER);
    Book(*sheet, AddTaskRow(*sheet, design), 16, 8);
    sheet->Save(Now());
    const uint32_t other = MakePeriod(owner);
    Sql(u"INSERT INTO TaskTimesheet (TaskId, Billable, ReportPeriodId, RowPosition) VALUES (" +
        Decimal(phase) + u", 1, " + Decimal(other) + u", 0)");
    Sql(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, RowPosition) "
        u"VALUES ((SELECT MAX(Id) FROM TaskTimesheet), '2026-03-16', 1, 0)");

    auto again = Sheet(VBLTimesheet::OWNER);
    ASSERT_EQ(again->GetTimesheetTaskRowSequence().GetCount(), 1u);
    VBLTimesheetRow* row = again->GetTimesheetTaskRowSequence().GetObject(0);
    EXPECT_DOUBLE_EQ(Cell(*again, row, 16).GetDuration().GetHours(), 8);
    Book(*again, row, 16, 6);
    again->Save(Now());
    EXPECT_EQ(Count(u"TimesheetEntry", u"Duration = 1 AND EntryDate = '2026-03-16'"), 1);
    EXPECT_EQ(Count(u"TaskTimesheet", u"ReportPeriodId = " + Decimal(other)), 1);
}

// The sheet reads its lines' entries within its own days: one on its line but dated after the
// period (left there by a change of the period's days) is not a cell of the sheet, and a save
// leaves it as it is.
TEST_P(DbTimesheet, EntriesOfItsLinesOutsideItsDaysAreNotTheSheets) {
    auto sheet = Sheet(VBLTimesheet::OWNER);
    Book(*sheet, AddTaskRow(*sheet, design), 16, 8);
    sheet->Save(Now());
    Sql(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, RowPosition) "
        u"VALUES ((SELECT MAX(Id) FROM TaskTimesheet), '2026-03-30', 3, 0)");

    auto again = Sheet(VBLTimesheet::OWNER);
    ASSERT_EQ(again->GetTimesheetTaskRowSequence().GetCount(), 1u);
    VBLTimesheetRow* row = again->GetTimesheetTaskRowSequence().GetObject(0);
    EXPECT_DOUBLE_EQ(Cell(*again, row, 16).GetDuration().GetHours(), 8);
    Book(*again, row, 16, 6);
    again->Save(Now());
    EXPECT_EQ(Count(u"TimesheetEntry", u"Duration = 6 AND EntryDate = '2026-03-16'"), 1);
    EXPECT_EQ(Count(u"TimesheetEntry", u"Duration = 3 AND EntryDate = '2026-03-30'"), 1);
}

// A day's lines come in the order of their entries' positions, whatever order the database
// finds the entries in (here the reverse of the lines').
TEST_P(DbTimesheet, ADaysLinesLoadInTheOrderOfTheirEntries) {
    const uint32_t build = AddTask(phase, u"Build");
    auto sheet = Sheet(VBLTimesheet::OWNER);
    for (const uint32_t task : {design, phase, build})
        Book(*sheet, AddTaskRow(*sheet, task), 16, 2, false);
    sheet->Save(Now());
    ASSERT_EQ(Count(u"TimesheetEntry", u"RowPosition IN (0, 1, 2)"), 3);
    Sql(u"UPDATE TimesheetEntry SET RowPosition = 2 - RowPosition");

    auto again = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRowSequence& day =
        again->GetTimesheetColumn(VSQLDate(2026, 3, 16))->GetRows(VBLTimesheetRowType::TASK);
    std::vector<uint32_t> tasks;
    for (unsigned int i = 0; i < day.GetCount(); ++i)
        tasks.push_back(static_cast<uint32_t>(day.GetObject(i)
                                                  ->GetTimesheetRowDefinition()
                                                  .AsTaskRowDefinition()
                                                  .GetTask()
                                                  .GetId()
                                                  .Value()));
    EXPECT_EQ(tasks, (std::vector<uint32_t>{build, phase, design}));
}

// Entries lie on lines of their period: a period without time-off lines has no time-off
// entries to look for, and its load does not read them.
TEST_P(DbTimesheet, ALoadLooksForNoEntriesOfAKindWithoutLines) {
    auto sheet = Sheet(VBLTimesheet::OWNER);
    Book(*sheet, AddTaskRow(*sheet, design), 16, 8);
    sheet->Save(Now());
    Sql(u"ALTER TABLE TimeOffEntry RENAME TO TimeOffEntryGone");

    auto again = Sheet(VBLTimesheet::OWNER);
    ASSERT_EQ(again->GetTimesheetTaskRowSequence().GetCount(), 1u);
    VBLTimesheetRow* row = again->GetTimesheetTaskRowSequence().GetObject(0);
    EXPECT_DOUBLE_EQ(Cell(*again, row, 16).GetDuration().GetHours(), 8);
    EXPECT_EQ(again->GetTimesheetTimeOffRowSequence().GetCount(), 0u);
}

TEST_P(DbTimesheet, ASheetThatFailedToLoadRefusesToSave) {
    auto sheet = Sheet(VBLTimesheet::OWNER);
    Book(*sheet, AddTaskRow(*sheet, design), 16, 8);
    Cell(*sheet, sheet->GetTimesheetTimeOffRowSequence().AddRow(TimeOffDefinition(sick)), 17)
        .SetDuration(VBLDuration(2.0));
    sheet->Save(Now());
    // The time-off entries cannot be read, after the task lines and entries were.
    Sql(u"ALTER TABLE TimeOffEntry RENAME TO TimeOffEntryGone");

    auto broken = Sheet(VBLTimesheet::OWNER);
    EXPECT_ANY_THROW(broken->Load());
    ExpectRefused([&] { broken->Save(Now()); }, 650,
                  u"VBLTimesheet::Save - Timesheet cannot be changed.");
    EXPECT_EQ(Count(u"TaskTimesheet", OfPeriod()), 1) << "no stored row was taken for removed";
}

TEST_P(DbTimesheet, TimesheetPathsHoldOnlyTimesheetApproverTypes) {
    VBLTimesheetApprovalPath path(tdb, VSQLReference(SQL_NULLABLE));
    VBLSheetApproverType* expense = nullptr;
    struct ExpenseType : VBLSheetApproverType {
        ExpenseType(ISQLDatabase* db, const VSQLDatum& id)
            : VBLSheetApproverType(db, id, EXPENSE) {}
        void FindApprovers(VBLApprovableSheet&, VBLApprovableLineSet&, VBLApprovableLineSet&,
                           VBLUserIdSet*, VBLApproverSearchResult&) override {}
        std::unique_ptr<VBLApproverTypePermissionSet> MakePermissionSet() override {
            return std::make_unique<VBLExpenseApproverTypePermissionSet>(GetApproverType());
        }
    } type(tdb, MakeType(VBLApproverType::NAMED_USER, u"Expenses", admin));
    expense = &type;
    VBLApprovalPathNodeSet nodes;
    nodes.Add(VBLKeyedEntry(VSQLInt::VSQLIntFromValue(1), expense));
    VBLApprovalPathLinkSet links;
    ExpectRefused([&] { path.SetApprovalPathNodeSet(nodes, links); }, 617,
                  u"VBLTimesheetApprovalPath::SetApprovalPathNodeSet - Invalid ApproverType.");
}

TEST_P(DbTimesheet, SystemApprovalCoversTheRowsWithHours) {
    auto sheet = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* task = AddTaskRow(*sheet, design);
    sheet->GetTimesheetTimeOffRowSequence().AddRow(TimeOffDefinition(sick));
    VBLApprovableLineSet all;
    sheet->GetApprovableLines(all);
    ASSERT_EQ(all.GetCount(), 2u);
    const uint32_t taskGroup = 0x80000 | 0x20000 | 0x200000;
    const uint32_t timeOffGroup = 0x100000 | 0x40000 | 0x400000;
    auto system = [&](bool lacksApproval, unsigned int lines, uint32_t mask) {
        VBLApprovableLineSet out;
        VBLAccessMask rights;
        sheet->GetSystemApprovalLines(lacksApproval, all, out, rights);
        EXPECT_EQ(out.GetCount(), lines);
        EXPECT_EQ(rights.GetMask(), mask);
    };
    system(false, 0, 0x7); // only empty rows
    system(true, 0, 0x7 | taskGroup | timeOffGroup);
    Book(*sheet, task, 16, 8);
    system(false, 1, 0x7 | taskGroup);
}

// Saves of a sheet that is not waiting read only the Submits and the approvers' entries of its
// history; what the sheet then shows of its history is still every stored row in order, with
// the validity the upkeep gave it, and each entry's users read by Id when asked.
TEST_P(DbTimesheet, HistoryStaysWholeAcrossSavesAndACycle) {
    const uint32_t supervisor = MakeUser(u"Supervisor");
    const VSQLDatum pathId = SupervisorPath(supervisor);

    auto sheet = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* row = AddTaskRow(*sheet, design);
    Book(*sheet, row, 16, 8);
    sheet->Save(Now());
    Book(*sheet, row, 17, 4);
    sheet->Save(Now());
    VBLTimesheetApprovalPath path(tdb, pathId);
    sheet->Submit(Now(), u"Week done", path);
    Sheet(VBLTimesheet::APPROVER, supervisor)->Reject(Now(), u"Too little");
    ASSERT_EQ(Status(), 3);

    auto again = Sheet(VBLTimesheet::OWNER);
    VBLTimesheetRow* stored =
        again->GetTimesheetTaskRowSequence().GetTimesheetTaskRow(row->GetId());
    Book(*again, stored, 18, 2);
    again->Save(Now());
    Book(*again, stored, 19, 1);
    again->Save(Now());

    // The Submit count comes from the approvers' part, the whole history is read after it.
    EXPECT_EQ(again->CountHistoryActions(VBLApprovalAction::SUBMIT), 1);
    const auto& history = again->GetHistory();
    ASSERT_EQ(static_cast<long long>(history.size()), Count(u"TSHistory", OfPeriod()));
    long long previous = 0;
    for (const auto& entry : history) {
        const std::u16string ofId = u"Id = " + Decimal(entry->id.Value());
        SCOPED_TRACE(entry->id.Value());
        EXPECT_GT(static_cast<long long>(entry->id.Value()), previous) << "one moment: Id order";
        previous = entry->id.Value();
        EXPECT_EQ(Sql(u"SELECT Action FROM TSHistory WHERE " + ofId), entry->action);
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TSHistory WHERE IsValid = 1 AND " + ofId),
                  entry->valid);
    }
    EXPECT_EQ(
        Count(u"TSHistory", OfPeriod() + u" AND Action = 3 AND UserId = " + Decimal(supervisor)), 2)
        << "the sheet's and the row's rejection";
    // Users are read when asked: a rename in between shows.
    const VBLApprovalHistoryEntry& last = *history.back();
    EXPECT_EQ(last.user.GetUserId().Value(), owner);
    Sql(u"UPDATE UserInfo SET LastName = 'Renamed' WHERE Id = " + Decimal(owner));
    EXPECT_EQ(Text(last.user.GetActualUser().GetLastName()), u"Renamed");
}

// A load for a save reads the approval data with the sheet, for the save to take; here its
// caller did not take the period's row first, and another save of the sheet renews the
// requests in between. After the late save each line still has its one request.
TEST_P(DbTimesheet, ASaveLoadedBeforeAnotherSaveOfTheSheetLeavesOneRequestEach) {
    const uint32_t supervisor = MakeUser(u"Supervisor");
    const VSQLDatum pathId = SupervisorPath(supervisor);
    auto sheet = SubmitEightHours(pathId);
    ASSERT_EQ(Status(), 1);
    const long long requests = Count(u"TSApprovalRequest", OfPeriod());
    ASSERT_GT(requests, 0);

    auto late = Sheet(VBLTimesheet::ADMINISTRATOR, admin);
    late->LoadForSave();
    auto first = Sheet(VBLTimesheet::ADMINISTRATOR, admin);
    Book(*first, first->GetTimesheetTaskRowSequence().GetObject(0), 17, 2);
    first->Save(Now());
    ASSERT_EQ(Count(u"TSApprovalRequest", OfPeriod()), requests);

    Book(*late, late->GetTimesheetTaskRowSequence().GetObject(0), 18, 3);
    late->Save(Now());
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(Count(u"TSApprovalRequest", OfPeriod()), requests) << "one request each, renewed";
    EXPECT_EQ(
        Count(u"TSApprovalRequest", OfPeriod() + u" AND ApproverId <> " + Decimal(supervisor)), 0);
}

INSTANTIATE_BUSINESS_DB(DbTimesheet);
