// The forgotten password through the server program on both products: asking for a link
// answers alike for a known and an unknown name and mails only the known one (the mail the
// server sends to Debian's aiosmtpd); the link sets a new password once, and the user signs in
// with it; an expired or altered link changes nothing.
#include "pages/E2eCompanyPages.h"

#include "business/configuration/VBLSecretBox.h"
#include "business/people/VBLPasswordResetToken.h"
#include "email/SmtpPeerProcess.h"

#include <algorithm>
#include <ctime>
#include <regex>

using namespace e2e;
using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

// The mailer sends what was queued on its next pass, at most 20 seconds on.
constexpr std::chrono::seconds kMailArrives{60};

} // namespace

class E2ePasswordReset : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Db().Exec(u"UPDATE UserInfo SET Email = 'olga@example.com' WHERE Id = 3");
    }
    // The company sends its mail to the peer; links begin with its address.
    void PrepareCompany(AdminConnection& db) override {
        for (const std::string& preference :
             {std::string("('SMTP.Server', '127.0.0.1')"),
              "('SMTP.Port', '" + std::to_string(m_peer.Port()) + "')",
              std::string("('POP3.EmailAddress', 'orvane@example.test')"),
              std::string("('OrvaneURL', 'https://orvane.example.test/acme/zq.exe')")})
            db.Exec(
                Wide("INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES " + preference));
    }
    void TearDown() override { VBLSecretBox::RemoveKey(); }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // As from a browser that has not signed in: the visitor's session of the sign-in page,
    // whose form token the form carries.
    Response Anonymous(const std::string& body) {
        if (m_visitor.empty()) {
            const Response page = Fetch(m_server->GetPort(), "/acme/zq.exe");
            auto session = page.Cookie(m_cookie);
            EXPECT_TRUE(session) << page;
            if (session)
                m_visitor = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        }
        return Post(m_server->GetPort(), "/acme/zq.exe", "application/x-www-form-urlencoded",
                    m_tokens.Sign(m_server->GetPort(), body, m_visitor), m_visitor);
    }
    // Asks for olga's link; the token of the one message the peer got.
    std::string RequestToken() {
        Anonymous("module=resetpassword&userId=olga");
        if (!m_peer.WaitForMessages(1, kMailArrives) || m_peer.Messages().size() != 1)
            return std::string();
        std::smatch found;
        const std::string text = SmtpPeerProcess::PartBody(m_peer.Messages()[0], "0.0");
        static const std::regex link(
            "https://orvane\\.example\\.test/acme/zq\\.exe\\?nextpage=resetpassword&token="
            "([A-Za-z0-9_-]+)[\r\n]");
        return std::regex_search(text, found, link) ? found[1].str() : std::string();
    }
    // Olga's password is still the one the fixture stored.
    bool Unchanged() {
        return Db().Exec(Wide("SELECT COUNT(*) FROM Login WHERE UserId = 3 AND Password = '" +
                              OldForm() + "'")) == 1;
    }
    static std::string OldForm() { return Vantrel::ComputeMD5Hex("olgaSecret-3").GetText(); }
    Response Reset(const std::string& token, const std::string& password) {
        return Anonymous("module=resetpassword&token=" + token + "&%24%2AUserLogin.Password=" +
                         password + "&%24%2ARetypePassword=" + password);
    }

    SmtpPeerProcess m_peer;
    std::string m_visitor;
};

