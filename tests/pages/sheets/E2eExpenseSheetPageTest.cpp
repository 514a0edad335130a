// The expense sheet pages through the server program on both products: an employee's new
// sheet posted twice with one generated key stays one sheet, submitting an empty sheet is
// refused with its message, and the list and sheet pages show what was stored.
#include "server/E2eServerSupport.h"

#include "base/Md5.h"

using namespace e2e;

class E2eExpenseSheetPage : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        const std::string service = UniqueServiceName();
        m_server = std::make_unique<ServerProcess>(service);
        m_server->AddCompany(GetParam(), "acme");
        fs::copy(fs::path(ZQ_SOURCE_DIR) / "templates", m_server->GetFolder() / "templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ASSERT_TRUE(m_server->StartServing()) << m_server->Log();
        m_cookie = CookieName(service) + "0A";
        AdminConnection db = Db();
        // Olga (3) enters expenses; her password in the old stored form, which still signs in.
        db.Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
                u"StartDate, EndDate, ExternalId, LanguageId) VALUES (3, 'Olga', 'Owner', 0, '', "
                u"'', '1899-12-31', '2100-01-01', '', 1)");
        const std::string digest = Vantrel::ComputeMD5Hex("olgaSecret-3").GetText();
        db.Exec(Wide("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                     "PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (3, "
                     "'olga', '" +
                     digest + "', '2100-01-01', '2100-01-01', 0, 0)"));
        db.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)");
        db.Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                u"TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES (3, 1, 0, 1, 2, 3)");
        db.Exec(u"INSERT INTO ExpenseType (Id, Name, Disabled) VALUES (40, 'Meals', 0)");
    }

    static std::u16string Wide(const std::string& text) {
        return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
    }
    AdminConnection Db() { return m_server->CompanyConnection("acme"); }
    Response Send(const std::string& body) {
        return Post(m_server->GetPort(), "/acme/zq.exe", kForm,
                    m_tokens.Sign(m_server->GetPort(), body, m_headers), m_headers);
    }
    void SignIn() {
        Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        ASSERT_TRUE(session) << first;
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        Response in = Send("module=login&userid=olga&userpass=Secret-3");
        auto signedIn = in.Cookie(m_cookie);
        ASSERT_TRUE(signedIn) << in << m_server->Log();
        m_headers = "Cookie: " + m_cookie + "=" + signedIn->first + "\r\n";
    }
    // Olga's new sheet under the key; with an expense of the amount unless it is empty.
    static std::string NewSheet(const std::string& key, const std::string& description,
                                const std::string& amount, const std::string& more = "") {
        const std::string p = "&module%3AExpense1.";
        std::string body = "module=updateexpense&module%3Afunction=update&"
                           "nextpage=expenses%2Flist&errorpage=expenses%2Fsheet" +
                           p + "GeneratedKey=" + key + p + "UserId=3" + p +
                           "ModifyingUser.UserId=3" + p + "ModifyingUser.ModificationLevel=0" + p +
                           "Save=1" + p + "Description=" + description + p +
                           "ExpenseDate=2026-06-02";
        if (!amount.empty())
            body += p + "Line1.ExpenseTypeId=40" + p + "Line1.Date=2026-06-02" + p +
                    "Line1.Amount=" + amount + p + "Line1.RequestReimbursement=1";
        return body + more;
    }

    static inline const std::string kForm = "application/x-www-form-urlencoded";
    std::unique_ptr<ServerProcess> m_server;
    std::string m_cookie;
    std::string m_headers;
    FormTokens m_tokens{"/acme/zq.exe?nextpage=login&donotremember=1"};
};

TEST_P(E2eExpenseSheetPage, OneGeneratedKeyMakesOneSheetAndAnEmptySheetIsNotSubmitted) {
    SignIn();
    for (const char* description : {"Trip", "Trip+to+Oslo"}) {
        Response saved = Send(NewSheet("71", description, "12.50"));
        EXPECT_EQ(saved.status, "HTTP/1.1 200 OK") << saved;
        EXPECT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
    }
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Expense"), 1);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Expense WHERE Description = 'Trip to Oslo'"), 1);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ExpenseEntry"), 2);

    // The list shows the sheet and leads to it; the sheet shows its expenses.
    Response list = Send("nextpage=expenses%2Flist");
    EXPECT_NE(list.body.find("Trip to Oslo"), std::string::npos) << list.body;
    const long long id = Db().Exec(u"SELECT Id FROM Expense");
    Response sheet = Send("nextpage=expenses%2Fsheet&expense=" + std::to_string(id));
    EXPECT_NE(sheet.body.find("12.50"), std::string::npos) << sheet.body;

    Response empty =
        Send(NewSheet("72", "Nothing", "", "&module%3AExpense1.Approval.Function=+submit+"));
    EXPECT_NE(empty.body.find("An expense sheet without expenses cannot be submitted."),
              std::string::npos)
        << empty.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Expense"), 1);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eExpenseSheetPage,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
