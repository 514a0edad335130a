// Time-off requests as the request page and the approvers use them: the days a range gives,
// saving, submitting along a supervisor path, approval writing the hours into the owner's
// timesheets, cancellation taking them out again, and the access modes.
#include "business/TimeOffDbFixture.h"
#include "business/timesheet/VBLTimesheet.h"
#include "business/timesheet/VBLTimesheetApprovers.h"

#include <memory>
#include <vector>

// These tests take time-off requests through their life in a real database, then read the tables
// with plain SQL, so a wrong stored row shows even when the object looks right. A request is first
// stored from a range of March 2026 days; each later action goes through an object opened anew on
// its Id, in the access mode and as the user who acts. The checks compare the status, the stored
// days and the timesheet cells before and after. Later tests cover range validation and the search
// for approvers, which need no approval at all.
class DbTimeOffRequest : public TimeOffDb {};

namespace {

// Flattens the entries in collection order, so that one vector comparison checks the number of
// days, their hours and their order together.
std::vector<double> HoursOf(VBLTimeOffRequestEntryCollection& entries) {
    std::vector<double> hours;
    for (VBLTimeOffRequestEntry& entry : entries.GetEntries())
        hours.push_back(entry.GetHours().ValueReal());
    return hours;
}

} // namespace

TEST_P(DbTimeOffRequest, ApprovedRequestFillsTheTimesheetAndCancelEmptiesIt) {
    // Monday 16 with 4 hours to Friday 20 with 2; the days between take a full day of 8, so the
    // total below is 4 + 8 + 8 + 8 + 2 = 30.
    auto request = Saved(vacation, Range(16, 4, 20, 2));
    const uint32_t id = IdOf(*request);
    VBLTimeOffRequestApprovalPath path(tdb, pathId);
    request->Submit(Now(), u"Family trip", path);
    EXPECT_EQ(Status(id), 1);
    EXPECT_EQ(Count(u"TimeOffApprovalRequest",
                    u"TimeOffRequestId = " + Decimal(id) + u" AND ApproverId = " + Decimal(boss)),
              1);
    EXPECT_EQ(Sql(u"SELECT TotalHours FROM TimeOffRequest WHERE Id = " + Decimal(id)), 30);
    EXPECT_EQ(Sql(u"SELECT SupervisorId FROM TimeOffRequest WHERE Id = " + Decimal(id)), boss);
    // A new object is used here so that the days come from the tables and not from the object that
    // was just submitted.
    VBLTimeOffRequestEntryCollection stored = Request(id)->GetEntryCollection();
    EXPECT_EQ(HoursOf(stored), (std::vector<double>{4, 8, 8, 8, 2}));
    EXPECT_EQ(Count(u"TimeOffRequestEntry", u"TimeOffRequestId = " + Decimal(id)), 5);
    // -1 stands for a day without a cell; the days emptied by the cancellation further down read 0
    // instead.
    EXPECT_EQ(Cells(vacation, 16, 20), (std::vector<double>(5, -1))) << "nothing before approval";

    // The owner books Wednesday's vacation by hand: the request leaves that cell alone.
    {
        // The sheet lives only in this block, so the approval below meets the hand-booked hours as
        // stored data and not as an open sheet.
        VBLTimesheet sheet(VBLUserTimesheetPeriod(tdb, Ref(periods[0])),
                           VBLModifyingUser(VBLUser(tdb, Ref(owner))), VBLTimesheet::OWNER);
        sheet.Load();
        VBLTimesheetRow* row =
            sheet.GetTimesheetTimeOffRowSequence().AddRow(TimeOffDefinition(vacation));
        sheet.GetTimesheetCell(row, sheet.GetTimesheetColumn(VSQLDate(2026, 3, 18)))
            ->SetDuration(VBLDuration(3.0), true);
        sheet.Save(Now());
    }

    // The approval needs the approver's mode and the supervisor as the user; the same call in the
    // owner's mode is refused with 625.
    auto approving = Request(id, VBLTimeOffRequest::APPROVER, boss);
    approving->Approve(Now(), u"Enjoy");
    EXPECT_EQ(Status(id), 2);
    // Wednesday keeps the 3 hours booked by hand instead of the request's 8; the other four days
    // take the request's hours.
    EXPECT_EQ(Cells(vacation, 16, 20), (std::vector<double>{4, 8, 3, 8, 2}));
    // The fill goes into the vacation row that the hand booking made; a second row of the same
    // code in the period would make this 2.
    EXPECT_EQ(Count(u"TimeOffTimesheet", u"ReportPeriodId = " + Decimal(periods[0]) +
                                             u" AND TimeOffId = " + Decimal(vacation)),
              1);
    // Five days less the hand-booked Wednesday: only the cells the approval filled carry this
    // comment and count as not modified by the user.
    EXPECT_EQ(Count(u"TimeOffEntry", u"Comments = 'Holiday' AND IsUserModified = 0"), 4);

    // The allowance view counts the hours taken since the allowance's last reset.
    Sql(u"INSERT INTO UserTimeoff (UserId, TimeoffId, ResetDate, TotalHoursAllowed) VALUES (" +
        Decimal(owner) + u", " + Decimal(vacation) + u", '2026-01-01', 80)");
    // The cells hold 4 + 8 + 3 + 8 + 2 = 25 hours, so 80 - 25 = 55 are left. Wednesday counts with
    // the 3 hours in the timesheet, not with the 8 requested.
    EXPECT_EQ(Sql(u"SELECT HoursLeft FROM VacationByUser WHERE UserId = " + Decimal(owner)), 55);

    auto cancelling = Request(id);
    cancelling->Cancel(Now());
    EXPECT_EQ(Status(id), 4);
    // Only the cells the request filled go back to 0; Wednesday's 3 hours never came from it and
    // stay.
    EXPECT_EQ(Cells(vacation, 16, 20), (std::vector<double>{0, 0, 3, 0, 0}));
    EXPECT_EQ(Count(u"TimeOffEntry", u"Comments = 'Holiday'"), 0);
}

