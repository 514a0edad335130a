// The password reset by a mailed link on a new company database of both products, through a
// stand-in page worker without a signed-in user: who gets a link, and what a link may do.
#include "app/AppTestSupport.h"

#include "business/base/VBLClock.h"
#include "business/configuration/VBLSecretBox.h"
#include "business/people/VBLPassword.h"
#include "business/people/VBLPasswordResetToken.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "pages/AdminModuleStandIn.h"
#include "pages/signin/VPasswordModules.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

namespace {

constexpr unsigned char kKey[VBLSecretBox::KeySize] = {7, 1, 7, 1, 7};
constexpr unsigned char kOtherKey[VBLSecretBox::KeySize] = {9, 9, 9};
constexpr const char* kLinkStart = "https://t.example/acme/zq.exe?nextpage=resetpassword&token=";

} // namespace

class PasswordResetTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        VBLSecretBox::InstallKey(kKey);
        database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                       u"('OrvaneURL', 'https://t.example/acme/')");
        // olga may reset; the others may not, each for one reason.
        AddUser(3, u"olga", u"olga@example.com", 0, 0, Stored(u"Secret-3"));
        AddUser(4, u"dora", u"dora@example.com", 1, 0, Stored(u"Secret-4"));
        AddUser(5, u"nomail", u"", 0, 0, Stored(u"Secret-5"));
        AddUser(6, u"fixed", u"fixed@example.com", 0, 1, Stored(u"Secret-6"));
        AddUser(7, u"dom", u"dom@example.com", 0, 0, u"\\\\\\\\CORP");
        database->Exec(u"UPDATE Login SET ForcePasswordChange = 1 WHERE UserId = 3");
        Start();
        host = std::make_unique<AdminModuleStandIn>(context.get(), db, 0);
    }
    void TearDown() override {
        host.reset();
        VBLSecretBox::RemoveKey();
        ContextTest::TearDown();
    }
    static std::u16string Stored(const char16_t* password) {
        return std::u16string(MakeStoredPassword(String(password)).GetView());
    }
    void AddUser(int id, const std::u16string& login, const std::u16string& email, int disabled,
                 int fixed, const std::u16string& stored) {
        const std::u16string n = Decimal(id);
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                       u"ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) VALUES (" +
                       n + u", 'Ann', 'O<Neil', " + Decimal(disabled) + u", '" + email +
                       u"', '', '1899-12-31', '2100-01-01', '', 1)");
        database->Exec(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                       u"PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (" +
                       n + u", '" + login + u"', '" + stored +
                       u"', '2100-01-01', '2100-01-01', 0, " + Decimal(fixed) + u")");
    }
    static std::u16string Decimal(int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    }
    std::string Run(const Fields& fields) {
        host->Post(fields);
        return FormModuleStandIn::Narrow(VPasswordModules::ResetPassword(*host));
    }
    std::string StoredOf(int userId) {
        VSQLRowSet rows(db, u"Login");
        rows.Select(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(userId)));
        return FormModuleStandIn::Narrow(rows.GetRow(0).GetField(u"Password").ToString());
    }
    std::string LoginColumnForce() {
        return std::to_string(
            database->Exec(u"SELECT ForcePasswordChange FROM Login WHERE UserId = 3"));
    }
    // Asks for olga's link; the token it carries.
    std::u16string RequestToken() {
        host->notifications.clear();
        EXPECT_EQ(Run({{u"userId", u"olga"}}), "login");
        if (host->notifications.size() != 1)
            return u"";
        const std::string link = host->notifications[0].text["$LINK"];
        const std::string token = link.substr(std::string(kLinkStart).size());
        return std::u16string(token.begin(), token.end());
    }
    std::string Reset(const std::u16string& token, const char16_t* password,
                      const char16_t* retyped) {
        return Run({{u"token", token},
                    {u"$*UserLogin.Password", password},
                    {u"$*RetypePassword", retyped}});
    }

    std::unique_ptr<AdminModuleStandIn> host;
};

