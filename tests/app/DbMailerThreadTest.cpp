// The mailer on a company database against real peers: Debian's aiosmtpd takes the mail it
// sends and Dovecot serves the mailbox it reads. Passes are driven one at a time; the clock
// by which stored mail is dated and retried is the test's. The mailbox password is read in
// clear or sealed.
#include "AppServerTestSupport.h"
#include "AppTestSupport.h"

#include "app/VMailerThread.h"
#include "business/configuration/VBLSecretBox.h"
#include "email/DovecotPeer.h"
#include "email/POP3.h"
#include "email/SmtpPeerProcess.h"
#include "email/VMailStore.h"
#include "server/VDatabaseList.h"
#include "server/http/SocketTestSupport.h"

#include <algorithm>
#include <chrono>
#include <latch>
#include <set>
#include <thread>

using Vantrel::String;
using Vantrel::Email::Testing::DovecotPeer;
using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

// One server with a mailer on the test's company database.
struct MailerServer {
    // clustered: one server of a cluster, which shares the database with others.
    MailerServer(const NewCompanyDatabase& database, const std::string& name,
                 bool clustered = false) {
        server = std::make_unique<TestApplicationServer>(
            std::string("[SERVER]\nGETEMAILFREQUENCY=10\n") + (clustered ? "CLUSTER=1\n" : "") +
                "[FOLDERS]\nFILETEMPLATES=" + templates.Path() + "\n",
            name);
        EXPECT_EQ(server->loaded, 1);
        auto made = std::make_unique<VServerSystemContext>(u"company", server.get());
        made->ConnectWithString(u"", database.ConnectionString().GetText(), 4);
        made->SetTableCatalogue(GetTableCatalogue());
        EXPECT_EQ(made->Load(0, nullptr), 1);
        context = made.get();
        server->GetDatabaseList()->SetDefaultDatabase(made.release());
        mailer = std::make_unique<VMailerThread>(server.get(),
                                                 static_cast<int>(server->GetWorkerCount()) + 2);
        mailer->SetClock([this] { return now; });
    }
    ~MailerServer() {
        mailer.reset();
        server.reset();
    }
    void Set(const char16_t* name, const std::string& value) {
        context->SetSystemPreference(*context->GetProxy(0), name,
                                     Vantrel::Utf8ToWide(value.c_str()).GetText());
    }
    // One pass that sends the outgoing mail.
    void TriggeredPass() {
        context->TriggerOutgoingMail();
        mailer->RunPass();
    }
    bool Logged(const std::string& text) const {
        return server->LogText().find(text) != std::string::npos;
    }
    size_t Count(const std::string& text) const {
        const std::string log = server->LogText();
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    }

    TempFolder templates;
    std::unique_ptr<TestApplicationServer> server;
    VServerSystemContext* context = nullptr;
    std::unique_ptr<VMailerThread> mailer;
    std::time_t now = std::time(nullptr);
};

VMimeMessagePtr Mail(const std::string& to, const std::string& subject) {
    VMimeMessagePtr message = NewMimeMessage();
    message->SetFrom(VMailAddress(String(u"Orvane"), "orvane@example.test"));
    message->To().Add(VMailAddress(String(), Vantrel::NarrowString(to.c_str())));
    message->SetSubject(Vantrel::Utf8ToWide(subject.c_str()));
    message->GetRootPart().SetBody("Hello.\r\n");
    return message;
}

// The subjects of the messages the peer took, as a mail reader shows them.
std::multiset<std::string> Subjects(const SmtpPeerProcess& peer) {
    std::multiset<std::string> subjects;
    for (const std::string& file : peer.Messages())
        for (const std::string& line : SmtpPeerProcess::Parse(file))
            if (line.rfind("subject: ", 0) == 0)
                subjects.insert(line.substr(9));
    return subjects;
}

class MailerTest : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        database = std::make_unique<NewCompanyDatabase>(GetParam());
        database->AddSystemInformation();
        mail = std::make_unique<MailerServer>(*database, "zqmailer");
    }
    void TearDown() override { mail.reset(); }

    long long Rows(const std::u16string& where = u"") {
        return database->Exec(u"SELECT COUNT(*) FROM OutgoingEmail" + where);
    }
    void UseSmtp(int port) {
        mail->Set(u"SMTP.Server", "127.0.0.1");
        mail->Set(u"SMTP.Port", std::to_string(port));
    }
    void Queue(const std::string& to, const std::string& subject) {
        mail->context->QueueOutgoingMail(Mail(to, subject));
    }

    std::unique_ptr<NewCompanyDatabase> database;
    std::unique_ptr<MailerServer> mail;
};

