// Calendar entries, holiday calendars and the user preference store, on a live database.
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/base/VBLObjectException.h"
#include "business/organisation/VBLCalendar.h"
#include "business/organisation/VBLHolidayCalendar.h"
#include "business/people/VBLUserPreferences.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <algorithm>
#include <vector>

// Stores calendars and their day entries, reads them back through fresh objects and checks both
// the objects and the table rows. MakeCalendar goes through the business classes, while Entries
// counts CalendarDetail rows directly, so a test can tell what an object remembers from what the
// database holds. Several tests rely on that difference: a loaded calendar keeps its entries after
// their rows are gone, and a second object made from the same Id shows the new state. The last
// test turns to user preferences, which share the database fixture but none of the calendar
// helpers.
class DbVBLHolidayCalendar : public BusinessDb {
protected:
    // A stored calendar named name, with one entry per day of March 2026 given.
    VSQLDatum MakeCalendar(const char16_t* name, std::initializer_list<int> marchDays) {
        VBLHolidayCalendar calendar(db, NullRef());
        calendar.SetName(name);
        // The calendar is saved before the loop because each entry needs its Id; until the save it
        // was built on a null reference and has none.
        calendar.Save();
        // Entries are saved in the order given, so their Ids follow that order: {2, 16, 31} makes
        // the entry of the 2nd object 0 and that of the 31st object 2.
        for (int day : marchDays) {
            VBLCalendar entry(db, NullRef());
            entry.SetCalendarId(calendar.GetId());
            entry.SetDateInfo(VSQLDate(2026, 3, day));
            // The replacement test spells out this same text and icon to have an entry recognised
            // as unchanged. Change either here and the entries it gives no longer match the stored
            // ones.
            entry.SetDescription(u"Day " + Vantrel::String(day, 10));
            entry.SetIcon(u"star.gif");
            entry.Save();
        }
        return calendar.GetId();
    }
    int Entries(const VSQLDatum& calendarId) {
        VSQLQuery ofCalendar = WhereEqual(u"CalendarId", calendarId);
        return CountRows(u"CalendarDetail", &ofCalendar);
    }
};

TEST_P(DbVBLHolidayCalendar, EntrySavesWithTodayLoadsAndDeletesOnce) {
    // The calendar starts without entries, so the count of 0 after the delete speaks for the one
    // entry made here.
    const VSQLDatum calendarId = MakeCalendar(u"Office", {});
    VBLCalendar entry(db, NullRef());
    entry.SetCalendarId(calendarId);
    entry.SetDescription(u"Founders' day");
    entry.Save();
    ASSERT_FALSE(entry.IsNull());

    // Read through a second object, so the checks see the row and not what entry still holds in
    // memory. The expected date is a fixed one: it holds while the clock the test runs on stands
    // at 16 March 2026.
    VBLCalendar stored(db, entry.GetId());
    EXPECT_EQ(VSQLDatum(VSQLDate(2026, 3, 16)), stored.GetDateInfo())
        << "an entry saved without a date stands on the day it was made";
    EXPECT_EQ(u"Founders' day", Text(stored.GetDescription()));
    EXPECT_EQ(calendarId.Value(), stored.GetCalendarId().Value());

    stored.SetDateInfo(VSQLDate(2026, 12, 24));
    stored.SetIcon(u"tree.gif");
    stored.Save();
    VBLCalendar again(db, entry.GetId());
    EXPECT_EQ(VSQLDatum(VSQLDate(2026, 12, 24)), again.GetDateInfo());
    EXPECT_EQ(u"tree.gif", Text(again.GetIcon()));

    again.Delete();
    EXPECT_TRUE(again.IsNull());
    EXPECT_EQ(0, Entries(calendarId));
    // The first Delete made the object null, and a null object refuses a second one with 602
    // instead of passing over it silently.
    ExpectFailure<VBLObjectSoftException>([&] { again.Delete(); }, 602,
                                          u"VBLCalendar::Delete - Cannot delete a null Calendar.");
    // The row was deleted through another object, so entry still carries the old Id and can be
    // used to look for the missing record.
    ExpectFailure<VBLObjectSoftException>([&] { VBLCalendar(db, entry.GetId()).GetIcon(); }, 600,
                                          u"VBLCalendar::Load - Record does not exist.");
}

