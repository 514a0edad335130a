// The rule data of a timesheet made up by a validation test: consecutive days from a start date,
// each with its work and time-off hours and whether it is a holiday or a weekly day off. Only the
// period's days are offered; the covering weeks are the same days (tests of the rules that read
// them use the real rule data).
//
//     ValidationTestData data(sql_date(2026, 4, 1), {8, 8, 0, 0, 8});
//     data.day(2).dayOff = true;
#pragma once

#include "business/language/VLanguage.h"
#include "business/rules/ITimesheetData.h"

#include <initializer_list>
#include <vector>

class ValidationTestDay : public ITimesheetDay {
public:
    ValidationTestDay(const sql_date& date, double work) : date(date), work(work) {}

    double GetWorkHours() override { return work; }
    double GetTimeOffHours() override { return timeOff; }
    // As a timesheet day answers, with the day's own holiday and day-off marks.
    bool IsOfDayType(const DayTypes& types) override {
        if (types.GetHolidays() && holiday)
            return true;
        if (types.GetWeeklyDaysOff() && dayOff)
            return true;
        if (types.GetWorkDays())
            return !holiday && !dayOff;
        return types.GetWeekday(date.DayOfWeek()) || types.GetAllDays();
    }
    VSQLDatum GetDate() override { return VSQLDate::VSQLDateFromValue(date); }

    sql_date date;
    double work;
    double timeOff = 0;
    bool holiday = false;
    bool dayOff = false;
};

class ValidationTestRange : public ITimesheetWeeks {
public:
    const TimesheetDayList& GetDays() override { return days; }
    VSQLDatum GetStartDate() override { return VSQLDate::VSQLDateFromValue(start); }
    VSQLDatum GetEndDate() override {
        sql_date end = start;
        end.AddDays(static_cast<int>(days.GetCount()) - 1);
        return VSQLDate::VSQLDateFromValue(end);
    }
    double GetWorkHours() override {
        double sum = 0;
        for (unsigned int i = 0; i < days.GetCount(); ++i)
            sum += days.Get(i)->GetWorkHours();
        return sum;
    }
    double GetTimeOffHours() override {
        double sum = 0;
        for (unsigned int i = 0; i < days.GetCount(); ++i)
            sum += days.Get(i)->GetTimeOffHours();
        return sum;
    }
    const TimesheetWeekList& GetWeeks() override { return weeks; }

    sql_date start;
    TimesheetDayList days;
    TimesheetWeekList weeks;
};

class ValidationTestData : public ITimesheetData {
public:
    // Saturdays and Sundays are weekly days off.
    ValidationTestData(const sql_date& start, std::initializer_list<double> work) {
        range.start = start;
        sql_date date = start;
        for (double hours : work) {
            auto* day = new ValidationTestDay(date, hours);
            day->dayOff = date.DayOfWeek() == 0 || date.DayOfWeek() == 6;
            range.days.Add(day);
            date.NextDay();
        }
    }

    ValidationTestDay& day(unsigned int index) {
        return *static_cast<ValidationTestDay*>(range.days.Get(index));
    }

    ITimesheetRange& GetPeriod() override { return range; }
    ITimesheetWeeks& GetWeeks() override { return range; }

    ValidationTestRange range;
};

// A language whose every text is its key followed by its values: "Key(a|b|c)".
class KeyLanguage : public VLanguage {
public:
    KeyLanguage() : VLanguage(VSQLReference::VSQLReferenceFromValue(1)) {}
    Vantrel::String& GetText(Vantrel::String& out, const Vantrel::String& key,
                             const VStringArray& arguments) const override {
        out = key;
        if (arguments.GetCount() == 0)
            return out;
        out += u"(";
        for (unsigned int i = 0; i < arguments.GetCount(); ++i) {
            if (i > 0)
                out += u"|";
            out += *arguments.Get(i);
        }
        out += u")";
        return out;
    }
    using VLanguage::GetText;
};
