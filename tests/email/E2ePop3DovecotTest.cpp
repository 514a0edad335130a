// The POP3 client against a real Dovecot: the logons it offers, counting and measuring the
// mailbox, reading messages into the MIME model, and deletion at the end of a session.
#include "email/POP3.h"

#include "email/DovecotPeer.h"
#include "email/MailExceptions.h"

#include "email/MailTestText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vantrel::Email::Testing;
using Vantrel::Email::POP3Exception;

using mailtest::Utf8;

namespace {

Vantrel::String Wide(const char* text) {
    return Vantrel::Utf8ToWide(text);
}

const std::string kPlain = "From: Ruth Baker <ruth@example.test>\r\n"
                           "To: alice@example.test\r\n"
                           "Subject: Plain\r\n"
                           "\r\n"
                           "first line\r\n"
                           "..two dots at the start\r\n"
                           ".one dot\r\n"
                           "last line\r\n";

const std::string kMultipart = "From: Tom Quill <tom@example.test>\r\n"
                               "To: alice@example.test\r\n"
                               "Subject: Week 12 sheet\r\n"
                               "MIME-Version: 1.0\r\n"
                               "Content-Type: multipart/mixed; boundary=\"sep\"\r\n"
                               "\r\n"
                               "--sep\r\n"
                               "Content-Type: text/plain; charset=utf-8\r\n"
                               "\r\n"
                               "The sheet is attached.\r\n"
                               "--sep\r\n"
                               "Content-Type: text/html; name=\"sheet.html\"\r\n"
                               "Content-Disposition: attachment; filename=\"sheet.html\"\r\n"
                               "\r\n"
                               "<p>hours</p>\r\n"
                               "--sep--\r\n";

const std::string kShort = "Subject: Short\r\n\r\nx\r\n";

class E2ePop3Dovecot : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.IsRunning()) << m_server.Problem(); }

    // A client logged on in the mode given.
    std::unique_ptr<POP3> LogOn(int mode = 0) {
        auto client = std::make_unique<POP3>(u"127.0.0.1", m_server.Port());
        client->SetAuthMode(mode);
        client->Connect(Wide(DovecotPeer::kUser), Wide(DovecotPeer::kPassword));
        return client;
    }

    DovecotPeer m_server;
};

TEST_F(E2ePop3Dovecot, EachModeLogsOnWithTheMethodItChose) {
    // Dovecot offers APOP in its greeting, so the automatic mode takes it.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "method=APOP"}, {1, "method=PLAIN"}, {2, "method=APOP"}};
    for (const auto& [mode, method] : cases) {
        SCOPED_TRACE(mode);
        auto client = LogOn(mode);
        EXPECT_TRUE(client->IsInSession());
        client->Quit();
        EXPECT_TRUE(m_server.WaitForLog(method)) << m_server.Log();
    }
    // Neither the client nor the server wrote the password down.
    EXPECT_EQ(m_server.Log().find(DovecotPeer::kPassword), std::string::npos);
}

TEST_F(E2ePop3Dovecot, AWrongPasswordIsRefusedInEitherLogon) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        POP3 client(u"127.0.0.1", m_server.Port());
        client.SetAuthMode(mode);
        try {
            client.Connect(Wide(DovecotPeer::kUser), u"not-the-password");
            ADD_FAILURE() << "logged on";
        } catch (const POP3Exception& failure) {
            EXPECT_EQ(failure.GetCode(), 900);
            EXPECT_EQ(Utf8(failure.GetMessage()),
                      "Could not authenticate: -ERR [AUTH] Authentication failed.");
        }
        EXPECT_FALSE(client.IsInSession());
    }
}

