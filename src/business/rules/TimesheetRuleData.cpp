// The days, weeks and ranges of the rule input of a saved timesheet.
#include "business/rules/TimesheetRuleData.h"

#include "base/VLogger.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/organisation/VBLUserTimesheetPeriod.h"
#include "business/people/VBLUser.h"
#include "business/timesheet/VBLTimesheet.h"
#include "business/timesheet/VBLTimesheetCell.h"
#include "business/timesheet/VBLTimesheetColumn.h"
#include "business/timesheet/VBLTimesheetRowDefinition.h"

namespace {

// Counts from 0 for Sunday to 6 for Saturday; the week boundaries below rest on this.
int WeekdayOf(const VSQLDatum& date) {
    return date.ValueDate().DayOfWeek();
}

// Brings a datum to a plain DATE, so that comparisons and day steps work on whole days.
VSQLDatum AsDate(const VSQLDatum& date) {
    return VSQLDate::VSQLDateFromValue(date.ValueDate());
}

// The calendar is that of the sheet's user. Shared ownership lets the days of one sheet use a
// single object and keeps it alive as long as a day needs it.
std::shared_ptr<VBLHolidayCalendar> OwnerCalendar(VBLTimesheetGrid& sheet) {
    return std::make_shared<VBLHolidayCalendar>(sheet.GetUser().GetHolidayCalendar());
}

} // namespace

// Asks each day anew and stores no total; an empty list gives 0.
double SumWorkHours(const TimesheetDayList& days) {
    double total = 0;
    for (unsigned int i = 0; i < days.GetCount(); ++i)
        total += days.Get(i)->GetWorkHours();
    return total;
}

double SumTimeOffHours(const TimesheetDayList& days) {
    double total = 0;
    for (unsigned int i = 0; i < days.GetCount(); ++i)
        total += days.Get(i)->GetTimeOffHours();
    return total;
}

// --- TimesheetDay ---

TimesheetDay::TimesheetDay(VBLTimesheetColumn* column, VBLPreferenceSource& preferences)
    : TimesheetDay(column, OwnerCalendar(*column->GetTimesheet()), preferences) {}

// The column is only borrowed and must outlive the day, while the date is taken once, here.
TimesheetDay::TimesheetDay(VBLTimesheetColumn* column, std::shared_ptr<VBLHolidayCalendar> calendar,
                           VBLPreferenceSource& preferences)
    : m_column(column), m_calendar(std::move(calendar)), m_date(AsDate(column->GetDate())),
      m_preferences(&preferences) {}

// The null column marks a day without a timesheet; SumHours tests for it before touching any rows.
TimesheetDay::TimesheetDay(std::shared_ptr<VBLHolidayCalendar> calendar, const VSQLDatum& date,
                           VBLPreferenceSource& preferences)
    : m_column(nullptr), m_calendar(std::move(calendar)), m_date(AsDate(date)),
      m_preferences(&preferences) {}

// Walks the column's rows of one type and finds each row's cell for this day by the column's key.
// Rows with cells of 4 hours, no cell and 3.5 hours give 7.5.
double TimesheetDay::SumHours(int rowType) {
    if (m_column == nullptr)
        return 0;
    VBLTimesheetRowSequence& rows = m_column->GetRows(rowType);
    double total = 0;
    for (unsigned int i = 0; i < rows.GetCount(); ++i) {
        const VBLTimesheetCell* cell = rows.GetObject(i)->FindCell(m_column->GetUniqueKey());
        if (cell == nullptr)
            continue;
        const VBLDuration duration = cell->GetDuration();
        // A cell can exist without a duration; it is left out before its hours are asked for.
        if (!duration.GetDatum().IsNull())
            total += duration.GetHours();
    }
    return total;
}

double TimesheetDay::GetWorkHours() {
    return SumHours(VBLTimesheetRowType::TASK);
}

double TimesheetDay::GetTimeOffHours() {
    return SumHours(VBLTimesheetRowType::TIME_OFF);
}

// The flags are alternatives, tried in a fixed order. On a holiday, Holidays with WorkDays matches
// at the first test, while WorkDays alone is refused at the third.
bool TimesheetDay::IsOfDayType(const DayTypes& types) {
    if (types.GetHolidays() && m_calendar->IsHoliday(m_date))
        return true;
    if (types.GetWeeklyDaysOff() && IsDayOfWeekHoliday(*m_preferences, m_date))
        return true;
    // Settles the answer either way: once work days are asked for, the weekday flags and AllDays
    // are not consulted.
    if (types.GetWorkDays())
        return !m_calendar->IsHoliday(m_date) && !IsDayOfWeekHoliday(*m_preferences, m_date);
    return types.GetWeekday(WeekdayOf(m_date)) || types.GetAllDays();
}

// --- TimesheetWeek ---

