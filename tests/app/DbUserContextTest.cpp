// The user context on both products: sign-in (identity, permissions, preferences, formats),
// the preference cache and its write-back, the "_User." variables, the text functions and the
// end of a session.
#include "AppTestSupport.h"

#include "app/VUserContext.h"
#include "base/VStringArray.h"
#include "data/VSQLRowSet.h"

#include <map>

using Vantrel::String;

namespace {

// Copies the characters out of the String, so the result stays valid after a temporary argument
// such as user->GetLastName() is gone, and can serve as a map key.
std::u16string Text(const String& text) {
    return std::u16string(text.GetView());
}

// Decimal text for building SQL. The parameter is unsigned, so a negative int would wrap: -1 would
// become 4294967295.
std::u16string Number(uint32_t n) {
    return Text(String(n, 10));
}

} // namespace

// Each test starts with user 5 in the database and a context that is bound to it but has no user
// yet. A test chooses the user with SetUserId and reads the rows with LoadUserInfo, so rows that
// sign-in should see must be added before that call.
class UserContextTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the database is used.
        if (IsSkipped())
            return;
        // User 5 "Smith, Jane" with the role "Clerk", which may edit expenses.
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                       u"StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES (5, 'Jane', "
                       u"'Smith', '', '', '1899-12-31', '2100-01-01', '', 0, 1)");
        database->Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES "
                       u"(3, 'Clerk', '', 0), (4, 'Other', '', 0)");
        database->Exec(u"INSERT INTO Action (Id, ActionTypeId, Name, Description, ParentId, "
                       u"SortOrder, ToolTip) VALUES (10, 1, 'EditExpenses', '', 0, '', ''), "
                       u"(11, 1, 'EditLedgers', '', 0, '', '')");
        // Each role gets a different permission and user 5 holds only role 3. EditExpenses must
        // therefore be granted and EditLedgers refused, which shows that permissions are read
        // through the user's roles.
        database->Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (3, 10), (4, 11)");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (5, 3)");
        Start();
        user =
            std::make_unique<VUserContext>(nullptr, u"0123456789ABCDEF0123456789ABCDEF", nullptr);
        user->BindDatabase(context.get(), 0);
    }
    void TearDown() override {
        // The user context was bound to the base class's context by plain pointer, so it is
        // destroyed first. After a skipped SetUp the pointer is null and reset does nothing.
        user.reset();
        ContextTest::TearDown();
    }

    // Writes the row directly, past the cache of the user context. Name and value are pasted
    // between single quotes, so they must not contain one.
    void AddPreference(uint32_t userId, const char16_t* name, const char16_t* value) {
        database->Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (" +
                       Number(userId) + u", '" + name + u"', '" + value + u"')");
    }
    // Only inserts: it does not replace a row that already has this name.
    void SetSystemPreference(const char16_t* name, const char16_t* value) {
        database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('" +
                       std::u16string(name) + u"', '" + value + u"')");
    }
    // The stored preferences of a user, by name.
    std::map<std::u16string, std::u16string> Stored(uint32_t userId) {
        // Reads the table itself, not the user's cache, so a test sees what was really written.
        // The map compares names by case and keeps one value per name, so a duplicate row would
        // not show up here.
        VSQLRowSet rows(context->GetProxy(1), u"UserPreferences");
        rows.Select(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(userId)));
        std::map<std::u16string, std::u16string> values;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            values[Text(rows.GetRow(i).GetField(u"Name").ValueString())] =
                Text(rows.GetRow(i).GetField(u"PreferenceValue").ValueString());
        return values;
    }
    // The variable's value, or "<none>" when the context does not answer it.
    std::u16string Variable(const char16_t* name) {
        String out;
        if (!user->GetValue(0, name, out, *user))
            return u"<none>";
        return Text(out);
    }
    std::u16string Call(const char16_t* function, std::initializer_list<const char16_t*> args) {
        VStringArray arguments;
        for (const char16_t* a : args)
            arguments.AddStringCopy(a);
        String out;
        if (!user->CallModule(0, function, arguments, out))
            return u"<none>";
        return Text(out);
    }

    std::unique_ptr<VUserContext> user;
};