TEST_P(DbTimeOffRequest, WeeklyDaysOffAreLeftOutAndALockedTimesheetStopsTheWholeFill) {
    // The two settings make Sunday (0) and Saturday (6) days off for the owner. They are set
    // before the request is saved because its total already leaves those days out.
    SetPreference(owner, u"Timesheet.DayOfWeekHoliday0", u"1");
    SetPreference(owner, u"Timesheet.DayOfWeekHoliday6", u"1");
    // Friday 20 to Monday 23 crosses a weekend and a period boundary: Friday lies in the first
    // period, Monday in the second. The total is 8 + 0 + 0 + 8 = 16.
    auto request = Saved(vacation, Range(20, 8, 23, 8));
    const uint32_t id = IdOf(*request);
    EXPECT_EQ(request->GetTotalHours().ValueReal(), 16);
    auto administering = Request(id, VBLTimeOffRequest::ADMINISTRATOR, admin);
    // The administrator approves a request that was only saved, so the status goes from 0 straight
    // to 2 without a submission or a path.
    administering->AdminApprove(Now());
    EXPECT_EQ(Status(id), 2);
    EXPECT_EQ(Cells(vacation, 20, 23), (std::vector<double>{8, 0, 0, 8}))
        << "the weekend is not filled; Monday is in the next period";

    // The same days of sick leave while the second week waits for approval: nothing at all.
    Sql(u"UPDATE ReportPeriod SET ApprovalStatus = 1 WHERE Id = " + Decimal(periods[1]));
    auto sick2 = Saved(sick, Range(20, 8, 23, 8));
    const uint32_t sickId = IdOf(*sick2);
    // Both counts are taken before the refused approval. Friday's period is open and only Monday's
    // is locked, so a fill that wrote period by period without undoing its work would leave rows
    // behind and raise them.
    const long long rows = Count(u"TimeOffTimesheet", u"1 = 1");
    const long long audit = Count(u"TSModifyDetail", u"1 = 1");
    auto locked = Request(sickId, VBLTimeOffRequest::ADMINISTRATOR, admin);
    ExpectRefused(
        [&] { locked->AdminApprove(Now()); }, 650,
        u"VBLTimeOffRequestTimesheetFiller::FillTimesheets - Timesheet cannot be changed.");
    EXPECT_EQ(Status(sickId), 0);
    EXPECT_EQ(locked->GetStatus(), 0) << "the object keeps its status";
    EXPECT_EQ(Cells(sick, 20, 23), (std::vector<double>(4, -1)));
    EXPECT_EQ(Count(u"TimeOffTimesheet", u"1 = 1"), rows) << "not even the first week's row";
    EXPECT_EQ(Count(u"TSModifyDetail", u"1 = 1"), audit);
    EXPECT_EQ(Count(u"TimeOffApprovalHistory",
                    u"TimeOffRequestId = " + Decimal(sickId) + u" AND Action = 6"),
              0);

    // Once the week is open again the approval goes through.
    Sql(u"UPDATE ReportPeriod SET ApprovalStatus = 0 WHERE Id = " + Decimal(periods[1]));
    // The same object approves again without being reopened, which works because the refusal left
    // its status at 0.
    locked->AdminApprove(Now());
    EXPECT_EQ(Cells(sick, 20, 23), (std::vector<double>{8, 0, 0, 8}));

    // A holiday of the owner's calendar does not count either.
    Sql(u"INSERT INTO Calendar (Name, Type) VALUES ('Office', 1)");
    // The highest Id is that of the calendar inserted just above, as nothing else adds calendars
    // in between.
    const long long calendar = Sql(u"SELECT MAX(Id) FROM Calendar");
    Sql(u"INSERT INTO CalendarDetail (CalendarId, DateInfo, Description, Icon) VALUES (" +
        Decimal(calendar) + u", '2026-03-23', 'Spring day', '')");
    Sql(u"INSERT INTO UserCalendar (UserId, CalendarId) VALUES (" + Decimal(owner) + u", " +
        Decimal(calendar) + u")");
    // Monday 23 is now a holiday, so only Friday's 8 hours count: 16 - 8 = 8. The vacation request
    // is already approved, yet an object opened now reports the total by the current calendar.
    EXPECT_EQ(Request(id)->GetTotalHours().ValueReal(), 8);
}

