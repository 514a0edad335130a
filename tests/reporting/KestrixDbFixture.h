// A company for the dashboard tests: the business fixture (both products, the clock fixed at
// Monday 16 March 2026, 09:30) with helpers that add dashboard objects, server status rows and a
// small staff with departments, targets, rates and timesheets.
#pragma once

#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "reporting/dashboard/KestrixContext.h"

#include "data/DatumValues.h"
#include "data/VSQLRowSet.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A context whose stop answer, log and progress the test sees.
class TestKestrixContext : public KestrixContext {
public:
    using KestrixContext::KestrixContext;
    bool IsStopping() override { return stopping && stopping(); }
    void Log(const Vantrel::String& line) override {
        lines.emplace_back(line.GetText(), line.GetLength());
        if (onLog)
            onLog(lines.back());
    }
    std::function<bool()> stopping;
    std::function<void(const std::u16string&)> onLog;
    std::vector<std::u16string> lines;
};

class KestrixDb : public BusinessDb {
protected:
    void SetUp() override {
        BusinessDb::SetUp();
        // The tests make their own objects: those a new company has are taken out again.
        if (company && !keepSeededObjects)
            Sql(u"DELETE FROM DashboardObject");
    }

    // A context on the test's database for no server.
    TestKestrixContext Context() { return TestKestrixContext(*db, VSQLDatum()); }

