// The server's context on a company database: the heartbeat row, the installation's random
// value, claiming shared rows between servers, and the proxies that reach the server.
#include "AppTestSupport.h"

#include "app/VServerDatabaseProxy.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "email/VMailStore.h"

#include <ctime>
#include <latch>
#include <thread>

using Vantrel::String;

namespace {

class ServerContextTest : public ContextTest {
protected:
    long long Count(const std::u16string& where) {
        return database->Exec(u"SELECT COUNT(*) FROM " + where);
    }
    static std::u16string Number(long long n) {
        const std::string text = std::to_string(n);
        return std::u16string(text.begin(), text.end());
    }
    // A new outgoing mail row held by the server (0: none); its Id.
    long long AddMail(long long holder) {
        database->Exec(u"INSERT INTO OutgoingEmail (EmailTo, EmailFrom, DateSent, "
                       u"ServerStatusId) VALUES ('to@example.com', 'from@example.com', "
                       u"'2026-01-01 00:00:00', " +
                       (holder ? Number(holder) : u"NULL") + u")");
        return database->Exec(u"SELECT MAX(Id) FROM OutgoingEmail");
    }
    long long HolderOf(long long mail) {
        return database->Exec(u"SELECT COALESCE(ServerStatusId, 0) FROM OutgoingEmail WHERE Id = " +
                              Number(mail));
    }
    // A heartbeat row of another server; its Id.
    long long AddServer(const char16_t* lastUpdated) {
        database->Exec(std::u16string(u"INSERT INTO ServerStatus (LastUpdated) VALUES ('") +
                       lastUpdated + u"')");
        return database->Exec(u"SELECT MAX(Id) FROM ServerStatus");
    }
    // Claims the mail row through the context's proxy of the slot.
    static bool Claim(VServerSystemContext& on, int slot, long long mail) {
        VSQLRowSet rows(on.GetProxy(slot), u"OutgoingEmail");
        rows.Select(
            WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(mail))));
        return ClaimRowForServer(rows.GetRow(0), on);
    }
    long long OwnId() { return context->GetServerStatusId().Value(); }
    static std::string Narrow(const Vantrel::NarrowString& s) {
        return std::string(s.GetText(), s.GetLength());
    }
};

TEST_P(ServerContextTest, TheHeartbeatRowIsKeptAndStaleOnesGo) {
    const long long stale = AddServer(u"2000-01-01 00:00:00");
    Start();
    const long long own = OwnId();
    EXPECT_EQ(Count(u"ServerStatus WHERE Id = " + Number(stale)), 0);
    EXPECT_EQ(Count(u"ServerStatus WHERE Id = " + Number(own)), 1);

    context->RegisterServerStatus(1);
    EXPECT_EQ(OwnId(), own);
    EXPECT_EQ(Count(u"ServerStatus"), 1);

    // Another server took this one for dead: the next heartbeat makes a new row.
    database->Exec(u"DELETE FROM ServerStatus");
    context->RegisterServerStatus(1);
    EXPECT_NE(OwnId(), own);
    EXPECT_EQ(Count(u"ServerStatus WHERE Id = " + Number(OwnId())), 1);
    EXPECT_NE(context->GetLastHeartbeat(), 0);
}

TEST_P(ServerContextTest, TheRandomInstallValueIsWrittenOnce) {
    Start();
    const std::string first = StoredPreference(u"RandomInstallValue");
    ASSERT_NE(first, "<none>");
    const int value = std::stoi(first);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 32767);
    context.reset();
    database->Exec(u"UPDATE SystemPreferences SET PreferenceValue = '4711' WHERE Name = "
                   u"'RandomInstallValue'");
    Start();
    EXPECT_EQ(StoredPreference(u"RandomInstallValue"), "4711");
    ASSERT_NE(context->GetConnectionSemaphore(), nullptr);
    EXPECT_TRUE(context->GetConnectionSemaphore()->Wait(0u)); // pool 4: two reports at once
    EXPECT_TRUE(context->GetConnectionSemaphore()->Wait(0u));
    EXPECT_FALSE(context->GetConnectionSemaphore()->Wait(0u));
}

TEST_P(ServerContextTest, RowsAreClaimedFromNobodyAndFromDeadServersButNotFromLiveOnes) {
    Start();
    const long long live = AddServer(u"2100-01-01 00:00:00");
    const long long dead = 99999;
    const long long free = AddMail(0), mine = AddMail(OwnId()), held = AddMail(live),
                    orphan = AddMail(dead), orphanToo = AddMail(dead);

    EXPECT_TRUE(Claim(*context, 1, mine));
    EXPECT_TRUE(Claim(*context, 1, free));
    EXPECT_EQ(HolderOf(free), OwnId());
    EXPECT_FALSE(Claim(*context, 1, held));
    EXPECT_EQ(HolderOf(held), live);
    EXPECT_TRUE(Claim(*context, 1, orphan));
    EXPECT_EQ(HolderOf(orphan), OwnId());
    EXPECT_EQ(HolderOf(orphanToo), 0); // released with the dead server's other rows
}