TEST_P(DbTimeOffRequest, CancellingAWaitingRequestTellsItsApproversAndTouchesNoTimesheet) {
    // An approved request has filled Monday.
    auto approved = Saved(vacation, Range(16, 8, 16, 8));
    Request(IdOf(*approved), VBLTimeOffRequest::ADMINISTRATOR, admin)->AdminApprove(Now());
    ASSERT_EQ(Cells(vacation, 16, 16), (std::vector<double>{8}));

    // A second request of the same day, waiting for the supervisor, is cancelled.
    auto waiting = Saved(vacation, Range(16, 8, 17, 8));
    // The second request overlaps the first on Monday, so a cancellation that emptied cells by
    // date and code alone would wipe out hours that belong to the approved one.
    VBLTimeOffRequestApprovalPath path(tdb, pathId);
    waiting->Submit(Now(), u"", path);
    auto cancelling = Request(IdOf(*waiting));
    cancelling->Cancel(Now());
    // Only the supervisor had been asked, so he is the only one told.
    EXPECT_EQ(cancelling->cancelledFor, (std::vector<uint32_t>{boss}));
    EXPECT_EQ(Status(IdOf(*waiting)), 4);
    // Monday would read 0 if the cancellation had touched it; Tuesday has no cell because the
    // second request was never approved.
    EXPECT_EQ(Cells(vacation, 16, 17), (std::vector<double>{8, -1}))
        << "the approved request's hours stay";

    // Cancelled is a final status: even the owner, who may submit his own requests, cannot bring
    // this one back.
    ExpectRefused([&] { cancelling->Submit(Now(), u"Again", path); }, 642,
                  u"VBLApprovableSheet::Submit - Object has been cancelled.");
    EXPECT_EQ(Status(IdOf(*waiting)), 4);
}