TEST_P(PasswordResetTest, EveryRequestGetsTheSameAnswerAndOnlyAUsableLoginALink) {
    // Every name but olga's: unknown, disabled, without an address, not allowed to change
    // the password, signing in through a domain.
    for (const char16_t* name : {u"olga", u"nobody", u"dora", u"nomail", u"fixed", u"dom"}) {
        SCOPED_TRACE(FormModuleStandIn::Narrow(String(name)));
        host->notifications.clear();
        EXPECT_EQ(Run({{u"userId", name}}), "login");
        EXPECT_EQ(host->Var("passwordresetsent"), "1");
        EXPECT_EQ(host->Var("_error"), "<unset>");
        EXPECT_EQ(host->Var("loginname"), FormModuleStandIn::Narrow(String(name)));
        EXPECT_EQ(host->notifications.size(), std::u16string_view(name) == u"olga" ? 1u : 0u);
    }
    // The link goes to olga, with her names, and nothing was changed by asking.
    host->notifications.clear();
    Run({{u"userId", u"olga"}});
    ASSERT_EQ(host->notifications.size(), 1u);
    const AdminModuleStandIn::Notification& sent = host->notifications[0];
    EXPECT_EQ(sent.type, 31);
    EXPECT_EQ(sent.userId, 3u);
    EXPECT_EQ(sent.text.at("$LINK").rfind(kLinkStart, 0), 0u) << sent.text.at("$LINK");
    EXPECT_EQ(sent.text.at("$LOGIN"), "olga");
    EXPECT_EQ(sent.text.at("$NAME"), "O<Neil, Ann");
    EXPECT_EQ(LoginColumnForce(), "1");

    host->notifications.clear();
    EXPECT_EQ(Run({{u"userId", u""}}), "login");
    EXPECT_EQ(host->Var("_error"), "Login Name not supplied");
    EXPECT_EQ(host->Var("passwordresetsent"), "<unset>");
    EXPECT_TRUE(host->notifications.empty());
}

TEST_P(PasswordResetTest, ALinkSetsAPasswordThatKeepsTheRulesOnceOnly) {
    const VBLFixedClock clock(sql_datetime(2026, 5, 4, 10, 0, 0));
    const VBLClockOverride fixed(clock);
    const std::u16string token = RequestToken();
    ASSERT_FALSE(token.empty());
    const std::string before = StoredOf(3);

    struct Refused {
        const char16_t* password;
        const char16_t* retyped;
        const char* error;
    };
    for (const Refused& c : {
             Refused{u"", u"", "All required fields have not been entered. @UserLogin.Password"},
             Refused{u"abcde", u"abcde",
                     "Password must be at least 6 characters. @UserLogin.Password"},
             Refused{u"OLGA", u"OLGA",
                     "Password must be at least 6 characters. @UserLogin.Password"},
             Refused{u"Olga", u"Olga",
                     "Password must be at least 6 characters. @UserLogin.Password"},
             Refused{u"new-secret", u"", "Must re-type new password. @RetypePassword"},
             Refused{u"new-secret", u"NEW-SECRET",
                     "Data typed into the New Password and Re-type Password fields must match. "
                     "@RetypePassword"},
         }) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Reset(token, c.password, c.retyped), "resetpassword");
        EXPECT_EQ(host->Var("_error") + " @" + host->Var("_errorfield"), c.error);
        EXPECT_EQ(StoredOf(3), before);
    }
    // A long password equal to the login name in other letters is refused too.
    database->Exec(u"UPDATE Login SET LoginName = 'olga.owner' WHERE UserId = 3");
    EXPECT_EQ(Reset(token, u"OLGA.OWNER", u"OLGA.OWNER"), "resetpassword");
    EXPECT_EQ(host->Var("_error"), "Password cannot be the same as Login Name.");
    database->Exec(u"UPDATE Login SET LoginName = 'olga' WHERE UserId = 3");

    EXPECT_EQ(Reset(token, u"new-secret", u"new-secret"), "login");
    EXPECT_EQ(host->Var("loginmessage"), "Your password has been reset successfully.");
    EXPECT_EQ(host->Var("loginname"), "olga");
    EXPECT_EQ(VerifyStoredPassword(String(Vantrel::Utf8ToWide(StoredOf(3).c_str())),
                                   String(u"olga"), String(u"new-secret")),
              VBLPasswordMatch::Right);
    EXPECT_EQ(LoginColumnForce(), "0");

    // Used once: the second time changes nothing.
    const std::string after = StoredOf(3);
    EXPECT_EQ(Reset(token, u"other-secret", u"other-secret"), "login");
    EXPECT_EQ(host->Var("resetlinkinvalid"), "1");
    EXPECT_EQ(host->Var("loginmessage"), "<unset>");
    EXPECT_EQ(StoredOf(3), after);
}

