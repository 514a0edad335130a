// The user pages through the server program on both products: the administrator adds a user
// (and is refused a short password, a mass edit that makes a user his own supervisor and
// overlapping supervisor periods); the new user must change the initial password at the first
// sign-in, and a wrong current password is refused. The form gives a user an overtime rule.
#include "pages/E2eCompanyPages.h"

#include <regex>

using namespace e2e;

class E2eUserEditor : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped())
            return;
        // Olga was inserted with her Id: new users' Ids come after hers.
        if (GetParam() == Product::PostgreSQL)
            Db().Exec(u"ALTER TABLE UserInfo ALTER COLUMN Id RESTART WITH 100");
    }
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // The user form's add, with the password and the employee's role.
    Response AddUser(const std::string& login, const std::string& password) {
        return Send("module=updateuser&function=add&nextpage=admin%2Fusers&errorpage=admin%2Fuser"
                    "&UserLogin.FirstName=Nora&%2AUserLogin.LastName=New&%2AUserLogin.LoginName=" +
                    login + "&%24UserLogin.Password=" + password +
                    "&UserRole.RoleId=&UserRole.RoleId2=2");
    }
    std::string IdOf(const std::string& login) {
        return std::to_string(
            Db().Exec(Wide("SELECT UserId FROM Login WHERE LoginName = '" + login + "'")));
    }
};

TEST_P(E2eUserEditor, AdministratorsAddUsersAndAreRefusedWhatCannotBe) {
    SignInAsAdministrator();
    const Response list = Get("nextpage=admin%2Fusers&sort=-LoginName");
    EXPECT_EQ(list.status, "HTTP/1.1 200 OK") << list;
    EXPECT_TRUE(Has(list, ">olga<")) << list.body;
    const Response form = Get("nextpage=admin%2Fuser");
    EXPECT_TRUE(Has(form, "name=\"$UserLogin.Password\"")) << form.body;
    EXPECT_TRUE(Has(form, "name=\"UserRole.RoleId2\"")) << form.body;

    // Too short: the form again, on the password field, and nothing stored.
    const Response tooShort = AddUser("nora", "abc");
    EXPECT_TRUE(Has(tooShort, "Password must be at least 6 characters.")) << tooShort.body;
    EXPECT_FALSE(Has(tooShort, "abc\"")) << tooShort.body;
    EXPECT_EQ(Count("FROM Login WHERE LoginName = 'nora'"), 0);

    // Added: stored in the salted form, marked for a change at the first sign-in.
    const Response added = AddUser("nora", "Initial-1");
    EXPECT_TRUE(Has(added, ">nora<")) << added.body;
    EXPECT_EQ(Count("FROM Login WHERE LoginName = 'nora' AND Password LIKE '$a1$%' AND "
                    "ForcePasswordChange = 1"),
              1);
    const std::string nora = IdOf("nora");
    const Response edit = Get("nextpage=admin%2Fuser&id=" + nora);
    EXPECT_TRUE(Has(edit, "value=\"nora\"")) << edit.body;
    EXPECT_TRUE(Has(edit, "name=\"UserRole.RoleId2\" value=\"2\" checked")) << edit.body;

    // A mass edit that would make Olga her own supervisor changes nobody.
    const Response mass = Send("module=updateuser&function=massedit&nextpage=admin%2Fusers"
                               "&errorpage=admin%2Fusermassedit&MassEdit.UserList=" +
                               nora + "%2C3&UserHierarchy.SupervisorId=3&UserLogin.Disabled=1");
    EXPECT_TRUE(Has(mass, "This change would make one of the users their own supervisor."))
        << mass.body;
    EXPECT_EQ(Count("FROM UserInfo WHERE Disabled = 1"), 0);

    // Supervisor periods that overlap are refused on the second start date.
    const Response overlap =
        Send("module=updatesupervisorhistory&nextpage=admin%2Fsupervisors&userid=" + nora +
             "&lastrow=2&StartDate1=&EndDate1=2026-03-01&Supervisor1=3"
             "&StartDate2=2026-03-01&EndDate2=&Supervisor2=2");
    EXPECT_TRUE(Has(overlap, "Supervisors cannot have overlapping date ranges.")) << overlap.body;
    EXPECT_EQ(Count("FROM UserHierarchy"), 0);
    const Response history =
        Send("module=updatesupervisorhistory&nextpage=admin%2Fsupervisors&userid=" + nora +
             "&lastrow=2&StartDate1=&EndDate1=2026-02-28&Supervisor1=3"
             "&StartDate2=2026-03-01&EndDate2=&Supervisor2=2");
    EXPECT_FALSE(Has(history, "class=\"error\"")) << history.body;
    EXPECT_EQ(Count("FROM UserHierarchy WHERE UserId = " + nora), 2);
    EXPECT_TRUE(Has(history, "name=\"StartDate2\"")) << history.body;
}

