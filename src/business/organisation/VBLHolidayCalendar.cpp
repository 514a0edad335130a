/*
 * Maps a Calendar row and its CalendarDetail rows onto one object, using the loading and saving of
 * VBLObject. Loading runs ReadRow, which fills m_entries; GetCalendarDetails and IsHoliday call
 * Load first and answer from that list. DeleteCalendarDetails and ReplaceCalendarDetails work on
 * the table and leave m_entries alone, so an object loaded before them still answers with the
 * earlier entries.
 */
#include "business/organisation/VBLHolidayCalendar.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace {

const VBLObjectDescription kind{u"VBLHolidayCalendar", u"Calendar", u"", true, u"Load",
                                u"SaveHolidayCalendar"};

} // namespace

VBLHolidayCalendar::VBLHolidayCalendar(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(kind, database, id) {}

void VBLHolidayCalendar::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"Type").SetValue(1u);
}

void VBLHolidayCalendar::ReadRow(const Row&) {
    // A null calendar has no stored entries to look for, so the query is left out and the list
    // stays empty.
    if (IsNull())
        return;
    VSQLRowSet rows(GetDatabase(), u"CalendarDetail");
    rows.Select(WhereEqual(u"CalendarId", GetId()));
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        m_entries.Add(VBLCalendar(GetDatabase(), row.GetField(u"Id"), row.GetField(u"CalendarId"),
                                  row.GetField(u"Description").Format(), row.GetField(u"DateInfo"),
                                  row.GetField(u"Icon").Format()));
    }
}

Vantrel::String VBLHolidayCalendar::GetName() {
    return Field(u"Name").Format();
}

void VBLHolidayCalendar::SetName(const Vantrel::String& name) {
    SetField(u"Name", VSQLChar::VSQLCharFromValue(name));
}

VSQLDatum VBLHolidayCalendar::GetType() {
    return Field(u"Type");
}

VBLCalendarSet VBLHolidayCalendar::GetCalendarDetails() {
    Load();
    return m_entries;
}

bool VBLHolidayCalendar::IsHoliday(const VSQLDatum& date) {
    Load();
    for (unsigned int i = 0; i < m_entries.GetCount(); ++i)
        if (m_entries.GetObjectAt(i).GetDateInfo() == date)
            return true;
    return false;
}

void VBLHolidayCalendar::DeleteCalendarDetails() {
    GetDatabase()->DeleteWhere(u"CalendarDetail", WhereEqual(u"CalendarId", GetId()));
}

// Matches first and writes afterwards. With stored entries A and B and the days A and C, the row
// of A is kept, B is deleted and C is inserted.
void VBLHolidayCalendar::ReplaceCalendarDetails(const std::vector<Day>& days) {
    ISQLDatabase* database = GetDatabase();
    VSQLRowSet stored(database, u"CalendarDetail");
    stored.Select(WhereEqual(u"CalendarId", GetId()));
    std::vector<bool> kept(static_cast<size_t>(stored.GetRowCount()), false);
    // Points into days, which must stay unchanged until the inserts below are done.
    std::vector<const Day*> added;
    for (const Day& day : days) {
        bool found = false;
        for (int i = 0; i < stored.GetRowCount() && !found; ++i) {
            const Row& row = stored.GetRow(i);
            const VSQLDatum& date = row.GetField(u"DateInfo");
            // A row already kept is passed over, so two identical days need two rows, and a second
            // identical row without its own day is deleted. The null test must come before
            // ValueDate; a row without a date matches no day and is deleted.
            if (kept[i] || date.IsNull() || date.ValueDate() != day.date.ValueDate() ||
                !row.GetField(u"Description").Format().Equals(day.description) ||
                !row.GetField(u"Icon").Format().Equals(day.icon))
                continue;
            kept[i] = true;
            found = true;
        }
        if (!found)
            added.push_back(&day);
    }
    for (int i = 0; i < stored.GetRowCount(); ++i)
        if (!kept[i])
            database->DeleteWhere(u"CalendarDetail",
                                  WhereEqual(u"Id", stored.GetRow(i).GetField(u"Id")));
    for (const Day* day : added) {
        VBLCalendar entry(database, VSQLReference(SQL_NULLABLE));
        entry.SetCalendarId(GetId());
        entry.SetDateInfo(day->date);
        entry.SetDescription(day->description);
        entry.SetIcon(day->icon);
        entry.SaveCalendar();
    }
}

bool VBLHolidayCalendar::NameTaken(ISQLDatabase* database, const Vantrel::String& name,
                                   const VSQLDatum& id) {
    VSQLRowSet rows(database, u"Calendar");
    VSQLQuery condition = WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name));
    // Leaves the calendar itself out of the count; otherwise one keeping its present name would
    // find that name taken.
    if (!id.IsNull())
        condition = WhereAnd(condition, WhereNotEqual(u"Id", id));
    return rows.Count(&condition) > 0;
}
