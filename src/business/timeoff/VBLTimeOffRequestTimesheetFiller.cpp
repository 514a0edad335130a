/*
 * Puts a time-off request's hours into its owner's timesheets, or empties those cells again,
 * walking the requested days in date order. Filling and removing each hand a per-day step to
 * ForEachDay, which runs it in one transaction. The sheet being worked on is held in m_timesheet:
 * GetTimesheet opens it and saves it away once a day lies past its period, and Cell reads from it,
 * so a cell can only be reached while a sheet is open. Both directions ask ShouldFill and so apply
 * the same exclusions.
 */
#include "business/timeoff/VBLTimeOffRequestTimesheetFiller.h"

#include "business/base/VBLClock.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/organisation/VBLUserTimesheetPeriod.h"
#include "business/people/VBLUserPreferences.h"
#include "business/timeoff/VBLTimeOffRequest.h"
#include "business/timesheet/VBLTimesheet.h"

namespace {

constexpr const char16_t* kAdded = u"System added entry for time off request";
constexpr const char16_t* kRemoved = u"System removed entry for cancelled time off request";

// Administrator mode: the filler writes whatever the owner's own rules would refuse.
constexpr int kFillMode = 3;

VSQLDatum NowDatum() {
    return VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
}

} // namespace

// The request is held by reference and must outlive the filler. The calendar is taken once here,
// so every holiday test of this filler uses the same one.
VBLTimeOffRequestTimesheetFiller::VBLTimeOffRequestTimesheetFiller(VBLTimeOffRequest& request)
    : m_request(request), m_calendar(request.GetUser().GetHolidayCalendar()) {}

// An open timesheet is dropped unsaved: it is only open here when an error left the filler.
VBLTimeOffRequestTimesheetFiller::~VBLTimeOffRequestTimesheetFiller() = default;

// Relies on GetEntries giving the days in date order, because GetTimesheet only moves forward.
void VBLTimeOffRequestTimesheetFiller::ForEachDay(const DayWork& work) {
    VBLTimeOffRequestEntryCollection entries = m_request.GetEntryCollection();
    VBLTimeOff timeOff = m_request.GetTimeOff();
    try {
        VBLTransaction action(m_request.GetDatabase());
        for (VBLTimeOffRequestEntry& entry : entries.GetEntries()) {
            VBLTimesheet& timesheet = GetTimesheet(entry);
            const int status = timesheet.GetStatus();
            const bool locked =
                status == VBLApprovableSheet::APPROVED || status == VBLApprovableSheet::WAITING;
            work(timesheet, locked, timeOff, entry);
        }
        // GetTimesheet saves a sheet only when a later day needs another, so the last one is still
        // open here and must be saved before the commit.
        SaveTimesheet();
        action.Commit();
    } catch (...) {
        // The sheet may hold edits of the failed run; kept open, it could be reused and saved by
        // the next call.
        m_timesheet.reset();
        throw;
    }
}

void VBLTimeOffRequestTimesheetFiller::FillTimesheets() {
    ForEachDay([&](VBLTimesheet& timesheet, bool locked, VBLTimeOff& timeOff,
                   VBLTimeOffRequestEntry& entry) {
        if (locked)
            ThrowBLSoft(VBLErrorCode::CHANGE_REFUSED, u"VBLTimeOffRequestTimesheetFiller",
                        u"FillTimesheets", u"Timesheet cannot be changed.");
        VBLTimesheetColumn* column = timesheet.GetTimesheetColumn(entry.GetEntryDate());
        int row = FindTimeOffRow(timesheet, timeOff);
        // The cell needs a row before ShouldFill can look at it, so a row is added even when the
        // day then turns out to be a holiday.
        if (row == -1)
            row = AddTimeOffRow(timesheet, timeOff);
        if (ShouldFill(*column, row, entry))
            FillCell(*column, row, entry);
    });
}

void VBLTimeOffRequestTimesheetFiller::RemoveFromTimesheets() {
    ForEachDay([&](VBLTimesheet& timesheet, bool locked, VBLTimeOff& timeOff,
                   VBLTimeOffRequestEntry& entry) {
        if (locked)
            return;
        VBLTimesheetColumn* column = timesheet.GetTimesheetColumn(entry.GetEntryDate());
        const int row = FindTimeOffRow(timesheet, timeOff);
        if (row != -1 && ShouldFill(*column, row, entry))
            ClearCell(*column, row, entry);
    });
}

// With Saturday and Sunday as weekly days off, a request from Friday with 4 hours to Monday with 8
// gives 4 + 8 = 12; the two weekend entries of full-day hours are skipped.
double VBLTimeOffRequestTimesheetFiller::GetTotalHours() {
    VBLTimeOffRequestEntryCollection entries = m_request.GetEntryCollection();
    double total = 0;
    for (VBLTimeOffRequestEntry& entry : entries.GetEntries())
        if (!IsHoliday(entry) && !IsWeeklyDayOff(entry))
            total += entry.GetHours().ValueReal();
    return total;
}

