// A company database for the time-off requests: the timesheet fixture's time-off types
// ("Vacation", "Sick"), an owner working 8 hours a day whose supervisor is "Boss", the
// owner's weekly timesheet periods from Monday 16 March 2026, and a time-off approval path
// of one supervisor node whose type lets approvers approve time-off requests.
#pragma once

#include "business/SheetDbHelpers.h"
#include "business/TimesheetGridFixture.h"
#include "business/people/VBLUserPreferences.h"
#include "business/timeoff/VBLTimeOffRequest.h"
#include "business/timeoff/VBLTimeOffRequestApprovers.h"

#include <memory>
#include <string>
#include <vector>

// A request that records whom it told about a cancellation.
class NotedTimeOffRequest : public VBLTimeOffRequest {
public:
    using VBLTimeOffRequest::VBLTimeOffRequest;
    std::vector<uint32_t> cancelledFor;
    void NotifyCancelled(const VBLUser& user, const VSQLDatum&) override {
        cancelledFor.push_back(user.GetIdValue());
    }
};

class TimeOffDb : public TimesheetDb {
protected:
    void SetUp() override {
        TimesheetDb::SetUp();
        if (!company)
            return;
        owner = MakeUser(u"Owner");
        boss = MakeUser(u"Boss");
        admin = MakeUser(u"Admin");
        Sql(u"UPDATE UserInfo SET HoursPerDay = 8");
        Sql(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES (" +
            Decimal(owner) + u", " + Decimal(boss) + u", '2000-01-01', '2100-01-01')");
        for (int week = 0; week < 2; ++week)
            periods.push_back(MakePeriod(owner, 16 + 7 * week));
        supervisorType = MakeType(VBLApproverType::SUPERVISOR, u"Supervisor");
        pathId = MakePath({supervisorType});
        // The owner keeps timesheets: a configuration with the system's period types.
        Sql(u"INSERT INTO EmployeeType (Name) VALUES ('Staff')");
        const std::u16string path = Decimal(pathId.Value());
        Sql(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, TsApprPathId, "
            u"ExpApprPathId, TimeOffReqApprPathId) VALUES (" +
            Decimal(owner) + u", " + Decimal(Sql(u"SELECT MAX(Id) FROM EmployeeType")) + u", 3, " +
            path + u", " + path + u", " + path + u")");
    }

    uint32_t MakeUser(const char16_t* lastName) { return InsertUser(tdb, lastName); }
    // The user's week from that Monday of March 2026.
    uint32_t MakePeriod(uint32_t user, int monday, int status = 0) {
        auto day = [](int d) {
            sql_date date(2026, 3, 1);
            date.AddDays(d - 1);
            return u"'" +
                   std::u16string(VSQLDate::VSQLDateFromValue(date).Format(u"%Y-%m-%d").GetView()) +
                   u"'";
        };
        Sql(u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, DueDate, Paid) "
            u"VALUES (" +
            Decimal(user) + u", " + day(monday) + u", " + day(monday + 6) + u", " +
            Decimal(status) + u", " + day(monday + 7) + u", 0)");
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ReportPeriod"));
    }
    // An approver type of the role whose approvers may approve time-off requests (or not).
    VSQLDatum MakeType(int role, const char16_t* name, uint32_t user = 0, bool approves = true) {
        VBLApproverType type(tdb, VSQLReference(SQL_NULLABLE));
        type.SetName(name);
        type.SetApproverRole(role);
        if (user)
            type.SetUser(VBLUser(tdb, Ref(user)));
        type.SaveApproverType();
        Sql(u"UPDATE ApproverType SET OverridePermissions = 1, ApproveTimeOffRequest = " +
            Decimal(approves ? 1 : 0) + u" WHERE Id = " + Decimal(type.GetId().Value()));
        return type.GetId();
    }
    // A stored time-off path of one node after another.
    VSQLDatum MakePath(const std::vector<VSQLDatum>& types) {
        return MakeChainPath<VBLTimeOffRequestApprovalPath>(tdb, u"Time off", types);
    }

    VSQLDatum Now() {
        clock.Advance(0, 60);
        return VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
    }
    static VBLTimeOffRequestEntry Day(ISQLDatabase* db, int march, double hours) {
        return VBLTimeOffRequestEntry(db, sql_date(2026, 3, march), hours);
    }
    // The range from one day of March to another, 8 hours a full day.
    VBLTimeOffRequestEntryCollection Range(int first, double firstHours, int last,
                                           double lastHours) {
        return VBLTimeOffRequestEntryCollection(
            tdb, VSQLNumeric::VSQLNumericFromValue(sql_numeric(8.0)), Day(tdb, first, firstHours),
            Day(tdb, last, lastHours));
    }

    // The request with that Id (a new one for 0), acting as the user (the owner by default).
    std::unique_ptr<NotedTimeOffRequest> Request(uint32_t id, int mode = VBLTimeOffRequest::OWNER,
                                                 uint32_t as = 0) {
        return std::make_unique<NotedTimeOffRequest>(
            tdb, id ? VSQLDatum(Ref(id)) : VSQLDatum(NullRef()),
            VBLModifyingUser(VBLUser(tdb, Ref(as ? as : owner))), mode);
    }
    // A new request of the owner for the type over the range, saved.
    std::unique_ptr<NotedTimeOffRequest> Saved(uint32_t type,
                                               const VBLTimeOffRequestEntryCollection& range,
                                               const char16_t* comments = u"Holiday") {
        auto request = Request(0);
        request->SetUser(VBLUser(tdb, Ref(owner)));
        request->SetTimeOff(VBLTimeOff(tdb, Ref(type)));
        request->SetEntries(range);
        request->SetComments(VSQLText::VSQLTextFromValue(comments));
        request->Save(Now());
        return request;
    }
    uint32_t IdOf(VBLTimeOffRequest& request) { return request.GetSheetId().Value(); }

    long long Count(const std::u16string& table, const std::u16string& where) {
        return Sql(u"SELECT COUNT(*) FROM " + table + u" WHERE " + where);
    }
    int Status(uint32_t request) {
        return static_cast<int>(
            Sql(u"SELECT ApprovalStatus FROM TimeOffRequest WHERE Id = " + Decimal(request)));
    }
    // The owner's time-off hours of the type per day of March, -1 for a day without a cell.
    std::vector<double> Cells(uint32_t type, int first, int last) {
        std::vector<double> hours;
        for (int d = first; d <= last; ++d) {
            VSQLRowSet rows(proxies[1].get(), u"UserAndTimeOffEntry");
            rows.Select(WhereAnd(
                WhereAnd(WhereEqual(u"UserId", Ref(owner)), WhereEqual(u"TimeOffId", Ref(type))),
                WhereEqual(u"EntryDate", VSQLDate(2026, 3, d))));
            hours.push_back(
                rows.GetRowCount() == 0 ? -1 : rows.GetRow(0).GetField(u"Duration").ValueReal());
        }
        return hours;
    }
    void SetPreference(uint32_t user, const char16_t* name, const char16_t* value) {
        VBLUserPreferences(tdb, Ref(user)).SetPreference(name, value);
    }

    uint32_t owner = 0, boss = 0, admin = 0;
    std::vector<uint32_t> periods;
    VSQLDatum supervisorType;
    VSQLDatum pathId;
};
