// A company database for the rules applied to saved timesheets: the timesheet database (a
// project with tasks, time-off types) with users whose timesheet periods are generated from
// a system period definition, and timesheets filled and saved through the timesheet object.
#pragma once

#include "business/TimesheetGridFixture.h"
#include "business/organisation/VBLCalendar.h"
#include "business/organisation/VBLHolidayCalendar.h"
#include "business/people/VBLUserPreferences.h"
#include "business/timesheet/VBLTimesheet.h"

#include <memory>
#include <string>

class RulesDb : public TimesheetDb {
protected:
    void SetUp() override {
        TimesheetDb::SetUp();
        if (!company)
            return;
        // Hours on the project's tasks need no client.
        Sql(u"UPDATE Project SET ClientBillingAllocationMethod = 0 WHERE Id = " + Decimal(project));
        Sql(u"DELETE FROM SystemRPType");
        Sql(u"INSERT INTO EmployeeType (Name) VALUES ('Staff')");
        staffType = static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM EmployeeType"));
    }

    // The system's periods from 1 January 2026: kind 1 weekly, 2 every other week (both from
    // the weekday `offset`, 0 Sunday), 3 half months (the second half from the 16th).
    void UsePeriods(int kind, int offset) {
        Sql(u"INSERT INTO SystemRPType (EffectiveDate, ReportPeriodTypeId, ReportPeriodOffset, "
            u"PeriodCorrectionType) VALUES ('2026-01-01', " +
            Decimal(kind) + u", " + Decimal(offset) + u", 0)");
    }

    // A user employed from the date, with a timesheet configuration at the system's level and,
    // when given, a holiday calendar.
    uint32_t MakeOwner(const char16_t* lastName, const char16_t* start = u"2026-01-01",
                       const VSQLDatum& calendar = VSQLDatum()) {
        VSQLRowSet users(tdb, u"UserInfo");
        Row& user = *users.AddRow();
        VBLUser(tdb).FillRowDefaults(user);
        user.GetField(u"LastName").SetValue(lastName);
        users.Insert(1);
        const uint32_t id = user.GetField(u"Id").Value();
        Sql(u"UPDATE UserInfo SET StartDate = '" + std::u16string(start) + u"' WHERE Id = " +
            Decimal(id));
        VSQLRowSet configs(tdb, u"TimesheetUserConfig");
        Row& config = *configs.AddRow();
        VBLUser(tdb).FillRowDefaults(config);
        config.GetField(u"UserId").Assign(Ref(id));
        config.GetField(u"EmployeeTypeId").Assign(Ref(staffType));
        config.GetField(u"RPTypeLevel").SetValue(3u);
        configs.Insert();
        if (!calendar.IsNull()) {
            VSQLRowSet calendars(tdb, u"UserCalendar");
            Row& row = *calendars.AddRow();
            VBLUser(tdb).FillRowDefaults(row);
            row.GetField(u"UserId").Assign(Ref(id));
            row.GetField(u"CalendarId").Assign(calendar);
            calendars.Insert();
        }
        return id;
    }

    // The owner's timesheet of the period holding the date, its period stored first.
    std::unique_ptr<VBLTimesheet> SheetOn(uint32_t owner, const VSQLDatum& date) {
        VBLUser user(tdb, Ref(owner));
        VBLAutoUserTimesheetPeriod periods(user);
        VBLUserTimesheetPeriod period = periods.GetUserTimesheetPeriod(date);
        if (period.IsNull())
            period.SaveReportPeriod();
        return std::make_unique<VBLTimesheet>(period, VBLModifyingUser(user),
                                              VBLTimesheet::ADMINISTRATOR);
    }

    // Work hours on the design task and time off, from the date on (0 leaves a day empty);
    // saved. The sheet must hold every date.
    void Fill(VBLTimesheet& sheet, const VSQLDatum& first, const std::vector<double>& work,
              const std::vector<double>& timeOff = {}) {
        sheet.Load();
        VBLTimesheetRow* task = sheet.GetTimesheetTaskRowSequence().AddRow(TaskDefinition(design));
        VBLTimesheetRow* off = nullptr;
        for (size_t i = 0; i < std::max(work.size(), timeOff.size()); ++i) {
            VBLTimesheetColumn* column =
                sheet.GetTimesheetColumn(first.PlusDays(static_cast<int>(i)));
            if (i < work.size() && work[i] != 0)
                sheet.GetTimesheetCell(task, column)->SetDuration(VBLDuration(work[i]));
            if (i < timeOff.size() && timeOff[i] != 0) {
                if (off == nullptr)
                    off =
                        sheet.GetTimesheetTimeOffRowSequence().AddRow(TimeOffDefinition(vacation));
                sheet.GetTimesheetCell(off, column)->SetDuration(VBLDuration(timeOff[i]));
            }
        }
        sheet.Save(VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 16, 10, 0, 0)));
    }

    // A stored holiday calendar with the dates.
    VSQLDatum MakeCalendar(std::initializer_list<VSQLDate> dates) {
        VBLHolidayCalendar calendar(tdb, NullRef());
        calendar.SetName(u"Office");
        calendar.Save();
        for (const VSQLDate& date : dates) {
            VBLCalendar entry(tdb, NullRef());
            entry.SetCalendarId(calendar.GetId());
            entry.SetDateInfo(date);
            entry.SetDescription(u"Holiday");
            entry.Save();
        }
        return calendar.GetId();
    }

    long long PeriodsStarting(uint32_t owner, const char16_t* date) {
        return Sql(u"SELECT COUNT(*) FROM ReportPeriod WHERE UserId = " + Decimal(owner) +
                   u" AND StartDate = '" + date + u"'");
    }

    uint32_t staffType = 0;
};
