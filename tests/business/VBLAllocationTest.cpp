// The per-thread count of live business objects, and the business clock.
#include "business/base/VBLAllocation.h"
#include "business/base/VBLClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {
// Checks two pieces of per-thread or global bookkeeping. VBLNew and VBLDelete move a live-object
// count that VBLLeakCheck compares with its starting point, and VBLClockOverride replaces the
// clock read by Now and Today until its scope ends.
struct Part {
    int value = 0;
};
} // namespace

TEST(VBLAllocation, CountsLiveObjectsPerThreadAndNamesTheLeak) {
    VBLLeakCheck check;
    Part* kept = VBLNew<Part>();
    Part* released = VBLNew<Part>(Part{3});
    EXPECT_EQ(3, released->value);
    EXPECT_EQ(2, check.GetDifference());
    VBLDelete(released);
    // Deleting null leaves the count alone: one of two objects remains.
    VBLDelete<Part>(nullptr);
    EXPECT_EQ(1, check.GetDifference());

    // Another thread has a count of its own.
    int other = -1;
    // The join makes the thread's result visible before it is read; -1 would show that it was not
    // set.
    std::thread([&] {
        VBLDelete(VBLNew<Part>());
        other = GetLiveBusinessObjectCount();
    }).join();
    EXPECT_EQ(0, other);

    EXPECT_EQ(u"1 memory leak(s) detected in module UpdateUser:\n",
              VBLLeakCheck::LeakLine(check.GetDifference(), u"UpdateUser"));
    VBLDelete(kept);
    EXPECT_EQ(0, check.GetDifference());
}

TEST(VBLClock, FixedClockStandsInForTheSystemClockWhileInstalled) {
    VBLFixedClock fixed(sql_datetime(2024, 2, 28, 23, 59, 30));
    {
        VBLClockOverride use(fixed);
        EXPECT_EQ(sql_datetime(2024, 2, 28, 23, 59, 30), VBLClock::Now());
        // 45 seconds after 23:59:30 is 00:00:15 on the next day.
        fixed.Advance(0, 45);
        EXPECT_EQ(sql_date(2024, 2, 29), VBLClock::Today()) << "the leap day";
        fixed.Advance(1);
        EXPECT_EQ(sql_datetime(2024, 3, 1, 0, 0, 15), VBLClock::Now());
        {
            VBLFixedClock inner(sql_datetime(2000, 1, 1, 0, 0, 0));
            VBLClockOverride nested(inner);
            EXPECT_EQ(sql_date(2000, 1, 1), VBLClock::Today());
        }
        // Leaving the inner scope brings back the outer fixed clock, not the system clock.
        EXPECT_EQ(sql_date(2024, 3, 1), VBLClock::Today());
    }
    // The system clock again: not the fixed day.
    EXPECT_NE(sql_date(2024, 3, 1), VBLClock::Today());
}
