// The choice of mail clients by the mail server type, with fakes behind the makers, and the
// MAPI client of a machine without mail profiles.
#include "email/MailClients.h"

#include "email/MailExceptions.h"
#include "email/VMAPIClient.h"
#include "email/VSMTPClient.h"
#include "platform/ProcessAccount.h"

#include "email/MailTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vantrel::Email;
using Vantrel::NarrowString;
using Vantrel::String;

using mailtest::Utf8;

namespace {

// What the fakes were asked, in order.
struct Journal {
    std::vector<std::string> calls;
};

class FakeSender : public VMailSender {
public:
    explicit FakeSender(std::string name) : name(std::move(name)) {}
    void Send(const VMimeMessagePtr&) override {}
    std::string name;
};

class FakeMailbox : public VMailbox {
public:
    FakeMailbox(Journal& journal, std::string name, bool refuse = false)
        : name(std::move(name)), m_journal(journal), m_refuse(refuse) {}
    void Connect(const String& user, const String& password) override {
        m_journal.calls.push_back(name + " connect " + Utf8(user) + " " + Utf8(password));
        if (m_refuse)
            throw POP3Exception(900, u"refused");
    }
    void Quit() override {}
    int Count(int*) override { return 0; }
    VMimeMessagePtr operator[](int) override { return NewMimeMessage(); }
    int MessageLength(int) override { return 0; }
    void DeleteMessage(int) override {}
    VMimeMessagePtr GetMessage(int) override { return NewMimeMessage(); }
    void SetAuthMode(int mode) override {
        m_journal.calls.push_back(name + " mode " + std::to_string(mode));
    }

    std::string name;

private:
    Journal& m_journal;
    bool m_refuse;
};

MailClientMakers FakeMakers(Journal& journal, bool refusePop3 = false) {
    MailClientMakers makers;
    makers.mapiSender = [&journal](const MailSettings& s) -> std::unique_ptr<VMailSender> {
        journal.calls.push_back("mapi sender " + Utf8(s.mapiProfile));
        return std::make_unique<FakeSender>("mapi");
    };
    makers.mapiMailbox = [&journal](const MailSettings& s) -> std::unique_ptr<VMailbox> {
        journal.calls.push_back("mapi mailbox " + Utf8(s.mapiProfile));
        return std::make_unique<FakeMailbox>(journal, "mapi");
    };
    makers.smtp = [&journal](const String& server, int port,
                             const NarrowString& charset) -> std::unique_ptr<VMailSender> {
        journal.calls.push_back("smtp " + Utf8(server) + ":" + std::to_string(port) + " " +
                                charset.GetText());
        return std::make_unique<FakeSender>("smtp");
    };
    makers.pop3 = [&journal, refusePop3](const String& server,
                                         int port) -> std::unique_ptr<VMailbox> {
        journal.calls.push_back("pop3 " + Utf8(server) + ":" + std::to_string(port));
        return std::make_unique<FakeMailbox>(journal, "pop3", refusePop3);
    };
    return makers;
}

MailSettings Settings(const char16_t* type) {
    MailSettings settings;
    settings.serverType = type;
    settings.smtpServer = u"smtp.example.com";
    settings.charset = "utf-8";
    settings.pop3Server = u"pop.example.com";
    settings.pop3Login = u"mailer";
    settings.pop3Password = u"secret";
    settings.mapiProfile = u"Office";
    return settings;
}

TEST(MailClients, TypeTwoSendsAndReadsThroughTheMapiMakers) {
    for (const char16_t* type : {u"2", u" 2 "}) {
        Journal journal;
        MailClientMakers makers = FakeMakers(journal);
        std::unique_ptr<VMailSender> sender = CreateSender(Settings(type), makers);
        std::unique_ptr<VMailbox> mailbox = CreateMailbox(Settings(type), makers);
        ASSERT_TRUE(sender && mailbox);
        EXPECT_EQ(static_cast<FakeSender&>(*sender).name, "mapi");
        EXPECT_EQ(static_cast<FakeMailbox&>(*mailbox).name, "mapi");
        EXPECT_EQ(journal.calls,
                  (std::vector<std::string>{"mapi sender Office", "mapi mailbox Office"}));
    }
}

TEST(MailClients, AnyOtherTypeSendsBySmtpAndReadsByPop3) {
    struct Case {
        const char16_t* type;
        int smtpPort, pop3Port;
        bool plainText;
        std::vector<std::string> calls;
    } cases[] = {
        {u"",
         0,
         0,
         false,
         {"smtp smtp.example.com:25 utf-8", "pop3 pop.example.com:110",
          "pop3 connect mailer secret"}},
        {u"1",
         2525,
         1100,
         true,
         {"smtp smtp.example.com:2525 utf-8", "pop3 pop.example.com:1100", "pop3 mode 1",
          "pop3 connect mailer secret"}},
        {u"22",
         0,
         0,
         false,
         {"smtp smtp.example.com:25 utf-8", "pop3 pop.example.com:110",
          "pop3 connect mailer secret"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.type));
        Journal journal;
        MailSettings settings = Settings(c.type);
        settings.smtpPort = c.smtpPort;
        settings.pop3Port = c.pop3Port;
        settings.pop3PlainTextPassword = c.plainText;
        EXPECT_TRUE(CreateSender(settings, FakeMakers(journal)));
        EXPECT_TRUE(CreateMailbox(settings, FakeMakers(journal)));
        EXPECT_EQ(journal.calls, c.calls);
    }
}

TEST(MailClients, NoServerOrAFailingLogonGivesNone) {
    Journal journal;
    MailSettings settings = Settings(u"");
    settings.smtpServer = u"";
    settings.pop3Server = u"";
    EXPECT_FALSE(CreateSender(settings, FakeMakers(journal)));
    EXPECT_FALSE(CreateMailbox(settings, FakeMakers(journal)));
    EXPECT_TRUE(journal.calls.empty());

    EXPECT_FALSE(CreateMailbox(Settings(u""), FakeMakers(journal, true)));
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"pop3 pop.example.com:110", "pop3 connect mailer secret"}));
}