VBLTimesheet& VBLTimeOffRequestTimesheetFiller::GetTimesheet(VBLTimeOffRequestEntry& entry) {
    const sql_date date = entry.GetEntryDate().ValueDate();
    // Only the period's end is compared, so days must be asked for in ascending order. With a
    // sheet ending on the 7th, the 7th still uses it, while the 8th saves it and opens the next.
    if (m_timesheet &&
        m_timesheet->GetPeriod().GetDateRange().GetEndDate().ValueDate().Compare(date) < 0)
        SaveTimesheet();
    if (!m_timesheet) {
        VBLUser owner = m_request.GetUser();
        VBLAutoUserTimesheetPeriod periods(owner);
        VBLUserTimesheetPeriod period = periods.GetUserTimesheetPeriod(entry.GetEntryDate());
        if (period.IsNull())
            period.SaveReportPeriod();
        m_timesheet = std::make_unique<VBLTimesheet>(period, VBLModifyingUser(owner), kFillMode);
    }
    return *m_timesheet;
}

// The sheet leaves m_timesheet before Save runs, so a Save that throws leaves none open for a
// later call to reuse.
void VBLTimeOffRequestTimesheetFiller::SaveTimesheet() {
    if (!m_timesheet)
        return;
    // A timesheet that cannot take the hours fails the fill: the caller's action then keeps
    // nothing of it.
    std::unique_ptr<VBLTimesheet> timesheet = std::move(m_timesheet);
    timesheet->Save(NowDatum());
}

int VBLTimeOffRequestTimesheetFiller::FindTimeOffRow(VBLTimesheet& timesheet, VBLTimeOff& timeOff) {
    VBLTimesheetTimeOffRowSequence& rows = timesheet.GetTimesheetTimeOffRowSequence();
    for (unsigned int i = 0; i < rows.GetCount(); ++i) {
        auto* row = static_cast<VBLTimesheetTimeOffRow*>(rows.GetObject(i));
        if (SameId(row->GetTimeOffRowDefinition().GetTimeOff().GetId(), timeOff.GetId()))
            return static_cast<int>(i);
    }
    return -1;
}

int VBLTimeOffRequestTimesheetFiller::AddTimeOffRow(VBLTimesheet& timesheet,
                                                    const VBLTimeOff& timeOff) {
    VBLTimesheetTimeOffRowSequence& rows = timesheet.GetTimesheetTimeOffRowSequence();
    rows.AddRow(VBLTimesheetTimeOffRowDefinition(timeOff));
    return static_cast<int>(rows.GetCount()) - 1;
}

bool VBLTimeOffRequestTimesheetFiller::IsHoliday(VBLTimeOffRequestEntry& entry) {
    if (m_calendar.GetId().IsNull())
        return false;
    return m_calendar.IsHoliday(entry.GetEntryDate());
}

// Reads one preference per day, its name ending in 0 to 6; an empty value or 0 leaves a working
// day. The flag is needed because an empty set is a valid result, and it is set last so that a
// failed read is tried again.
void VBLTimeOffRequestTimesheetFiller::LoadWeeklyDaysOff() {
    if (m_weeklyDaysOffLoaded)
        return;
    VBLUserPreferences preferences(m_request.GetDatabase(), m_request.GetUser().GetId());
    for (int day = 0; day < 7; ++day) {
        const Vantrel::String value =
            preferences
                .GetPreference(Vantrel::String(u"Timesheet.DayOfWeekHoliday") +
                               Vantrel::String(day, 10))
                .Trim();
        if (!value.IsEmpty() && value.ToInt() != 0)
            m_weeklyDaysOff.insert(day);
    }
    m_weeklyDaysOffLoaded = true;
}

bool VBLTimeOffRequestTimesheetFiller::IsWeeklyDayOff(VBLTimeOffRequestEntry& entry) {
    LoadWeeklyDaysOff();
    return m_weeklyDaysOff.count(entry.GetEntryDate().ValueDate().DayOfWeek()) > 0;
}

VBLTimesheetTimeOffCell& VBLTimeOffRequestTimesheetFiller::Cell(VBLTimesheetColumn& column,
                                                                int row) {
    VBLTimesheetRow* line =
        m_timesheet->GetTimesheetTimeOffRowSequence().GetObject(static_cast<unsigned int>(row));
    return static_cast<VBLTimesheetTimeOffCell&>(*m_timesheet->GetTimesheetCell(line, &column));
}

// A cell edited by the user is left as it is in both directions: hours typed over a filled cell
// survive the cancellation.
bool VBLTimeOffRequestTimesheetFiller::ShouldFill(VBLTimesheetColumn& column, int row,
                                                  VBLTimeOffRequestEntry& entry) {
    if (Cell(column, row).IsUserModified())
        return false;
    return !IsHoliday(entry) && !IsWeeklyDayOff(entry);
}

void VBLTimeOffRequestTimesheetFiller::FillCell(VBLTimesheetColumn& column, int row,
                                                VBLTimeOffRequestEntry& entry) {
    if (!ShouldFill(column, row, entry))
        return;
    VBLTimesheetTimeOffCell& cell = Cell(column, row);
    const VSQLDatum comments = m_request.GetComments();
    cell.SetDuration(VBLDuration(entry.GetHours()), false);
    cell.SetComment(comments.IsNull() ? Vantrel::String() : comments.ValueString(), false);
    cell.SetModifyComment(kAdded);
}

// Only the cell is emptied; the time-off row stays in the sheet. The entry serves for the day
// tests alone, its hours are not compared with the cell's.
void VBLTimeOffRequestTimesheetFiller::ClearCell(VBLTimesheetColumn& column, int row,
                                                 VBLTimeOffRequestEntry& entry) {
    if (!ShouldFill(column, row, entry))
        return;
    VBLTimesheetTimeOffCell& cell = Cell(column, row);
    cell.SetDuration(VBLDuration(0.0), false);
    cell.SetComment(Vantrel::String(), false);
    cell.SetModifyComment(kRemoved);
}
