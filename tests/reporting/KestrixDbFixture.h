// A company for the dashboard tests: the business fixture (both products, the clock fixed at
// Monday 16 March 2026, 09:30) with helpers that add dashboard objects, server status rows and a
// small staff with departments, targets, rates and timesheets.
#pragma once

#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "reporting/dashboard/KestrixContext.h"

#include <functional>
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

    // Hours on the day on a row of the sheet, billable at the rate or not.
    void AddHours(int sheet, const char16_t* day, int hours, bool billable, int rate) {
        const int row = ++m_lastRow;
        Sql(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, TaskRateId) "
            u"VALUES (" +
            Decimal(row) + u", 1, " + (billable ? u"1" : u"0") + u", " + Decimal(sheet) + u", " +
            Decimal(rate) + u")");
        Sql(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) VALUES (" +
            Decimal(row) + u", '" + day + u"', " + Decimal(hours) + u")");
    }

    void SetPreference(const char16_t* name, const char16_t* value) {
        Sql(u"DELETE FROM SystemPreferences WHERE Name = '" + std::u16string(name) + u"'");
        Sql(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('" +
            std::u16string(name) + u"', '" + value + u"')");
    }

    // The rows of a query, each as its columns joined by tabs.
    std::vector<std::string> Rows(const std::u16string& query) {
        return company->Kept().Rows(query);
    }

private:
    int m_lastSheet = 100;
    int m_lastRow = 1000;
};