TEST(MailClients, TheRealMakersRaiseWhatTheClientsRaise) {
    MailSettings settings = Settings(u"");
    settings.smtpPort = 70000;
    try {
        CreateSender(settings);
        ADD_FAILURE() << "made";
    } catch (const SMTPException& e) {
        EXPECT_EQ(e.GetCode(), 951);
    }
    settings.smtpPort = 2525;
    std::unique_ptr<VMailSender> sender = CreateSender(settings);
    EXPECT_TRUE(dynamic_cast<VSMTPClient*>(sender.get()));

    for (bool sending : {true, false}) {
        try {
            if (sending)
                CreateSender(Settings(u"2"));
            else
                CreateMailbox(Settings(u"2"));
            ADD_FAILURE() << "made";
        } catch (const MAPIException& e) {
            EXPECT_EQ(e.GetCode(), 1200);
            EXPECT_EQ(Utf8(e.GetMessage()), "Could not initialize Extended MAPI.");
        }
    }
}

TEST(MapiClient, AnswersAsAMachineWithoutMailProfiles) {
    EXPECT_FALSE(VMAPIClient::IsInstalled());
    std::vector<NarrowString> profiles;
    VMAPIClient::ListProfiles(profiles, false, u"", u"", u"");
    VMAPIClient::ListProfiles(profiles, true, u"user", u"DOMAIN", u"password");
    EXPECT_TRUE(profiles.empty());
    EXPECT_EQ(Utf8(VMAPIClient::GetCurrentUser()), Vantrel::Platform::GetProcessAccountName());
    EXPECT_FALSE(VMAPIClient::GetCurrentUser().IsEmpty());
    VMAPIClient::Shutdown();
    VMAPIClient::Shutdown();
    EXPECT_THROW(VMAPIClient(), MAPIException);
}

} // namespace