TEST_P(UserContextTest, SignInLoadsNamesPermissionsPreferencesAndFormats) {
    AddPreference(5, u"Color", u"blue");
    AddPreference(5, u"DateFormat", u"%d.%m.%Y");
    // User 5 has no TimeFormat of their own, and both defaults exist with different values, so
    // reading %H:%M below proves that the UserPrefs entry goes before the plain one.
    SetSystemPreference(u"UserPrefs.TimeFormat", u"%H:%M");
    SetSystemPreference(u"TimeFormat", u"%I:%M %p");
    user->SetUserId(5);
    ASSERT_TRUE(user->LoadUserInfo(0));
    EXPECT_EQ(u"Smith", Text(user->GetLastName()));
    EXPECT_EQ(u"Jane", Text(user->GetFirstName()));
    EXPECT_EQ(1u, user->GetLanguageId().Value());
    EXPECT_EQ(u"blue", Text(user->GetPreference(u"color")));
    EXPECT_EQ(1, user->HasPermission(u"EditExpenses"));
    EXPECT_EQ(0, user->HasPermission(u"EditLedgers")) << "a permission of a role the user lacks";

    // The user's own format, else the users' default, else the system's.
    EXPECT_EQ(u"%d.%m.%Y", Text(user->CopyFormat(TYPE_DATE)));
    EXPECT_EQ(u"%H:%M", Text(user->CopyFormat(TYPE_TIME)));
    // The date-time format is the date format, a space and the time format, each looked up by
    // itself: here the user's own date with the users' default time.
    EXPECT_EQ(u"%d.%m.%Y %H:%M", Text(user->CopyFormat(TYPE_DATETIME)));
    // No reload follows, so a format must be looked up after the change and not kept from sign-in.
    user->SetPreference(u"DateFormat", u"%Y-%m-%d");
    EXPECT_EQ(u"%Y-%m-%d %H:%M", Text(user->CopyFormat(TYPE_DATETIME)));
    user->SetPreference(u"TimeFormat", u"%H.%M");
    EXPECT_EQ(u"%Y-%m-%d %H.%M", Text(user->CopyFormat(TYPE_DATETIME)));

    // A user without UserInfo: permissions and preferences are read again, the rest stays.
    user->SetUserId(77);
    EXPECT_FALSE(user->LoadUserInfo(0));
    EXPECT_EQ(u"Smith", Text(user->GetLastName()));
    EXPECT_EQ(0, user->HasPermission(u"EditExpenses"));
    EXPECT_EQ(u"", Text(user->GetPreference(u"Color")));
    // The root user has every permission.
    user->SetRootUser(1);
    // No Action row has this name and user 77 has no role, so the answer can come only from the
    // root flag.
    EXPECT_EQ(1, user->HasPermission(u"Anything"));
    EXPECT_EQ(u"1", Variable(u"_User.Permission.Anything"));
}

// The stored rows and the changes below cover each path through the cache: delete, update, insert,
// a value dropped before it was stored, and session values. The states are checked before the
// commit, the table after it.
TEST_P(UserContextTest, PreferenceCacheWritesBackOnlyWhatChanged) {
    AddPreference(5, u"Gone", u"1");
    AddPreference(5, u"Kept", u"2");
    AddPreference(5, u"Changed", u"3");
    AddPreference(5, u"Hidden", u"4");
    user->SetUserId(5);
    ASSERT_TRUE(user->LoadUserInfo(0));
    VUserPreferenceCache& cache = user->GetPreferences();
    user->SetPreference(u"Gone", u"");
    // The lower-case name must find the stored "Changed", so that the commit updates that row and
    // does not insert a second one.
    user->SetPreference(u"changed", u"30");
    user->SetPreference(u"Added", u"x");
    user->SetPreference(u"Dropped", u"y");
    // Emptying a stored preference marks it Deleted until the commit. This one was never stored,
    // so its entry simply disappears and its state is -1.
    user->SetPreference(u"Dropped", u"");
    user->SetPreference(u"Twice", u"a");
    // A second value before the commit leaves the state at New, so one insert with "b" is enough.
    user->SetPreference(u"Twice", u"b");
    // The "Temp." prefix makes a session value and is not part of the name: it is read back as
    // "Hidden", in front of the stored "4", which stays in the table.
    user->SetPreference(u"Temp.Hidden", u"session");
    user->SetPreference(u"Temp.Only", u"session");
    EXPECT_EQ(VUserPreferenceCache::Deleted, cache.GetState(u"Gone"));
    EXPECT_EQ(VUserPreferenceCache::Changed, cache.GetState(u"Changed"));
    EXPECT_EQ(VUserPreferenceCache::New, cache.GetState(u"Twice"));
    EXPECT_EQ(-1, cache.GetState(u"Dropped"));
    EXPECT_EQ(u"session", Text(user->GetPreference(u"Hidden"))) << "a session value hides";
    EXPECT_EQ(u"session", Variable(u"_User.Preference.Only"));

    user->CommitUserPreferences(0);
    const std::map<std::u16string, std::u16string> expected = {{u"Kept", u"2"},
                                                               {u"Changed", u"30"},
                                                               {u"Hidden", u"4"},
                                                               {u"Added", u"x"},
                                                               {u"Twice", u"b"}};
    EXPECT_EQ(expected, Stored(5));
    for (const char16_t* name : {u"Kept", u"Changed", u"Added", u"Twice"})
        EXPECT_EQ(VUserPreferenceCache::Unchanged, cache.GetState(name));
    EXPECT_EQ(-1, cache.GetState(u"Gone"));

    // Session values go away with the empty text; nothing was stored for them.
    cache.SetTemporaryValue(u"Hidden", u"");
    EXPECT_EQ(u"4", Text(user->GetPreference(u"Hidden")));

    // A failed insert is logged; the update beside it is still committed.
    user->SetPreference(u"Race", u"mine");
    user->SetPreference(u"Kept", u"22");
    // This row arrives behind the cache, which still holds "Race" as New. The commit therefore
    // tries an insert and collides with it, while "Kept" goes through as an update.
    AddPreference(5, u"Race", u"theirs");
    user->CommitUserPreferences(0);
    EXPECT_EQ(u"22", Stored(5)[u"Kept"]);
    EXPECT_EQ(u"theirs", Stored(5)[u"Race"]);
    bool logged = false;
    for (const std::string& line : server.log.Lines())
        logged = logged || line.find("User preferences of user 5: the insert failed") == 0;
    EXPECT_TRUE(logged);
}

