// The administration pages through the server program on both products: payment methods
// added, refused, edited and deleted from their forms, a second module in the chain, a tax
// code formula refused, and an employee refused by the permission gate.
#include "server/E2eServerSupport.h"

#include "base/Md5.h"

using namespace e2e;

namespace {

const std::string kForm = "application/x-www-form-urlencoded";

} // namespace

class E2eAdminPages : public testing::TestWithParam<Product> {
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
        // Olga (3) is an employee, in the old stored password form.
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

    static std::u16string Wide(const std::string& text) {
        return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
    }
    AdminConnection Db() { return m_server->CompanyConnection("acme"); }
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    std::string IdOf(const std::string& name) {
        return std::to_string(
            Db().Exec(Wide("SELECT Id FROM PaymentMethod WHERE Name = '" + name + "'")));
    }
    Response Send(const std::string& body) {
        return Post(m_server->GetPort(), "/acme/zq.exe", kForm, body, m_headers);
    }
    Response Get(const std::string& query) {
        return Fetch(m_server->GetPort(), "/acme/zq.exe?" + query, m_headers);
    }
    void SignIn(const std::string& login, const std::string& password) {
        Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        ASSERT_TRUE(session) << first;
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        Response in = Send("module=login&userid=" + login + "&userpass=" + password);
        auto signedIn = in.Cookie(m_cookie);
        ASSERT_TRUE(signedIn) << in << m_server->Log();
        m_headers = "Cookie: " + m_cookie + "=" + signedIn->first + "\r\n";
    }
    void SignInAsAdministrator() {
        Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        ASSERT_TRUE(session) << first;
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        Send("module=setup&passwords=1&%2AAdminPassword=Secret-1");
        SignIn("admin", "Secret-1");
    }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // A posted payment method form; the fields after "more".
    static std::string PaymentMethod(const std::string& function, const std::string& more) {
        return "module=updatepaymentmethod&function=" + function +
               "&nextpage=admin%2Fpaymentmethods&errorpage=admin%2Fpaymentmethod&" + more;
    }

    std::string m_service;
    std::unique_ptr<ServerProcess> m_server;
    std::string m_cookie;
    std::string m_headers;
};