TEST_P(DbTimeOffRequest, AccessModesRefuseBeforeTheWorkflow) {
    auto request = Saved(vacation, Range(16, 8, 16, 8));
    const uint32_t id = IdOf(*request);
    VBLTimeOffRequestApprovalPath path(tdb, pathId);
    request->Submit(Now(), u"", path);

    // Once submitted, the request is closed to its owner's edits, while the approver it waits for
    // and an administrator may still save it further down.
    ExpectRefused([&] { Request(id)->Save(Now()); }, 628,
                  u"VBLTimeOffRequest::Save - Sheet has already been submitted.");
    ExpectRefused([&] { Request(id)->Approve(Now(), u""); }, 625,
                  u"VBLTimeOffRequest::Approve - Permission denied.");
    ExpectRefused([&] { Request(id)->Reopen(Now()); }, 625,
                  u"VBLTimeOffRequest::Reopen - Permission denied.");
    // Being the right approver does not help here: taking back and submitting belong to the
    // owner's side, so the approver's mode refuses both.
    ExpectRefused([&] { Request(id, VBLTimeOffRequest::APPROVER, boss)->Unsubmit(Now()); }, 625,
                  u"VBLTimeOffRequest::Unsubmit - Permission denied.");
    ExpectRefused([&] { Request(id, VBLTimeOffRequest::APPROVER, boss)->Submit(Now(), u"", path); },
                  625, u"VBLTimeOffRequest::Submit - Permission denied.");
    // The approver's mode alone is not enough. The request waits for the supervisor, so another
    // user in that mode gets 630 and not the 625 of a wrong mode.
    ExpectRefused([&] { Request(id, VBLTimeOffRequest::APPROVER, admin)->Save(Now()); }, 630,
                  u"VBLTimeOffRequest::Save - Not waiting for approver.");
    Request(id, VBLTimeOffRequest::APPROVER, boss)->Save(Now()); // waiting for him
    Request(id, VBLTimeOffRequest::ADMINISTRATOR, admin)->Save(Now());
    EXPECT_EQ(Status(id), 1);

    // A request without an Id is filled in step by step to show the order of validation: the user
    // is checked first, then the time-off code.
    auto incomplete = Request(0);
    incomplete->SetEntries(Range(16, 8, 16, 8));
    ExpectRefused([&] { incomplete->Save(Now()); }, 641,
                  u"VBLTimeOffRequest::Validate - User was null.");
    incomplete->SetUser(VBLUser(tdb, Ref(owner)));
    ExpectRefused([&] { incomplete->Save(Now()); }, 641,
                  u"VBLTimeOffRequest::Validate - Time off code was null.");
    // Neither refused save gave the object an Id, so it still counts as new.
    EXPECT_TRUE(incomplete->GetSheetId().IsNull());
    ExpectRefused([&] { Request(9999)->GetStatus(); }, 600,
                  u"VBLTimeOffRequest::Load - Record does not exist.");
}

