/*
 * Carries a most-recent-first list through a table by way of the SavedOn column. The constructor
 * feeds the stored rows, oldest first, to AddTask, so loading cuts to the limit just as a new pick
 * does. Save walks the list backwards with rising stamps, which lets the next load restore the
 * order.
 */
#include "business/timesheet/VBLUserTaskFavorites.h"

#include "business/base/VBLClock.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

VBLUserTaskFavorites::VBLUserTaskFavorites(const VBLUser& user) : m_user(user) {
    ISQLDatabase* database = m_user.GetDatabase();
    VSQLRowSet favourites(database, u"UserTaskFavorites");
    const VSQLSortOrder bySaved =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"SavedOn")});
    favourites.Select(WhereEqual(u"UserId", m_user.GetId()), &bySaved);

    VSQLRowSet preferences(database, u"UserPreferences");
    preferences.Select(WhereAnd(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(u"NumberOfTasks")),
                                WhereEqual(u"UserId", m_user.GetId())));
    // Read before the first AddTask: while m_limit is 0, a task added would be cut again at once.
    if (preferences.GetRowCount() > 0) {
        const VSQLDatum& value = preferences.GetRow(0).GetField(u"PreferenceValue");
        m_limit = value.IsNull() ? 0 : value.ValueString().ToInt();
    }

    // Oldest first, each to the front: the latest ends up first.
    for (int i = 0; i < favourites.GetRowCount(); ++i)
        AddTask(VBLTask(database, favourites.GetRow(i).GetField(u"TaskId")));
}

void VBLUserTaskFavorites::AddTask(const VBLTask& task) {
    InsertObjectAt(0, task);
    // Compared unsigned: a negative limit never cuts.
    const unsigned int limit = static_cast<unsigned int>(m_limit);
    // With a limit of 3 and 4 tasks after the insert, one task is removed at index 3, the oldest.
    if (GetCount() > limit)
        RemoveObjectAt(limit, GetCount() - limit);
}

void VBLUserTaskFavorites::Save() {
    ISQLDatabase* database = m_user.GetDatabase();
    VBLTransaction transaction(database);
    sql_datetime stamp = VBLClock::Now();
    stamp.fraction = 0;
    VSQLRowSet rows(database, u"UserTaskFavorites");
    const unsigned int count = GetCount();
    // With 3 tasks, index 2 gets the first stamp and index 0 one two seconds later, so no two rows
    // tie on SavedOn.
    for (unsigned int i = 0; i < count; ++i) {
        Row& row = *rows.AddRow();
        row.GetField(u"UserId").Assign(m_user.GetId());
        row.GetField(u"TaskId").Assign(GetObject(count - 1 - i).GetId());
        row.GetField(u"SavedOn").Assign(VSQLDateTime::VSQLDateTimeFromValue(stamp));
        stamp.AddSeconds(1);
    }
    // The old rows go before the insert, since a delete by UserId after it would take the new rows
    // too.
    database->DeleteWhere(u"UserTaskFavorites", WhereEqual(u"UserId", m_user.GetId()));
    if (count > 0)
        rows.Insert();
    transaction.Commit();
}
