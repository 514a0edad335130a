// Failed sign-ins of one login name from one client address make its next attempts from there
// wait, longer with every failure; the table of counts stays bounded without freeing a locked
// name for a flood of others.
#include "app/VLoginThrottle.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;

namespace {

const auto start = VLoginThrottle::Clock::time_point{} + 1000h;
const std::string guesser = "203.0.113.9";
const std::string office = "198.51.100.20";

void Lock(VLoginThrottle& throttle, const Vantrel::String& name, const std::string& client,
          VLoginThrottle::Clock::time_point at) {
    for (int i = 0; i < VLoginThrottle::freeAttempts; ++i)
        throttle.Failed(name, client, at);
}

} // namespace

TEST(LoginThrottle, WaitsGrowPerNameAndAddressAndASuccessClearsThem) {
    VLoginThrottle throttle;
    const Vantrel::String jane(u"jane");
    for (int i = 0; i < VLoginThrottle::freeAttempts - 1; ++i) {
        throttle.Failed(jane, guesser, start);
        EXPECT_TRUE(throttle.MayTry(jane, guesser, start));
    }
    throttle.Failed(jane, guesser, start);
    EXPECT_FALSE(throttle.MayTry(Vantrel::String(u" JANE"), guesser, start));
    EXPECT_TRUE(throttle.MayTry(jane, guesser, start + VLoginThrottle::firstWait));
    // The next failure doubles the wait, up to the longest.
    throttle.Failed(jane, guesser, start + 1s);
    EXPECT_FALSE(throttle.MayTry(jane, guesser, start + 2s));
    EXPECT_TRUE(throttle.MayTry(jane, guesser, start + 3s));
    for (int i = 0; i < 20; ++i)
        throttle.Failed(jane, guesser, start + 10s);
    EXPECT_FALSE(throttle.MayTry(jane, guesser, start + 10s + VLoginThrottle::longestWait - 1s));
    EXPECT_TRUE(throttle.MayTry(jane, guesser, start + 10s + VLoginThrottle::longestWait));
    throttle.Succeeded(jane, guesser);
    EXPECT_TRUE(throttle.MayTry(jane, guesser, start + 10s));
}

TEST(LoginThrottle, AGuesserLocksOnlyTheNameFromItsOwnAddress) {
    VLoginThrottle throttle;
    const Vantrel::String admin(u"admin");
    Lock(throttle, admin, guesser, start);
    const struct {
        const char16_t* name;
        const std::string& client;
        bool mayTry;
    } cases[] = {
        {u"admin", guesser, false}, {u"Admin ", guesser, false},     {u"admin", office, true},
        {u"root", guesser, true},   {u"admin", std::string(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Vantrel::WideToUtf8(c.name).GetText() + (" from " + c.client));
        EXPECT_EQ(throttle.MayTry(Vantrel::String(c.name), c.client, start), c.mayTry);
    }
    // The user's own success elsewhere leaves the guesser held.
    throttle.Succeeded(admin, office);
    EXPECT_FALSE(throttle.MayTry(admin, guesser, start));
}

TEST(LoginThrottle, AFloodOfOtherNamesNeverFreesALockedName) {
    VLoginThrottle throttle;
    const Vantrel::String admin(u"admin");
    Lock(throttle, admin, guesser, start);
    // Two and a half tables of names, each failing once, long after the lock was set but
    // within its wait.
    for (size_t i = 0; i < VLoginThrottle::maxEntries * 5 / 2; ++i)
        throttle.Failed(Vantrel::String(u"user") + Vantrel::String(static_cast<unsigned>(i), 10),
                        guesser, start + 500ms);
    EXPECT_LE(throttle.GetCount(), VLoginThrottle::maxEntries);
    EXPECT_FALSE(throttle.MayTry(admin, guesser, start + 900ms));
}

TEST(LoginThrottle, ATableOfLockedEntriesDropsTheLockThatEndsFirst) {
    VLoginThrottle throttle;
    const Vantrel::String admin(u"admin");
    // The guesser's lock on admin ends first; every other entry is locked longer.
    Lock(throttle, admin, guesser, start);
    for (size_t i = 1; i < VLoginThrottle::maxEntries; ++i) {
        const Vantrel::String name =
            Vantrel::String(u"user") + Vantrel::String(static_cast<unsigned>(i), 10);
        Lock(throttle, name, guesser, start);
        throttle.Failed(name, guesser, start); // a longer wait
    }
    ASSERT_EQ(throttle.GetCount(), VLoginThrottle::maxEntries);
    ASSERT_FALSE(throttle.MayTry(admin, guesser, start));
    throttle.Failed(Vantrel::String(u"newcomer"), guesser, start);
    EXPECT_EQ(throttle.GetCount(), VLoginThrottle::maxEntries);
    EXPECT_TRUE(throttle.MayTry(admin, guesser, start));
    EXPECT_FALSE(throttle.MayTry(Vantrel::String(u"user1"), guesser, start));
}