TEST_P(DbTimeOffRequest, RangesGiveOneEntryPerDay) {
    auto days = Range(16, 4, 20, 2);
    EXPECT_EQ(HoursOf(days), (std::vector<double>{4, 8, 8, 8, 2}));
    // A range that starts and ends on the same day gives one entry, not two, and needs the same
    // hours at both ends.
    auto one = Range(18, 3, 18, 3);
    EXPECT_EQ(HoursOf(one), (std::vector<double>{3}));

    const std::u16string collection = u"VBLTimeOffRequestEntryCollection::Validate - ";
    struct Case {
        int first;
        double firstHours;
        int last;
        double lastHours;
        // The hours for the days between the first and the last; the last case sets it to 0 to
        // provoke the refusal.
        double fullDay;
        std::u16string message;
    };
    const Case cases[] = {
        {18, 3, 18, 4, 8,
         collection + u"Only one day specified, but start and end have different hours."},
        {20, 8, 16, 8, 8, collection + u"Start date later than end date."},
        {16, 8, 20, 8, 0, collection + u"Hours for a full day must be greater than zero."},
    };
    for (const Case& c : cases) {
        VBLTimeOffRequestEntryCollection target(tdb);
        // The faulty range is built outside the checked call: building it does not validate, the
        // assignment to the target does. The end days need positive hours, since a day of 0 hours
        // is refused as soon as it is made.
        VBLTimeOffRequestEntryCollection given(
            tdb, VSQLNumeric::VSQLNumericFromValue(sql_numeric(c.fullDay)),
            Day(tdb, c.first, c.firstHours), Day(tdb, c.last, c.lastHours));
        ExpectRefused([&] { target = given; }, 641, c.message);
    }
    ExpectRefused([&] { Day(tdb, 16, 0); }, 641,
                  u"VBLTimeOffRequestEntry::Validate - Hours value was not greater than zero.");
}

TEST_P(DbTimeOffRequest, MovingTheRangeDeletesDroppedDaysOnlyOnSave) {
    auto request = Saved(vacation, Range(16, 8, 20, 8));
    const uint32_t id = IdOf(*request);
    // Gives the entry's Id for a day of March. The number goes into the date text unpadded, so the
    // days asked for here have two digits.
    auto stored = [&](int march) {
        return Sql(u"SELECT Id FROM TimeOffRequestEntry WHERE TimeOffRequestId = " + Decimal(id) +
                   u" AND EntryDate = '2026-03-" + Decimal(march) + u"'");
    };
    // These Ids show later whether a save kept the rows of unchanged days or deleted and inserted
    // them again.
    const long long monday = stored(16);
    const long long tuesday = stored(17);

    // The end moves back to Wednesday: reading the days deletes nothing.
    auto shorter = Request(id);
    // Setting the days changes only the object: it reads three days while the table still holds
    // five, until the save drops Thursday and Friday.
    shorter->SetEntries(Range(16, 8, 18, 4));
    VBLTimeOffRequestEntryCollection read = shorter->GetEntryCollection();
    EXPECT_EQ(HoursOf(read), (std::vector<double>{8, 8, 4}));
    EXPECT_EQ(Count(u"TimeOffRequestEntry", u"TimeOffRequestId = " + Decimal(id)), 5);
    shorter->Save(Now());
    EXPECT_EQ(Count(u"TimeOffRequestEntry", u"TimeOffRequestId = " + Decimal(id)), 3);
    // Days inside both ranges keep their rows. Wednesday's row is updated from 8 hours to 4, which
    // makes the total 8 + 8 + 4 = 20.
    EXPECT_EQ(stored(16), monday);
    EXPECT_EQ(stored(17), tuesday);
    EXPECT_EQ(Sql(u"SELECT Hours FROM TimeOffRequestEntry WHERE Id = " + Decimal(stored(18))), 4);
    EXPECT_EQ(Sql(u"SELECT TotalHours FROM TimeOffRequest WHERE Id = " + Decimal(id)), 20);

    // The start moves to the Friday before: the new days come first, in date order.
    auto longer = Request(id);
    // Friday 13 to Wednesday 18 gives six days, the weekend included, because this owner has no
    // weekly days off set.
    longer->SetEntries(Range(13, 2, 18, 4));
    longer->Save(Now());
    VBLTimeOffRequestEntryCollection moved = Request(id)->GetEntryCollection();
    // The days come out by date although the rows for 13 to 15 March were inserted after those for
    // 16 to 18.
    EXPECT_EQ(HoursOf(moved), (std::vector<double>{2, 8, 8, 8, 8, 4}));
    EXPECT_EQ(Count(u"TimeOffRequestEntry", u"TimeOffRequestId = " + Decimal(id)), 6);
    EXPECT_EQ(stored(16), monday);
}

