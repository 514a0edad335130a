// Generic record editing through the server program on both products: an administrator sets a
// user's password, which is stored in the stored password form and signs the user in; an
// employee reaches neither another user's password nor another table; a delete of a row still
// in use ends on the constraint page with nothing deleted.
#include "server/E2eServerSupport.h"

#include "base/Md5.h"

using namespace e2e;

namespace {

const std::string kForm = "application/x-www-form-urlencoded";

} // namespace

class E2eRecordEditing : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        m_service = UniqueServiceName();
        m_server = std::make_unique<ServerProcess>(m_service);
        m_server->AddCompany(GetParam(), "acme");
        fs::copy(fs::path(ZQ_SOURCE_DIR) / "templates", m_server->GetFolder() / "templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ASSERT_TRUE(m_server->StartServing()) << m_server->Log();
        m_cookie = CookieName(m_service) + "0A";
        AdminConnection db = Db();
        // Olga (3) is an employee whose password is in the old stored form.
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

    static std::u16string Wide(const std::string& text) {
        return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
    }
    AdminConnection Db() { return m_server->CompanyConnection("acme"); }
    Response Send(const std::string& body) {
        return Post(m_server->GetPort(), "/acme/zq.exe", kForm,
                    m_tokens.Sign(m_server->GetPort(), body, m_headers), m_headers);
    }
    void NewSession() {
        Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        ASSERT_TRUE(session) << first;
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
    }
    // True when the login signs in with the password; its session's cookie goes with every
    // request after.
    bool SignIn(const std::string& login, const std::string& password) {
        NewSession();
        Response in = Send("module=login&userid=" + login + "&userpass=" + password);
        auto signedIn = in.Cookie(m_cookie);
        if (!signedIn)
            return false;
        m_headers = "Cookie: " + m_cookie + "=" + signedIn->first + "\r\n";
        return true;
    }
    // The company's first-run setup, then the administrator signs in.
    void SignInAsAdministrator() {
        NewSession();
        Send("module=setup&passwords=1&%2AAdminPassword=Secret-1");
        ASSERT_TRUE(SignIn("admin", "Secret-1")) << m_server->Log();
    }
    long long StoredForms(int user) {
        return Db().Exec(u"SELECT COUNT(*) FROM Login WHERE UserId = " +
                         Wide(std::to_string(user)) + u" AND Password LIKE '$a1$%'");
    }

    std::string m_service;
    std::unique_ptr<ServerProcess> m_server;
    std::string m_cookie;
    std::string m_headers;
    FormTokens m_tokens{"/acme/zq.exe?nextpage=login&donotremember=1"};
};

TEST_P(E2eRecordEditing, AnAdministratorSetsAPasswordThatSignsTheUserIn) {
    SignInAsAdministrator();
    Response missing = Send("module=updaterecord&UserLogin.Id=3&%24UserLogin.Password=N3w-pass");
    EXPECT_EQ(StoredForms(3), 0) << missing;

    Response set = Send("module=updaterecord&function=edit&UserLogin.Id=3&"
                        "%24UserLogin.Password=N3w-pass&nextpage=main");
    EXPECT_EQ(set.status, "HTTP/1.1 200 OK") << set;
    EXPECT_EQ(StoredForms(3), 1) << set.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Login WHERE UserId = 3 AND LENGTH(Password) = 49"),
              1);
    EXPECT_FALSE(SignIn("olga", "Secret-3"));
    EXPECT_TRUE(SignIn("olga", "N3w-pass")) << m_server->Log();
}

TEST_P(E2eRecordEditing, AnEmployeeWritesNoOtherRowsAndDeletesInUseAreRefused) {
    SignInAsAdministrator();
    ASSERT_TRUE(SignIn("olga", "Secret-3"));
    const std::string forms[] = {
        "module=updaterecord&function=edit&UserLogin.Id=2&%24UserLogin.Password=Taken-1",
        "module=updaterecord&function=add&CurrencyInfo.Symbol=Y&CurrencyInfo.Name=Yen&"
        "CurrencyInfo.Disabled=0",
        "module=updaterecord&function=edit&_System.Preference.LoginPageEnabled=0",
        "module=updaterecord&function=edit&Login.UserId=2&Login.Password=x",
    };
    for (const std::string& form : forms)
        Send(form);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM CurrencyInfo"), 1);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM SystemPreferences WHERE Name = "
                        u"'LoginPageEnabled' AND PreferenceValue = '1'"),
              1);
    EXPECT_FALSE(SignIn("admin", "Taken-1"));
    ASSERT_TRUE(SignIn("admin", "Secret-1"));

    // The base currency is still in use: the chain shows the constraint page.
    Response inUse = Send("module=updaterecord&function=delete&table=CurrencyInfo&"
                          "deletelist=%28%5BId%5D%3D%271%27%29&nextpage=main");
    EXPECT_EQ(inUse.status, "HTTP/1.1 200 OK") << inUse;
    EXPECT_NE(inUse.body.find("Currency is currently the Base Currency"), std::string::npos)
        << inUse.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM CurrencyInfo"), 1);
}

// A row whose key the table already holds is answered "Record already exists." on the field
// the form names, and nothing of the request is kept.
TEST_P(E2eRecordEditing, ADuplicateKeyIsAnsweredRecordAlreadyExists) {
    SignInAsAdministrator();
    const std::string rate = "module=updaterecord&function=add&nextpage=admin%2Fcurrencies&"
                             "errorpage=admin%2Fcurrencies&"
                             "duplicateerrorfield=ExchangeRate.EffectiveDate&"
                             "ExchangeRate.CurrencyId=1&ExchangeRate.EffectiveDate=2026-03-01&"
                             "ExchangeRate.EndDate=2100-01-01&ExchangeRate.ExchangeValue=";
    const Response first = Send(rate + "1.25");
    EXPECT_EQ(first.body.find("Record already exists."), std::string::npos) << first.body;
    const Response again = Send(rate + "2");
    EXPECT_EQ(again.status, "HTTP/1.1 200 OK") << again;
    EXPECT_NE(again.body.find("Record already exists."), std::string::npos) << again.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ExchangeRate WHERE CurrencyId = 1 AND "
                        u"EffectiveDate = '2026-03-01' AND ExchangeValue = 1.25"),
              1);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ExchangeRate WHERE ExchangeValue = 2"), 0);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eRecordEditing,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