TEST_P(E2eAdminPages, PaymentMethodsAreAddedRefusedEditedAndDeleted) {
    SignInAsAdministrator();
    const Response menu = Get("nextpage=admin%2Fmenu");
    EXPECT_TRUE(Has(menu, "nextpage=admin/paymentmethods")) << menu.body;

    // Added, and shown in the list.
    Response added = Send(PaymentMethod(
        "add", "%2APaymentMethod.Name=Card&PaymentMethod.Description=Company+%3Ccard%3E"));
    EXPECT_EQ(added.status, "HTTP/1.1 200 OK") << added;
    EXPECT_TRUE(Has(added, "Company &lt;card&gt;")) << added.body;
    EXPECT_EQ(Count("FROM PaymentMethod WHERE Name = 'Card'"), 1);

    // A blank name: the form again with the user's input, escaped.
    Response blank = Send(PaymentMethod(
        "add", "%2APaymentMethod.Name=+++&PaymentMethod.Description=%22%3E%3Cb%3Ebold"));
    EXPECT_TRUE(Has(blank, "All required fields have not been entered.")) << blank.body;
    EXPECT_TRUE(Has(blank, "&quot;&gt;&lt;b&gt;bold")) << blank.body;
    EXPECT_FALSE(Has(blank, "<b>bold")) << blank.body;
    EXPECT_EQ(Count("FROM PaymentMethod"), 1);

    // The form of a record: the stored values; an edit without its Id or its function.
    const std::string card = IdOf("Card");
    const Response form = Get("nextpage=admin%2Fpaymentmethod&id=" + card);
    EXPECT_TRUE(Has(form, "value=\"Card\"")) << form.body;
    const Response noId = Send(PaymentMethod("edit", "%2APaymentMethod.Name=Visa"));
    EXPECT_TRUE(Has(noId, "Record Id has not been specified.")) << noId.body;
    const Response noFunction =
        Send("module=updatepaymentmethod&PaymentMethod.Id=" + card + "&%2APaymentMethod.Name=Visa");
    EXPECT_TRUE(Has(noFunction, "Function name not supplied for module")) << noFunction.body;
    EXPECT_TRUE(Has(noFunction, "updatepaymentmethod")) << noFunction.body;
    Response edited = Send(PaymentMethod("edit", "PaymentMethod.Id=" + card +
                                                     "&%2APaymentMethod.Name=Visa&"
                                                     "PaymentMethod.Disabled=0&"
                                                     "PaymentMethod.Disabled=1"));
    EXPECT_EQ(Count("FROM PaymentMethod WHERE Name = 'Visa' AND Disabled = 1"), 1) << edited.body;

    // A chain: a second module runs after a success without addmore, not after one with it.
    Send("module=updatepaymentmethod&function=add&%2APaymentMethod.Name=Cash&"
         "module1=updateactivity&nextpage=admin%2Fpaymentmethods&%2AActivity.Name=Design&"
         "Activity.Enabled=1&function=add");
    EXPECT_EQ(Count("FROM Activities WHERE Name = 'Design'"), 1);
    Response more = Send("module=updatepaymentmethod&function=add&%2APaymentMethod.Name=Cheque&"
                         "addmore=1&morepage=admin%2Fpaymentmethod&module1=updateactivity&"
                         "%2AActivity.Name=Build&Activity.Enabled=1");
    EXPECT_TRUE(Has(more, "name=\"*PaymentMethod.Name\"")) << more.body;
    EXPECT_EQ(Count("FROM Activities WHERE Name = 'Build'"), 0);
    EXPECT_EQ(Count("FROM PaymentMethod"), 3);

    // Cheque is used by an expense: a list with it is refused as a whole.
    Db().Exec(Wide("INSERT INTO ExpenseEntry (PaymentMethodId, ExpenseTypeId, EntryDate, Amount, "
                   "NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue) "
                   "VALUES (" +
                   IdOf("Cheque") + ", 1, '2026-06-01', 10, 10, 1, 0, 0, 1)"));
    Response refused =
        Send(PaymentMethod("delete", "deletelist=%28%5BId%5D%3D%27" + card +
                                         "%27%29%7C%28%5BId%5D%3D%27" + IdOf("Cheque") + "%27%29"));
    EXPECT_TRUE(Has(refused, "Some of the records could not be deleted")) << refused.body;
    EXPECT_EQ(Count("FROM PaymentMethod"), 3);
    Response deleted = Send(PaymentMethod("delete", "deletelist=%28%5BId%5D%3D%27" + card +
                                                        "%27%29%7C%7C%28%5BId%5D%3D%27" +
                                                        IdOf("Cash") + "%27%29"));
    EXPECT_EQ(deleted.status, "HTTP/1.1 200 OK") << deleted;
    EXPECT_EQ(Count("FROM PaymentMethod"), 1);
}

TEST_P(E2eAdminPages, ATaxFormulaWithAnUnknownVariableIsRefused) {
    SignInAsAdministrator();
    Response refused = Send("module=updatetaxcode&function=add&nextpage=admin%2Fmenu&"
                            "errorpage=admin%2Fmenu&%2ATaxCode.Name=VAT&"
                            "%2ATaxCode.Formula=%24gross*0.2");
    EXPECT_TRUE(Has(refused, "There is an unknown variable in the formula.")) << refused.body;
    EXPECT_EQ(Count("FROM TaxCode"), 0);
    Send("module=updatetaxcode&function=add&nextpage=admin%2Fmenu&%2ATaxCode.Name=VAT&"
         "%2ATaxCode.Formula=%24net*0.2");
    EXPECT_EQ(Count("FROM TaxCode WHERE Name = 'VAT'"), 1);
}

TEST_P(E2eAdminPages, AnEmployeeIsRefusedByTheAdministrationModules) {
    SignIn("olga", "Secret-3");
    Response refused = Send(PaymentMethod("add", "%2APaymentMethod.Name=Mine"));
    EXPECT_TRUE(Has(refused, "Permission denied.")) << refused.body;
    EXPECT_EQ(Count("FROM PaymentMethod"), 0);
    const Response menu = Get("nextpage=main");
    EXPECT_FALSE(Has(menu, "nextpage=admin/menu")) << menu.body;
}

INSTANTIATE_TEST_SUITE_P(Products, E2eAdminPages,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