TimesheetWeek::TimesheetWeek(const VSQLDatum& startDate, VBLPreferenceSource&)
    : m_startDate(AsDate(startDate)) {
    // GetWeeks meets this by construction, since its range begins on a Sunday and advances by
    // seven days.
    if (WeekdayOf(m_startDate) != 0)
        ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, u"TimesheetWeek", u"TimesheetWeek",
                    u"startDate is not the first day of a week.");
}

// --- TimesheetPeriodRange ---

// The days come from the timesheet's own objects: the database is not read here.
TimesheetPeriodRange::TimesheetPeriodRange(ISQLDatabase*, VBLTimesheet& timesheet,
                                           VBLPreferenceSource& preferences)
    : m_timesheet(&timesheet), m_preferences(&preferences) {}

// The list is filled in a local and stored only when complete, so an exception on the way leaves
// nothing half built and the next call starts again. Once stored it is not replaced, and the
// returned reference stays valid as long as the range.
const TimesheetDayList& TimesheetPeriodRange::GetDays() {
    if (m_days)
        return *m_days;
    auto days = std::make_unique<TimesheetDayList>();
    VBLTimesheetColumnSequence& columns = m_timesheet->GetTimesheetColumnSequence();
    // The owner's calendar is fetched only when there is a column to use it.
    if (columns.GetCount() > 0) {
        const std::shared_ptr<VBLHolidayCalendar> calendar = OwnerCalendar(*m_timesheet);
        for (unsigned int i = 0; i < columns.GetCount(); ++i)
            days->Add(new TimesheetDay(columns.GetObject(i), calendar, *m_preferences));
    }
    m_days = std::move(days);
    return *m_days;
}

// Taken from the period, not from the first day, so it does not depend on the sheet having
// columns.
VSQLDatum TimesheetPeriodRange::GetStartDate() {
    return AsDate(m_timesheet->GetPeriod().GetDateRange().GetStartDate());
}

VSQLDatum TimesheetPeriodRange::GetEndDate() {
    return AsDate(m_timesheet->GetPeriod().GetDateRange().GetEndDate());
}

// --- TimesheetWeekRange ---

// Neighbouring sheets are read through the timesheet's own database.
TimesheetWeekRange::TimesheetWeekRange(ISQLDatabase*, VBLTimesheet& timesheet,
                                       VBLPreferenceSource& preferences, VLogger* log)
    : m_timesheet(&timesheet), m_preferences(&preferences), m_log(log) {
    // A period from Wednesday the 10th to Tuesday the 23rd is widened to Sunday the 7th through
    // Saturday the 27th, three whole weeks. Only dates are worked out here; neighbouring sheets
    // wait for the first GetDay.
    const VBLDateRange period = timesheet.GetPeriod().GetDateRange();
    m_startDate = AsDate(period.GetStartDate());
    while (WeekdayOf(m_startDate) != 0)
        m_startDate.AddDays(-1);
    m_endDate = AsDate(period.GetEndDate());
    while (WeekdayOf(m_endDate) != 6)
        m_endDate.AddDays(1);
}

// Left to the reverse order of declaration, m_neighbours would be destroyed before m_weeks and
// m_days.
TimesheetWeekRange::~TimesheetWeekRange() {
    // The days point into the neighbouring timesheets: they go first.
    m_weeks.reset();
    m_days.reset();
}

const TimesheetDayList& TimesheetWeekRange::GetDays() {
    if (m_days)
        return *m_days;
    auto days = std::make_unique<TimesheetDayList>();
    // Both ends are included, and the loop advances a copy, so m_startDate stays put for later
    // calls.
    for (VSQLDatum date = m_startDate; CompareDates(date, m_endDate) <= 0; date.AddDays(1))
        days->Add(GetDay(date));
    m_days = std::move(days);
    return *m_days;
}

const TimesheetWeekList& TimesheetWeekRange::GetWeeks() {
    if (m_weeks)
        return *m_weeks;
    auto weeks = std::make_unique<TimesheetWeekList>();
    // The range is a multiple of seven days, so no week runs past its end: from the 7th to the
    // 27th the starts are the 7th, 14th and 21st.
    for (VSQLDatum start = m_startDate; CompareDates(start, m_endDate) <= 0; start.AddDays(7)) {
        auto week = std::make_unique<TimesheetWeek>(start, *m_preferences);
        for (int d = 0; d < 7; ++d)
            week->AddDay(GetDay(start.PlusDays(d)));
        // Ownership is given up only once the week has its seven days; until then an exception
        // from GetDay frees the week.
        weeks->Add(week.release());
    }
    m_weeks = std::move(weeks);
    return *m_weeks;
}

