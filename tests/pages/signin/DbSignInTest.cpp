// Sign-in, password check, sign-out, acting for a substitute and first-run setup on a new
// company database of both products, through a stand-in page worker that records the page
// variables, the session renewals and the remembered login.
#include "app/AppTestSupport.h"

#include "app/VLoginThrottle.h"
#include "app/VUserContext.h"
#include "base/Md5.h"
#include "base/VTsException.h"
#include "business/configuration/VBLSecretBox.h"
#include "business/people/VBLPassword.h"
#include "business/people/VBLRememberedLogin.h"
#include "pages/host/IPageModuleHost.h"
#include "pages/signin/VSetupModule.h"
#include "pages/signin/VSignInModules.h"

#include <map>

using Vantrel::String;

namespace {

std::string Narrow(const String& text) {
    return Vantrel::WideToUtf8(text.GetText()).GetText();
}

class StandInWorker : public IPageModuleHost {
public:
    StandInWorker(VSystemContext* context, ISQLDatabase* database)
        : m_context(context), m_database(database) {
        NewSession();
    }
    const String* GetFormValue(const char16_t* name) override {
        auto found = form.find(std::u16string(name));
        if (found == form.end())
            return nullptr;
        m_value = String(found->second.c_str());
        return &m_value;
    }
    void SetVariable(const String& name, const String& value) override {
        variables[Narrow(name)] = Narrow(value);
    }
    VUserContext* GetUserContext() override { return session.get(); }
    VSystemContext* GetSystemContext() override { return m_context; }
    ISQLDatabase* GetDatabase() override { return m_database; }
    int GetThreadIndex() override { return 0; }
    void RenewSession() override {
        ended.push_back(std::move(session));
        NewSession();
        ++renewals;
    }
    void RememberLogin(const String& loginName) override {
        remembered.push_back(Narrow(loginName));
    }
    String GetUserAgent() override { return String(u"TestAgent/1.0"); }
    VLoginThrottle& GetLoginThrottle() override { return throttle; }
    std::string GetClientAddress() override { return client; }

    // A new request: the form and the variables start empty.
    void Post(std::map<std::u16string, std::u16string> fields) {
        form = std::move(fields);
        variables.clear();
    }
    std::string Var(const std::string& name) {
        auto found = variables.find(name);
        return found == variables.end() ? "<unset>" : found->second;
    }

    std::map<std::u16string, std::u16string> form;
    std::map<std::string, std::string> variables;
    std::unique_ptr<VUserContext> session;
    std::vector<std::unique_ptr<VUserContext>> ended;
    std::vector<std::string> remembered;
    int renewals = 0;
    VLoginThrottle throttle;
    std::string client = "192.0.2.1";

private:
    void NewSession() {
        static int next = 0;
        char id[33];
        std::snprintf(id, sizeof id, "%032X", ++next);
        session = std::make_unique<VUserContext>(nullptr, Vantrel::Utf8ToWide(id), nullptr);
        session->BindDatabase(m_context, 0);
    }
    VSystemContext* m_context;
    ISQLDatabase* m_database;
    String m_value;
};

constexpr const char* couldNotLogOn =
    "The system could not log you on. \n\nMake sure your user name is correct, then type your "
    "password again. \n\nNote: Letters in passwords must be typed using the correct case.";

} // namespace

class SignInTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        // Users 3 "clerk" (an employee), 4 "nobody" (no role), 5 "gone" (disabled, employee).
        for (const char16_t* row :
             {u"3, 'Carl', 'Clerk', 0", u"4, 'Nora', 'Body', 0", u"5, 'Gina', 'Gone', 1"})
            database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                           u"ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) VALUES (" +
                           std::u16string(row) + u", '', '', '1899-12-31', '2100-01-01', '', 1)");
        for (const char16_t* row : {u"3, 'clerk'", u"4, 'nobody'", u"5, 'gone'"})
            database->Exec(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                           u"PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (" +
                           std::u16string(row) + u", '', '2100-01-01', '2100-01-01', 0, 0)");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2), (5, 2)");
        Start();
        worker = std::make_unique<StandInWorker>(context.get(), db);
        // The server's key, with which the remembered login name is signed.
        const unsigned char key[VBLSecretBox::KeySize] = {7, 1, 8};
        VBLSecretBox::InstallKey(key);
    }
    void TearDown() override {
        VBLSecretBox::RemoveKey();
        worker.reset();
        ContextTest::TearDown();
    }

    // Stores the password of the login in the current form.
    void SetPassword(const char16_t* login, const char16_t* password) {
        VSQLRowSet rows(db, u"Login");
        rows.Select(WhereEqual(u"LoginName", VSQLChar::VSQLCharFromValue(login)));
        ASSERT_EQ(rows.GetRowCount(), 1);
        rows.GetRow(0).GetField(u"Password").SetValue(MakeStoredPassword(String(password)));
        rows.Update();
    }
    String StoredPassword(const char16_t* login) {
        VSQLRowSet rows(context->GetProxy(1), u"Login");
        rows.Select(WhereEqual(u"LoginName", VSQLChar::VSQLCharFromValue(login)));
        return rows.GetRowCount() == 1 ? rows.GetRow(0).GetField(u"Password").ValueString()
                                       : String();
    }
    std::string SignIn(const char16_t* login, const char16_t* password) {
        worker->Post({{u"userid", login}, {u"userpass", password}});
        return Narrow(VSignInModules::Login(*worker));
    }
    std::string Setup(std::map<std::u16string, std::u16string> form) {
        worker->Post(std::move(form));
        return Narrow(VSetupModule::Setup(*worker));
    }

    std::unique_ptr<StandInWorker> worker;
};

TEST_P(SignInTest, FirstRunSetupSetsTheBuiltInPasswordsOnceAndNeverEchoesThem) {
    // Nobody signs in before the setup: the built-in accounts have no password.
    EXPECT_EQ(SignIn(u"admin", u""), "login");
    EXPECT_EQ(SignIn(u"admin", u"anything"), "login");
    EXPECT_EQ(worker->Var("_error"), couldNotLogOn);

    EXPECT_EQ(Setup({{u"passwords", u"1"}, {u"*AdminPassword", u"short"}}), "");
    EXPECT_EQ(worker->Var("_error"), "Password must be at least 6 characters long.");
    EXPECT_TRUE(StoredPassword(u"root").IsEmpty());

    EXPECT_EQ(Setup({{u"passwords", u"1"}, {u"*AdminPassword", u"Secret-1"}}), "login");
    EXPECT_EQ(worker->Var("loginname"), "admin");
    EXPECT_EQ(worker->Var("loginmessage"), "Use your 'admin' account password to log in.");
    EXPECT_EQ(worker->Var("AdminPassword"), "<unset>");
    for (const char16_t* login : {u"root", u"admin"}) {
        const String stored = StoredPassword(login);
        EXPECT_EQ(VerifyStoredPassword(stored, String(login), String(u"Secret-1")),
                  VBLPasswordMatch::Right);
        EXPECT_EQ(Narrow(stored).find("Secret"), std::string::npos);
    }

    // A repeat without a session is refused and changes nothing, preferences included.
    const String before = StoredPassword(u"root");
    EXPECT_EQ(Setup({{u"passwords", u"1"},
                     {u"*AdminPassword", u"Other-22"},
                     {u"usage", u"1"},
                     {u"SystemUse", u"Payroll"}}),
              "");
    EXPECT_EQ(worker->Var("_error"), "The initial password setup has already been completed.");
    EXPECT_EQ(StoredPassword(u"root"), before);
    EXPECT_EQ(StoredPreference(u"Module.Tasks"), "1");

    // The administrator, signed in, reaches the settings; the passwords stay as they are.
    EXPECT_EQ(SignIn(u"admin", u"Secret-1"), "jump");
    EXPECT_EQ(Setup({{u"usage", u"1"}, {u"SystemUse", u"project"}}), "");
    EXPECT_EQ(worker->Var("_error"), "<unset>");
    EXPECT_EQ(StoredPreference(u"Module.Tasks"), "1");
    EXPECT_EQ(StoredPreference(u"Module.Payroll"), "0");
    EXPECT_EQ(Setup({{u"passwords", u"1"}, {u"*AdminPassword", u"Other-22"}}), "");
    EXPECT_EQ(worker->Var("_error"), "The initial password setup has already been completed.");
    EXPECT_EQ(StoredPassword(u"root"), before);
}