TEST_P(E2ePasswordReset, KnownAndUnknownNamesGetTheSamePageAndOnlyTheKnownOneALink) {
    const Response form = Fetch(m_server->GetPort(), "/acme/zq.exe");
    EXPECT_TRUE(Has(form, "name=\"module\" value=\"resetpassword\"")) << form.body;
    EXPECT_TRUE(Has(form, "Forgotten your password?")) << form.body;

    Response known = Anonymous("module=resetpassword&userId=olga");
    Response unknown = Anonymous("module=resetpassword&userId=nobod");
    EXPECT_EQ(known.status, "HTTP/1.1 200 OK") << known;
    EXPECT_TRUE(Has(known, "If the login name is known, a message with a link to reset the "
                           "password has been sent to its e-mail address."))
        << known.body;
    // The answers differ only in the name given back in the sign-in form.
    EXPECT_EQ(std::regex_replace(known.body, std::regex("olga"), "NAME"),
              std::regex_replace(unknown.body, std::regex("nobod"), "NAME"));

    ASSERT_TRUE(m_peer.WaitForMessages(1, kMailArrives)) << m_server->Log();
    const std::vector<std::string> files = m_peer.Messages();
    ASSERT_EQ(files.size(), 1u);
    const std::vector<std::string> mail = SmtpPeerProcess::Parse(files[0]);
    // Strict MIME: Python's parser finds nothing out of standard.
    EXPECT_EQ(SmtpPeerProcess::Defects(files[0]), std::vector<std::string>());
    for (const char* line : {"envelope-to: olga@example.com", "subject: Reset your Orvane password",
                             "from: Orvane|orvane@example.test", "to: Olga Owner|olga@example.com"})
        EXPECT_NE(std::find(mail.begin(), mail.end(), line), mail.end()) << line;
    EXPECT_NE(SmtpPeerProcess::PartBody(files[0], "0.0").find("the Orvane login \"olga\""),
              std::string::npos);
    // In the HTML body the link is an encoded attribute and text.
    EXPECT_TRUE(std::regex_search(
        SmtpPeerProcess::PartBody(files[0], "0.1"),
        std::regex("<a href=\"https://orvane\\.example\\.test/acme/zq\\.exe\\?nextpage="
                   "resetpassword&amp;token=[A-Za-z0-9_-]+\">")))
        << SmtpPeerProcess::PartBody(files[0], "0.1");
    // Tokens are secrets: never in the log.
    EXPECT_EQ(m_server->Log().find("token="), std::string::npos);
}

TEST_P(E2ePasswordReset, TheLinkSetsThePasswordOnceAndTheUserSignsInWithIt) {
    const std::string token = RequestToken();
    ASSERT_FALSE(token.empty());
    const Response page = Get("nextpage=resetpassword&token=" + token);
    EXPECT_TRUE(Has(page, "name=\"token\" value=\"" + token + "\"")) << page.body;
    EXPECT_TRUE(Has(page, "name=\"$*RetypePassword\"")) << page.body;

    const Response tooShort = Reset(token, "abc12");
    EXPECT_TRUE(Has(tooShort, "Password must be at least 6 characters.")) << tooShort.body;
    EXPECT_TRUE(Has(tooShort, "name=\"token\" value=\"" + token + "\"")) << tooShort.body;
    EXPECT_TRUE(Unchanged());

    const Response done = Reset(token, "Brand-new-1");
    EXPECT_TRUE(Has(done, "Your password has been reset successfully.")) << done.body;
    EXPECT_FALSE(Unchanged());
    SignIn("olga", "Brand-new-1");
    const Response main = Get("nextpage=main");
    EXPECT_TRUE(Has(main, "Welcome, <strong>olga</strong>")) << main.body;

    // Used once: the second time is refused and the password stays.
    const Response again = Reset(token, "Other-new-2");
    EXPECT_TRUE(Has(again, "The link is not valid any more.")) << again.body;
    SignIn("olga", "Brand-new-1");
}

TEST_P(E2ePasswordReset, ExpiredAndAlteredLinksChangeNothing) {
    const std::string token = RequestToken();
    ASSERT_FALSE(token.empty());
    // A link made with the server's own key, expired a second ago.
    const std::string key = ReadFile(m_server->GetFolder() / "zqserver.key");
    ASSERT_EQ(key.size(), VBLSecretBox::KeySize);
    unsigned char bytes[VBLSecretBox::KeySize];
    std::copy(key.begin(), key.end(), bytes);
    VBLSecretBox::InstallKey(bytes);
    const std::string expired =
        Vantrel::WideToUtf8(VBLPasswordResetToken::Make(3, Vantrel::Utf8ToWide(OldForm().c_str()),
                                                        std::time(nullptr) - 1))
            .GetText();
    std::string altered = token;
    altered[3] = altered[3] == 'A' ? 'B' : 'A';

    for (const std::string& link : {expired, altered}) {
        const Response refused = Reset(link, "Brand-new-1");
        EXPECT_TRUE(Has(refused, "The link is not valid any more.")) << refused.body;
        EXPECT_TRUE(Unchanged());
    }
    // The link itself still works.
    EXPECT_TRUE(Has(Reset(token, "Brand-new-1"), "Your password has been reset successfully."));
}

INSTANTIATE_TEST_SUITE_P(Products, E2ePasswordReset,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