ITimesheetDay* TimesheetWeekRange::GetDay(const VSQLDatum& date) {
    // Has to come before the search, as m_neighbours is empty until the first load.
    LoadNeighbours();
    VBLTimesheet* sheet = nullptr;
    // The timesheet's own period comes first, so neighbours are searched only for dates outside
    // it.
    if (m_timesheet->GetPeriod().GetDateRange().ContainsDate(date)) {
        sheet = m_timesheet;
    } else {
        for (const auto& neighbour : m_neighbours)
            if (neighbour->GetPeriod().GetDateRange().ContainsDate(date)) {
                sheet = neighbour.get();
                break;
            }
    }
    // An uncovered date still gets the calendar of the timesheet's owner, so it can be classed as
    // a holiday or work day although it has no hours.
    if (sheet == nullptr)
        return new TimesheetDay(CalendarOf(*m_timesheet), date, *m_preferences);
    return new TimesheetDay(sheet->GetTimesheetColumn(AsDate(date)), CalendarOf(*sheet),
                            *m_preferences);
}

// Keyed by the sheet's address. That is stable because neighbours are held by unique_ptr: moving
// the pointers within the vector does not move the sheets.
std::shared_ptr<VBLHolidayCalendar> TimesheetWeekRange::CalendarOf(VBLTimesheet& timesheet) {
    for (const auto& [sheet, calendar] : m_calendars)
        if (sheet == &timesheet)
            return calendar;
    m_calendars.emplace_back(&timesheet, OwnerCalendar(timesheet));
    return m_calendars.back().second;
}

void TimesheetWeekRange::LoadNeighbours() {
    if (m_neighboursLoaded)
        return;
    // Set before loading, so a walk cut short by an error is not tried again for each further day.
    m_neighboursLoaded = true;
    // Each direction handles its own soft errors, so a failure backwards does not keep the later
    // sheets from loading.
    LoadDirection(true);
    LoadDirection(false);
}

// Steps outward from the sheet reached last until the range's edge is covered. With a range from
// the 7th and a period from the 10th, it asks for the 9th; if that sheet begins on the 8th, it
// asks for the 7th next, and if on the 3rd, it stops.
void TimesheetWeekRange::LoadDirection(bool backwards) {
    VBLTimesheet* current = m_timesheet;
    // Encloses the whole walk: sheets loaded before a soft error are kept, and exceptions of other
    // types reach the caller.
    try {
        for (;;) {
            const VBLDateRange period = current->GetPeriod().GetDateRange();
            VSQLDatum date;
            if (backwards && CompareDates(m_startDate, period.GetStartDate()) < 0)
                date = AsDate(period.GetStartDate()).PreviousDay();
            else if (!backwards && CompareDates(m_endDate, period.GetEndDate()) > 0)
                date = AsDate(period.GetEndDate()).NextDay();
            else
                break;
            std::unique_ptr<VBLTimesheet> sheet = LoadTimesheet(*current, date);
            // A period that does not hold the date would be asked for again and again.
            if (!sheet->GetPeriod().GetDateRange().ContainsDate(date))
                break;
            // Taken before the move below, which empties sheet but leaves the timesheet at its
            // address.
            current = sheet.get();
            // Going backwards, each sheet is earlier than the last, so inserting at the front
            // keeps the dates ascending.
            if (backwards)
                m_neighbours.insert(m_neighbours.begin(), std::move(sheet));
            else
                m_neighbours.push_back(std::move(sheet));
        }
    } catch (const VBLObjectSoftException& e) {
        // The days not reached stay empty; the reason goes to the log, not to the caller.
        if (m_log != nullptr)
            m_log->PrintfW(u"TimesheetWeekRange::LoadNeighbours - %s timesheet not loaded: %s",
                           backwards ? u"Previous" : u"Next", e.GetMessage());
    }
}

std::unique_ptr<VBLTimesheet> TimesheetWeekRange::LoadTimesheet(VBLTimesheet& current,
                                                                const VSQLDatum& date) {
    VBLUser user = current.GetPeriod().GetUser();
    VBLAutoUserTimesheetPeriod periods(user);
    // A null period is one with no stored row yet; it is saved before the timesheet is opened on
    // it.
    VBLUserTimesheetPeriod period = periods.GetUserTimesheetPeriod(date);
    // Storing the period lets the neighbouring weeks' periods exist from now on.
    if (period.IsNull())
        period.SaveReportPeriod();
    return std::make_unique<VBLTimesheet>(period, VBLModifyingUser(user),
                                          VBLTimesheetGrid::ADMINISTRATOR);
}

// --- TimesheetRuleData ---

TimesheetRuleData::TimesheetRuleData(ISQLDatabase* database, VBLTimesheet& timesheet,
                                     VBLPreferenceSource& preferences, VLogger* log)
    : m_period(database, timesheet, preferences), m_weeks(database, timesheet, preferences, log) {}