TEST_P(DbTimeOffRequest, ApproversFollowTheNodeRole) {
    auto request = Saved(vacation, Range(16, 8, 16, 8));
    struct Case {
        const char* what;
        VSQLDatum type;
        // True limits the search to a set holding only the supervisor; false passes null, which
        // means no limit.
        bool restrictToBoss;
        std::vector<uint32_t> approvers;
        int automatic;
    };
    const uint32_t stranger = MakeUser(u"Stranger");
    // A role that yields nobody with the right to approve gives automatic approval, so that such a
    // node does not hold up the request. A named user who exists but lies outside the allowed set
    // gives neither an approver nor automatic approval, and the system role gives neither as well.
    const std::vector<Case> cases = {
        {"project leader", MakeType(VBLApproverType::PROJECT_LEADER, u"Leader"), false, {}, 1},
        {"client", MakeType(VBLApproverType::CLIENT_REP, u"Client"), false, {}, 1},
        {"supervisor", supervisorType, false, {boss}, 0},
        {"supervisor in the set", supervisorType, true, {boss}, 0},
        {"supervisor without the right",
         MakeType(VBLApproverType::SUPERVISOR, u"Weak", 0, false),
         false,
         {},
         1},
        {"named user",
         MakeType(VBLApproverType::NAMED_USER, u"Named", stranger),
         false,
         {stranger},
         0},
        {"named user outside the set",
         MakeType(VBLApproverType::NAMED_USER, u"Out", stranger),
         true,
         {},
         0},
        {"named nobody", MakeType(VBLApproverType::NAMED_USER, u"Empty"), false, {}, 1},
        {"system", MakeType(VBLApproverType::SYSTEM, u"System"), false, {}, 0},
    };
    for (const Case& c : cases) {
        VBLTimeOffRequestApproverType type(tdb, c.type);
        VBLApprovableLineSet sought, wanted;
        VBLUserIdSet only;
        only.Add(VBLUser(tdb, Ref(boss)));
        VBLApproverSearchResult result;
        type.FindApprovers(*request, sought, wanted, c.restrictToBoss ? &only : nullptr, result);
        std::vector<uint32_t> found;
        for (unsigned int i = 0; i < result.approvers.GetCount(); ++i) {
            found.push_back(result.approvers.GetObjectAt(i).approver.GetIdValue());
            EXPECT_EQ(result.approvers.GetObjectAt(i).rights.GetMask(), VBLAccessMask::APPROVE);
        }
        EXPECT_EQ(found, c.approvers) << c.what;
        EXPECT_EQ(result.automaticApproval, c.automatic) << c.what;
        // The automatic rights follow the flag: the approve right when the node approves by
        // itself, otherwise none.
        EXPECT_EQ(result.automaticRights.GetMask(), c.automatic ? VBLAccessMask::APPROVE : 0u)
            << c.what;
    }

    // A time-off path takes only time-off approver types.
    VBLTimeOffRequestApprovalPath path(tdb, VSQLReference(SQL_NULLABLE));
    VBLTimesheetApprovalPath timesheets(tdb, VSQLReference(SQL_NULLABLE));
    // The foreign type comes from the same stored supervisor type that the time-off path accepts,
    // so the refusal rests on its being made for timesheets.
    std::unique_ptr<VBLSheetApproverType> foreign =
        timesheets.CreateNodeApproverType(supervisorType);
    VBLApprovalPathNodeSet nodes;
    // The set gets a plain pointer while the unique_ptr keeps ownership; declared before the set,
    // it also outlives it.
    nodes.Add(VBLKeyedEntry(VSQLInt::VSQLIntFromValue(1), foreign.get()));
    VBLApprovalPathLinkSet links;
    ExpectRefused([&] { path.SetApprovalPathNodeSet(nodes, links); }, 617,
                  u"VBLTimeOffRequestApprovalPath::SetApprovalPathNodeSet - Invalid ApproverType.");
}

// TEST_P only defines the tests; gtest runs them once they are instantiated for their parameters.
INSTANTIATE_BUSINESS_DB(DbTimeOffRequest);
