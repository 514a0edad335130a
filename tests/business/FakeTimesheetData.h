// Rule input without a database: the covering weeks' days with their work hours, day kinds
// given per day, and the period as a slice of them; and a result that records what a
// template adds.
#pragma once

#include "business/rules/IOvertimeResult.h"
#include "business/rules/ITimesheetData.h"
#include "data/VSQLDatum.h"

#include <memory>
#include <vector>

class FakeDay : public ITimesheetDay {
public:
    FakeDay(const VSQLDatum& date, double work, double timeOff, bool holiday, bool dayOff)
        : m_date(date), m_work(work), m_timeOff(timeOff), m_holiday(holiday), m_dayOff(dayOff) {}
    double GetWorkHours() override { return m_work; }
    double GetTimeOffHours() override { return m_timeOff; }
    VSQLDatum GetDate() override { return m_date; }
    bool IsOfDayType(const DayTypes& types) override {
        if (types.GetHolidays() && m_holiday)
            return true;
        if (types.GetWeeklyDaysOff() && m_dayOff)
            return true;
        if (types.GetWorkDays())
            return !m_holiday && !m_dayOff;
        return types.GetWeekday(m_date.ValueDate().DayOfWeek()) || types.GetAllDays();
    }

private:
    VSQLDatum m_date;
    double m_work, m_timeOff;
    bool m_holiday, m_dayOff;
};

struct FakeDayValues {
    double work = 0;
    double timeOff = 0;
    bool holiday = false;
    bool dayOff = false;
};

class FakeRange : public ITimesheetWeeks {
public:
    FakeRange(const VSQLDatum& start, const std::vector<FakeDayValues>& days, size_t first,
              size_t count, bool withWeeks)
        : m_start(start.PlusDays(static_cast<int>(first))),
          m_end(start.PlusDays(static_cast<int>(first + count) - 1)) {
        auto make = [&](size_t i) {
            const FakeDayValues& d = days[i];
            return new FakeDay(start.PlusDays(static_cast<int>(i)), d.work, d.timeOff, d.holiday,
                               d.dayOff);
        };
        for (size_t i = first; i < first + count; ++i)
            m_days.Add(make(i));
        if (!withWeeks)
            return;
        for (size_t w = first; w + 7 <= first + count; w += 7) {
            auto* week = new FakeWeek;
            for (size_t i = w; i < w + 7; ++i)
                week->days.Add(make(i));
            m_weeks.Add(week);
        }
    }
    const TimesheetDayList& GetDays() override { return m_days; }
    VSQLDatum GetStartDate() override { return m_start; }
    VSQLDatum GetEndDate() override { return m_end; }
    const TimesheetWeekList& GetWeeks() override { return m_weeks; }
    double GetWorkHours() override {
        double total = 0;
        for (unsigned int i = 0; i < m_days.GetCount(); ++i)
            total += m_days.Get(i)->GetWorkHours();
        return total;
    }
    double GetTimeOffHours() override { return 0; }

private:
    struct FakeWeek : ITimesheetDays {
        TimesheetDayList days;
        const TimesheetDayList& GetDays() override { return days; }
        double GetWorkHours() override {
            double total = 0;
            for (unsigned int i = 0; i < days.GetCount(); ++i)
                total += days.Get(i)->GetWorkHours();
            return total;
        }
        double GetTimeOffHours() override { return 0; }
    };

    VSQLDatum m_start, m_end;
    TimesheetDayList m_days;
    TimesheetWeekList m_weeks;
};

// Covering weeks from the Sunday `start` (whole weeks of days); the period is the days from
// `periodFirst`, `periodCount` of them (all days when 0).
class FakeTimesheetData : public ITimesheetData {
public:
    FakeTimesheetData(const VSQLDatum& start, const std::vector<FakeDayValues>& days,
                      size_t periodFirst = 0, size_t periodCount = 0)
        : m_weeks(start, days, 0, days.size(), true),
          m_period(start, days, periodFirst, periodCount ? periodCount : days.size() - periodFirst,
                   false) {}
    ITimesheetRange& GetPeriod() override { return m_period; }
    ITimesheetWeeks& GetWeeks() override { return m_weeks; }

private:
    FakeRange m_weeks;
    FakeRange m_period;
};

// Work hours only, from a list.
inline std::vector<FakeDayValues> WorkHours(const std::vector<double>& hours) {
    std::vector<FakeDayValues> days;
    for (double h : hours)
        days.push_back({h});
    return days;
}

struct RecordedEntry {
    double hours;
    double rate;
    int kind;
    int dayIndex;
    bool operator==(const RecordedEntry& other) const {
        return hours == other.hours && rate == other.rate && kind == other.kind &&
               dayIndex == other.dayIndex;
    }
};

class RecordingResult : public IOvertimeResult {
public:
    void AddEntry(double hours, double rate, int kind, int dayIndex) override {
        entries.push_back({hours, rate, kind, dayIndex});
    }
    void SetStartDate(const VSQLDatum& date) override { start = date; }
    void SetEndDate(const VSQLDatum& date) override { end = date; }

    std::vector<RecordedEntry> entries;
    VSQLDatum start;
    VSQLDatum end;
};
