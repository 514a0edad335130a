// What a signed-in session may do, through the server program on both products: a substitute
// holds only what the grant allows, a changed role, grant or account holds from the next
// request, root's sign-in is root's alone to change, and a user who must change the password
// reaches nothing but the password page and sign-out.
#include "pages/E2eCompanyPages.h"

using namespace e2e;

namespace {

bool Has(const Response& answer, const std::string& text) {
    return answer.body.find(text) != std::string::npos;
}

} // namespace

class E2eSessionRights : public E2eCompanyPages {
protected:
    // Who the session is and which menus it holds: configuration, journal, administration,
    // projects, timesheets, dashboards; then the message the modules left. It stands in place
    // of the substitutes page, which every signed-in user may see.
    void WriteTestPages(const std::filesystem::path& templates) override {
        std::ofstream(templates / "substitutes.vhtml")
            << "[#_User.LoginName#|#_User.IsProxy#|#_User.Permission.ConfigMenu#|"
               "#_User.Permission.JournalMenu#|#_User.Permission.AdminMenu#|"
               "#_User.Permission.ProjectMenu#|#_User.Permission.TimesheetMenu#|"
               "#_User.Permission.ViewDashboards#][<V_IF NOTNULL=\"#_error#\">#_error#</V_IF>]";
    }
    std::string Rights() { return Get("nextpage=substitutes").body; }
    long long Count(const std::string& query) { return Db().Exec(Wide(query)); }
    // A sign-in on a new session, whatever its outcome.
    Response TrySignIn(const std::string& login, const std::string& password) {
        Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        const std::string cookie =
            session ? "Cookie: " + m_cookie + "=" + session->first + "\r\n" : std::string();
        return Post(m_server->GetPort(), "/acme/zq.exe", "application/x-www-form-urlencoded",
                    "module=login&userid=" + login + "&userpass=" + password +
                        "&formtoken=" + e2e::FormTokenOf(first.body),
                    cookie);
    }
};

TEST_P(E2eSessionRights, ASubstituteHoldsOnlyWhatTheGrantAllowsUntilItChanges) {
    SignInAsAdministrator();
    // Olga may act for the administrator in timesheets only.
    Db().Exec(u"INSERT INTO SubstituteUsers (UserId, SubstituteUserId, StartDate, EndDate, "
              u"TimesheetAccess, ExpenseAccess, ApprovalsAccess, FullAccess, TimesheetNotify, "
              u"ExpenseNotify, ApprovalsNotify, FullNotify) VALUES (2, 3, '1899-12-31', "
              u"'2100-01-01', 1, 0, 0, 0, 0, 0, 0, 0)");
    SignIn("olga", "Secret-3");
    Send("module=proxy&UserId=2");
    EXPECT_EQ(Rights(), "[admin|1|0|0|0|0|1|0][]");

    // Every administration road is closed to her: nothing is written.
    const struct {
        std::string form;
        std::string written;
    } attacks[] = {
        {"module=sysconfig&System.Preference.LoginPageEnabled=0",
         "SELECT COUNT(*) FROM SystemPreferences WHERE Name = 'LoginPageEnabled' AND "
         "PreferenceValue = '0'"},
        {"module=updatepaymentmethod&function=add&%2APaymentMethod.Name=Forged",
         "SELECT COUNT(*) FROM PaymentMethod WHERE Name = 'Forged'"},
        {"module=updaterole&function=edit&Role_Id=2&%2ARole.Name=Employee&Role.Disabled=0"
         "&Action_1004=on&Action_1006=on&Action_1008=on",
         "SELECT COUNT(*) FROM RolePermission WHERE RoleId = 2 AND ActionId = 1004"},
        {"module=updaterecord&function=add&%2ACurrencyInfo.Symbol=F&%2ACurrencyInfo.Name=Forged",
         "SELECT COUNT(*) FROM CurrencyInfo WHERE Name = 'Forged'"},
        // Root's password: checked by signing in below.
        {"module=updatepassword&function=edit&UserLogin.Id=1&%24%2AUserLogin.Password=Taken-1", ""},
    };
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.form);
        const Response answer = Send(attack.form + "&errorpage=substitutes&nextpage=substitutes");
        EXPECT_EQ(answer.body, "[admin|1|0|0|0|0|1|0][Permission denied.]");
        if (!attack.written.empty()) {
            EXPECT_EQ(Count(attack.written), 0);
        }
    }
    EXPECT_TRUE(Has(TrySignIn("root", "Taken-1"), "could not log you on"));

    // A wider grant holds from the next request on.
    Db().Exec(u"UPDATE SubstituteUsers SET FullAccess = 1");
    EXPECT_EQ(Rights(), "[admin|1|1|1|1|1|1|1][]");
    // An ended substitution: the request runs nothing, the session is Olga's own again.
    Db().Exec(u"UPDATE SubstituteUsers SET EndDate = '2000-01-01'");
    const Response ended = Send("module=updatepaymentmethod&function=add"
                                "&%2APaymentMethod.Name=Late&nextpage=substitutes");
    EXPECT_TRUE(Has(ended, "class=\"tiles\"")) << ended.body;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PaymentMethod WHERE Name = 'Late'"), 0);
    EXPECT_EQ(Rights(), "[olga|0|0|0|0|0|1|0][]");
}

