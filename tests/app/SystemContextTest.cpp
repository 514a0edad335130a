// What a company-database context does without its database: the countdowns of the
// background threads, the report semaphore's size, the outgoing mail queue, and the domain
// services of this platform.
#include "AppTestSupport.h"

#include "app/VServerSystemContext.h"
#include "platform/DomainLogon.h"
#include "platform/FakeDomainServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The ticks of a countdown as a string of T and F.
std::string Ticks(const std::function<bool()>& tick, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += tick() ? 'T' : 'F';
    return out;
}

class ContextWithoutDatabase : public testing::Test {
protected:
    StandInServer server;
    VServerSystemContext context{u"company", &server};
};

TEST_F(ContextWithoutDatabase, CountdownsAreDueFirstAndThenEveryReloadPlusOnePasses) {
    struct Countdown {
        const char* name;
        std::function<bool(unsigned int)> tick;
        std::function<void()> trigger;
    } countdowns[] = {
        {"outgoing mail", [&](unsigned r) { return context.IsOutgoingMailDue(r); },
         [&] { context.TriggerOutgoingMail(); }},
        {"incoming replies", [&](unsigned r) { return context.IsIncomingReplyDue(r); },
         [&] { context.TriggerIncomingReplies(); }},
        {"dashboard", [&](unsigned r) { return context.IsDashboardDue(r); },
         [&] { context.TriggerDashboard(); }},
        {"incoming mail", [&](unsigned r) { return context.IsIncomingMailDue(r); }, nullptr},
    };
    for (const Countdown& c : countdowns) {
        EXPECT_EQ(Ticks([&] { return c.tick(3); }, 9), "TFFFTFFFT") << c.name;
        if (c.trigger) {
            EXPECT_EQ(Ticks([&] { return c.tick(3); }, 2), "FF") << c.name;
            c.trigger();
            EXPECT_EQ(Ticks([&] { return c.tick(3); }, 5), "TFFFT") << c.name;
        }
    }
    // Reload 0: due on every pass.
    context.TriggerDashboard();
    EXPECT_EQ(Ticks([&] { return context.IsDashboardDue(0); }, 3), "TTT");
}

TEST_F(ContextWithoutDatabase, AnEmptyPreferenceCacheDoesNotAge) {
    EXPECT_EQ(Ticks([&] { return context.IsPreferenceCacheDue(2); }, 6), "TFFFFF");
}

TEST_F(ContextWithoutDatabase, PreferencesAreCachedUnlessTheServerIsClustered) {
    EXPECT_TRUE(context.IsCachingPreferences());
    server.clustered = 1;
    VServerSystemContext clustered(u"other", &server);
    EXPECT_FALSE(clustered.IsCachingPreferences());
}

TEST(ServerSystemContext, TheReportSemaphoreLeavesTwoConnectionsOfTheFollowingPool) {
    const int pools[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 6}, {10, 8}};
    for (const auto& [pool, count] : pools)
        EXPECT_EQ(VServerSystemContext::ConnectionCountForPool(pool), count) << pool;
}

VMimeMessagePtr Message(const char16_t* subject) {
    VMimeMessagePtr message = NewMimeMessage();
    message->SetSubject(subject);
    return message;
}

TEST_F(ContextWithoutDatabase, OutgoingMailLeavesInTheOrderItCame) {
    VMimeMessagePtr out = Message(u"kept");
    EXPECT_FALSE(context.TakeQueuedMail(out));
    EXPECT_EQ(out->GetSubject(), Vantrel::String(u"kept")); // an empty queue leaves it

    for (const char16_t* subject : {u"one", u"two", u"three"})
        context.QueueOutgoingMail(Message(subject));
    EXPECT_EQ(context.QueuedMailCount(), 3);
    for (const char16_t* subject : {u"one", u"two", u"three"}) {
        ASSERT_TRUE(context.TakeQueuedMail(out));
        EXPECT_EQ(out->GetSubject(), Vantrel::String(subject));
    }
    EXPECT_EQ(context.QueuedMailCount(), 0);
}

TEST(DomainServices, ThisPlatformIsNotWindowsNTAndBelongsToNoDomain) {
    EXPECT_FALSE(VNetApiLibrary::IsWindowsNT());
    EXPECT_TRUE(VNetApiLibrary::GetWorkstationDomain().IsEmpty());
    EXPECT_EQ(Vantrel::Platform::GetDomainServices().LogonUser(u"a", u"b", u"c"),
              Vantrel::Platform::kDomainErrorNotSupported);
}

TEST(DomainServices, AFakeStandsInForASystemWithADomain) {
    FakeDomainServices fake;
    EXPECT_TRUE(VNetApiLibrary::IsWindowsNT());
    EXPECT_EQ(VNetApiLibrary::GetWorkstationDomain(), Vantrel::String(u"WORKGROUP"));
}

} // namespace