TEST_P(MailerTest, QueuedMailIsSentOnTheWakeUpAfterItsTrigger) {
    // Without an SMTP server nothing is sent and nothing is stored: the queue waits.
    Queue("ann@example.test", "Welcome");
    mail->TriggeredPass();
    EXPECT_EQ(mail->context->QueuedMailCount(), 1);
    EXPECT_EQ(Rows(), 0);

    SmtpPeerProcess peer;
    UseSmtp(peer.Port());
    mail->TriggeredPass();
    EXPECT_EQ(Subjects(peer), std::multiset<std::string>{"Welcome"});
    EXPECT_EQ(mail->context->QueuedMailCount(), 0);
    EXPECT_TRUE(mail->Logged("mailer    | E-mail 'Welcome' sent to: (ann@example.test)"))
        << mail->server->LogText();
    EXPECT_TRUE(mail->Logged("mailer    | Finished sending outgoing emails."));

    // Queued without a trigger, a message waits for the fourth wake-up; a trigger sends it on
    // the next.
    Queue("bob@example.test", "Reset");
    mail->mailer->RunPass();
    EXPECT_EQ(mail->context->QueuedMailCount(), 1);
    mail->TriggeredPass();
    EXPECT_EQ(Subjects(peer), (std::multiset<std::string>{"Reset", "Welcome"}));
    EXPECT_EQ(Rows(), 0);
}

TEST_P(MailerTest, MailForAClosedPortIsStoredSentOnceItOpensAndDroppedAfterItsRetryTime) {
    const int port = FreeLoopbackPort();
    UseSmtp(port);
    mail->Set(u"SMTP.RetryHours", "1");
    Queue("ann@example.test", "Stored");
    mail->TriggeredPass();
    EXPECT_EQ(mail->context->QueuedMailCount(), 0);
    EXPECT_EQ(Rows(u" WHERE ServerStatusId IS NULL AND DateSent IS NULL"), 1);
    // Once when the queue failed, once when the stored row was tried in the same pass.
    EXPECT_EQ(mail->Count("mailer    | * Exception 953 [Connection to \"127.0.0.1:" +
                          std::to_string(port) + " failed]"),
              2u)
        << mail->server->LogText();

    {
        SmtpPeerProcess peer(port);
        mail->TriggeredPass();
        EXPECT_EQ(Subjects(peer), std::multiset<std::string>{"Stored"});
        EXPECT_EQ(Rows(), 0);
    }

    // The port never opens again: the row is kept within its hour and dropped after it.
    Queue("ann@example.test", "Never");
    mail->TriggeredPass();
    ASSERT_EQ(Rows(), 1);
    mail->now += 3599;
    mail->TriggeredPass();
    EXPECT_EQ(Rows(), 1);
    mail->now += 2;
    mail->TriggeredPass();
    EXPECT_EQ(Rows(), 0);
}

TEST_P(MailerTest, OnlyARefusalForGoodDropsAStoredMessage) {
    SmtpPeerProcess peer;
    UseSmtp(peer.Port());
    mail->Set(u"SMTP.RetryHours", "24");
    struct Case {
        const char* to;
        const char* reply;
        long long kept;
    };
    for (const Case& c : {Case{"refuse550@example.test", "550 5.1.1 no such mailbox", 0},
                          Case{"defer451@example.test", "451 4.3.0 try again later", 1}}) {
        SCOPED_TRACE(c.to);
        database->Exec(u"DELETE FROM OutgoingEmail");
        // The queue stores the refused message and the stored-mail pass of the same wake-up
        // tries it again: 550 drops it, 451 keeps it for the next pass, claimed by nobody.
        Queue(c.to, "Refused");
        mail->TriggeredPass();
        EXPECT_EQ(mail->Count(std::string("mailer    | * Exception 952 [") + c.reply + "]"), 2u)
            << mail->server->LogText();
        EXPECT_EQ(Rows(u" WHERE ServerStatusId IS NULL"), c.kept);
        EXPECT_EQ(Rows(), c.kept);
    }
    EXPECT_TRUE(peer.Messages().empty());
    // The log names every message that failed or was dropped.
    EXPECT_EQ(mail->Count("E-mail 'Refused' to (refuse550@example.test) was refused for good "
                          "and has been deleted"),
              1u)
        << mail->server->LogText();
    EXPECT_EQ(mail->Count("E-mail 'Refused' to (defer451@example.test) was not sent; it is "
                          "tried again on a later pass"),
              1u);
    EXPECT_EQ(mail->Count("E-mail 'Refused' to (refuse550@example.test) was not sent; it is "
                          "stored to be tried again"),
              1u);
}