TEST_F(E2ePop3Dovecot, CountsAndMeasuresTheMailbox) {
    {
        auto client = LogOn();
        int total = -1;
        EXPECT_EQ(client->Count(&total), 0);
        EXPECT_EQ(total, 0);
    }
    const std::vector<std::string> messages = {kPlain, kMultipart, kShort};
    size_t sum = 0;
    for (const std::string& text : messages) {
        m_server.Deliver(text);
        sum += text.size();
    }
    auto client = LogOn();
    int total = -1;
    EXPECT_EQ(client->Count(&total), 3);
    EXPECT_EQ(total, static_cast<int>(sum));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client->MessageLength(i), static_cast<int>(messages[i].size())) << i;
    // A number past the mailbox is refused by the server.
    try {
        client->MessageLength(3);
        ADD_FAILURE() << "no refusal";
    } catch (const POP3Exception& failure) {
        EXPECT_EQ(failure.GetCode(), 904);
        EXPECT_EQ(Utf8(failure.GetMessage()).rfind("POP3::MessageLength() - -ERR", 0), 0u)
            << Utf8(failure.GetMessage());
    }
}

TEST_F(E2ePop3Dovecot, MessagesArriveUnstuffedAndParsed) {
    m_server.Deliver(kPlain);
    m_server.Deliver(kMultipart);
    auto client = LogOn();

    VMimeMessagePtr plain = client->GetMessage(0);
    EXPECT_EQ(Utf8(plain->GetSubject()), "Plain");
    // Lines that begin with a dot travel stuffed and arrive as they were stored.
    EXPECT_EQ(std::string(plain->GetRootPart().GetBody().GetText()),
              kPlain.substr(kPlain.find("\r\n\r\n") + 4));

    VMimeMessagePtr sheet = (*client)[1];
    EXPECT_EQ(Utf8(sheet->GetSubject()), "Week 12 sheet");
    EXPECT_EQ(std::string(sheet->GetFrom().GetAddress().GetText()), "tom@example.test");
    EXPECT_EQ(Utf8(sheet->GetFrom().GetDisplay()), "Tom Quill");
    ASSERT_EQ(sheet->GetTo().GetCount(), 1u);
    EXPECT_EQ(std::string(sheet->GetTo().GetAddress(0).GetAddress().GetText()),
              "alice@example.test");
    const VMimePart& root = sheet->GetRootPart();
    ASSERT_EQ(root.GetChildCount(), 2u);
    const VMimePart& text = root.GetPart(0);
    const VMimePart& attachment = root.GetPart(1);
    EXPECT_EQ(std::string(text.DecodeBody().GetText()).find("The sheet is attached."), 0u);
    EXPECT_FALSE(text.IsAttachment());
    EXPECT_TRUE(attachment.IsAttachment());
    EXPECT_EQ(Utf8(attachment.GetFileName()), "sheet.html");
    EXPECT_NE(std::string(attachment.DecodeBody().GetText()).find("<p>hours</p>"),
              std::string::npos);
}

TEST_F(E2ePop3Dovecot, DeletionTakesEffectOnlyWhenTheSessionEndsWithQuit) {
    m_server.Deliver(kPlain);
    m_server.Deliver(kShort);
    {
        // Cut off without QUIT: nothing is removed.
        auto client = LogOn();
        client->DeleteMessage(0);
        client->Disconnect();
        EXPECT_FALSE(client->IsInSession());
    }
    {
        auto client = LogOn();
        EXPECT_EQ(client->Count(nullptr), 2);
        client->DeleteMessage(0);
        // Marked messages stay countable until the end of the session.
        EXPECT_EQ(client->MessageLength(1), static_cast<int>(kShort.size()));
        client->Quit();
    }
    // The server logs the session's end once it has removed what was marked.
    ASSERT_TRUE(m_server.WaitForLog("Logged out top=0/0, retr=0/0, del=1/2")) << m_server.Log();
    auto client = LogOn();
    int total = -1;
    EXPECT_EQ(client->Count(&total), 1);
    EXPECT_EQ(total, static_cast<int>(kShort.size()));
    EXPECT_EQ(Utf8(client->GetMessage(0)->GetSubject()), "Short");
}

} // namespace