TEST_P(SignInTest, SetupGroupsWriteTheirPreferences) {
    struct Case {
        std::map<std::u16string, std::u16string> form;
        std::vector<std::pair<const char16_t*, const char*>> expected;
    };
    const Case cases[] = {
        {{{u"usage", u""}, {u"SystemUse", u"Payroll"}},
         {{u"Module.Tasks", "0"}, {u"Module.Payroll", "1"}}},
        {{{u"usage", u""}, {u"SystemUse", u"both"}},
         {{u"Module.Tasks", "1"}, {u"Module.Payroll", "1"}}},
        {{{u"fullapprovals", u""}, {u"FullApprovals", u"1"}},
         {{u"SupervisorApprovalsTimesheet", "1"}, {u"SupervisorApprovalsExpense", "1"}}},
        {{{u"directapprovals", u""}, {u"DirectApprovals", u"Client"}},
         {{u"ProjectLeaderLineApprovalsTimesheet", "0"}, {u"ClientLineApprovalsExpense", "3"}}},
        // A line-approval choice that is already made stays.
        {{{u"lineapprovals", u""}, {u"LineApprovals", u"1"}},
         {{u"ProjectLeaderLineApprovalsTimesheet", "0"}, {u"ClientLineApprovalsTimesheet", "3"}}},
        {{{u"lineapprovals", u""}, {u"LineApprovals", u""}},
         {{u"ClientLineApprovalsTimesheet", "0"}, {u"ProjectLeaderLineApprovalsExpense", "0"}}},
        {{{u"lineapprovals", u""}, {u"LineApprovals", u"1"}},
         {{u"ClientLineApprovalsTimesheet", "3"}, {u"ProjectLeaderLineApprovalsExpense", "3"}}},
        {{{u"sequenceapprovals", u""}, {u"SequenceApprovals", u"ClientFirst"}},
         {{u"SequenceOfLineApprovalsTimesheet", "2"}, {u"SequenceOfLineApprovalsExpense", "2"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Setup(c.form), "");
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(StoredPreference(name), value) << Narrow(String(name));
    }
    // A marker without its value is refused, and nothing of the request is written.
    EXPECT_THROW(Setup({{u"usage", u""}, {u"SystemUse", u"Payroll"}, {u"sequenceapprovals", u""}}),
                 VTsHardException);
    EXPECT_EQ(StoredPreference(u"Module.Tasks"), "1");
    EXPECT_EQ(Narrow(context->GetSystemPreference(*db, u"Module.Tasks")), "1");
}

TEST_P(SignInTest, SignInChecksTheCredentialsBeforeItWritesAnything) {
    SetPassword(u"clerk", u"Right-pass");
    SetPassword(u"nobody", u"Right-pass");
    SetPassword(u"gone", u"Right-pass");
    SetPassword(u"root", u"Root-pass");
    struct Case {
        const char* what;
        std::map<std::u16string, std::u16string> form;
        const char* next;
        const char* error;
        bool signedIn;
    };
    const Case cases[] = {
        {"wrong password",
         {{u"userid", u"clerk"}, {u"userpass", u"right-pass"}},
         "login",
         couldNotLogOn,
         false},
        {"unknown login",
         {{u"userid", u"nemo"}, {u"userpass", u"Right-pass"}},
         "login",
         couldNotLogOn,
         false},
        {"no login name",
         {{u"userid", u""}, {u"userpass", u"x"}},
         "login",
         "Login Name not supplied",
         false},
        {"no password", {{u"userid", u"clerk"}}, "login", "Password not supplied", false},
        {"disabled user",
         {{u"userid", u"gone"}, {u"userpass", u"Right-pass"}},
         "login",
         "The login for this account has been disabled",
         false},
        {"no permissions",
         {{u"userid", u"nobody"}, {u"userpass", u"Right-pass"}},
         "login",
         "This account has no permissions",
         false},
        {"right password",
         {{u"userid", u"CLERK"}, {u"userpass", u"Right-pass"}, {u"SavePass", u"on"}},
         "jump",
         "<unset>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        worker->renewals = 0;
        worker->remembered.clear();
        worker->Post(c.form);
        EXPECT_EQ(Narrow(VSignInModules::Login(*worker)), c.next);
        EXPECT_EQ(worker->Var("_error"), c.error);
        EXPECT_EQ(worker->session->IsLoggedIn() != 0, c.signedIn);
        if (c.signedIn) {
            EXPECT_EQ(worker->renewals, 1);
            EXPECT_EQ(worker->Var("jumppage"), "main");
            EXPECT_EQ(worker->session->GetUserId(), 3u);
            EXPECT_EQ(Narrow(worker->session->GetLoginName()), "clerk");
            // The login name is remembered as stored, signed; never the password.
            ASSERT_EQ(worker->remembered.size(), 1u);
            EXPECT_EQ(Narrow(VBLRememberedLogin::NameOf(
                          Vantrel::Utf8ToWide(worker->remembered[0].c_str()))),
                      "clerk");
        } else if (std::string(c.error) != "This account has no permissions") {
            EXPECT_EQ(worker->renewals, 0);
            EXPECT_TRUE(worker->remembered.empty());
        }
    }
    // One usage row for the one sign-in that got through.
    VSQLRowSet usage(context->GetProxy(1), u"UsageStatistics");
    usage.Select(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(3u)));
    ASSERT_EQ(usage.GetRowCount(), 1);
    EXPECT_EQ(Narrow(usage.GetRow(0).GetField(u"AgentString").ValueString()), "TestAgent/1.0");

    // The root user signs in even when disabled.
    database->Exec(u"UPDATE UserInfo SET Disabled = 1 WHERE Id = 1");
    EXPECT_EQ(SignIn(u"root", u"Root-pass"), "jump");
    EXPECT_TRUE(worker->session->IsRootUser());

    // Without the sign-in page nobody signs in by form.
    database->Exec(u"UPDATE SystemPreferences SET PreferenceValue = '0' WHERE Name = "
                   u"'LoginPageEnabled'");
    context->ClearPreferenceCache();
    EXPECT_EQ(SignIn(u"clerk", u"Right-pass"), "login");
    EXPECT_EQ(worker->Var("_error"), "The system could not log you on.");
}

TEST_P(SignInTest, RepeatedFailuresOfOneNameAreRefusedUncheckedForAWhile) {
    SetPassword(u"clerk", u"Right-pass");
    SetPassword(u"nobody", u"Right-pass");
    worker->client = "203.0.113.9";
    for (int i = 0; i < VLoginThrottle::freeAttempts; ++i)
        EXPECT_EQ(SignIn(u"clerk", u"guess"), "login");
    EXPECT_EQ(SignIn(u"Clerk", u"Right-pass"), "login");
    EXPECT_EQ(worker->Var("_error"), couldNotLogOn);
    // Another name is not slowed down.
    EXPECT_EQ(SignIn(u"nobody", u"Right-pass"), "login");
    EXPECT_EQ(worker->Var("_error"), "This account has no permissions");
    // Nor is the user signing in from another address.
    worker->client = "198.51.100.20";
    EXPECT_EQ(SignIn(u"clerk", u"Right-pass"), "jump");
}

TEST_P(SignInTest, EveryRefusedPasswordCostsOnePasswordHashWhetherTheNameExistsOrNot) {
    SetPassword(u"clerk", u"Right-pass");
    // "nobody" keeps the old stored form.
    database->Exec(
        u"UPDATE Login SET Password = '" +
        std::u16string(
            Vantrel::AnsiToWide(Vantrel::ComputeMD5HexWide(u"nobodyOld-pass")).GetView()) +
        u"' WHERE UserId = 4");
    UnknownLoginStoredPassword(); // made once, before the counting
    const struct {
        const char16_t* login;
        const char16_t* module;
    } cases[] = {{u"clerk", u"login"},  {u"nemo", u"login"},  {u"nobody", u"login"},
                 {u"clerk", u"verify"}, {u"nemo", u"verify"}, {u"nobody", u"verify"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(String(c.login)) + " " + Narrow(String(c.module)));
        const uint64_t before = PasswordHashCount();
        if (String(c.module) == u"login") {
            EXPECT_EQ(SignIn(c.login, u"wrong"), "login");
            EXPECT_EQ(worker->Var("_error"), couldNotLogOn);
        } else {
            worker->Post({{u"UserId", c.login}, {u"Password", u"wrong"}});
            VSignInModules::VerifyUser(*worker);
            EXPECT_EQ(worker->Var("validuser"), "0");
        }
        EXPECT_EQ(PasswordHashCount() - before, 1u);
    }
}

TEST_P(SignInTest, VerifyUserChecksTheStoredLoginWithoutSigningIn) {
    SetPassword(u"clerk", u"Right-pass");
    // An old stored digest (MD5 of login name and password) still verifies.
    database->Exec(
        u"UPDATE Login SET Password = '" +
        std::u16string(
            Vantrel::AnsiToWide(Vantrel::ComputeMD5HexWide(u"nobodyOld-pass")).GetView()) +
        u"' WHERE UserId = 4");
    const struct {
        const char16_t* login;
        const char16_t* password;
        const char* valid;
    } cases[] = {{u"clerk", u"Right-pass", "1"},
                 {u"clerk", u"wrong", "0"},
                 {u"nemo", u"Right-pass", "0"},
                 {u"NOBODY", u"Old-pass", "1"},
                 {u"", u"", "0"}};
    for (const auto& c : cases) {
        worker->Post({{u"UserId", c.login}, {u"Password", c.password}});
        EXPECT_EQ(Narrow(VSignInModules::VerifyUser(*worker)), "");
        EXPECT_EQ(worker->Var("validuser"), c.valid) << Narrow(String(c.login));
        EXPECT_FALSE(worker->session->IsLoggedIn());
    }
}

TEST_P(SignInTest, SubstituteActsForAnotherUserAndReturns) {
    SetPassword(u"clerk", u"Right-pass");
    SetPassword(u"nobody", u"Right-pass");
    // Nora (4) is Carl's (3) substitute today, for timesheets only.
    database->Exec(u"INSERT INTO SubstituteUsers (UserId, SubstituteUserId, StartDate, EndDate, "
                   u"TimesheetAccess, ExpenseAccess, ApprovalsAccess, FullAccess, "
                   u"TimesheetNotify, ExpenseNotify, ApprovalsNotify, FullNotify) VALUES "
                   u"(3, 4, '1899-12-31', '2100-01-01', 1, 0, 0, 0, 0, 0, 0, 0)");
    database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (4, 2)");
    // An active substitute lands on the page that picks whom to act for.
    EXPECT_EQ(SignIn(u"nobody", u"Right-pass"), "proxy");

    worker->Post({{u"UserId", u"5"}});
    EXPECT_EQ(Narrow(VSignInModules::Proxy(*worker)), "");
    EXPECT_EQ(worker->Var("_error"), "You have not been assigned to substitute for that user");

    worker->Post({{u"UserId", u"3"}});
    EXPECT_EQ(Narrow(VSignInModules::Proxy(*worker)), "jump");
    VUserContext& session = *worker->session;
    EXPECT_EQ(session.GetUserId(), 3u);
    EXPECT_TRUE(session.IsProxy());
    EXPECT_EQ(session.GetProxyId(), 4u);
    EXPECT_TRUE(session.HasPermission(String(u"TimesheetMenu")));
    EXPECT_FALSE(session.HasPermission(String(u"ExpenseMenu")));

    worker->Post({{u"UserId", u"4"}});
    EXPECT_EQ(Narrow(VSignInModules::Proxy(*worker)), "jump");
    EXPECT_EQ(session.GetUserId(), 4u);
    EXPECT_FALSE(session.IsProxy());
    EXPECT_TRUE(session.HasPermission(String(u"ExpenseMenu")));

    // The root user acts for nobody.
    SetPassword(u"root", u"Root-pass");
    EXPECT_EQ(SignIn(u"root", u"Root-pass"), "jump");
    worker->Post({{u"UserId", u"3"}});
    EXPECT_EQ(Narrow(VSignInModules::Proxy(*worker)), "");
    EXPECT_EQ(worker->Var("_error"), "Super-user cannot be a substitute user");
}

TEST_P(SignInTest, LogoutEndsTheSession) {
    SetPassword(u"clerk", u"Right-pass");
    ASSERT_EQ(SignIn(u"clerk", u"Right-pass"), "jump");
    VUserContext* signedIn = worker->session.get();
    for (const auto& [posted, next] : {std::pair{u"JumpHtml", "jumphtml"}, {u"", "login"}}) {
        worker->Post({{u"nextpage", posted}});
        EXPECT_EQ(Narrow(VSignInModules::Logout(*worker)), next);
        EXPECT_EQ(worker->Var("logout"), "1");
    }
    EXPECT_FALSE(signedIn->IsLoggedIn());
    EXPECT_TRUE(signedIn->IsExpireNow());
}

INSTANTIATE_TEST_SUITE_P(Products, SignInTest,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