TEST_P(E2eSessionRights, ARevokedRightOrADisabledAccountEndsAtTheNextRequest) {
    Db().Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 1)");
    SignIn("olga", "Secret-3");
    EXPECT_EQ(Rights(), "[olga|0|1|1|1|1|1|1][]");
    Db().Exec(u"DELETE FROM UserRole WHERE UserId = 3 AND RoleId = 1");
    EXPECT_EQ(Rights(), "[olga|0|0|0|0|0|1|0][]");

    // Disabled while signed in: signed out before her request runs, with the reason.
    Db().Exec(u"UPDATE UserInfo SET Disabled = 1 WHERE Id = 3");
    const Response out =
        Send("module=changeproxy&function=add&%2ASubstituteUsers."
             "SubstituteUserId=2&SubstituteUsers.FullAccess=1&nextpage=substitutes");
    EXPECT_TRUE(Has(out, "The login for this account has been disabled")) << out.body;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SubstituteUsers"), 0);
    EXPECT_FALSE(Has(Get("nextpage=substitutes"), "[olga|"));
}

TEST_P(E2eSessionRights, OnlyRootChangesRootsSignIn) {
    SignInAsAdministrator();
    // Every road by which the administrator could set root's password, or the address a reset
    // link for root goes to.
    const char* roads[] = {
        "module=updatepassword&function=edit&UserLogin.Id=1&%24%2AUserLogin.Password=Taken-1",
        "module=updateuser&function=edit&UserLogin.Id=1&%24UserLogin.Password=Taken-1",
        "module=updateuser&function=massedit&MassEdit.UserList=3%2C1"
        "&%24UserLogin.Password=Taken-1",
        "module=updaterecord&function=edit&UserLogin.Id=1&%24UserLogin.Password=Taken-1",
        "module=updateuseremail&UserLogin.Id=1&UserLogin.Email=taker%40example.com"
        "&UserLogin.ExternalEmail=",
    };
    for (const char* road : roads) {
        SCOPED_TRACE(road);
        const Response answer =
            Send(std::string(road) + "&errorpage=substitutes&nextpage=substitutes");
        EXPECT_TRUE(Has(answer, "Permission denied.")) << answer.body;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM UserInfo WHERE Email = 'taker@example.com'"), 0);
    }
    EXPECT_TRUE(Has(TrySignIn("root", "Taken-1"), "could not log you on"));

    // Root changes its own.
    SignIn("root", "Secret-1");
    Send("module=updatepassword&function=edit&UserLogin.Id=1&%24%2ACurrentPassword=Secret-1"
         "&%24%2AUserLogin.Password=Chosen-1&%24%2ARetypePassword=Chosen-1");
    EXPECT_FALSE(Has(TrySignIn("root", "Chosen-1"), "could not log you on"));
}

TEST_P(E2eSessionRights, AUserWhoMustChangeThePasswordReachesOnlyThePasswordPage) {
    Db().Exec(u"UPDATE Login SET ForcePasswordChange = 1 WHERE UserId = 3");
    SignIn("olga", "Secret-3");
    const std::string held = "Please choose a new password before you go on.";
    const char* requests[] = {
        "module=updatepassword&function=edit&donothing=admin%2Fusers",
        "nextpage=admin%2Fusers",
        "module=changeproxy&function=add&%2ASubstituteUsers.SubstituteUserId=2"
        "&SubstituteUsers.FullAccess=1&nextpage=admin%2Fusers",
        // A refused change whose error page is empty, so that the chain would go on.
        "module=updatepassword&function=edit&UserLogin.Id=3&errorpage="
        "&module1=updateuseremail&UserLogin.Email=olga%40example.com&UserLogin.ExternalEmail=",
        // Another user's password.
        "module=updatepassword&function=edit&UserLogin.Id=2&%24%2ACurrentPassword=Secret-3"
        "&%24%2AUserLogin.Password=Taken-1&%24%2ARetypePassword=Taken-1&nextpage=admin%2Fusers",
        "statusgif=1",
    };
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        const Response answer = Send(request);
        EXPECT_TRUE(Has(answer, held)) << answer.body;
        EXPECT_TRUE(Has(answer, "name=\"$*CurrentPassword\"")) << answer.body;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SubstituteUsers"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM UserInfo WHERE Email = 'olga@example.com'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Login WHERE UserId = 2 AND Password LIKE '$a1$%'"), 0);

    // The change itself goes through, and with it the hold ends.
    const Response changed = Send("module=updatepassword&function=edit&UserLogin.Id=3"
                                  "&errorpage=password&nextpage=main"
                                  "&%24%2ACurrentPassword=Secret-3"
                                  "&%24%2AUserLogin.Password=Chosen-3"
                                  "&%24%2ARetypePassword=Chosen-3");
    EXPECT_FALSE(Has(changed, held)) << changed.body;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Login WHERE UserId = 3 AND ForcePasswordChange = 0"), 1);
    EXPECT_TRUE(Has(Get("nextpage=substitutes"), "[olga|0|"));
}

TEST_P(E2eSessionRights, AHeldUserSignsOutWithoutReachingAnotherPage) {
    Db().Exec(u"UPDATE Login SET ForcePasswordChange = 1 WHERE UserId = 3");
    SignIn("olga", "Secret-3");
    const Response out = Send("module=logout&donothing=admin%2Fusers");
    EXPECT_TRUE(Has(out, "name=\"userpass\"")) << out.body;
    EXPECT_FALSE(Has(out, ">olga<")) << out.body;
}

INSTANTIATE_TEST_SUITE_P(Products, E2eSessionRights,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