TEST_P(DbVBLHolidayCalendar, NewCalendarIsEmptyAndIsStoredOnlyOnceNamed) {
    VBLHolidayCalendar calendar(db, NullRef());
    EXPECT_EQ(u"", Text(calendar.GetName()));
    // Type 1 is there before anything is stored. It does not count as a change: the Save below
    // still writes no row, and the type reaches the table with the name.
    EXPECT_EQ(1, calendar.GetType().ValueInt());
    EXPECT_EQ(0u, calendar.GetCalendarDetails().GetCount());
    EXPECT_FALSE(calendar.IsHoliday(VSQLDate(2026, 3, 16)));

    calendar.Save();
    EXPECT_TRUE(calendar.IsNull()) << "nothing was set, nothing is written";
    EXPECT_EQ(0, CountRows(u"Calendar"));

    calendar.SetName(u"Office");
    calendar.Save();
    ASSERT_FALSE(calendar.IsNull());
    VBLHolidayCalendar stored(db, calendar.GetId());
    EXPECT_EQ(u"Office", Text(stored.GetName()));
    EXPECT_EQ(1, stored.GetType().ValueInt());

    // The table was empty at the count above and has gained one calendar since, so an Id 100
    // higher matches no row.
    ExpectFailure<VBLObjectSoftException>(
        [&] { VBLHolidayCalendar(db, Ref(calendar.GetId().Value() + 100)).GetName(); }, 600,
        u"VBLHolidayCalendar::Load - Record does not exist.");
}

TEST_P(DbVBLHolidayCalendar, IsHolidayOnlyOnTheStoredDays) {
    const VSQLDatum id = MakeCalendar(u"Office", {2, 16, 31});
    MakeCalendar(u"Branch", {17});
    VBLHolidayCalendar calendar(db, id);
    // The false cases sit next to the true ones: 1, 3 and 15 March and 1 April are neighbours of
    // stored days, 17 March is stored for the other calendar, and 16 February shares its day
    // number with a stored date but not its month.
    const struct {
        int month, day;
        bool holiday;
    } cases[] = {{3, 2, true},   {3, 16, true},  {3, 31, true}, {3, 1, false}, {3, 3, false},
                 {3, 15, false}, {3, 17, false}, {4, 1, false}, {2, 16, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.holiday, calendar.IsHoliday(VSQLDate(2026, c.month, c.day)))
            << c.month << "-" << c.day;

    VBLCalendarSet entries = calendar.GetCalendarDetails();
    ASSERT_EQ(3u, entries.GetCount());
    EXPECT_EQ(u"Day 2", Text(entries.GetObject(0).GetDescription())) << "in entry Id order";
    EXPECT_EQ(u"star.gif", Text(entries.GetObject(2).GetIcon()));
    // With three entries the valid indexes are 0 to 2, so 3 is the first one past the end.
    ExpectFailure<VBLObjectSoftException>([&] { entries.GetObject(3); }, 616,
                                          u"VBLObjectSet<Object>::GetObject - Out of range.");
}

TEST_P(DbVBLHolidayCalendar, DeletingTheEntriesLeavesTheLoadedObjectAndTheOtherCalendars) {
    const VSQLDatum id = MakeCalendar(u"Office", {2, 16});
    const VSQLDatum other = MakeCalendar(u"Branch", {17});
    VBLHolidayCalendar calendar(db, id);
    // Loaded before the delete, so the two entries counted afterwards can come from memory alone;
    // the table holds none for this calendar by then.
    calendar.Load();
    calendar.DeleteCalendarDetails();
    EXPECT_EQ(0, Entries(id));
    EXPECT_EQ(1, Entries(other));
    EXPECT_EQ(2u, calendar.GetCalendarDetails().GetCount()) << "the object keeps what it read";
    EXPECT_TRUE(calendar.IsHoliday(VSQLDate(2026, 3, 16)));
    EXPECT_EQ(0u, VBLHolidayCalendar(db, id).GetCalendarDetails().GetCount());
}

// The days a form gives replace the entries: an entry the same in date, description and icon
// keeps its row and Id; one that differs in any of them, or is not given, goes; a day not
// stored is added. Another calendar's entry of the same day is never taken over.
TEST_P(DbVBLHolidayCalendar, ReplacingTheEntriesKeepsThoseGivenAsTheyAre) {
    const VSQLDatum id = MakeCalendar(u"Office", {2, 16, 20});
    const VSQLDatum other = MakeCalendar(u"Branch", {23});
    // Gives each entry as a pair of Id and day of the month, so that comparing two lists shows
    // whether the rows themselves were kept and not just the dates.
    const auto rows = [&](const VSQLDatum& calendar) {
        VSQLRowSet entries(db, u"CalendarDetail");
        entries.Select(WhereEqual(u"CalendarId", calendar));
        std::vector<std::pair<uint32_t, int>> out;
        for (int i = 0; i < entries.GetRowCount(); ++i)
            out.push_back({entries.GetRow(i).GetField(u"Id").Value(),
                           entries.GetRow(i).GetField(u"DateInfo").ValueDate().Day()});
        // The select names no order, so the pairs are sorted by Id. Without this, equal sets of
        // rows could compare as different and the indexes used below would mean nothing.
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = rows(id);
    ASSERT_EQ(3u, before.size());
    const auto branch = rows(other);
    using Day = VBLHolidayCalendar::Day;
    VBLHolidayCalendar calendar(db, id);
    calendar.ReplaceCalendarDetails({Day{VSQLDate(2026, 3, 2), u"Day 2", u"star.gif"},
                                     Day{VSQLDate(2026, 3, 16), u"Day 16", u"star.gif"},
                                     Day{VSQLDate(2026, 3, 20), u"Day 20", u"star.gif"}});
    EXPECT_EQ(before, rows(id)) << "the same days keep their rows";

    // Of the stored 2, 16 and 20, the 2nd is given unchanged and keeps its row, the 16th has a new
    // description and gets a new row, the 20th is left out and goes, and the 23rd is added. By Id
    // that reads 2, 16, 23.
    calendar.ReplaceCalendarDetails({Day{VSQLDate(2026, 3, 2), u"Day 2", u"star.gif"},
                                     Day{VSQLDate(2026, 3, 16), u"Renamed", u"star.gif"},
                                     Day{VSQLDate(2026, 3, 23), u"Day 23", u"star.gif"}});
    const auto after = rows(id);
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ(before[0], after[0]) << "the 2nd stays as it was";
    EXPECT_EQ(16, after[1].second);
    // Both pairs carry day 16, so the Ids are what tells a rewritten row from an updated one.
    EXPECT_NE(before[1].first, after[1].first) << "the renamed 16th is written anew";
    EXPECT_EQ(23, after[2].second);
    EXPECT_EQ(branch, rows(other)) << "the other calendar's 23rd stays its own";
    VSQLRowSet renamed(db, u"CalendarDetail");
    renamed.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(after[1].first)));
    ASSERT_EQ(1, renamed.GetRowCount());
    EXPECT_EQ(u"Renamed", Text(renamed.GetRow(0).GetField(u"Description").ValueString()));
}

