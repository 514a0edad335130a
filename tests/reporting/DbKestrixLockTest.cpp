/*
 * Checks how servers claim dashboard objects before a refresh: who gets a lock, when the locks of
 * a dead server are freed and which objects are locked together. One process plays several servers
 * by giving each context its own server id, and Holder tells who has an object, with 0 for nobody.
 * The later tests follow OccursEvery through the scheduler, where 2 is a requested object and 0
 * one that is done or was never requested. They move the clock by hand, because the hour decides
 * whether a request runs.
 */
#include "reporting/KestrixDbFixture.h"
#include "reporting/dashboard/KestrixException.h"
#include "reporting/dashboard/KestrixLock.h"
#include "reporting/dashboard/KestrixScheduler.h"
#include "reporting/dashboard/VDashboardAnalytics.h"

#include <stdexcept>

class DbKestrixLock : public KestrixDb {
protected:
    VSQLDatum Key(int id) {
        // The cast would turn a negative id into a large positive one, so ids must not be below
        // zero.
        return VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id));
    }
};

TEST_P(DbKestrixLock, SecondServerIsRefusedUntilTheFirstLetsGo) {
    AddObject(3);
    const VSQLDatum first = AddServer();
    const VSQLDatum second = AddServer();
    TestKestrixContext one(*proxies[0], first);
    TestKestrixContext two(*proxies[2], second);

    KestrixLockObject(one, Key(3));
    KestrixLockObject(one, Key(3)); // held already
    EXPECT_EQ(Holder(3), first.Value());
    try {
        KestrixLockObject(two, Key(3));
        // FAIL returns from the test at once, so a wrongly granted claim does not go on to the
        // holder checks.
        FAIL() << "the second claim was granted";
    } catch (const KestrixException& e) {
        EXPECT_EQ(e.GetCode(), 1000);
        EXPECT_EQ(Message(e), u"Could not attain lock on Kestrix object.");
    }
    EXPECT_EQ(Holder(3), first.Value());
    // The context that was refused gets the object as soon as the first server lets go, so a
    // refusal leaves nothing behind that blocks a retry.
    KestrixUnlockAll(one, first);
    KestrixLockObject(two, Key(3));
    EXPECT_EQ(Holder(3), second.Value());
    // A missing object cannot be locked.
    EXPECT_THROW(KestrixLockObject(two, Key(99)), KestrixException);
}

TEST_P(DbKestrixLock, DeadHolderIsFreedWithAllItHeld) {
    AddObject(3);
    AddObject(12, 3);
    AddObject(13, 3);
    const VSQLDatum dead = AddServer();
    const VSQLDatum alive = AddServer();
    TestKestrixContext gone(*proxies[0], dead);
    KestrixLockObject(gone, Key(3));
    KestrixLockObject(gone, Key(12));
    // Without its ServerStatus row the server counts as dead. It never unlocks anything itself, so
    // the claim below can succeed only if its locks no longer count.
    Sql(u"DELETE FROM ServerStatus WHERE Id = " + Decimal(dead.Value()));

    TestKestrixContext other(*proxies[2], alive);
    KestrixLockObject(other, Key(3));
    EXPECT_EQ(Holder(3), alive.Value());
    // Only object 3 was claimed, yet 12, held by the same dead server, must be free too. 13 was
    // never locked and shows that it did not get a holder on the way.
    EXPECT_EQ(Holder(12), 0);
    EXPECT_EQ(Holder(13), 0);
}

TEST_P(DbKestrixLock, RunObjectNeedsEveryLockOfItsSet) {
    AddObject(3);
    AddObject(4);
    const VSQLDatum first = AddServer();
    const VSQLDatum second = AddServer();
    TestKestrixContext one(*proxies[0], first);
    TestKestrixContext two(*proxies[2], second);
    KestrixLockObject(two, Key(3));

    // Object 4 reads what object 3 rebuilds: no refresh while another live server holds 3, and
    // the lock on 4 taken before the refusal is given back.
    EXPECT_EQ(KestrixRunObject(one, Key(4)), 0);
    EXPECT_EQ(Holder(4), 0);
    EXPECT_EQ(Holder(3), second.Value());
    // The refused run leaves no mark on the object: 0 is neither requested (2) nor running (1).
    EXPECT_EQ(Sql(u"SELECT OccursEvery FROM DashboardObject WHERE Id = 4"), 0);
}

