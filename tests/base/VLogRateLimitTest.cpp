#include "base/VLogRateLimit.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Clock = VLogRateLimit::Clock;

TEST(VLogRateLimit, OneLinePerIntervalCarriesTheCountOfTheLinesHeldBack) {
    VLogRateLimit limit(10s);
    Clock::time_point start = Clock::now();
    unsigned long held = 99;
    ASSERT_TRUE(limit.Occur(start, held));
    EXPECT_EQ(held, 0u);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FALSE(limit.Occur(start + i * 1s, held));
        EXPECT_EQ(held, 0u);
    }
    // Not yet due: nothing to flush.
    EXPECT_FALSE(limit.Flush(start + 9s, held));
    // The next occurrence after the interval is written with the five held back.
    ASSERT_TRUE(limit.Occur(start + 10s, held));
    EXPECT_EQ(held, 5u);
    EXPECT_FALSE(limit.Occur(start + 11s, held));
}

TEST(VLogRateLimit, FlushReportsWhatWasHeldBackOnceTheIntervalHasPassed) {
    VLogRateLimit limit(10s);
    Clock::time_point start = Clock::now();
    unsigned long held = 0;
    EXPECT_FALSE(limit.Flush(start, held)); // nothing ever happened
    ASSERT_TRUE(limit.Occur(start, held));
    EXPECT_FALSE(limit.Flush(start + 20s, held)); // nothing held back
    ASSERT_TRUE(limit.Occur(start + 25s, held));
    EXPECT_FALSE(limit.Occur(start + 26s, held));
    EXPECT_FALSE(limit.Occur(start + 27s, held));
    EXPECT_FALSE(limit.Flush(start + 30s, held));
    ASSERT_TRUE(limit.Flush(start + 35s, held));
    EXPECT_EQ(held, 2u);
    // The flush counts as a written line: the next occurrence waits a whole interval again.
    EXPECT_FALSE(limit.Occur(start + 40s, held));
    EXPECT_FALSE(limit.Flush(start + 40s, held));
}
