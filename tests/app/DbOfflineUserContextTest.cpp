// The context of a user without a session on both products: the user's language, formats,
// preferences and permissions read through the database, the "_User." values and text
// functions of the mail templates, and the preferences written back when it goes.
#include "AppTestSupport.h"

#include "app/VOfflineUserContext.h"
#include "base/VStringArray.h"
#include "data/VSQLRowSet.h"

#include <map>

using Vantrel::String;

namespace {

std::string Utf8Of(const String& text) {
    return Vantrel::WideToUtf8(text.GetText()).GetText();
}

VSQLDatum UserId(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

} // namespace

class OfflineUserContextTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        // User 5 "Smith, Jane" speaks the language of the test, which names its months, and
        // holds the role "Clerk"; user 1, the new company's first, is the root user.
        language = UniqueLanguageId();
        AddLanguage(*database, language, "Testish");
        AddText(*database, language, "MonthMar", 0, "Marzo");
        AddText(*database, language, "Test.Greeting", 1, "Hola <{0}> \"y\"");
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                       u"StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES "
                       u"(5, 'Jane', 'Smith', '', '', '1899-12-31', '2100-01-01', '', 0, " +
                       Number(language) + u")");
        database->Exec(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                       u"PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES "
                       u"(5, 'jane', 'x', '2100-01-01', '2100-01-01', 0, 0)");
        database->Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES "
                       u"(3, 'Clerk', '', 0)");
        database->Exec(u"INSERT INTO Action (Id, ActionTypeId, Name, Description, ParentId, "
                       u"SortOrder, ToolTip) VALUES (10, 1, 'EditExpenses', '', 0, '', ''), "
                       u"(11, 1, 'EditLedgers', '', 0, '', '')");
        database->Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (3, 10)");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (5, 3)");
    }

    static std::u16string Number(int n) { return std::u16string(String(n, 10).GetView()); }
    void AddPreference(uint32_t userId, const char16_t* name, const char16_t* value) {
        database->Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (" +
                       Number(static_cast<int>(userId)) + u", '" + name + u"', '" + value + u"')");
    }
    void SetSystemPreference(const char16_t* name, const char16_t* value) {
        database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('" +
                       std::u16string(name) + u"', '" + value + u"')");
    }
    std::map<std::string, std::string> Stored(uint32_t userId) {
        VSQLRowSet rows(context->GetProxy(1), u"UserPreferences");
        rows.Select(WhereEqual(u"UserId", UserId(userId)));
        std::map<std::string, std::string> values;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            values[Utf8Of(rows.GetRow(i).GetField(u"Name").ValueString())] =
                Utf8Of(rows.GetRow(i).GetField(u"PreferenceValue").ValueString());
        return values;
    }
    // The variable's value, or "<none>" when the context does not answer it.
    static std::string Variable(VOfflineUserContext& user, const char16_t* name) {
        String out;
        if (!user.GetValue(0, name, out, user))
            return "<none>";
        return Utf8Of(out);
    }
    static std::string Call(VOfflineUserContext& user, const char16_t* function,
                            std::initializer_list<const char16_t*> args) {
        VStringArray arguments;
        for (const char16_t* a : args)
            arguments.AddStringCopy(a);
        String out;
        if (!user.CallModule(0, function, arguments, out))
            return "<none>";
        return Utf8Of(out);
    }

    int language = 0;
};

