// The forgotten password through the server program on both products: asking for a link
// answers alike for a known and an unknown name and mails only the known one (read from the
// test mail drop); the link sets a new password once, and the user signs in with it; an
// expired or altered link changes nothing.
#include "pages/E2eCompanyPages.h"

#include "business/configuration/VBLSecretBox.h"
#include "business/people/VBLPasswordResetToken.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <regex>

using namespace e2e;

class E2ePasswordReset : public E2eCompanyPages {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zq-maildrop.XXXXXX";
        m_drop = ::mkdtemp(pattern);
        // The server started by the fixture writes every queued notification there.
        ::setenv("ZQ_TEST_MAILDROP", m_drop.c_str(), 1);
        E2eCompanyPages::SetUp();
        ::unsetenv("ZQ_TEST_MAILDROP");
        if (IsSkipped() || HasFatalFailure())
            return;
        Db().Exec(u"UPDATE UserInfo SET Email = 'olga@example.com' WHERE Id = 3");
    }
    void TearDown() override {
        VBLSecretBox::RemoveKey();
        std::error_code ignored;
        fs::remove_all(m_drop, ignored);
    }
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
    std::vector<fs::path> Dropped() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_drop))
            files.push_back(entry.path());
        return files;
    }
    // Asks for olga's link; the token of the one notification dropped.
    std::string RequestToken() {
        Anonymous("module=resetpassword&userId=olga");
        const std::vector<fs::path> files = Dropped();
        if (files.size() != 1)
            return std::string();
        std::smatch found;
        const std::string content = ReadFile(files[0]);
        static const std::regex link(
            "text\\.\\$LINK=\\S*zq\\.exe\\?nextpage=resetpassword&token=([A-Za-z0-9_-]+)\n");
        return std::regex_search(content, found, link) ? found[1].str() : std::string();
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

    fs::path m_drop;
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

    const std::vector<fs::path> files = Dropped();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string content = ReadFile(files[0]);
    EXPECT_NE(content.find("type=31\nuser=3\n"), std::string::npos) << content;
    // In the HTML body the link is an encoded attribute and text.
    EXPECT_TRUE(std::regex_search(
        content, std::regex("html\\.\\$LINK=<a href=\"\\S*zq\\.exe\\?nextpage=resetpassword&amp;"
                            "token=[A-Za-z0-9_-]+\">")))
        << content;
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