TEST_P(DbKestrixLock, LocksAreFreedWhenTheRefreshThrows) {
    AddObject(1);
    const VSQLDatum server = AddServer();
    TestKestrixContext context(*proxies[0], server);
    // An exception from outside the VException family, raised in the middle of the refresh.
    context.onLog = [](const std::u16string&) { throw std::runtime_error("interrupted"); };
    // The exception must come out with its own type and the lock must still be released. Otherwise
    // object 1 would stay held by a server that is alive, and others would be refused.
    EXPECT_THROW(KestrixRunObject(context, Key(1)), std::runtime_error);
    EXPECT_EQ(Holder(1), 0);
}

// The vectors are compared in order. Object 5 comes before the 3 it depends on, while 10 and 17
// give their whole group in ascending order. 19 has no set, and the answer is an empty vector, not
// an exception.
TEST_P(DbKestrixLock, LockSets) {
    EXPECT_EQ(KestrixLockSet(1), std::vector<int>{1});
    EXPECT_EQ(KestrixLockSet(5), (std::vector<int>{5, 3}));
    EXPECT_EQ(KestrixLockSet(10), (std::vector<int>{8, 9, 10, 11}));
    EXPECT_EQ(KestrixLockSet(17), (std::vector<int>{16, 17}));
    EXPECT_TRUE(KestrixLockSet(19).empty());
}

TEST_P(DbKestrixLock, InitializeRequestsEnabledObjectsForTheNight) {
    AddObject(1);
    AddObject(2);
    Sql(u"UPDATE DashboardObject SET Enabled = 0 WHERE Id = 2");
    KestrixInitialize(*db);
    EXPECT_EQ(Sql(u"SELECT OccursEvery FROM DashboardObject WHERE Id = 1"), 2);
    EXPECT_EQ(Sql(u"SELECT OccursEvery FROM DashboardObject WHERE Id = 2"), 0);

    const VSQLDatum server = AddServer();
    TestKestrixContext context(*proxies[0], server);
    // At 09:30 a requested object waits for the night.
    EXPECT_EQ(KestrixRunScheduler(context), 0);
    EXPECT_EQ(Sql(u"SELECT OccursEvery FROM DashboardObject WHERE Id = 1"), 2);
    // 07:59 is the last minute in which a pass still takes requested objects.
    clock.Set(sql_datetime(2026, 3, 17, 7, 59, 0));
    // The result is not a count of objects: a pass that refreshes all 18 also returns 1.
    EXPECT_EQ(KestrixRunScheduler(context), 1);
    // Rows gives one string per row with tabs between the columns, here OccursEvery, Status and
    // the time of the test clock.
    EXPECT_EQ(Rows(u"SELECT OccursEvery, Status, LastTimeExecuted FROM DashboardObject "
                   u"WHERE Id = 1"),
              std::vector<std::string>{"0\tSuccessful\t2026-03-17 07:59:00"});
    EXPECT_EQ(Holder(1), 0);
    // The disabled object is never refreshed, even when it failed.
    Sql(u"UPDATE DashboardObject SET Status = 'Failed' WHERE Id = 2");
    EXPECT_EQ(KestrixRunScheduler(context), 0);
    EXPECT_EQ(Rows(u"SELECT Status FROM DashboardObject WHERE Id = 2"),
              std::vector<std::string>{"Failed"});
}

TEST_P(DbKestrixLock, MonitorRunsTheSchedulerThroughTheAnalytics) {
    AddObject(1);
    VDashboardAnalytics analytics;
    analytics.InitializeKestrixObjects(*db);
    VKestrixSchedulerContext monitor(AddServer(), nullptr);
    // The clock still stands at its starting hour, when requests wait, so there is nothing to run.
    EXPECT_FALSE(analytics.RunKestrixScheduler(*db, monitor));
    clock.Set(sql_datetime(2026, 3, 17, 6, 0, 0));
    EXPECT_TRUE(analytics.RunKestrixScheduler(*db, monitor));
    EXPECT_EQ(Rows(u"SELECT Status, OccursEvery FROM DashboardObject WHERE Id = 1"),
              std::vector<std::string>{"Successful\t0"});
    // The hour still allows a refresh, but the one before put OccursEvery back to 0. False
    // therefore means that nothing is due, and a caller can repeat the call until it gets it.
    EXPECT_FALSE(analytics.RunKestrixScheduler(*db, monitor));
}

INSTANTIATE_BUSINESS_DB(DbKestrixLock);
