// A holiday calendar (a row of Calendar) with its dated entries (CalendarDetail, read as
// VBLCalendar objects). Every user is assigned one; the timesheet conditions ask it whether a
// date is a holiday. The calendar writes only its own row: the entries are saved and deleted
// one by one through VBLCalendar, or all at once by DeleteCalendarDetails.
#pragma once

#include "business/base/VBLObject.h"
#include "business/organisation/VBLCalendar.h"

#include <vector>

class VBLHolidayCalendar : public VBLObject {
public:
    // A stored calendar (null Id: a new one, of Type 1), loaded with its entries on first use.
    VBLHolidayCalendar(ISQLDatabase* database, const VSQLDatum& id);
    // Copies the values and the entries read so far; no database access.
    VBLHolidayCalendar(const VBLHolidayCalendar&) = default;
    VBLHolidayCalendar& operator=(const VBLHolidayCalendar&) = default;

    Vantrel::String GetName();
    void SetName(const Vantrel::String& name);
    // A calendar other than the one of the Id (null: none) has the name. Names are unique,
    // which the table does not enforce.
    static bool NameTaken(ISQLDatabase* database, const Vantrel::String& name, const VSQLDatum& id);
    // The stored Type, written back unchanged.
    VSQLDatum GetType();

    // A copy of the entries read when the calendar was loaded.
    VBLCalendarSet GetCalendarDetails();
    // Some entry falls on the date (a DATE datum).
    bool IsHoliday(const VSQLDatum& date);
    // Deletes every stored entry of the calendar, in the running transaction; the entries
    // this object holds stay.
    void DeleteCalendarDetails();
    // One date of the calendar as a form gives it.
    struct Day {
        VSQLDatum date; // a DATE datum
        Vantrel::String description;
        Vantrel::String icon;
    };
    // The stored entries become the days given, in the running transaction: an entry the same
    // in date, description and icon as a day keeps its row; the other entries are deleted and
    // the other days added. Entries are matched by what they hold, never by a posted Id, so
    // that no form can take over another calendar's entry.
    void ReplaceCalendarDetails(const std::vector<Day>& days);

    // Writes the calendar's row when it changed (601 "VBLHolidayCalendar::SaveHolidayCalendar
    // - Record already exists." for a refused key).
    void SaveHolidayCalendar() { Save(); }

protected:
    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;

private:
    VBLCalendarSet m_entries;
};