TEST_P(OfflineUserContextTest, SpeaksForTheUserInHisLanguageAndFormats) {
    AddPreference(5, u"DateFormat", u"%d %B %Y");
    AddPreference(5, u"Timesheet.Format", u"classic");
    SetSystemPreference(u"UserPrefs.TimeFormat", u"%H:%M");
    SetSystemPreference(u"TimeFormat", u"%I:%M %p");
    Start();
    VOfflineUserContext user(db, UserId(5));

    // The user's language names the months of his dates; the formats follow the three steps.
    EXPECT_EQ(Utf8Of(VSQLDate::VSQLDateFromValue(sql_date(2026, 3, 16)).FormatWithProvider(user)),
              "16 Marzo 2026");
    EXPECT_EQ(Utf8Of(user.CopyFormat(TYPE_TIME)), "%H:%M");
    EXPECT_EQ(Utf8Of(user.CopyFormat(TYPE_DATETIME)), "%d %B %Y %H:%M");

    const std::map<const char16_t*, std::string> expected = {
        {u"_User.Preference.Timesheet.Format", "classic"},
        {u"_user.preference.nothing", ""},
        {u"_User.LoginName", "jane"},
        {u"_User.FirstName", "Jane"},
        {u"_User.LastName", "Smith"},
        {u"_User.FullName", "Smith, Jane"},
        {u"_User.Password", ""},
        {u"_User.SavePassword", "0"},
        {u"_User.IsProxy", "0"},
        {u"_User.ProxyId", "0"},
        {u"_User.IsTimeKeeper", "0"},
        {u"_User.Id", "5"},
        {u"_User.IsRootUser", "0"},
        {u"_User.DateFormat", "%d %B %Y"},
        {u"_User.LanguageId", std::to_string(language)},
        {u"_User.Permission.EditExpenses", "1"},
        {u"_User.Permission.EditLedgers", "0"},
        {u"_User.StyleName", "default"},
        {u"_User.StyleNameKestrix", "kestrix"},
        // A session's style sheet means nothing in a mail.
        {u"_User.StyleSheetPath", "<none>"},
        {u"_System.Anything", "<none>"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Variable(user, name), value) << Utf8Of(String(name));

    // Texts in the user's language, else the default one, as they are for gettext and fit for
    // a script string for getcstringtext; the session's getliteraltext is not here.
    EXPECT_EQ(Call(user, u"gettext", {u"Test.Greeting", u"Ann"}), "Hola <Ann> \"y\"");
    EXPECT_EQ(Call(user, u"getcstringtext", {u"Test.Greeting", u"Ann"}), "Hola <Ann> \\\"y\\\"");
    EXPECT_EQ(Call(user, u"gettext", {u"MonthApr"}), "April");
    EXPECT_EQ(Call(user, u"getliteraltext", {u"MonthApr"}), "<none>");
}

TEST_P(OfflineUserContextTest, TheRootUserHasEveryPermissionAndTheCompanyStyles) {
    SetSystemPreference(u"StyleName", u"harbour");
    SetSystemPreference(u"StyleNameKestrix", u"dusk");
    Start();
    VOfflineUserContext root(db, UserId(1));
    EXPECT_EQ(Variable(root, u"_User.IsRootUser"), "1");
    EXPECT_EQ(Variable(root, u"_User.Permission.EditLedgers"), "1");
    EXPECT_EQ(Variable(root, u"_User.StyleName"), "harbour");
    EXPECT_EQ(Variable(root, u"_User.StyleNameKestrix"), "dusk");
    // The user's language changed through the template values.
    EXPECT_TRUE(root.SetValue(0, u"_User.LanguageId", String(language, 10)));
    EXPECT_EQ(Call(root, u"gettext", {u"MonthMar"}), "Marzo");
    EXPECT_EQ(Utf8Of(root.GetMonthName(2)), "Marzo");
}

TEST_P(OfflineUserContextTest, ChangedPreferencesAreWrittenWhenItGoes) {
    AddPreference(5, u"Kept", u"1");
    AddPreference(5, u"Changed", u"old");
    AddPreference(5, u"Dropped", u"x");
    Start();
    {
        VOfflineUserContext user(db, UserId(5));
        EXPECT_TRUE(user.SetValue(0, u"_User.Preference.Changed", u"new"));
        user.SetPreference(u"Dropped", u"");
        user.SetPreference(u"Added", u"yes");
        // Session-only values hide a stored one and are never written.
        user.SetPreference(u"Temp.Kept", u"for now");
        EXPECT_EQ(Variable(user, u"_User.Preference.Kept"), "for now");
        user.SetPreference(u"TimeFormat", u"%H.%M");
        EXPECT_EQ(Utf8Of(user.CopyFormat(TYPE_DATETIME)),
                  Utf8Of(user.CopyFormat(TYPE_DATE)) + " %H.%M")
            << "the date-time format follows the new time format";
        EXPECT_EQ(Stored(5).at("Changed"), "old") << "nothing is written before it goes";
    }
    const std::map<std::string, std::string> expected = {
        {"Added", "yes"}, {"Changed", "new"}, {"Kept", "1"}, {"TimeFormat", "%H.%M"}};
    EXPECT_EQ(Stored(5), expected);
}

TEST_P(OfflineUserContextTest, AFailedWriteAtTheEndIsDropped) {
    AddPreference(5, u"Dropped", u"x");
    Start();
    auto user = std::make_unique<VOfflineUserContext>(db, UserId(5));
    user->SetPreference(u"Dropped", u"");
    // The delete of the write-back fails: the table is gone.
    database->Exec(u"DROP TABLE UserPreferences");
    EXPECT_NO_THROW(user.reset());
}

INSTANTIATE_PRODUCTS(OfflineUserContextTest);
