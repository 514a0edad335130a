// Quick add of users through the server program on both products: the form renders, login
// names that differ only in letter case are refused with no user created, one failing row
// takes the whole request back, and a good form creates its users.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include <algorithm>

using namespace e2e;

class E2eUserQuickAdd : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SignInAsAdministrator();
    }
    long long Users() { return Db().Exec(u"SELECT COUNT(*) FROM UserInfo"); }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // One row of the form, with the ".Init" values the form was built with (all empty).
    static std::string Row(int n, const std::string& last, const std::string& login,
                           const std::string& more = "") {
        const std::string k = std::to_string(n);
        std::string body = "&User.LastName" + k + "=" + last + "&User.LastName" + k +
                           ".Init=&User.LoginName" + k + "=" + login + "&User.LoginName" + k +
                           ".Init=&User.Password" + k + "=Secret-" + login + "&User.Password" + k +
                           ".Init=&User.HoursPerDay" + k + "=8&User.HoursPerDay" + k + ".Init=8";
        return body + more;
    }
    Response QuickAdd(const std::string& rows) {
        return Send("module=userquickadd&nextpage=admin%2Fusers&errorpage=admin%2Fuserquickadd" +
                    rows);
    }
};

TEST_P(E2eUserQuickAdd, LoginNamesDifferingOnlyInCaseAndAFailingRowCreateNobody) {
    const Response form = Get("nextpage=admin%2Fuserquickadd");
    EXPECT_EQ(form.status, "HTTP/1.1 200 OK");
    EXPECT_TRUE(Has(form, "<h1>")) << form.body;
    EXPECT_TRUE(Has(form, "name=\"User.LoginName9\"")) << form.body;
    EXPECT_TRUE(Has(form, "name=\"User.HoursPerDay0\" value=\"8\"")) << form.body;
    // Every other field starts empty, as its ".Init" value says.
    EXPECT_TRUE(Has(form, "name=\"User.LastName0\" value=\"\"")) << form.body;
    EXPECT_FALSE(Has(form, "#html:")) << form.body;
    const long long before = Users();

    const Response sameLogin = QuickAdd(Row(0, "Able", "ann") + Row(1, "Baker", "ANN"));
    EXPECT_TRUE(Has(sameLogin, "Users cannot have the same Login Name")) << sameLogin.body;
    // The form again, the typed login kept and the password not.
    EXPECT_TRUE(Has(sameLogin, "value=\"ANN\"")) << sameLogin.body;
    EXPECT_FALSE(Has(sameLogin, "Secret-ann")) << sameLogin.body;
    EXPECT_EQ(Users(), before);

    const Response failing =
        QuickAdd(Row(0, "Able", "ann") + Row(1, "Baker", "bob") +
                 Row(2, "Cole", "cleo", "&User.BaseOnUser2=9999&User.BaseOnUser2.Init="));
    EXPECT_TRUE(Has(failing, "Error adding users.")) << failing.body;
    EXPECT_EQ(Users(), before);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Login WHERE LoginName = 'ann'"), 0);

    const Response added = QuickAdd(Row(0, "Able", "ann") + Row(3, "Baker", "bob"));
    EXPECT_EQ(added.status, "HTTP/1.1 200 OK");
    EXPECT_FALSE(Has(added, "role=\"alert\"")) << added.body;
    EXPECT_EQ(Users(), before + 2) << added.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Login WHERE LoginName IN ('ann', 'bob')"), 2);
}