// A new company retries for a day: a stored message outlasts an outage of its SMTP server
// and goes once the server is back; one that never goes is dropped after the day, named.
TEST_P(MailerTest, ANewCompanysStoredMailOutlastsAnOutage) {
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM SystemPreferences WHERE "
                             u"Name = 'SMTP.RetryHours' AND PreferenceValue = '24'"),
              1);
    const int port = FreeLoopbackPort();
    UseSmtp(port);
    Queue("ann@example.test", "During the outage");
    mail->TriggeredPass();
    EXPECT_EQ(Rows(), 1);
    mail->now += 23 * 3600;
    mail->TriggeredPass();
    EXPECT_EQ(Rows(u" WHERE ServerStatusId IS NULL"), 1);
    EXPECT_EQ(mail->Count("E-mail 'During the outage' to (ann@example.test) was not sent; it is "
                          "tried again on a later pass"),
              2u)
        << mail->server->LogText();
    {
        SmtpPeerProcess peer(port);
        mail->TriggeredPass();
        EXPECT_EQ(Subjects(peer), std::multiset<std::string>{"During the outage"});
        EXPECT_EQ(Rows(), 0);
    }
    Queue("bob@example.test", "Never");
    mail->TriggeredPass();
    mail->now += 24 * 3600 + 1;
    mail->TriggeredPass();
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(mail->Logged("E-mail 'Never' to (bob@example.test) could not be sent within its "
                             "retry time of 24 hours and has been deleted"))
        << mail->server->LogText();
}

// A message of exactly that many bytes (CR LF line ends), from Ruth to the address.
std::string Sized(size_t bytes, const std::string& subject, const std::string& to) {
    std::string text = "From: Ruth Baker <ruth@example.test>\r\nTo: " + to +
                       "\r\nSubject: " + subject + "\r\n\r\n";
    while (text.size() + 80 <= bytes)
        text += std::string(78, 'x') + "\r\n";
    const size_t rest = bytes - text.size();
    if (rest >= 2)
        text += std::string(rest - 2, 'y') + "\r\n";
    else if (rest == 1)
        text += "z";
    return text;
}

