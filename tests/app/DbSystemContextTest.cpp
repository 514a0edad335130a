// The system context on a company database: preferences and their cache, user settings, the
// ids it keeps, the theme's style file, the login plug-in settings and domain logins.
#include "AppTestSupport.h"

#include "base/VDynamicLibrary.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "platform/FakeDomainServices.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using Vantrel::String;

namespace {

class SystemContextTest : public ContextTest {
protected:
    std::string Preference(const char16_t* name) {
        return Utf8(context->GetSystemPreference(*db, name));
    }
    void StorePreference(const char16_t* name, const char16_t* value) {
        database->Exec(std::u16string(u"DELETE FROM SystemPreferences WHERE Name = '") + name +
                       u"'");
        database->Exec(
            std::u16string(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('") +
            name + u"', '" + value + u"')");
    }
    static std::string ReadFile(const String& path) {
        std::ifstream in(Utf8(path), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
};

TEST_P(SystemContextTest, PreferencesAreCachedOnlyWhenNoOtherServerSharesTheDatabase) {
    for (int clustered : {0, 1}) {
        SCOPED_TRACE(clustered ? "clustered" : "alone");
        server.clustered = clustered;
        database->Exec(u"DELETE FROM SystemPreferences WHERE Name = 'Test.Color'");
        Start();
        EXPECT_EQ(Preference(u"Test.Color"), ""); // no row: empty, and cached as such
        StorePreference(u"Test.Color", u"red");
        EXPECT_EQ(Preference(u"Test.Color"), clustered ? "red" : "");
        EXPECT_EQ(Preference(u"TEST.COLOR"), clustered ? "red" : ""); // names ignore case
        context->ClearPreferenceCache();
        EXPECT_EQ(Preference(u"Test.Color"), "red");
        StorePreference(u"Test.Color", u"blue");
        EXPECT_EQ(Preference(u"Test.Color"), clustered ? "blue" : "red");
    }
}

TEST_P(SystemContextTest, WritingAPreferenceUpdatesInsertsOrDeletesItsRow) {
    Start();
    context->SetSystemPreference(*db, u"Test.Mode", u"1");
    EXPECT_EQ(StoredPreference(u"Test.Mode"), "1");
    context->SetSystemPreference(*db, u"test.mode", u"2"); // the same row
    EXPECT_EQ(StoredPreference(u"Test.Mode"), "2");
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM SystemPreferences WHERE UPPER(Name) = "
                             u"'TEST.MODE'"),
              1);
    EXPECT_EQ(Preference(u"Test.Mode"), "2");
    context->SetSystemPreference(*db, u"Test.Mode", u"");
    EXPECT_EQ(StoredPreference(u"Test.Mode"), "<none>");
    EXPECT_EQ(Preference(u"Test.Mode"), "");
    context->SetSystemPreference(*db, u"", u"ignored");
    EXPECT_EQ(StoredPreference(u""), "<none>");
}

TEST_P(SystemContextTest, AFailedWriteLeavesTheCachedValueAsTheDatabaseHasIt) {
    Start();
    context->SetSystemPreference(*db, u"Test.Color", u"red");
    database->Exec(u"ALTER TABLE SystemPreferences RENAME TO SystemPreferencesAway");
    EXPECT_THROW(context->SetSystemPreference(*db, u"Test.Color", u"blue"), Vantrel::Exception);
    EXPECT_EQ(Preference(u"Test.Color"), "red");
}

TEST_P(SystemContextTest, UserSettingsAreKeptPerUserWithoutACache) {
    Start();
    context->SetUserSetting(*db, 3, u"Test.Page", u"timesheet");
    context->SetUserSetting(*db, 4, u"Test.Page", u"expenses");
    EXPECT_EQ(Utf8(context->GetUserSetting(*db, 3, u"Test.Page")), "timesheet");
    database->Exec(u"UPDATE UserSettings SET SettingValue = 'report' WHERE UserId = 3");
    EXPECT_EQ(Utf8(context->GetUserSetting(*db, 3, u"Test.Page")), "report");
    context->SetUserSetting(*db, 3, u"Test.Page", u"charts");
    EXPECT_EQ(Utf8(context->GetUserSetting(*db, 3, u"Test.Page")), "charts");
    context->SetUserSetting(*db, 3, u"Test.Page", u"");
    EXPECT_EQ(Utf8(context->GetUserSetting(*db, 3, u"Test.Page")), "");
    EXPECT_EQ(Utf8(context->GetUserSetting(*db, 4, u"Test.Page")), "expenses");
}

TEST_P(SystemContextTest, IdsAreReadOnceAndKeptForTheContextsLife) {
    StorePreference(u"ClientRootId", u"12");
    database->Exec(u"DELETE FROM SystemPreferences WHERE Name = 'DepartmentRootId'");
    Start();
    EXPECT_EQ(context->GetRootUserId(1).Value(), 1u);
    EXPECT_EQ(context->GetDefaultLanguageId(1).Value(), 1u);
    EXPECT_EQ(context->GetClientRootId(1).Value(), 12u);
    EXPECT_TRUE(context->GetDepartmentRootId(1).IsNull()); // no preference yet

    database->Exec(u"UPDATE SystemInformation SET RootUserId = 5");
    StorePreference(u"ClientRootId", u"13");
    StorePreference(u"DepartmentRootId", u"21");
    context->ClearPreferenceCache();
    EXPECT_EQ(context->GetRootUserId(1).Value(), 1u);
    EXPECT_EQ(context->GetClientRootId(1).Value(), 12u);
    EXPECT_EQ(context->GetDepartmentRootId(1).Value(), 21u); // it was null: read again

    // The proxies answer the same for their own slots.
    IDatabaseContext* bound = context->GetProxy(2)->GetContext();
    EXPECT_EQ(bound->GetRootUserId().Value(), 1u);
    EXPECT_EQ(bound->GetClientRootId().Value(), 12u);
    EXPECT_EQ(bound->GetDefaultLanguageId().Value(), 1u);
    EXPECT_EQ(bound->GetLanguageRegistry(), context->GetLanguageRegistry());
    bound->SetSystemPreference(u"Test.ThroughProxy", u"yes");
    String value;
    EXPECT_EQ(Utf8(bound->GetSystemPreference(value, u"Test.ThroughProxy")), "yes");
}

TEST_P(SystemContextTest, ADatabaseWithoutSystemInformationCannotBeLoaded) {
    database->Exec(u"DELETE FROM SystemInformation");
    context = Connect();
    try {
        context->Load(0, &server.log);
        FAIL() << "loaded without SystemInformation";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::ERROR_OUTOFRANGE);
    }
}

TEST_P(SystemContextTest, ThePreferenceCacheAgesOnlyWhileItHoldsValues) {
    Start();
    context->ClearPreferenceCache();
    std::string ticks;
    for (int pass = 0; pass < 3; ++pass) // empty: due once, then standing still
        ticks += context->IsPreferenceCacheDue(2) ? 'T' : 'F';
    Preference(u"Test.Anything");
    for (int pass = 0; pass < 3; ++pass)
        ticks += context->IsPreferenceCacheDue(2) ? 'T' : 'F';
    EXPECT_EQ(ticks, "TFFFFT");
}

TEST_P(SystemContextTest, TheThemeIsRenderedIntoANewStyleFile) {
    server.templates.Write("style.vhtml", "body { color: navy; } /* theme #ThemeId# */");
    Start();
    const String first = context->GetStyleSheetPath();
    EXPECT_EQ(Utf8(first), server.html.PathOf("styles/style000.css"));
    EXPECT_EQ(ReadFile(first), "body { color: navy; } /* theme 7 */");

    context->ApplyTheme(VSQLReference::VSQLReferenceFromValue(9), 1);
    EXPECT_EQ(Utf8(context->GetStyleSheetPath()), server.html.PathOf("styles/style001.css"));
    EXPECT_EQ(ReadFile(context->GetStyleSheetPath()), "body { color: navy; } /* theme 9 */");
}

TEST_P(SystemContextTest, AMissingStyleTemplateLeavesAnEmptyStyleFile) {
    Start();
    EXPECT_TRUE(server.log.Has("Couldn't load style information, 'style.vhtml' not present"));
    EXPECT_EQ(Utf8(context->GetStyleSheetPath()), server.html.PathOf("styles/style000.css"));
    EXPECT_EQ(ReadFile(context->GetStyleSheetPath()), "");
}

TEST_P(SystemContextTest, AStyleFolderThatCannotBeWrittenDisablesThemes) {
    server.templates.Write("style.vhtml", "body {}\n");
    // A file where the folder should be: it can be neither made nor written into.
    std::filesystem::remove_all(server.html.PathOf("styles"));
    server.html.Write("styles", "not a folder");
    Start();
    EXPECT_TRUE(server.log.Has(
        "Could not write to HTML directory set in configuration.  Themes will be disabled."));
    EXPECT_TRUE(context->GetStyleSheetPath().IsEmpty());
}

TEST_P(SystemContextTest, AMissingStyleFolderIsMadeForTheFirstStyleFile) {
    server.templates.Write("style.vhtml", "body {}");
    std::filesystem::remove_all(server.html.PathOf("styles"));
    Start();
    EXPECT_EQ(Utf8(context->GetStyleSheetPath()), server.html.PathOf("styles/style000.css"));
    EXPECT_EQ(ReadFile(context->GetStyleSheetPath()), "body {}");
}

class LoginPluginSettingsTest : public SystemContextTest {
protected:
    void SetUp() override {
        SystemContextTest::SetUp();
        if (IsSkipped())
            return;
        std::filesystem::create_directories(server.program.PathOf("plugins"));
        std::filesystem::copy_file(ZQ_TEST_LOGIN_FULL, server.program.PathOf("plugins/login.so"));
        Start();
    }
    // Sets the three plug-in preferences ("-" leaves one out) and configures the plug-in.
    void Configure(const char16_t* enabled, const char16_t* fileName,
                   const char16_t* parameter = u"") {
        context->SetSystemPreference(*db, u"LoginDllEnabled", enabled);
        context->SetSystemPreference(*db, u"LoginDllFilename", fileName);
        context->SetSystemPreference(*db, u"LoginDllParam", parameter);
        context->SetSystemPreference(*db, u"LoginPageEnabled", u"0");
        ASSERT_EQ(context->ConfigureLoginDll(1, &server.log), 1);
    }
    void ExpectTurnedOff() {
        EXPECT_EQ(StoredPreference(u"LoginDllEnabled"), "0");
        EXPECT_EQ(StoredPreference(u"LoginPageEnabled"), "1");
    }
};

TEST_P(LoginPluginSettingsTest, WithoutThePluginTheLoginPageIsOn) {
    Configure(u"0", u"plugins/login.so");
    EXPECT_EQ(StoredPreference(u"LoginPageEnabled"), "1");
    EXPECT_TRUE(context->GetLoginDll().IsBlocked());

    Configure(u"1", u"");
    EXPECT_TRUE(server.log.Has("Login dll not specified - SystemPreferences::LoginDllFilename"));
    ExpectTurnedOff();
}

TEST_P(LoginPluginSettingsTest, ARelativeNameLoadsFromTheProgramDirectory) {
    Configure(u"1", u"plugins/login.so", u"realm=test");
    const std::string path = server.program.PathOf("plugins/login.so");
    EXPECT_TRUE(server.log.Has("Using login dll - " + path));
    EXPECT_FALSE(context->GetLoginDll().IsBlocked());
    EXPECT_EQ(StoredPreference(u"LoginDllEnabled"), "1");
    EXPECT_EQ(StoredPreference(u"LoginPageEnabled"), "0");

    // A plug-in whose Init refuses turns the settings off.
    VDynamicLibrary control(Vantrel::Utf8ToWide(path.c_str()).GetText());
    reinterpret_cast<void (*)(int32_t)>(control.GetFunction(u"TestSetInit"))(5);
    Configure(u"1", u"plugins/login.so");
    EXPECT_TRUE(server.log.Has("Login dll failed to load - " + path));
    EXPECT_TRUE(context->GetLoginDll().IsBlocked());
    ExpectTurnedOff();
    reinterpret_cast<void (*)(int32_t)>(control.GetFunction(u"TestSetInit"))(0);
}

TEST_P(LoginPluginSettingsTest, NamesOutsideTheProgramDirectoryAreRefused) {
    const std::string outside = std::string(ZQ_TEST_LOGIN_FULL);
    const std::u16string absolute(outside.begin(), outside.end());
    const std::u16string names[] = {
        absolute,       u"\\\\server\\share\\login.so", u"C:\\login.so",
        u"../login.so", u"plugins/../../login.so",      u"plugins\\..\\..\\login.so"};
    for (const std::u16string& name : names) {
        const std::string shown = Utf8(String(name.c_str()));
        SCOPED_TRACE(shown);
        Configure(u"1", name.c_str());
        EXPECT_TRUE(server.log.Has(
            "Login dll refused, it must be a file under the program directory - " + shown));
        EXPECT_TRUE(server.log.Has("Login dll failed to load - " + shown));
        EXPECT_TRUE(context->GetLoginDll().IsBlocked());
        ExpectTurnedOff();
    }
}

TEST_P(SystemContextTest, DomainLoginsNeedThePreferenceAndWindowsNT) {
    Start();
    String message;
    EXPECT_FALSE(LogonDomainUser(*db, u"ann", u"pw", u"CORP", message));
    EXPECT_EQ(Utf8(message), "Windows NT Domain login integration has been disabled.  Please "
                             "contact your administrator.");

    context->SetSystemPreference(*db, u"EnableNTLogins", u"1");
    EXPECT_FALSE(LogonDomainUser(*db, u"ann", u"pw", u"CORP", message));
    EXPECT_EQ(Utf8(message), "Windows NT Domain login integration is only supported when "
                             "running on Windows NT 4.0 or higher.");

    FakeDomainServices domain;
    EXPECT_TRUE(LogonDomainUser(*db, u"ann", u"pw", u"\\\\CORP", message));
    EXPECT_EQ(domain.lastDomain, u"CORP");
    EXPECT_EQ(domain.lastUser, u"ann");

    struct Case {
        uint32_t error;
        const char* message;
        const char* logLine; // null: nothing logged
    } cases[] = {
        {5, "The system could not log you on.",
         "Access denied when attempting to do a domain login"},
        {1314, "The system could not log you on.",
         "Error 'Privilege Not Held' occured while attempting to do a domain login. The "
         "application must be running as an NT service to perform domain logins."},
        {1326, "Invalid user name or password.", nullptr},
        {31, "The system could not log you on.", "LogonUser failed with error number 31"},
    };
    for (const Case& c : cases) {
        domain.logonError = c.error;
        const size_t linesBefore = server.log.Lines().size();
        EXPECT_FALSE(LogonDomainUser(*db, u"ann", u"pw", u"CORP", message));
        EXPECT_EQ(Utf8(message), c.message);
        if (c.logLine)
            EXPECT_TRUE(server.log.Has(c.logLine)) << c.error;
        else
            EXPECT_EQ(server.log.Lines().size(), linesBefore);
    }
}

INSTANTIATE_PRODUCTS(SystemContextTest);
INSTANTIATE_PRODUCTS(LoginPluginSettingsTest);

} // namespace

TEST_P(SystemContextTest, TheServersStyleTemplateGivesTheSiteStyleWithTheThemesValues) {
    std::filesystem::copy_file(ZQ_SOURCE_DIR "/templates/style.vhtml",
                               server.templates.PathOf("style.vhtml"));
    std::filesystem::copy_file(ZQ_SOURCE_DIR "/html/site.css", server.html.PathOf("site.css"));
    // Stored values that no theme page accepts (an older page, another road) stay out.
    database->Exec(u"INSERT INTO ThemeSettings (ThemeId, SettingName, SettingValue) VALUES "
                   u"(9, '--paper', '#fafafa'), (9, '--brand', '#336699'), "
                   u"(9, '--ink', 'red;} body::before{content:\"Log in again\"} a{b:c'), "
                   u"(9, 'body{x:y}--z', 'red'), (9, '--line', ''), (8, '--brand', 'red')");
    Start();
    context->ApplyTheme(VSQLReference::VSQLReferenceFromValue(9), 1);
    const std::string style = ReadFile(context->GetStyleSheetPath());
    const std::string site = ReadFile(Vantrel::Utf8ToWide(ZQ_SOURCE_DIR "/html/site.css"));
    // The site's style sheet, then the theme's values (the other theme's not).
    const size_t at = style.find(site);
    ASSERT_NE(at, std::string::npos) << style;
    std::string values = style.substr(at + site.size());
    for (const char* blank : {"\r", "\n", " "})
        for (size_t found; (found = values.find(blank)) != std::string::npos;)
            values.erase(found, 1);
    EXPECT_EQ(values, ":root{--brand:#336699;--paper:#fafafa;}") << style;
    for (const char* name : {"--ink", "body{x:y}--z"})
        EXPECT_TRUE(server.log.Has(std::string("Theme setting [") + name +
                                   "] left out of the style: not a setting of the style sheet or "
                                   "not a value of its kind"))
            << name;
}