TEST_P(UserContextTest, UserVariables) {
    user->SetUserId(5);
    ASSERT_TRUE(user->LoadUserInfo(0));
    user->SetLoginName(u"jsmith");
    user->SetSavePassword(1);
    user->SetIsProxy(1);
    user->SetProxyId(9);
    user->SetIsTimeKeeper(1);
    user->SetFormat(TYPE_DATE, u"%d/%m/%Y");
    user->SetPreference(u"Color", u"blue");
    struct Case {
        const char16_t* name;
        const char16_t* value;
    } cases[] = {
        {u"_User.LoginName", u"jsmith"},
        {u"_user.loginname", u"jsmith"},
        {u"_User.LastName", u"Smith"},
        {u"_User.FirstName", u"Jane"},
        {u"_User.FullName", u"Smith, Jane"},
        {u"_User.Password", u""},
        {u"_User.SavePassword", u"1"},
        {u"_User.Id", u"5"},
        {u"_User.IsRootUser", u"0"},
        {u"_User.IsProxy", u"1"},
        {u"_User.ProxyId", u"9"},
        {u"_User.IsTimeKeeper", u"1"},
        {u"_User.DateFormat", u"%d/%m/%Y"},
        {u"_User.Preference.Color", u"blue"},
        {u"_User.Preference.Missing", u""},
        {u"_User.Permission.EditExpenses", u"1"},
        {u"_User.Permission.EditLedgers", u"0"},
        {u"_User.LanguageId", u"1"},
        // The theme's file, under the static page folder as the pages see it.
        {u"_User.StyleSheetPath", u"../html/styles/style000.css"},
        {u"_User.Unknown", u"<none>"},
        {u"LoginName", u"<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, Variable(c.name)) << Vantrel::WideToUtf8(c.name).GetText();

    // With no first name the full name is the last name alone, without the comma.
    user->SetFirstName(u"");
    EXPECT_EQ(u"Smith", Variable(u"_User.FullName"));

    // Setting: preferences (session-only ones too) and the language.
    EXPECT_TRUE(user->SetValue(0, u"_User.Preference.Temp.Tab", u"2"));
    EXPECT_EQ(u"2", Variable(u"_User.Preference.Tab"));
    // A session value has no state, just like a missing name, so a commit has nothing to write for
    // it.
    EXPECT_EQ(-1, user->GetPreferences().GetState(u"Tab"));
    EXPECT_TRUE(user->SetValue(0, u"_User.LanguageId", u""));
    EXPECT_TRUE(user->GetLanguageId().IsNull());
    EXPECT_EQ(u"", Variable(u"_User.LanguageId"));
    EXPECT_FALSE(user->SetValue(0, u"_User.LoginName", u"root"));
    EXPECT_FALSE(user->SetValue(0, u"Other", u"x"));
}

TEST_P(UserContextTest, LanguageTextsAndTextFunctions) {
    const int language = UniqueLanguageId();
    database->Exec(u"INSERT INTO Language (Id, Name, ISOName) VALUES (" + Number(language) +
                   u", 'Test', 'xx')");
    auto addText = [&](const char16_t* key, int parameters, const char16_t* text) {
        // The entry is added only if its name is new, since a key such as MonthJan may already be
        // there. The content row then takes its Id by name, so this statement must run first.
        database->Exec(u"INSERT INTO LanguageTextEntry (Name, ParameterCount) SELECT '" +
                       std::u16string(key) + u"', " + Number(parameters) +
                       u" WHERE NOT EXISTS (SELECT 1 FROM LanguageTextEntry WHERE Name = '" + key +
                       u"')");
        database->Exec(u"INSERT INTO LanguageContent (LanguageId, LanguageTextEntryId, "
                       u"TextValue) SELECT " +
                       Number(language) + u", Id, '" + text +
                       u"' FROM LanguageTextEntry WHERE Name = '" + key + u"'");
    };
    addText(u"MonthJan", 0, u"Janvier");
    addText(u"DecimalCharacter", 0, u",");
    addText(u"Test.Quote", 2, u"<b>{0}</b> said \"{1}\"\nand left");
    // Must follow the inserts, because the registry takes its texts from the tables at this call.
    VLanguageRegistry::LoadLanguages(*context->GetProxy(0));

    EXPECT_EQ(u"January", Text(user->GetMonthName(0))) << "the default language at first";
    EXPECT_EQ(u"Sun", Text(user->GetWeekDayAbbreviation(0)));
    EXPECT_EQ(u'.', user->GetDecimalCharacter());
    user->SetLanguageId(VSQLReference::VSQLReferenceFromValue(language));
    EXPECT_EQ(u"Janvier", Text(user->GetMonthName(0))) << "a new language reads again";
    EXPECT_EQ(u"February", Text(user->GetMonthName(1))) << "the default language fills gaps";
    // Dates are read by the same names: the language's own, the default's where it has none.
    const std::u16string_view months[] = {u"Janvier 3", u"jan 3", u"FEBRUARY", u"Feb", u"Ja", u""};
    // Months count from 0, and -1 means no match. "jan 3" is found by the default language's
    // abbreviation in any case, while "Ja" is too short for either language.
    const int found[] = {0, 0, 1, 1, -1, -1};
    for (size_t i = 0; i < std::size(months); ++i)
        EXPECT_EQ(found[i], user->FindMonthAtStart(months[i].data(), months[i].size()))
            << "case " << i;
    VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    date.FromTextWithProvider(u"Janvier 3, 2026", *user, 0);
    EXPECT_EQ(u"2026-01-03", Text(date.Format(u"%Y-%m-%d")));
    EXPECT_EQ(u',', user->GetDecimalCharacter());
    EXPECT_EQ(u"Yes", Text(user->GetYesNoText(true)));

    EXPECT_EQ(u"<b>Ann</b> said \"hi\"\nand left",
              Call(u"getliteraltext", {u"Test.Quote", u"Ann", u"hi"}));
    // The escaping is applied after the parameters are filled in, so it also covers the markup of
    // the text itself, and a line break gets a <BR> in front.
    EXPECT_EQ(u"&lt;b&gt;Ann&lt;/b&gt; said &quot;hi&quot;<BR>\nand left",
              Call(u"gettext", {u"Test.Quote", u"Ann", u"hi"}));
    EXPECT_EQ(u"<b>Ann</b> said \\\"hi\\\"\\nand left",
              Call(u"getcstringtext", {u"Test.Quote", u"Ann", u"hi"}));
    // A key without a text comes back as itself.
    EXPECT_EQ(u"Test.Missing", Call(u"getliteraltext", {u"Test.Missing"}));
    EXPECT_EQ(Call(u"gettext", {u"Test.Quote", u"Ann", u"hi"}),
              Call(u"GetText", {u"Test.Quote", u"Ann", u"hi"}));
    EXPECT_EQ(u"<none>", Call(u"gettexts", {u"Test.Quote"}));
    EXPECT_THROW(Call(u"getliteraltext", {}), Vantrel::Exception);
}

TEST_P(UserContextTest, EndingASessionCommitsPreferencesAndLogsOut) {
    user->SetUserId(5);
    ASSERT_TRUE(user->LoadUserInfo(0));
    user->SetPreference(u"Color", u"green");
    // Not signed in: nothing is written.
    user->EndSession(0);
    EXPECT_TRUE(Stored(5).empty());

    // The first EndSession wrote nothing, yet "green" is still pending: it is not set again and
    // must be stored by the second call.
    user->SetUserId(5);
    user->SetLoginName(u"clerk");
    user->SetRootUser(1);
    user->SetLoggedIn(1);
    // Only the root flag grants this, as Clerk does not have it. Checking it first makes the 0
    // after EndSession meaningful.
    ASSERT_EQ(1, user->HasPermission(u"TimesheetMenu"));
    user->EndSession(0);
    EXPECT_EQ(0, user->IsLoggedIn());
    EXPECT_EQ(u"green", Stored(5)[u"Color"]);
    // Nothing of the person stays for the pages the session is shown next.
    EXPECT_EQ(0u, user->GetUserId());
    EXPECT_TRUE(user->GetLoginName().IsEmpty());
    EXPECT_EQ(0, user->IsRootUser());
    EXPECT_EQ(0, user->HasPermission(u"TimesheetMenu"));
}

// A TEST_P suite runs only once it is instantiated; this gives every test above one run per
// product.
INSTANTIATE_PRODUCTS(UserContextTest);
