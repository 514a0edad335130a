/*
 * Guards the refresh of dashboard objects with the holder column of their rows. KestrixRunObject
 * repeats KestrixRunObjectPart until the group is done; each part takes the lock set, refreshes
 * and lets the guard free the locks unless more parts follow. Locks belong to a server, not to a
 * run, so freeing them releases every row that server holds.
 */
#include "reporting/dashboard/KestrixLock.h"

#include "data/ISQLDatabase.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixException.h"
#include "reporting/dashboard/KestrixRefresh.h"

#include <exception>

namespace {

VSQLDatum ObjectKey(int id) {
    return VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id));
}

// Sets ServerStatusId of the matching rows to holder (null frees them); the rows changed.
int SetHolder(ISQLDatabase& database, const VSQLDatum& holder, const VSQLQuery& condition) {
    VSQLFieldList only;
    only.AddField(u"ServerStatusId");
    VSQLRowSet values(&database, u"DashboardObject", only);
    VSQLDatum& field = values.AddRow()->GetField(u"ServerStatusId");
    if (holder.IsNull())
        field.Null();
    else
        field.Assign(holder);
    return database.UpdateWhere(values.GetRow(0), condition);
}

} // namespace

// Reads the holder first, to tell its own lock, a live one and an abandoned one apart; the row is
// then taken by a conditional update.
void KestrixLockObject(KestrixContext& context, const VSQLDatum& objectId) {
    ISQLDatabase& database = context.GetDatabase();
    const VSQLDatum own = context.GetServerStatusId();
    const VSQLDatum key = ObjectKey(objectId.ValueInt());
    VSQLRowSet rows(&database, u"DashboardObject");
    rows.Select(WhereEqual(u"Id", key));
    if (rows.GetRowCount() == 0)
        throw KestrixException();
    const VSQLDatum& holder = rows.GetRow(0).GetField(u"ServerStatusId");
    if (!holder.IsNull()) {
        if (!own.IsNull() && holder.Value() == own.Value())
            return;
        VSQLRowSet alive(&database, u"ServerStatus");
        const VSQLQuery holderRow = WhereEqual(u"Id", holder);
        if (alive.Count(&holderRow) > 0)
            throw KestrixException();
        // Leaves the row's holder null, which the update below requires.
        KestrixUnlockAll(context, holder);
    }
    if (own.IsNull())
        throw KestrixException();
    // The null condition settles a race: if two servers both read a free row, the update of the
    // second changes 0 rows and it is refused.
    if (SetHolder(database, own,
                  WhereAnd(WhereEqual(u"Id", key), WhereIsNull(u"ServerStatusId"))) == 0)
        throw KestrixException();
}

void KestrixUnlockAll(KestrixContext& context, const VSQLDatum& serverStatusId) {
    if (serverStatusId.IsNull())
        return;
    SetHolder(context.GetDatabase(), VSQLDatum(), WhereEqual(u"ServerStatusId", serverStatusId));
}

std::vector<int> KestrixLockSet(int objectId) {
    switch (objectId) {
    case 1:
    case 2:
    case 3:
    case 18:
        return {objectId};
    case 4:
    case 5:
    case 6:
    case 7:
        // They read the timesheet periods that object 3 rebuilds.
        return {objectId, 3};
    default:
        // The objects that share one refresh.
        return KestrixRefreshGroup(objectId);
    }
}

KestrixLockGuard::~KestrixLockGuard() noexcept(false) {
    if (m_keep)
        return;
    try {
        KestrixUnlockAll(m_context, m_context.GetServerStatusId());
    } catch (const VException& e) {
        // The next run of this server frees them: it may take its own locks again.
        KestrixLogException(m_context, e);
    } catch (...) {
        if (std::uncaught_exceptions() == 0)
            throw;
    }
}

// A refusal ends the loop with 0, even after earlier parts have run.
int KestrixRunObject(KestrixContext& context, const VSQLDatum& objectId) {
    KestrixGroupRefresh refresh;
    int result = 0;
    do
        result = KestrixRunObjectPart(context, objectId, refresh);
    while (result == 1 && refresh.IsUnderWay());
    return result;
}

int KestrixRunObjectPart(KestrixContext& context, const VSQLDatum& objectId,
                         KestrixGroupRefresh& refresh) {
    // Stands before the locking so that a partial set is freed too: if object 4 is locked and 3 is
    // then refused, 4 is released.
    KestrixLockGuard guard(context);
    try {
        for (int id : KestrixLockSet(objectId.ValueInt()))
            KestrixLockObject(context, ObjectKey(id));
    } catch (const VException&) {
        // The guard is about to free the locks, so progress made under them is dropped and the
        // next call starts the group anew.
        refresh = KestrixGroupRefresh();
        return 0;
    }
    KestrixRefreshObjectPart(context, objectId, refresh);
    // Not reached when the refresh throws, so the locks are then freed.
    if (refresh.IsUnderWay())
        guard.Keep();
    return 1;
}