TEST_P(PasswordResetTest, LinksThatExpiredWereChangedOrSignedElsewhereChangeNothing) {
    VBLFixedClock clock(sql_datetime(2026, 5, 4, 10, 0, 0));
    const VBLClockOverride fixed(clock);
    const std::u16string token = RequestToken();
    ASSERT_FALSE(token.empty());
    const std::string before = StoredOf(3);
    const time_t now = clock.GetNow().ToTimeT();

    std::u16string tampered = token;
    tampered[10] = tampered[10] == u'A' ? u'B' : u'A';
    VBLSecretBox::InstallKey(kOtherKey);
    const std::u16string otherKey(
        VBLPasswordResetToken::Make(3, String(Vantrel::Utf8ToWide(before.c_str())), now + 600)
            .GetView());
    VBLSecretBox::InstallKey(kKey);
    // Signed for another user's password, with olga's Id put in.
    const std::u16string forDora(
        VBLPasswordResetToken::Make(3, String(Vantrel::Utf8ToWide(StoredOf(4).c_str())), now + 600)
            .GetView());
    struct Case {
        const char* what;
        std::u16string token;
        int64_t later;
    };
    for (const Case& c : {Case{"expired", token, VBLPasswordResetToken::lifetimeSeconds},
                          Case{"tampered", tampered, 0}, Case{"other key", otherKey, 0},
                          Case{"other password", forDora, 0}, Case{"empty", u"", 0},
                          Case{"not a token", u"olga", 0}}) {
        SCOPED_TRACE(c.what);
        clock.Set(sql_datetime(2026, 5, 4, 10, 0, 0));
        clock.Advance(0, c.later);
        EXPECT_EQ(Reset(c.token, u"new-secret", u"new-secret"), "login");
        EXPECT_EQ(host->Var("resetlinkinvalid"), "1");
        EXPECT_EQ(StoredOf(3), before);
    }
    // A second before the hour is up the link still works.
    clock.Advance(0, VBLPasswordResetToken::lifetimeSeconds - 1);
    EXPECT_EQ(Reset(token, u"new-secret", u"new-secret"), "login");
    EXPECT_EQ(host->Var("loginmessage"), "Your password has been reset successfully.");
}

TEST_P(PasswordResetTest, ManyRequestsForOneNameSendFewLinks) {
    // A name of its own per product: the count of requests lives as long as the process.
    const std::u16string name = GetParam() == Product::SQLite ? u"paula" : u"pauline";
    AddUser(8, name, u"paula@example.com", 0, 0, Stored(u"Secret-8"));
    std::vector<size_t> sent;
    for (int i = 0; i < 6; ++i) {
        host->notifications.clear();
        EXPECT_EQ(Run({{u"userId", name}}), "login");
        EXPECT_EQ(host->Var("passwordresetsent"), "1");
        sent.push_back(host->notifications.size());
    }
    EXPECT_EQ(sent, (std::vector<size_t>{1, 1, 1, 1, 1, 0}));
}

INSTANTIATE_PRODUCTS(PasswordResetTest);
