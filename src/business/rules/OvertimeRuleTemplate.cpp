// The frame of the slice-based templates, the six templates' passes and the template factory.
#include "business/rules/OvertimeRuleTemplate.h"

#include "base/Exception.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"

#include <typeinfo>

namespace Vantrel {

namespace {

// The parameter set as the class of the template's type.
template <class Parameters>
const Parameters& As(const IOvertimeRuleTemplateParameters& parameters) {
    // The cast works on the address, so a parameter set of another class gives null, which is then
    // thrown as an Exception made from std::bad_cast.
    const auto* typed = dynamic_cast<const Parameters*>(&parameters);
    if (typed == nullptr)
        throw Exception(std::bad_cast());
    return *typed;
}

// Each template's number comes through here and has to agree with the case that builds it in
// OvertimeRuleTemplateFactory.
VSQLDatum TypeNumber(uint32_t type) {
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    datum.SetValue(type);
    return datum;
}

VSQLDatum AsDate(const VSQLDatum& date) {
    return VSQLDate::VSQLDateFromValue(date.ValueDate());
}

double Positive(double x) {
    return x > 0 ? x : 0;
}
double Capped(double h, double cap) {
    return h < cap ? h : cap;
}

// The weekly greater pass of types 1 and 3: only the first `cap` hours of a day count toward
// the week's running total, and the part of them beyond the weekly start is overtime.
void WeeklyGreaterPass(ITimesheetWeeks& weeks, double start, double rate, double cap,
                       SliceOvertimeRuleTemplate::DaySlices& slices) {
    // The index runs on across weeks while the running total restarts with each one. With a start
    // of 36, a cap of 8 and 10 hours a day, the total is 32 before the fifth day, which gets the
    // slice 4 to 8; the sixth day, at 40, gets 0 to 8.
    unsigned int index = 0;
    const TimesheetWeekList& list = weeks.GetWeeks();
    for (unsigned int w = 0; w < list.GetCount(); ++w) {
        const TimesheetDayList& days = list.Get(w)->GetDays();
        double running = 0;
        for (unsigned int d = 0; d < days.GetCount(); ++d, ++index) {
            const double c = Capped(days.Get(d)->GetWorkHours(), cap);
            // Once the total has passed the start, a day without hours would also meet the second
            // test, so the first keeps empty slices out. A total that only equals the start gives
            // no overtime.
            if (c > 0 && running + c > start)
                slices.Add(index, Positive(start - running), c, rate);
            running += c;
        }
    }
}

} // namespace

OvertimeSliceList& SliceOvertimeRuleTemplate::DaySlices::operator[](unsigned int dayIndex) {
    if (dayIndex >= m_lists.size())
        throw Exception(ERROR_OUTOFRANGE);
    return m_lists[dayIndex];
}

void SliceOvertimeRuleTemplate::Apply(ITimesheetData& data,
                                      const IOvertimeRuleTemplateParameters& parameters,
                                      IOvertimeResult& result) {
    ITimesheetWeeks& weeks = data.GetWeeks();
    DaySlices slices(weeks.GetDays().GetCount());
    // The passes run before the result is first touched, since they may throw on a wrong parameter
    // class, an unknown day name or a bad index.
    RunPasses(weeks, parameters, slices);
    result.SetStartDate(AsDate(weeks.GetStartDate()));
    result.SetEndDate(AsDate(weeks.GetEndDate()));
    for (unsigned int i = 0; i < slices.GetCount(); ++i) {
        // In types 1 and 3 a day can hold daily and weekly slices over the same hours, so overlaps
        // have to be settled before AddToResult. Type 6 has already cut its own, and type 5 adds
        // at most one slice a day.
        if (ResolvesOverlaps())
            slices[i].ResolveOverlaps();
        // The list's position is the day offset from the start date set above, which is why both
        // must come from the same weeks.
        slices[i].AddToResult(result, static_cast<int>(i));
    }
}

// --- Type 1 ---

VSQLDatum CaliforniaOvertimeRuleTemplate::GetTemplateType() const {
    return TypeNumber(1);
}

void CaliforniaOvertimeRuleTemplate::RunPasses(ITimesheetWeeks& weeks,
                                               const IOvertimeRuleTemplateParameters& parameters,
                                               DaySlices& slices) {
    const auto& p = As<CaliforniaOvertimeRuleTemplateParameters>(parameters);
    const TimesheetDayList& days = weeks.GetDays();
    // Slices are measured in hours from the start of the day's work. With a between range of 8 to
    // 12 and a greater start of 12, a 13-hour day gets 8 to 12 and 12 to 13, and a 10-hour day
    // only 8 to 10.
    for (unsigned int i = 0; i < days.GetCount(); ++i) {
        const double h = days.Get(i)->GetWorkHours();
        if (p.GetDailyOvertimeBetweenEnabled() && h > p.GetDailyOvertimeBetweenStart())
            slices.Add(i, p.GetDailyOvertimeBetweenStart(),
                       Capped(h, p.GetDailyOvertimeBetweenEnd()), p.GetDailyOvertimeBetweenRate());
        if (p.GetDailyOvertimeGreaterEnabled() && h > p.GetDailyOvertimeGreaterStart())
            slices.Add(i, p.GetDailyOvertimeGreaterStart(), h, p.GetDailyOvertimeGreaterRate());
    }
    if (p.GetWeeklyOvertimeGreaterEnabled())
        WeeklyGreaterPass(weeks, p.GetWeeklyOvertimeGreaterStart(),
                          p.GetWeeklyOvertimeGreaterRate(), p.GetCaliforniaStraightHourThreshold(),
                          slices);
    // The seventh day of a week worked on every day.
    const TimesheetWeekList& list = weeks.GetWeeks();
    for (unsigned int k = 0; k < list.GetCount(); ++k) {
        const TimesheetDayList& week = list.Get(k)->GetDays();
        bool everyDay = true;
        for (unsigned int d = 0; d < week.GetCount() && everyDay; ++d)
            everyDay = week.Get(d)->GetWorkHours() != 0;
        if (!everyDay)
            continue;
        const double s = week.Get(6)->GetWorkHours();
        // The slice lists are numbered over all weeks, so the last day of week k is 7 * k + 6: the
        // second week (k = 1) gives 13. This relies on weeks of exactly seven days.
        const unsigned int index = 7 * k + 6;
        if (p.GetSeventhConsecutiveOvertimeBetweenEnabled() &&
            s > p.GetSeventhConsecutiveOvertimeBetweenStart())
            slices.Add(index, p.GetSeventhConsecutiveOvertimeBetweenStart(),
                       Capped(s, p.GetSeventhConsecutiveOvertimeBetweenEnd()),
                       p.GetSeventhConsecutiveOvertimeBetweenRate());
        if (p.GetSeventhConsecutiveOvertimeGreaterEnabled() &&
            s > p.GetSeventhConsecutiveOvertimeGreaterStart())
            slices.Add(index, p.GetSeventhConsecutiveOvertimeGreaterStart(), s,
                       p.GetSeventhConsecutiveOvertimeGreaterRate());
    }
}

// --- Type 2 ---

VSQLDatum SingleConditionOvertimeRuleTemplate::GetTemplateType() const {
    return TypeNumber(2);
}

namespace {

// Walks the days from the last back to the first, putting the excess on the latest worked
// days: each day takes at most its own hours.
void AllocateExcess(const TimesheetDayList& days, double excess, double rate, int kind,
                    int firstIndex, IOvertimeResult& result) {
    // The countdown tests n before lowering it, so the unsigned counter reaches day 0 and stops
    // without wrapping, and an empty list is skipped. With an excess of 6 hours, a last worked day
    // of 4 takes 4 and the worked day before it, if long enough, takes 2.
    for (unsigned int n = days.GetCount(); n-- > 0;) {
        const double h = days.Get(n)->GetWorkHours();
        if (h <= 0)
            continue;
        const double b = h <= excess ? h : excess;
        if (b > 0) {
            AddOvertime(result, b, rate, kind, firstIndex + static_cast<int>(n));
            excess -= b;
        }
    }
}

// The flags add up: a day qualifies if it meets any one that is switched on. DayTypes takes
// holiday, work day and weekly day off in that order, and each test asks about one kind alone.
bool Qualifies(ITimesheetDay& day, const SingleConditionOvertimeRuleTemplateParameters& p) {
    if (p.GetAllDays())
        return true;
    if (p.GetHolidays() && day.IsOfDayType(DayTypes(true, false, false)))
        return true;
    if (p.GetWeeklyDaysOff() && day.IsOfDayType(DayTypes(false, false, true)))
        return true;
    return p.GetWorkDays() && day.IsOfDayType(DayTypes(false, true, false));
}

} // namespace

void SingleConditionOvertimeRuleTemplate::Apply(ITimesheetData& data,
                                                const IOvertimeRuleTemplateParameters& parameters,
                                                IOvertimeResult& result) {
    const auto& p = As<SingleConditionOvertimeRuleTemplateParameters>(parameters);
    // The period type picks what the threshold applies to: 0 each day, 1 each week, 2 the whole
    // period. An entry's day index counts from the start date set in the same case, so dates and
    // days must come from one range.
    switch (p.GetPeriodType()) {
    case 0: {
        ITimesheetRange& period = data.GetPeriod();
        result.SetStartDate(AsDate(period.GetStartDate()));
        result.SetEndDate(AsDate(period.GetEndDate()));
        const TimesheetDayList& days = period.GetDays();
        for (unsigned int i = 0; i < days.GetCount(); ++i) {
            ITimesheetDay& day = *days.Get(i);
            const double h = day.GetWorkHours();
            // Day types count only for this per-day threshold; the weekly and period totals below
            // take in every day.
            if (Qualifies(day, p) && h > p.GetHours())
                AddOvertime(result, h - p.GetHours(), p.GetRate(), 0, static_cast<int>(i));
        }
        break;
    }
    case 1: {
        ITimesheetWeeks& weeks = data.GetWeeks();
        result.SetStartDate(AsDate(weeks.GetStartDate()));
        result.SetEndDate(AsDate(weeks.GetEndDate()));
        const TimesheetWeekList& list = weeks.GetWeeks();
        for (unsigned int k = 0; k < list.GetCount(); ++k) {
            ITimesheetDays& week = *list.Get(k);
            const double excess = week.GetWorkHours() - p.GetHours();
            if (excess > 0)
                AllocateExcess(week.GetDays(), excess, p.GetRate(), 1, static_cast<int>(7 * k),
                               result);
        }
        break;
    }
    case 2: {
        ITimesheetRange& period = data.GetPeriod();
        result.SetStartDate(AsDate(period.GetStartDate()));
        result.SetEndDate(AsDate(period.GetEndDate()));
        const double excess = period.GetWorkHours() - p.GetHours();
        if (excess > 0)
            AllocateExcess(period.GetDays(), excess, p.GetRate(), 2, 0, result);
        break;
    }
    default:
        break;
    }
}

// --- Type 3 ---

VSQLDatum BiConditionalOrBothOvertimeRuleTemplate::GetTemplateType() const {
    return TypeNumber(3);
}

void BiConditionalOrBothOvertimeRuleTemplate::RunPasses(
    ITimesheetWeeks& weeks, const IOvertimeRuleTemplateParameters& parameters, DaySlices& slices) {
    const auto& p = As<BiConditionalOvertimeRuleTemplateParameters>(parameters);
    const TimesheetDayList& days = weeks.GetDays();
    for (unsigned int i = 0; i < days.GetCount(); ++i) {
        const double h = days.Get(i)->GetWorkHours();
        if (p.GetDailyOvertimeGreaterEnabled() && h > p.GetDailyOvertimeGreaterStart())
            slices.Add(i, p.GetDailyOvertimeGreaterStart(), h, p.GetDailyOvertimeGreaterRate());
    }
    // Where both groups are on, one day can get both slices: at a daily start of 8, a threshold of
    // 8 and a weekly start of 40, a sixth 10-hour day has 8 to 10 from the daily pass and 0 to 8
    // from this one.
    if (p.GetWeeklyOvertimeGreaterEnabled())
        WeeklyGreaterPass(weeks, p.GetWeeklyOvertimeGreaterStart(),
                          p.GetWeeklyOvertimeGreaterRate(), p.GetStraightHourThreshold(), slices);
}

// --- Type 4 ---

VSQLDatum BiConditionalOrGreaterNumberOvertimeRuleTemplate::GetTemplateType() const {
    return TypeNumber(4);
}

void BiConditionalOrGreaterNumberOvertimeRuleTemplate::RunPasses(
    ITimesheetWeeks& weeks, const IOvertimeRuleTemplateParameters& parameters, DaySlices& slices) {
    const auto& p = As<BiConditionalOvertimeRuleTemplateParameters>(parameters);
    const double ds = p.GetDailyOvertimeGreaterStart(), dr = p.GetDailyOvertimeGreaterRate();
    const double ws = p.GetWeeklyOvertimeGreaterStart(), wr = p.GetWeeklyOvertimeGreaterRate();
    unsigned int index = 0;
    const TimesheetWeekList& list = weeks.GetWeeks();
    for (unsigned int k = 0; k < list.GetCount(); ++k) {
        const TimesheetDayList& days = list.Get(k)->GetDays();
        double week = 0, daily = 0;
        // First walk over the week: both kinds of overtime are priced as hours times rate, so the
        // choice can be made before any slice is added. The index is left for the second walk.
        for (unsigned int d = 0; d < days.GetCount(); ++d) {
            const double h = days.Get(d)->GetWorkHours();
            week += h;
            daily += dr * Positive(h - ds);
        }
        const double weekly = wr * Positive(week - ws);
        double running = 0;
        for (unsigned int d = 0; d < days.GetCount(); ++d, ++index) {
            const double h = days.Get(d)->GetWorkHours();
            // Equal worth goes to the weekly side. The continue below still advances index, which
            // steps in the loop header.
            if (daily > weekly) {
                if (h > ds)
                    slices.Add(index, ds, h, dr);
                continue;
            }
            // The week's hours beyond the weekly start fall on the day that crosses it and,
            // whole, on every later day.
            running += h;
            // The total is put back to the weekly start after each slice, so a slice spans only
            // the hours new that day. With a start of 40, five 9-hour days and a sixth of 3 give
            // 40 to 45 on the fifth day and 40 to 43 on the sixth, 8 hours in all, which is 48
            // less 40. These bounds are hours of the week, not of the day.
            if (running > 0 && running > ws) {
                slices.Add(index, ws, running, wr);
                running = ws;
            }
        }
    }
}

// --- Type 5 ---

VSQLDatum BiConditionalAndOvertimeRuleTemplate::GetTemplateType() const {
    return TypeNumber(5);
}

void BiConditionalAndOvertimeRuleTemplate::RunPasses(
    ITimesheetWeeks& weeks, const IOvertimeRuleTemplateParameters& parameters, DaySlices& slices) {
    const auto& p = As<BiConditionalAndOvertimeRuleTemplateParameters>(parameters);
    unsigned int index = 0;
    const TimesheetWeekList& list = weeks.GetWeeks();
    for (unsigned int k = 0; k < list.GetCount(); ++k) {
        ITimesheetDays& week = *list.Get(k);
        const TimesheetDayList& days = week.GetDays();
        // Reaching the weekly start exactly is enough here, while a day must go beyond the daily
        // start: at 40 and 8, five days of 8 hours qualify as a week but give no slice.
        if (week.GetWorkHours() >= p.GetWeeklyOvertimeGreaterStart()) {
            for (unsigned int d = 0; d < days.GetCount(); ++d) {
                const double h = days.Get(d)->GetWorkHours();
                if (h > p.GetDailyOvertimeGreaterStart())
                    slices.Add(index + d, p.GetDailyOvertimeGreaterStart(), h,
                               p.GetOvertimeGreaterRate());
            }
        }
        index += days.GetCount();
    }
}

// --- Type 6 ---

VSQLDatum DailyOvertimeRuleTemplate::GetTemplateType() const {
    return TypeNumber(6);
}

namespace {

DayTypes DayTypesOf(const Vantrel::String& day) {
    static const char16_t* const weekdays[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                               u"Thursday", u"Friday", u"Saturday"};
    DayTypes types;
    auto is = [&](const char16_t* text) { return day.CompareIgnoringCase(text) == 0; };
    if (is(u"All Days"))
        types.SetAllDays(true);
    else if (is(u"Work Days"))
        types.SetWorkDays(true);
    else if (is(u"Weekly Days Off"))
        types.SetWeeklyDaysOff(true);
    else if (is(u"Holidays"))
        types.SetHolidays(true);
    else {
        // Weekdays are numbered from 0 for Sunday. The bound is tested before the name, so the
        // search never reads past the seven entries, and a name that matches none ends in the
        // exception.
        int weekday = 0;
        while (weekday < 7 && !is(weekdays[weekday]))
            ++weekday;
        if (weekday == 7)
            throw Exception(ERROR_NEVERHERE);
        types.SetWeekday(weekday, true);
    }
    return types;
}

} // namespace

void DailyOvertimeRuleTemplate::RunPasses(ITimesheetWeeks& weeks,
                                          const IOvertimeRuleTemplateParameters& parameters,
                                          DaySlices& slices) {
    const auto& p = As<DailyOvertimeRuleTemplateParameters>(parameters);
    const TimesheetDayList& days = weeks.GetDays();
    for (int r = 0; r < p.GetDayCount(); ++r) {
        const DailyOvertimeDay& rule = p.GetDayRule(static_cast<unsigned int>(r));
        // Resolved once for each rule, before its days are walked, so an unknown day name throws
        // even when the timesheet has no matching day.
        const DayTypes types = DayTypesOf(rule.GetDay());
        for (unsigned int i = 0; i < days.GetCount(); ++i) {
            ITimesheetDay& day = *days.Get(i);
            const double h = day.GetWorkHours();
            if (!day.IsOfDayType(types) || rule.GetThresholdCount() <= 0)
                continue;
            OvertimeSliceList candidate;
            // Every slice ends at the day's hours, so thresholds passed together overlap: 14 hours
            // against 8 and 12 give 8 to 14 and 12 to 14. A threshold with another operator adds
            // nothing.
            for (int j = 0; j < rule.GetThresholdCount(); ++j) {
                const DailyOvertimeThreshold& threshold =
                    rule.GetThreshold(static_cast<unsigned int>(j));
                if (IsGreaterThanOperator(threshold.GetOperator()) && h > threshold.GetStartHours())
                    candidate.Add(OvertimeSlice{threshold.GetStartHours(), h, threshold.GetRate()});
            }
            if (h > 0) {
                // The overlaps are cut first because the candidate's worth is then compared with
                // the list kept so far. Only a strictly higher worth replaces it, so between equal
                // rules the earlier one stays.
                candidate.CutOverlaps();
                if (candidate.Value(h) > slices[i].Value(h))
                    slices[i].Assign(candidate);
            }
        }
    }
}

// --- Factory ---

std::shared_ptr<IOvertimeRuleTemplate>
OvertimeRuleTemplateFactory::GetOvertimeRuleTemplate(int templateType) {
    // Every call makes a new template. The default has to leave by exception, since no return
    // follows the throw helper.
    switch (templateType) {
    case 1:
        return std::make_shared<CaliforniaOvertimeRuleTemplate>();
    case 2:
        return std::make_shared<SingleConditionOvertimeRuleTemplate>();
    case 3:
        return std::make_shared<BiConditionalOrBothOvertimeRuleTemplate>();
    case 4:
        return std::make_shared<BiConditionalOrGreaterNumberOvertimeRuleTemplate>();
    case 5:
        return std::make_shared<BiConditionalAndOvertimeRuleTemplate>();
    case 6:
        return std::make_shared<DailyOvertimeRuleTemplate>();
    default:
        ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, u"OvertimeRuleTemplateFactory",
                    u"GetOvertimeRuleTemplate", u"Unknown Template Type.");
    }
}

OvertimeRuleTemplateFactory::~OvertimeRuleTemplateFactory() = default;

} // namespace Vantrel