TEST_P(E2eUserEditor, ANewUserMustReplaceTheInitialPasswordAndKnowTheCurrentOne) {
    SignInAsAdministrator();
    AddUser("nora", "Initial-1");
    ASSERT_EQ(Count("FROM Login WHERE LoginName = 'nora'"), 1);
    const std::string nora = IdOf("nora");

    SignIn("nora", "Initial-1");
    const Response main = Get("nextpage=main");
    EXPECT_TRUE(Has(main, "Please choose a new password before you go on.")) << main.body;
    EXPECT_TRUE(Has(main, "name=\"$*CurrentPassword\"")) << main.body;

    const std::string change = "module=updatepassword&function=edit&nextpage=main"
                               "&errorpage=password&UserLogin.Id=" +
                               nora;
    const Response wrong = Send(change + "&%24%2ACurrentPassword=Wrong-1"
                                         "&%24%2AUserLogin.Password=Chosen-1"
                                         "&%24%2ARetypePassword=Chosen-1");
    EXPECT_TRUE(Has(wrong, "Incorrect current password.")) << wrong.body;
    EXPECT_EQ(Count("FROM Login WHERE LoginName = 'nora' AND ForcePasswordChange = 1"), 1);

    // Another user's password is not hers to change.
    const Response other = Send("module=updatepassword&function=edit&nextpage=main"
                                "&errorpage=password&UserLogin.Id=3"
                                "&%24%2ACurrentPassword=Initial-1"
                                "&%24%2AUserLogin.Password=Taken-1"
                                "&%24%2ARetypePassword=Taken-1");
    EXPECT_TRUE(Has(other, "Permission denied.")) << other.body;

    const Response changed = Send(change + "&%24%2ACurrentPassword=Initial-1"
                                           "&%24%2AUserLogin.Password=Chosen-1"
                                           "&%24%2ARetypePassword=Chosen-1");
    EXPECT_FALSE(Has(changed, "class=\"error\"")) << changed.body;
    EXPECT_FALSE(Has(changed, "Please choose a new password")) << changed.body;
    EXPECT_EQ(Count("FROM Login WHERE LoginName = 'nora' AND ForcePasswordChange = 0"), 1);
    const Response after = Get("nextpage=main");
    EXPECT_FALSE(Has(after, "Please choose a new password")) << after.body;
    SignIn("nora", "Chosen-1");
}

// The overtime rule chosen on a new user's form holds for all time; the user's form shows it
// chosen, and choosing none there ends it.
TEST_P(E2eUserEditor, TheUserFormGivesAndTakesTheOvertimeRule) {
    SignInAsAdministrator();
    Db().Exec(u"INSERT INTO OvertimeRule (Id, Name, Enabled, TemplateType) VALUES "
              u"(30, 'Weekly', 1, 2)");
    const Response form = Get("nextpage=admin%2Fuser");
    EXPECT_TRUE(Has(form, "name=\"OvertimeRule.RuleId\"><option value=\"\">None</option>"))
        << form.body;
    EXPECT_TRUE(Has(form, "<option value=\"30\">Weekly</option>")) << form.body;

    const Response added = Send(
        "module=updateuser&function=add&nextpage=admin%2Fusers&errorpage=admin%2Fuser"
        "&%2AUserLogin.LastName=New&%2AUserLogin.LoginName=nora&%24UserLogin.Password=Initial-1"
        "&UserRole.RoleId=&UserRole.RoleId2=2&OvertimeRule.RuleId=30");
    EXPECT_FALSE(Has(added, "class=\"error\"")) << added.body;
    const std::string nora = IdOf("nora");
    EXPECT_EQ(Count("FROM UserOvertimeRule WHERE UserId = " + nora +
                    " AND OvertimeRuleId = 30 AND EffectiveDate < '1950-01-01' AND "
                    "EndDate > '2099-01-01'"),
              1);
    const Response edit = Get("nextpage=admin%2Fuser&id=" + nora);
    EXPECT_TRUE(Has(edit, "<option value=\"30\" selected>Weekly</option>")) << edit.body;

    const Response ended = Send("module=updateuser&function=edit&nextpage=admin%2Fusers"
                                "&errorpage=admin%2Fuser&UserLogin.Id=" +
                                nora +
                                "&%2AUserLogin.LastName=New&%2AUserLogin.LoginName=nora"
                                "&UserRole.RoleId=&UserRole.RoleId2=2&OvertimeRule.RuleId=");
    EXPECT_FALSE(Has(ended, "class=\"error\"")) << ended.body;
    EXPECT_EQ(Count("FROM UserOvertimeRule WHERE UserId = " + nora), 0);
    const Response none = Get("nextpage=admin%2Fuser&id=" + nora);
    EXPECT_TRUE(Has(none, "<option value=\"30\">Weekly</option>")) << none.body;

    const std::regex unresolved("#[A-Za-z_][A-Za-z0-9_.:']*#");
    for (const Response& page : {form, edit, none}) {
        std::smatch found;
        EXPECT_FALSE(std::regex_search(page.body, found, unresolved)) << found.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Products, E2eUserEditor,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
