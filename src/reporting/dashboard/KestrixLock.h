// The database lock of the dashboard objects: the column ServerStatusId of a DashboardObject row
// names the server that refreshes it, so that of the servers sharing a company database only
// one refreshes an object at a time.
#pragma once

#include "data/VSQLDatum.h"

#include <vector>

class KestrixContext;
struct KestrixGroupRefresh;

// Takes the row's lock for this server (held already: nothing to do). A lock held by a server
// whose ServerStatus row is gone is freed first, with all that server held. Refused (no row, a
// live holder, a lost race): KestrixException 1000.
void KestrixLockObject(KestrixContext& context, const VSQLDatum& objectId);
// Frees every row the server holds.
void KestrixUnlockAll(KestrixContext& context, const VSQLDatum& serverStatusId);
// The objects whose locks a refresh of the object takes, in the order taken.
std::vector<int> KestrixLockSet(int objectId);
// Locks the object's lock set, refreshes the object and frees this server's locks, on every
// way out. 1 when the refresh ran, 0 when a lock was refused.
int KestrixRunObject(KestrixContext& context, const VSQLDatum& objectId);
// The same for one part of the refresh (KestrixRefreshObjectPart): while refresh is left under
// way the locks stay held, so that no other server takes up the group between the parts.
int KestrixRunObjectPart(KestrixContext& context, const VSQLDatum& objectId,
                         KestrixGroupRefresh& refresh);

// Frees this server's locks when it ends, however the scope is left.
class KestrixLockGuard {
public:
    explicit KestrixLockGuard(KestrixContext& context) : m_context(context) {}
    KestrixLockGuard(const KestrixLockGuard&) = delete;
    KestrixLockGuard& operator=(const KestrixLockGuard&) = delete;
    // A failure to free them is logged; one outside the VException family leaves only when
    // nothing else is on its way out.
    ~KestrixLockGuard() noexcept(false);
    // Leaves the locks held when the scope ends.
    void Keep() { m_keep = true; }

private:
    KestrixContext& m_context;
    bool m_keep = false;
};
