// The application's notification service on both products: a notice's messages join the
// database's outgoing mail, which is then due at once; a notice that names nobody or cannot be
// composed is logged without its variables, and the next one still goes.
#include "AppTestSupport.h"

#include "app/VEmailNotificationService.h"

using Vantrel::String;

namespace {

VSQLDatum User(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

} // namespace

class EmailNotificationServiceTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                       u"StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES (5, 'Ann', "
                       u"'Lee', 'ann@example.test', '', '1899-12-31', '2100-01-01', '', 0, 1)");
        Start();
        text.Set(String(u"$PASSWORD"), String(u"Secret-1"));
        html.Set(String(u"$PASSWORD"), String(u"Secret-1"));
    }
    bool LogHolds(const std::string& text) {
        for (const std::string& line : server.log.Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    VStringPairSet text;
    VStringPairSet html;
};

TEST_P(EmailNotificationServiceTest, TheMessagesJoinTheOutgoingMailWhichIsDueAtOnce) {
    // The first look finds the mail due; the next ones only after a trigger.
    EXPECT_TRUE(context->IsOutgoingMailDue(3));
    EXPECT_FALSE(context->IsOutgoingMailDue(3));
    VEmailNotificationService service(server, *db);
    EXPECT_EQ(service.SendNotification(16, User(5), text, html), 1);
    ASSERT_EQ(context->QueuedMailCount(), 1);
    EXPECT_TRUE(context->IsOutgoingMailDue(3));
    VMimeMessagePtr message;
    ASSERT_TRUE(context->TakeQueuedMail(message));
    EXPECT_EQ(std::string(message->To().GetAddress(0).GetAddress().GetText()), "ann@example.test");
    EXPECT_EQ(Vantrel::WideToUtf8(message->GetSubject()).GetText(),
              std::string("Welcome to Orvane"));
}

TEST_P(EmailNotificationServiceTest, ANoticeThatFailsIsLoggedAndTheNextOneGoes) {
    VEmailNotificationService service(server, *db);
    // Nobody named, and a user the database does not know.
    VSQLReference nobody(SQL_NULLABLE);
    nobody.Null();
    EXPECT_EQ(service.SendNotification(16, nobody, text, html), 0);
    EXPECT_TRUE(LogHolds("Notification 16 not sent: it names no recipient"));
    EXPECT_EQ(service.SendNotification(16, User(77), text, html), 0);
    EXPECT_TRUE(LogHolds("Notification 16 to user 77 not sent"));
    EXPECT_TRUE(LogHolds("* Exception 600 ["));
    EXPECT_EQ(context->QueuedMailCount(), 0);

    EXPECT_EQ(service.SendNotification(16, User(5), text, html), 1);
    EXPECT_EQ(context->QueuedMailCount(), 1);
    // The variables may hold a password: never in the log.
    EXPECT_FALSE(LogHolds("Secret-1"));
}

INSTANTIATE_PRODUCTS(EmailNotificationServiceTest);