// The rates' currencies are chosen by name, every row starting in the base currency; the form
// posted as shown with one row filled in adds that user alone, in the currency chosen.
TEST_P(E2eUserQuickAdd, CurrenciesAreChosenByName) {
    // Olga was inserted with her Id: new users' Ids come after hers.
    if (GetParam() == Product::PostgreSQL)
        Db().Exec(u"ALTER TABLE UserInfo ALTER COLUMN Id RESTART WITH 100");
    Db().Exec(u"INSERT INTO CurrencyInfo (Symbol, Name, Disabled) VALUES ('E', 'Euro', 0)");
    Db().Exec(u"INSERT INTO ExchangeRate (CurrencyId, EffectiveDate, EndDate, ExchangeValue) "
              u"SELECT Id, '1899-12-31', '2100-01-01', 0.9 FROM CurrencyInfo WHERE Symbol = 'E'");
    const std::string euro =
        std::to_string(Db().Exec(u"SELECT Id FROM CurrencyInfo WHERE Symbol = 'E'"));
    const std::string base =
        std::to_string(Db().Exec(u"SELECT BaseCurrencyId FROM SystemInformation"));
    const Response form = Get("nextpage=admin%2Fuserquickadd");
    for (const char* kind : {"Cost", "Payroll"})
        for (int row : {0, 9}) {
            const std::string name =
                "User.Hourly" + std::string(kind) + "Currency" + std::to_string(row);
            const size_t at = form.body.find("<select name=\"" + name + "\"");
            ASSERT_NE(at, std::string::npos) << name << form.body;
            const std::string select = form.body.substr(at, form.body.find("</select>", at) - at);
            EXPECT_NE(select.find("<option value=\"" + base + "\" selected>"), std::string::npos)
                << select;
            EXPECT_NE(select.find("(E)</option>"), std::string::npos) << select;
        }
    std::string body = e2e::FormAsShown(form.body, "value=\"userquickadd\"");
    for (const auto& [field, value] :
         {std::pair<std::string, std::string>{"User.LastName0", "Able"},
          {"User.LoginName0", "ann"},
          {"User.Password0", "Secret-ann"},
          {"User.HourlyCostValue0", "40"},
          {"User.HourlyCostCurrency0", euro}}) {
        const std::string name = field + "=";
        const size_t at = body.find("&" + name);
        ASSERT_NE(at, std::string::npos) << field << body;
        const size_t end = std::min(body.find('&', at + 1), body.size());
        body.replace(at + 1 + name.size(), end - at - 1 - name.size(), value);
    }
    const long long before = Users();
    const Response added = Send(body);
    EXPECT_FALSE(Has(added, "role=\"alert\"")) << added.body;
    EXPECT_EQ(Users(), before + 1) << added.body;
    EXPECT_EQ(Db().Exec(Wide("SELECT COUNT(*) FROM CostRateEntry E JOIN TimesheetUserConfig C ON "
                             "C.CostRateId = E.CostRateId JOIN Login L ON L.UserId = C.UserId "
                             "WHERE L.LoginName = 'ann' AND E.HourlyRate = 40 AND E.CurrencyId "
                             "= " +
                             euro)),
              1);
}

// A cost that is no number is refused on its field, which points at the message; what was
// typed stays and nobody is added.
TEST_P(E2eUserQuickAdd, ACostThatIsNoNumberIsRefusedOnItsField) {
    const long long before = Users();
    const Response refused =
        QuickAdd(Row(0, "Able", "ann",
                     "&User.HourlyCostValue0=lots&User.HourlyCostValue0.Init="
                     "&User.HourlyCostCurrency0=1&User.HourlyCostCurrency0.Init=1"));
    EXPECT_TRUE(Has(refused, "role=\"alert\" id=\"qaerror\"")) << refused.body;
    EXPECT_TRUE(Has(refused, "name=\"User.HourlyCostValue0\" value=\"lots\"")) << refused.body;
    const size_t at = refused.body.find("name=\"User.HourlyCostValue0\"");
    ASSERT_NE(at, std::string::npos);
    const std::string tag = refused.body.substr(at, refused.body.find('>', at) - at);
    EXPECT_NE(tag.find("aria-invalid=\"true\" aria-describedby=\"qaerror\""), std::string::npos)
        << tag;
    EXPECT_EQ(Users(), before);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eUserQuickAdd,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