TEST_P(ServerContextTest, OfTwoServersClaimingTheSameRowsEachRowGoesToExactlyOne) {
    // Two servers of a cluster: each keeps the other's row as a live server's.
    server.clustered = 1;
    Start();
    std::unique_ptr<VServerSystemContext> other = Connect();
    ASSERT_EQ(other->Load(0, &server.log), 1);
    ASSERT_NE(other->GetServerStatusId().Value(), context->GetServerStatusId().Value());
    constexpr int rows = 20;
    std::vector<long long> mails;
    for (int i = 0; i < rows; ++i)
        mails.push_back(AddMail(0));

    std::vector<int> wins[2] = {std::vector<int>(rows), std::vector<int>(rows)};
    std::latch start(2);
    auto claimAll = [&](VServerSystemContext* on, std::vector<int>& won) {
        start.arrive_and_wait();
        for (int i = 0; i < rows; ++i)
            won[static_cast<size_t>(i)] = Claim(*on, 1, mails[static_cast<size_t>(i)]);
    };
    std::thread first(claimAll, context.get(), std::ref(wins[0]));
    std::thread second(claimAll, other.get(), std::ref(wins[1]));
    first.join();
    second.join();
    for (int i = 0; i < rows; ++i) {
        EXPECT_EQ(wins[0][static_cast<size_t>(i)] + wins[1][static_cast<size_t>(i)], 1) << i;
        const long long winner = wins[0][static_cast<size_t>(i)]
                                     ? context->GetServerStatusId().Value()
                                     : other->GetServerStatusId().Value();
        EXPECT_EQ(HolderOf(mails[static_cast<size_t>(i)]), winner) << i;
    }
}

TEST_P(ServerContextTest, StoredMailOfEitherTableGoesToOneServerAndIsFreedWhenItsServerVanishes) {
    Start();
    std::unique_ptr<VServerSystemContext> other = Connect();
    ASSERT_EQ(other->Load(0, &server.log), 1);
    VSQLDatum now = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    now.SetFromTimeT(std::time(nullptr));
    const VSQLSortOrder byId = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
    for (const char16_t* table : {u"OutgoingEmail", u"IncomingEmail"}) {
        context->RegisterServerStatus(1);
        VMimeMessagePtr message = NewMimeMessage();
        message->To().Add(VMailAddress(String(), "to@example.com"));
        SaveMailMessage(String(table), message, now, *db);
        SaveMailMessage(String(table), message, now, *db);
        // Both servers read the two rows while nobody holds them.
        VSQLRowSet mine(context->GetProxy(1), table), theirs(other->GetProxy(1), table);
        mine.Select(nullptr, &byId);
        theirs.Select(nullptr, &byId);
        ASSERT_EQ(mine.GetRowCount(), 2);
        ASSERT_EQ(theirs.GetRowCount(), 2);

        EXPECT_TRUE(ClaimRowForServer(mine.GetRow(0), *context));
        EXPECT_FALSE(ClaimRowForServer(theirs.GetRow(0), *other)); // taken since it was read
        EXPECT_TRUE(ClaimRowForServer(theirs.GetRow(1), *other));
        EXPECT_FALSE(ClaimRowForServer(mine.GetRow(1), *context));

        // This server vanishes: the other takes its row over.
        database->Exec(u"DELETE FROM ServerStatus WHERE Id = " + Number(OwnId()));
        VSQLRowSet again(other->GetProxy(1), table);
        again.Select(WhereEqual(u"Id", mine.GetRow(0).GetField(u"Id")));
        ASSERT_EQ(again.GetRowCount(), 1);
        EXPECT_TRUE(ClaimRowForServer(again.GetRow(0), *other));
        EXPECT_EQ(Narrow(LoadMailMessage(again.GetRow(0))->To().Format(Vantrel::NarrowString())),
                  "to@example.com");
    }
}

TEST_P(ServerContextTest, ItsProxiesLeadToTheContextAndTheServer) {
    Start();
    for (int slot = 0; slot < server.slots; ++slot) {
        ISQLDatabase* proxy = context->GetProxy(slot);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->GetIndex(), slot);
        EXPECT_EQ(proxy->GetContext()->GetSystemContext(), context.get());
        IDatabaseApplication* application = proxy->GetApplication();
        EXPECT_EQ(application->GetSystemContext(), context.get());
        EXPECT_EQ(application->GetHtmlFolder(), server.html.WidePath());
    }
    VStringPairSet text, html;
    context->GetProxy(2)->GetApplication()->QueueNotification(
        3, VSQLReference::VSQLReferenceFromValue(8), text, html);
    ASSERT_EQ(server.notifications.size(), 1u);
    EXPECT_EQ(server.notifications[0].proxy, context->GetProxy(2));
    EXPECT_EQ(server.notifications[0].type, 3);
    EXPECT_EQ(server.notifications[0].userId, 8u);
}

INSTANTIATE_PRODUCTS(ServerContextTest);

} // namespace