    // A live server's status row; its Id.
    VSQLDatum AddServer() {
        Sql(u"INSERT INTO ServerStatus (LastUpdated) VALUES ('2026-03-16 09:30:00')");
        return VSQLReference::VSQLReferenceFromValue(
            static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ServerStatus")));
    }

    // A dashboard object; frequency 0 leaves it unscheduled.
    void AddObject(int id, int frequency = 2, const char16_t* last = u"2026-03-15 00:00:00",
                   const char16_t* status = u"Successful", int occursEvery = 0) {
        Sql(u"INSERT INTO DashboardObject (Id, Name, DashboardFrequencyId, Enabled, "
            u"LastTimeExecuted, Status, OccursEvery, DayExecute, HourExecute, MinuteExecute, IsAM) "
            u"VALUES (" +
            Decimal(id) + u", 'Object " + Decimal(id) + u"', " +
            (frequency ? Decimal(frequency) : std::u16string(u"NULL")) + u", 1, '" + last +
            u"', '" + status + u"', " + Decimal(occursEvery) + u", 1, 12, 0, 1)");
    }

    long long Holder(int objectId) {
        return Sql(u"SELECT COALESCE(ServerStatusId, 0) FROM DashboardObject WHERE Id = " +
                   Decimal(objectId));
    }

    void AddDepartment(int id, const char16_t* name) {
        Sql(u"INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Billable, "
            u"Disabled, DisabledSetting) VALUES (" +
            Decimal(id) + u", 1, 1, 1, '" + name + u"', 0, 0, 0)");
    }

    // A user, in the department when one is given.
    void AddUser(int id, const char16_t* first, const char16_t* last, int department,
                 bool disabled = false) {
        Sql(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
            u"EndDate, ExternalId, Disabled, LanguageId) VALUES (" +
            Decimal(id) + u", '" + first + u"', '" + last + u"', '" + first +
            u"@example.com', '', '1899-12-31', '2100-01-01', '', " + (disabled ? u"1" : u"0") +
            u", 1)");
        if (department)
            Sql(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (" + Decimal(id) + u", " +
                Decimal(department) + u")");
    }

    // The user's planned hours of the month (first day, ISO).
    void AddTarget(int user, const char16_t* month, int hours) {
        Sql(u"INSERT INTO UserMonthlyUtilization (UserId, UtilizationDate, MonthlyHours) VALUES (" +
            Decimal(user) + u", '" + month + u"', " + Decimal(hours) + u")");
    }

    // A rate of the hourly amount in effect at all times; its TaskRate Id.
    int AddRate(int id, int hourly) {
        Sql(u"INSERT INTO TaskRate (Id, Description) VALUES (" + Decimal(id) + u", 'Rate')");
        Sql(u"INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, EndDate, CurrencyId, "
            u"HourlyRate) VALUES (" +
            Decimal(id) + u", '1899-12-31', '2100-01-01', 1, " + Decimal(hourly) + u")");
        return id;
    }

    // A timesheet of the week starting on start, in the approval status; its Id.
    int AddSheet(int user, const char16_t* start, const char16_t* end, int status) {
        const int id = ++m_lastSheet;
        Sql(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, ApprovalStatus, "
            u"Paid) VALUES (" +
            Decimal(id) + u", " + Decimal(user) + u", '" + start + u"', '" + end + u"', '" + end +
            u"', " + Decimal(status) + u", 0)");
        return id;
    }

    // Hours on the day on a row of the sheet, billable at the rate or not, for the client.
    void AddHours(int sheet, const char16_t* day, int hours, bool billable, int rate,
                  int client = 0) {
        const int row = ++m_lastRow;
        Sql(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, TaskRateId, "
            u"ClientId) VALUES (" +
            Decimal(row) + u", 1, " + (billable ? u"1" : u"0") + u", " + Decimal(sheet) + u", " +
            Decimal(rate) + u", " + (client ? Decimal(client) : std::u16string(u"NULL")) + u")");
        Sql(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) VALUES (" +
            Decimal(row) + u", '" + day + u"', " + Decimal(hours) + u")");
    }

    // Hours of the time-off type on the day, on a row of the sheet.
    void AddTimeOff(int sheet, int type, const char16_t* day, int hours) {
        const int row = ++m_lastRow;
        Sql(u"INSERT INTO TimeOffTimesheet (Id, TimeOffId, ReportPeriodId, RowPosition) VALUES (" +
            Decimal(row) + u", " + Decimal(type) + u", " + Decimal(sheet) + u", 0)");
        Sql(u"INSERT INTO TimeOffEntry (TimeOffTimesheetId, EntryDate, Duration, RowPosition, "
            u"IsUserModified) VALUES (" +
            Decimal(row) + u", '" + day + u"', " + Decimal(hours) + u", 0, 0)");
    }

    // The staff of 16 March 2026: Ann and Bob in Sales, Cid in no department, Dee disabled in
    // Design with no target and no hours; clients Acme and Bolt. Billable hours are at 100 an
    // hour; Ann costs 40 an hour. Ann's sheets are approved, Bob's waits, Cid's is open.
    void SeedStaff() {
        AddDepartment(10, u"Sales");
        AddDepartment(11, u"Design");
        Sql(u"INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Billable, "
            u"Disabled, DisabledSetting) VALUES (20, 2, 2, 0, 'Acme', 1, 0, 0), "
            u"(21, 2, 2, 0, 'Bolt', 1, 0, 0)");
        AddUser(1, u"Ann", u"Able", 10);
        AddUser(2, u"Bob", u"Baker", 10);
        AddUser(3, u"Cid", u"Cole", 0);
        AddUser(4, u"Dee", u"Dorn", 11, true);
        AddTarget(1, u"2026-02-01", 150);
        AddTarget(1, u"2026-03-01", 160);
        AddTarget(2, u"2026-03-01", 100);
        const int rate = AddRate(20, 100);
        Sql(u"INSERT INTO CostRate (Id) VALUES (30)");
        Sql(u"INSERT INTO CostRateEntry (CostRateId, EffectiveDate, EndDate, CurrencyId, "
            u"HourlyRate) VALUES (30, '1899-12-31', '2100-01-01', 1, 40)");
        Sql(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, CostRateId, "
            u"TSApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES (1, 1, 0, 30, 1, 1, 1)");
        Sql(u"INSERT INTO Timeoff (Id, Name, Code, SystemRequired, Disabled) VALUES "
            u"(1, 'Vacation', 'VAC', 0, 0), (2, 'Sick', 'SICK', 0, 0)");
        Sql(u"INSERT INTO UserTimeoff (UserId, TimeoffId, ResetDate, TotalHoursAllowed) VALUES "
            u"(1, 1, '2027-01-01', 80), (2, 1, '2027-01-01', 40)");
        // Ann: 16 billable hours and 4 that are not for Acme in March, a day of vacation, and 20
        // billable hours in February.
        const int ann = AddSheet(1, u"2026-03-02", u"2026-03-08", 2);
        AddHours(ann, u"2026-03-02", 8, true, rate, 20);
        AddHours(ann, u"2026-03-03", 8, true, rate, 20);
        AddHours(ann, u"2026-03-04", 4, false, rate, 20);
        AddTimeOff(ann, 1, u"2026-03-06", 8);
        AddHours(AddSheet(1, u"2026-02-09", u"2026-02-15", 2), u"2026-02-10", 20, true, rate, 20);
        // Bob: 10 billable hours for Bolt and half a day sick; Cid: 5 for no client.
        const int bob = AddSheet(2, u"2026-03-02", u"2026-03-08", 1);
        AddHours(bob, u"2026-03-04", 10, true, rate, 21);
        AddTimeOff(bob, 2, u"2026-03-05", 4);
        AddHours(AddSheet(3, u"2026-03-02", u"2026-03-08", 0), u"2026-03-05", 5, true, rate);
    }

    // Project Apollo (led by Bob, billed to Acme) with its task Design, which every timesheet
    // row of the staff is on.
    void SeedProject() {
        Sql(u"INSERT INTO Project (Id, TaskRateId, ProjectLeaderId, AllAssignments, "
            u"ClientBillingAllocationMethod) VALUES (1, 20, 2, 1, 0)");
        Sql(u"INSERT INTO ProjectClient (ProjectId, UnitId) VALUES (1, 20)");
        for (const char16_t* task : {u"1, 'Apollo', NULL, NULL", u"2, 'Design', 1, 40"})
            Sql(u"INSERT INTO Task (Id, ProjectId, RootId, Name, ParentId, EstimatedHours, "
                u"EstimatedCost, EstimatedCostCurrencyId, TimeEntryAllowed, ActualHours, "
                u"ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
                u"ExpenseEntryEndDate, ClosedCount, AssignmentFlag, Billable, LevelCount, "
                u"ApprovalRequired, HierarchyTaskName) VALUES (" +
                std::u16string(task).insert(2, u" 1, 1,") +
                u", 2000, 1, 1, 0, 0, "
                u"'1899-12-31', '2100-01-01', '1899-12-31', '2100-01-01', 0, 0, 1, 1, 0, '')");
        Sql(u"UPDATE TaskTimesheet SET TaskId = 2");
    }

    void SetPreference(const char16_t* name, const char16_t* value) {
        Sql(u"DELETE FROM SystemPreferences WHERE Name = '" + std::u16string(name) + u"'");
        Sql(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('" +
            std::u16string(name) + u"', '" + value + u"')");
    }

    // The rows of the table that match, by their label fields joined by "/" (a null as "-"), each
    // with its number fields (a null as 0).
    std::map<std::u16string, std::vector<double>> Figures(const char16_t* table,
                                                          const VSQLQuery& condition,
                                                          std::vector<const char16_t*> labels,
                                                          std::vector<const char16_t*> numbers) {
        VSQLRowSet rows(proxies[1].get(), table);
        rows.Select(condition);
        std::map<std::u16string, std::vector<double>> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            std::u16string label;
            for (const char16_t* field : labels) {
                const VSQLDatum& value = row.GetField(field);
                label += (label.empty() ? u"" : u"/") +
                         (value.IsNull() ? std::u16string(u"-") : Text(value.ToString()));
            }
            std::vector<double> values;
            for (const char16_t* field : numbers) {
                const VSQLDatum& value = row.GetField(field);
                values.push_back(value.IsNull()                 ? 0.0
                                 : value.GetType() == TYPE_REAL ? value.ValueReal()
                                 : value.GetType() == TYPE_INT  ? value.ValueInt()
                                                                : NumberOrZero(value));
            }
            EXPECT_TRUE(out.emplace(label, values).second)
                << "twice: " << std::string(label.begin(), label.end());
        }
        return out;
    }

    // The rows of a query, each as its columns joined by tabs.
    std::vector<std::string> Rows(const std::u16string& query) {
        return company->Kept().Rows(query);
    }

    bool keepSeededObjects = false;

private:
    int m_lastSheet = 100;
    int m_lastRow = 1000;
};
