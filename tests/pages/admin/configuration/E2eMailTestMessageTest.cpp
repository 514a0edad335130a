// "Send a test message" on the Mail form, through the server program on both products: the
// form saves the server, port and sender typed, and the message goes at once to the address
// typed through Debian's aiosmtpd; the page says that the server took it, or what the server
// or the connection answered when it did not, and keeps what was typed.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include "email/SmtpPeerProcess.h"

#include <algorithm>

using namespace e2e;
using Vantrel::Email::Testing::SmtpPeerProcess;

class E2eMailTestMessage : public E2eCompanyPages {
protected:
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // The Mail form as shown, with the values typed into its fields and its test button.
    std::string Typed(const std::string& form,
                      const std::vector<std::pair<std::string, std::string>>& values) {
        std::string body = form;
        for (const auto& [field, value] : values) {
            const std::string name = FormEncoded(field) + "=";
            const size_t at = body.find(name);
            EXPECT_NE(at, std::string::npos) << field << body;
            if (at == std::string::npos)
                continue;
            const size_t end = body.find('&', at);
            body.replace(at, (end == std::string::npos ? body.size() : end) - at,
                         name + FormEncoded(value));
        }
        return body + "&smtptest=1";
    }
    SmtpPeerProcess m_peer;
};

TEST_P(E2eMailTestMessage, TheTestMessageGoesToTheTypedAddressAndThePageSaysWhatHappened) {
    SignInAsAdministrator();
    const Response page = Get("nextpage=admin%2Fsysconfig");
    const std::string form = FormAsShown(page.body, "updatesmtprecord");
    ASSERT_FALSE(form.empty()) << page.body;
    EXPECT_TRUE(Has(page, ">Send a test message</button>")) << page.body;
    EXPECT_TRUE(Has(page, "name=\"SmtpTest.Address\" value=\"\"")) << page.body;
    auto values = [&](const std::string& port, const std::string& to) {
        return Typed(form, {{"*System.Preference.SMTP.Server", "127.0.0.1"},
                            {"*System.Preference.SMTP.Port", port},
                            {"System.Preference.POP3.EmailAddress", "orvane@example.test"},
                            {"SmtpTest.Address", to}});
    };

    const Response sent = Send(values(std::to_string(m_peer.Port()), "tess@example.test"));
    EXPECT_TRUE(Has(sent, "The mail server took the test message to tess@example.test"))
        << sent.body;
    EXPECT_FALSE(Has(sent, "The test message could not be sent")) << sent.body;
    // At once: the page has answered after the peer took it.
    ASSERT_EQ(m_peer.Messages().size(), 1u) << m_server->Log();
    const std::string file = m_peer.Messages()[0];
    const std::vector<std::string> mail = SmtpPeerProcess::Parse(file);
    for (const char* line : {"envelope-to: tess@example.test", "envelope-from: orvane@example.test",
                             "subject: Orvane test message", "from: Orvane|orvane@example.test"})
        EXPECT_NE(std::find(mail.begin(), mail.end(), line), mail.end())
            << line << testing::PrintToString(mail);
    EXPECT_EQ(SmtpPeerProcess::Defects(file), std::vector<std::string>());

    // Refused for good by the server: its answer is on the page, the typed address kept.
    const Response refused = Send(values(std::to_string(m_peer.Port()), "refuse550@example.test"));
    EXPECT_TRUE(Has(refused, "The test message could not be sent:")) << refused.body;
    EXPECT_TRUE(Has(refused, "550 5.1.1 no such mailbox")) << refused.body;
    EXPECT_TRUE(Has(refused, "value=\"refuse550@example.test\"")) << refused.body;
    EXPECT_FALSE(Has(refused, "took the test message")) << refused.body;

    // Nobody listening on the port: the failure is said, and nothing reached the peer.
    const int closed = FreeLoopbackPort();
    const Response unreachable = Send(values(std::to_string(closed), "tess@example.test"));
    EXPECT_TRUE(Has(unreachable, "The test message could not be sent:")) << unreachable.body;
    EXPECT_FALSE(Has(unreachable, "took the test message")) << unreachable.body;
    EXPECT_EQ(m_peer.Messages().size(), 1u);

    // Without an address to send it to, nothing is saved and the field says why.
    const Response empty = Send(values(std::to_string(m_peer.Port()), ""));
    EXPECT_TRUE(Has(empty, "Type the address to send the test message to.")) << empty.body;
    EXPECT_TRUE(Has(empty, "(Send a test message to)")) << empty.body;
    EXPECT_TRUE(Has(empty, "value=\"" + std::to_string(m_peer.Port()) + "\"")) << empty.body;
    EXPECT_EQ(Db().Exec(Wide("SELECT COUNT(*) FROM SystemPreferences WHERE Name = 'SMTP.Port' "
                             "AND PreferenceValue = '" +
                             std::to_string(closed) + "'")),
              1);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eMailTestMessage,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
