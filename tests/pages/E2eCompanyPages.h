// The server program serving one company ("acme") on either product with the product's own
// templates, an employee Olga (3, password "Secret-3" in the old stored form), and the
// requests of a signed-in browser: its session cookie goes with every request, and every form
// it posts carries the session's form token, read from the sign-in page of the session.
#pragma once

#include "server/E2eServerSupport.h"

#include "base/Md5.h"

class E2eCompanyPages : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        using namespace e2e;
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        m_service = UniqueServiceName();
        m_server = std::make_unique<ServerProcess>(m_service);
        m_server->AddCompany(GetParam(), "acme");
        // The product's templates in place of the test server's one page.
        fs::copy(fs::path(ZQ_SOURCE_DIR) / "templates", m_server->GetFolder() / "templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        WriteTestPages(m_server->GetFolder() / "templates");
        {
            AdminConnection db = Db();
            PrepareCompany(db);
        }
        ASSERT_TRUE(m_server->StartServing()) << m_server->Log();
        m_cookie = CookieName(m_service) + "0A";
        AdminConnection db = Db();
        db.Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
                u"StartDate, EndDate, ExternalId, LanguageId) VALUES (3, 'Olga', 'Owner', 0, '', "
                u"'', '1899-12-31', '2100-01-01', '', 1)");
        const std::string digest = Vantrel::ComputeMD5Hex("olgaSecret-3").GetText();
        db.Exec(Wide("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                     "PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (3, "
                     "'olga', '" +
                     digest + "', '2100-01-01', '2100-01-01', 0, 0)"));
        db.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)");
    }

    // A test's own pages, written over the product's before the server starts (it reads its
    // pages at start).
    virtual void WriteTestPages(const std::filesystem::path& templates) { (void)templates; }
    // A test's own rows, written before the server starts (it keeps the preferences it reads).
    virtual void PrepareCompany(AdminConnection& db) { (void)db; }

    static std::u16string Wide(const std::string& text) {
        return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
    }
    AdminConnection Db() { return m_server->CompanyConnection("acme"); }
    e2e::Response Send(const std::string& body) {
        return e2e::Post(m_server->GetPort(), "/acme/zq.exe", "application/x-www-form-urlencoded",
                         m_tokens.Sign(m_server->GetPort(), body, m_headers), m_headers);
    }
    e2e::Response Get(const std::string& query) {
        return e2e::Fetch(m_server->GetPort(), "/acme/zq.exe?" + query, m_headers);
    }
    // Signs in with the password; the session's cookie goes with every request after.
    void SignIn(const std::string& login, const std::string& password) {
        e2e::Response first = e2e::Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        ASSERT_TRUE(session) << first;
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        e2e::Response in = Send("module=login&userid=" + login + "&userpass=" + password);
        auto signedIn = in.Cookie(m_cookie);
        ASSERT_TRUE(signedIn) << in << m_server->Log();
        m_headers = "Cookie: " + m_cookie + "=" + signedIn->first + "\r\n";
        // As a browser holds the page it landed on: the token is there before anything changes.
        m_tokens.For(m_server->GetPort(), m_headers);
    }
    // The company's first-run setup, then the administrator signs in.
    void SignInAsAdministrator() {
        e2e::Response first = e2e::Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        ASSERT_TRUE(session) << first;
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        Send("module=setup&passwords=1&%2AAdminPassword=Secret-1");
        SignIn("admin", "Secret-1");
    }

    std::string m_service;
    std::unique_ptr<e2e::ServerProcess> m_server;
    std::string m_cookie;
    std::string m_headers;
    e2e::FormTokens m_tokens{"/acme/zq.exe?nextpage=login&donotremember=1"};
};