TEST_P(DbVBLHolidayCalendar, RenamingWritesOnlyTheCalendarRow) {
    const VSQLDatum id = MakeCalendar(u"Office", {2, 16});
    VBLHolidayCalendar calendar(db, id);
    calendar.Load();
    // Copied after the load and before the rename, so the copy holds the old name together with
    // both entries.
    const VBLHolidayCalendar copy(calendar);
    calendar.SetName(u"Head office");
    calendar.Save();
    EXPECT_EQ(2, Entries(id));
    VBLHolidayCalendar stored(db, id);
    EXPECT_EQ(u"Head office", Text(stored.GetName()));
    EXPECT_EQ(2u, stored.GetCalendarDetails().GetCount());
    // By now the row says "Head office". The name "Office" has passed through two copies, neither
    // of which went back to the database for it.
    VBLHolidayCalendar before(copy);
    EXPECT_EQ(u"Office", Text(before.GetName())) << "a copy keeps what its source had read";
    EXPECT_EQ(2u, before.GetCalendarDetails().GetCount());
}

TEST_P(DbVBLHolidayCalendar, PreferencesAreOneRowPerUserAndName) {
    VBLUserPreferences first(db, Ref(7)), second(db, Ref(8));
    EXPECT_EQ(u"", Text(first.GetPreference(u"Timesheet.Rows")));

    // No Save follows: SetPreference writes by itself. The second call for the same name replaces
    // "10" with "12", which the row count at the end confirms.
    first.SetPreference(u"Timesheet.Rows", u"10");
    first.SetPreference(u"Timesheet.Rows", u"12");
    second.SetPreference(u"Timesheet.Rows", u"3");
    EXPECT_EQ(u"12", Text(first.GetPreference(u"Timesheet.Rows")));
    EXPECT_EQ(u"3", Text(second.GetPreference(u"Timesheet.Rows")));
    EXPECT_EQ(u"", Text(first.GetPreference(u"Timesheet.Columns")));
    // The count is narrowed to user 7, as the other user has a row of the same name.
    VSQLQuery ofFirst = WhereEqual(u"UserId", Ref(7));
    EXPECT_EQ(1, CountRows(u"UserPreferences", &ofFirst));
}

// The TEST_P bodies above run for the databases this line names the suite for; a new suite needs a
// line of its own.
INSTANTIATE_BUSINESS_DB(DbVBLHolidayCalendar);
