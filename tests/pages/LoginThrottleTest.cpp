// Failed sign-ins of one login name make its next attempts wait, longer with every failure.
#include "pages/VLoginThrottle.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(LoginThrottle, WaitsGrowPerNameAndASuccessClearsThem) {
    VLoginThrottle throttle;
    const auto start = VLoginThrottle::Clock::time_point{} + 1000h;
    const Vantrel::String jane(u"jane");
    for (int i = 0; i < VLoginThrottle::freeAttempts - 1; ++i) {
        throttle.Failed(jane, start);
        EXPECT_TRUE(throttle.MayTry(jane, start));
    }
    throttle.Failed(jane, start);
    EXPECT_FALSE(throttle.MayTry(Vantrel::String(u" JANE"), start));
    EXPECT_TRUE(throttle.MayTry(Vantrel::String(u"john"), start));
    EXPECT_TRUE(throttle.MayTry(jane, start + VLoginThrottle::firstWait));
    // The next failure doubles the wait, up to the longest.
    throttle.Failed(jane, start + 1s);
    EXPECT_FALSE(throttle.MayTry(jane, start + 2s));
    EXPECT_TRUE(throttle.MayTry(jane, start + 3s));
    for (int i = 0; i < 20; ++i)
        throttle.Failed(jane, start + 10s);
    EXPECT_FALSE(throttle.MayTry(jane, start + 10s + VLoginThrottle::longestWait - 1s));
    EXPECT_TRUE(throttle.MayTry(jane, start + 10s + VLoginThrottle::longestWait));
    throttle.Succeeded(jane);
    EXPECT_TRUE(throttle.MayTry(jane, start + 10s));
}