class MailboxTest : public MailerTest {
protected:
    void SetUp() override {
        MailerTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(dovecot.IsRunning()) << dovecot.Problem();
        mail->Set(u"POP3.Server", "127.0.0.1");
        mail->Set(u"POP3.Port", std::to_string(dovecot.Port()));
        mail->Set(u"POP3.Login", DovecotPeer::kUser);
        mail->Set(u"POP3.Password", DovecotPeer::kPassword);
    }
    std::vector<std::string> IncomingSubjects() {
        VSQLRowSet rows(mail->context->GetProxy(0), u"IncomingEmail");
        rows.Select();
        std::vector<std::string> subjects;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            subjects.push_back(
                Vantrel::WideToUtf8(LoadMailMessage(rows.GetRow(i))->GetSubject()).GetText());
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
    // The messages left in the box once the mailer's session has ended.
    int LeftInTheBox(int expected) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int count = -1;
        do {
            POP3 client(u"127.0.0.1", dovecot.Port());
            client.Connect(Vantrel::Utf8ToWide(DovecotPeer::kUser),
                           Vantrel::Utf8ToWide(DovecotPeer::kPassword));
            count = client.Count(nullptr);
            client.Quit();
            if (count == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return count;
    }

    DovecotPeer dovecot;
};

TEST_P(MailboxTest, MessagesUpToTheLimitAreStoredAndALargerOneIsDeletedUnread) {
    dovecot.Deliver(Sized(1024, "Small", "box@example.test"));
    dovecot.Deliver(Sized(100000, "At the limit", "box@example.test"));
    dovecot.Deliver(Sized(100001, "Too large", "box@example.test"));
    mail->mailer->RunPass();
    EXPECT_EQ(IncomingSubjects(), (std::vector<std::string>{"At the limit", "Small"}));
    EXPECT_TRUE(mail->Logged("mailer    | E-mail 'Too large' from ruth@example.test has 100001 "
                             "bytes, more than 100000, and has been deleted unread."))
        << mail->server->LogText();
    EXPECT_TRUE(mail->Logged("mailer    | Finished checking incoming mail."));
    EXPECT_EQ(LeftInTheBox(0), 0);
}

TEST_P(MailboxTest, TheAddressFilterComparesBareAddresses) {
    mail->Set(u"SingleClientASP", "1");
    mail->Set(u"POP3.EmailAddress", "box@example.test");
    dovecot.Deliver(Sized(400, "Named", "Orvane Box <BOX@example.test>"));
    dovecot.Deliver(Sized(400, "Elsewhere", "other@example.test"));
    mail->mailer->RunPass();
    EXPECT_EQ(IncomingSubjects(), std::vector<std::string>{"Named"});
    EXPECT_EQ(LeftInTheBox(1), 1);
}

// The configuration page stores the mailbox password sealed; the mailer opens it, and reads
// nothing with a password it cannot open.
TEST_P(MailboxTest, ASealedPasswordIsOpenedToReadTheMailbox) {
    if (!VBLSecretBox::HasKey()) {
        const unsigned char key[VBLSecretBox::KeySize] = {7, 1, 7};
        VBLSecretBox::InstallKey(key);
    }
    dovecot.Deliver(Sized(400, "Sealed", "box@example.test"));
    mail->Set(u"POP3.Password", "$sb1$bm90IGEgc2VhbGVkIHBhc3N3b3JkIGF0IGFsbCBhdCBhbGwgYXQgYWxs");
    mail->mailer->RunPass();
    EXPECT_TRUE(IncomingSubjects().empty());
    EXPECT_TRUE(mail->Logged("mailer cannot open the stored POP3 password with the secret key"))
        << mail->server->LogText();
    EXPECT_EQ(LeftInTheBox(1), 1);

    mail->Set(u"POP3.Password",
              Vantrel::WideToUtf8(VBLSecretBox::Seal(Vantrel::Utf8ToWide(DovecotPeer::kPassword)))
                  .GetText());
    mail->mailer->RunPass();
    EXPECT_EQ(IncomingSubjects(), std::vector<std::string>{"Sealed"});
    EXPECT_EQ(LeftInTheBox(0), 0);
}

// A reply whose CC list and subject are longer than their columns is stored cut, leaves the
// mailbox on the first pass, and the log names it and the cuts.
TEST_P(MailboxTest, AReplyWithALongCcListAndSubjectIsStoredCutOnce) {
    std::string subject = "Re: [Orvane] Timesheet for week 27 returned";
    while (subject.size() < 300)
        subject += " and again";
    subject.resize(300);
    std::string cc;
    for (int i = 0; cc.size() < 700; ++i)
        cc += (i ? ", " : "") + std::string("Colleague ") + std::to_string(i) + " <colleague" +
              std::to_string(i) + "@example.test>";
    std::string text = Sized(1024, subject, "box@example.test");
    text.insert(text.find("Subject: "), "Cc: " + cc + "\r\n");
    dovecot.Deliver(text);
    mail->mailer->RunPass();
    mail->mailer->RunPass();
    EXPECT_EQ(IncomingSubjects(), std::vector<std::string>{subject.substr(0, 255)});
    EXPECT_EQ(LeftInTheBox(0), 0);
    const std::string named = "E-mail '" + subject + "' from ruth@example.test: its ";
    EXPECT_EQ(mail->Count(named + "Subject of 300 characters is stored cut to 255"), 1u)
        << mail->server->LogText();
    EXPECT_EQ(mail->Count(named + "EmailCC of "), 1u);
    EXPECT_EQ(mail->Count("holds at most"), 0u);
}

// A mailbox that refuses the password is logged when it starts failing and when it works
// again, not on every pass.
TEST_P(MailboxTest, AWrongPasswordIsLoggedOncePerChangeOfState) {
    dovecot.Deliver(Sized(400, "Waiting", "box@example.test"));
    mail->Set(u"POP3.Password", "not-the-password");
    mail->mailer->RunPass();
    mail->mailer->RunPass();
    EXPECT_TRUE(IncomingSubjects().empty());
    const std::string box = "mailbox " + std::string(DovecotPeer::kUser) +
                            "@127.0.0.1:" + std::to_string(dovecot.Port());
    EXPECT_EQ(mail->Count("mailer cannot read the " + box + ": "), 1u) << mail->server->LogText();
    mail->Set(u"POP3.Password", DovecotPeer::kPassword);
    mail->mailer->RunPass();
    mail->mailer->RunPass();
    EXPECT_EQ(IncomingSubjects(), std::vector<std::string>{"Waiting"});
    EXPECT_EQ(mail->Count("mailer reads the " + box + " again"), 1u) << mail->server->LogText();
    EXPECT_EQ(mail->Count("mailer cannot read the "), 1u);
}

TEST_P(MailerTest, TwoServersOnOneDatabaseSendEachStoredMessageOnce) {
    if (GetParam() != Product::PostgreSQL)
        GTEST_SKIP() << "servers share a company database on PostgreSQL";
    SmtpPeerProcess peer;
    // Two servers of a cluster: each keeps the other's row as a live server's.
    mail = std::make_unique<MailerServer>(*database, "zqmailer", true);
    MailerServer other(*database, "zqmailer2", true);
    ASSERT_NE(other.context->GetServerStatusId().Value(),
              mail->context->GetServerStatusId().Value());
    for (MailerServer* server : {mail.get(), &other}) {
        server->Set(u"SMTP.Server", "127.0.0.1");
        server->Set(u"SMTP.Port", std::to_string(peer.Port()));
    }
    constexpr int count = 200;
    VSQLDatum sendOn = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    sendOn.SetFromTimeT(mail->now - 60);
    std::multiset<std::string> expected;
    for (int i = 0; i < count; ++i) {
        const std::string subject = "Stored " + std::to_string(i);
        SaveMailMessage(String(u"OutgoingEmail"), Mail("ann@example.test", subject), sendOn,
                        *mail->context->GetProxy(0));
        expected.insert(subject);
    }

    std::latch start(2);
    auto pass = [&](MailerServer* server) {
        start.arrive_and_wait();
        server->TriggeredPass();
    };
    std::thread first(pass, mail.get());
    std::thread second(pass, &other);
    first.join();
    second.join();
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Subjects(peer), expected);
    EXPECT_EQ(mail->Count("sent to: (ann@example.test)") +
                  other.Count("sent to: (ann@example.test)"),
              static_cast<size_t>(count));
}

// A server stopped while it sent a stored mail leaves its row and its claim on the mail. Alone
// on its database, the restarted server takes the mail back at once and sends it; a server of
// a cluster leaves it to the claim's holder until that row is stale.
TEST_P(MailerTest, ARestartedServerTakesBackItsOwnClaimAtOnce) {
    SmtpPeerProcess peer;
    for (const bool clustered : {false, true}) {
        SCOPED_TRACE(clustered ? "cluster" : "alone");
        peer.RemoveMessages();
        mail.reset();
        database->Exec(u"DELETE FROM OutgoingEmail");
        database->Exec(u"DELETE FROM ServerStatus");
        // The earlier run's row, fresh, and its claim on a stored mail.
        VSQLDatum sendOn = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
        sendOn.SetFromTimeT(std::time(nullptr) - 60);
        {
            MailerServer before(*database, "zqmailer", clustered);
            SaveMailMessage(String(u"OutgoingEmail"), Mail("ann@example.test", "Interrupted"),
                            sendOn, *before.context->GetProxy(0));
            database->Exec(
                u"UPDATE OutgoingEmail SET ServerStatusId = " +
                std::u16string(
                    Vantrel::String(before.context->GetServerStatusId().Value(), 10).GetView()));
        } // stopped without its goodbye: its row stays
        ASSERT_EQ(database->Exec(u"SELECT COUNT(*) FROM ServerStatus"), 1);
        ASSERT_EQ(Rows(u" WHERE ServerStatusId IS NOT NULL"), 1);

        mail = std::make_unique<MailerServer>(*database, "zqmailer", clustered);
        UseSmtp(peer.Port());
        mail->TriggeredPass();
        if (!clustered) {
            EXPECT_EQ(Subjects(peer), std::multiset<std::string>{"Interrupted"})
                << mail->server->LogText();
            EXPECT_EQ(Rows(), 0);
        } else {
            EXPECT_TRUE(peer.Messages().empty());
            EXPECT_EQ(Rows(u" WHERE ServerStatusId IS NOT NULL"), 1);
        }
    }
}

INSTANTIATE_PRODUCTS(MailerTest);
INSTANTIATE_PRODUCTS(MailboxTest);

} // namespace
