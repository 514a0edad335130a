// The configuration pages on a new company database of both products: the system configuration
// form with its checks, the settings it may and may not write and the report logo; the
// compliance switch; the sign-in settings' refusals; the information fields with their
// options; the currencies; and the holiday calendars.
#include "pages/AdminModuleDbFixture.h"
#include "pages/admin/configuration/VSystemConfiguration.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

namespace {

std::u16string Wide(const std::string& text) {
    return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
}

} // namespace

class ConfigurationPagesTest : public AdminModuleDbTest {
protected:
    std::string Preference(const char16_t* name) {
        context->ClearPreferenceCache();
        return StoredPreference(name);
    }
};

TEST_P(ConfigurationPagesTest, PositiveNumbersAreCheckedAndStoredUnderTheirBareKey) {
    if (IsSkipped())
        return;
    const struct {
        const char16_t* posted;
        const char* error;
    } refused[] = {
        {u"-5", "Number cannot be negative."},
        {u"  ", "Field cannot be empty."},
        {u"many", "Invalid entry in field."},
        {u"2.5", "Invalid entry in field."},
    };
    for (const auto& refusal : refused) {
        EXPECT_EQ(
            Run(u"sysconfig", {{u"errorpage", u"admin/sysconfig"},
                               {u"System.Preference.PositiveNumber.MaxRows", refusal.posted}}),
            "admin/sysconfig");
        EXPECT_EQ(admin->Var("_error"), refusal.error);
        EXPECT_EQ(admin->Var("_errorfield"), "System.Preference.PositiveNumber.MaxRows");
    }
    EXPECT_EQ(Preference(u"MaxRows"), "<none>");
    EXPECT_EQ(Run(u"sysconfig", {{u"System.Preference.PositiveNumber.MaxRows", u"25"},
                                 {u"System.Preference.PositiveNumeric.Hours", u"7.50"}}),
              "");
    EXPECT_EQ(Preference(u"MaxRows"), "25");
    EXPECT_EQ(Preference(u"PositiveNumber.MaxRows"), "<none>");
    EXPECT_EQ(Preference(u"Hours").substr(0, 3), "7.5");

    // "Do nothing" stores nothing, whatever was posted.
    EXPECT_EQ(Run(u"sysconfig", {{u"donothing", u""},
                                 {u"System.Preference.PositiveNumber.MaxRows", u"-1"},
                                 {u"System.Preference.Other", u"x"}}),
              "");
    EXPECT_EQ(Preference(u"Other"), "<none>");
    EXPECT_EQ(Preference(u"MaxRows"), "25");
}

TEST_P(ConfigurationPagesTest, EmailFormulasMakeOnlyAddresses) {
    if (IsSkipped())
        return;
    const struct {
        const char16_t* formula;
        const char* error;
    } cases[] = {
        {u"$FInitialLower$lname@Example.com", ""},
        {u"$FNAME_$LNAME@example.com", ""},
        {u"", ""},
        {u"$FNAME@a@example.com",
         "This formula would result in more than one '@' in the generated e-mail addresses."},
        {u"$FNAME@example_co.com",
         "This formula would result in invalid characters in the generated e-mail addresses."},
        {u"$FNAME $LNAME@example.com",
         "This formula would result in invalid characters in the generated e-mail addresses."},
    };
    for (const auto& c : cases) {
        const std::string page =
            Run(u"sysconfig", {{u"System.Preference.EmailFormula", c.formula}});
        const std::string label = Vantrel::WideToUtf8(c.formula).GetText();
        if (*c.error == 0) {
            EXPECT_EQ(page, "") << label;
            EXPECT_EQ(Preference(u"EmailFormula"), *c.formula ? label : "<none>") << label;
        } else {
            EXPECT_EQ(page, "current.vhtml") << label;
            EXPECT_EQ(admin->Var("_error"), c.error) << label;
            EXPECT_EQ(admin->Var("_errorfield"), "System.Preference.EmailFormula");
        }
    }
}

TEST_P(ConfigurationPagesTest, TheApplicationsAddressIsAWebAddressOrNone) {
    if (IsSkipped())
        return;
    const struct {
        const char16_t* address;
        bool taken;
    } cases[] = {
        {u"https://orvane.example.com/acme/zq.exe", true},
        {u"http://10.0.0.5:8080/zq.exe", true},
        {u"", true},
        {u"javascript:alert(1)", false},
        {u"orvane.example.com/zq.exe", false},
        {u"https://user:secret@orvane.example.com/", false},
    };
    for (const auto& c : cases) {
        Run(u"sysconfig", {{u"System.Preference.OrvaneURL", u"https://before.example.com/zq.exe"}});
        const std::string page = Run(u"sysconfig", {{u"System.Preference.OrvaneURL", c.address}});
        const std::string label = Vantrel::WideToUtf8(c.address).GetText();
        if (c.taken) {
            EXPECT_EQ(page, "") << label;
            EXPECT_EQ(Preference(u"OrvaneURL"), *c.address ? label : "<none>") << label;
        } else {
            EXPECT_EQ(page, "current.vhtml") << label;
            EXPECT_EQ(admin->Var("_error"), "The address must begin with http:// or https://.");
            EXPECT_EQ(admin->Var("_errorfield"), "System.Preference.OrvaneURL");
            EXPECT_EQ(Preference(u"OrvaneURL"), "https://before.example.com/zq.exe") << label;
        }
    }
}

TEST_P(ConfigurationPagesTest, OnlyTheFormsOwnSystemColumnsAreWrittenAndOnlyAfterEveryField) {
    if (IsSkipped())
        return;
    database->Exec(u"INSERT INTO Themes (Name) VALUES ('Dark')");
    // The root user and the base currency are not the form's to change.
    EXPECT_EQ(Run(u"sysconfig", {{u"SystemInformation.RootUserId", u"2"},
                                 {u"SystemInformation.BaseCurrencyId", u"9"},
                                 {u"SystemInformation.DefaultThemeId", u"8"}}),
              "");
    EXPECT_EQ(Count(u"FROM SystemInformation WHERE RootUserId = 1 AND BaseCurrencyId = 1 AND "
                    u"DefaultThemeId = 8"),
              1);
    EXPECT_EQ(admin->rebuilt, std::vector<int>{8});
    // A column that does not parse: the preferences before it stay, the row is not written.
    EXPECT_EQ(Run(u"sysconfig", {{u"System.Preference.Before", u"kept"},
                                 {u"SystemInformation.DefaultThemeId", u"7"},
                                 {u"SystemInformation.DftTSApprPathId", u"first"}}),
              "current.vhtml");
    EXPECT_EQ(Preference(u"Before"), "kept");
    EXPECT_EQ(Count(u"FROM SystemInformation WHERE DefaultThemeId = 8"), 1);
}

TEST_P(ConfigurationPagesTest, PostedSystemSettingsAreStoredByTheModuleOnceChecked) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Run(u"sysconfig", {{u"!_System.Preference.Box1", u"no"},
                                 {u"!_System.Preference.Box2", u"0"},
                                 {u"!_System.Preference.Box3", u"on"},
                                 {u"_System.Preference.Plain", u"text"},
                                 {u"_System.Preference.SaveUserIdAndPassword", u"1"}}),
              "");
    EXPECT_EQ(Preference(u"Box1"), "0");
    EXPECT_EQ(Preference(u"Box2"), "0");
    EXPECT_EQ(Preference(u"Box3"), "1");
    EXPECT_EQ(Preference(u"Plain"), "text");
    EXPECT_EQ(Preference(u"SaveUserIdAndPassword"), "1");
    EXPECT_EQ(Run(u"sysconfig", {{u"errorpage", u"elsewhere"},
                                 {u"_System.Preference.UsersSelectDropdown", u"perhaps"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_errorfield"), "_System.Preference.UsersSelectDropDown");
    EXPECT_EQ(Preference(u"UsersSelectDropdown"), "<none>");

    // An employee cannot reach the module at all.
    InsertUser(*database, u"3, 'Eve', 'Employee'");
    AdminModuleStandIn employee(context.get(), db, 3);
    employee.Post({{u"_System.Preference.LoginDllFilename", u"/tmp/evil.so"},
                   {u"System.Preference.Plain", u"changed"}});
    EXPECT_EQ(FormModuleStandIn::Narrow(
                  VAdminModule::Run(employee, *VAdminModule::FindModule(String(u"sysconfig")))),
              "current.vhtml");
    EXPECT_EQ(Preference(u"LoginDllFilename"), "<none>");
    EXPECT_EQ(Preference(u"Plain"), "text");
}

TEST_P(ConfigurationPagesTest, BucketAndCostAllocationSwitchesStayOnWhileProjectsUseThem) {
    if (IsSkipped())
        return;
    database->Exec(u"INSERT INTO TaskRate (Description) VALUES ('project')");
    database->Exec(u"INSERT INTO Project (TaskRateId, AllAssignments, "
                   u"ClientBillingAllocationMethod) SELECT MAX(Id), 0, 2 FROM TaskRate");
    EXPECT_EQ(Run(u"sysconfig", {{u"System.Preference.AllowBucketProjects", u"0"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_errorfield"), "System.Preference.AllowBucketProjects");
    EXPECT_EQ(Preference(u"AllowBucketProjects"), "<none>");
    EXPECT_EQ(Preference(u"ClientColumnIsMandatory"), "1");
    // No cost-allocated project: that switch may go off.
    database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                   u"('AllowCostAllocationProjects', '1')");
    EXPECT_EQ(Run(u"sysconfig", {{u"System.Preference.AllowCostAllocationProjects", u"0"}}), "");
    EXPECT_EQ(Preference(u"AllowCostAllocationProjects"), "0");
}

TEST_P(ConfigurationPagesTest, TheLogoIsPublishedOnlyFromAnUploadedImage) {
    if (IsSkipped())
        return;
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("zq-logo-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string png("\x89PNG\r\n\x1a\n-image-bytes", 20);
    std::ofstream(folder / "upload.tmp", std::ios::binary) << png;
    std::ofstream(folder / "text.tmp") << "not an image";
    const std::u16string image = Wide((folder / "upload.tmp").string());
    const std::u16string text = Wide((folder / "text.tmp").string());
    auto post = [&](const std::u16string& path, const char16_t* clientName, bool file) {
        admin->Post({{u"CustomerLogoclientfilename", clientName}});
        admin->form.form.Add(
            new VFormDataItem(String(u"CustomerLogo"), String(path.c_str()), 0, file ? 1 : 0));
        return FormModuleStandIn::Narrow(
            VAdminModule::Run(*admin, *VAdminModule::FindModule(String(u"sysconfig"))));
    };
    // Not stored: no extension, not an image extension, not an image, a path that no upload
    // of this request wrote.
    EXPECT_EQ(post(image, u"logo", true), "");
    EXPECT_EQ(post(image, u"logo.exe", true), "");
    EXPECT_EQ(post(text, u"logo.png", true), "");
    EXPECT_EQ(post(image, u"logo.png", false), "");
    EXPECT_EQ(Preference(u"Report.CustomerLogo"), "<none>");

    EXPECT_EQ(post(image, u"my.company.PNG", true), "");
    const std::string stored = Preference(u"Report.CustomerLogo");
    EXPECT_EQ(stored.rfind("customerlogo", 0), 0u) << stored;
    EXPECT_EQ(stored.substr(stored.size() - 4), ".png");
    std::ifstream published(server.html.PathOf(stored), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(published), {}), png);

    // An image of 1 MB is published; one byte more refuses the form, and nothing of it is
    // stored.
    const std::u16string large = Wide((folder / "large.tmp").string());
    std::ofstream(folder / "large.tmp", std::ios::binary)
        << png << std::string(1024 * 1024 - png.size(), '\0');
    EXPECT_EQ(post(large, u"large.png", true), "");
    EXPECT_EQ(admin->Var("_errorfield"), "<unset>");
    const std::string largeStored = Preference(u"Report.CustomerLogo");
    std::ofstream(folder / "large.tmp", std::ios::app | std::ios::binary) << 'x';
    admin->Post({{u"CustomerLogoclientfilename", u"larger.png"},
                 {u"System.Preference.Before", u"not stored"}});
    admin->form.form.Add(new VFormDataItem(String(u"CustomerLogo"), String(large.c_str()), 0, 1));
    EXPECT_EQ(FormModuleStandIn::Narrow(
                  VAdminModule::Run(*admin, *VAdminModule::FindModule(String(u"sysconfig")))),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_errorfield"), "CustomerLogo");
    EXPECT_NE(admin->Var("_error").find("Customer Logo is too large"), std::string::npos);
    EXPECT_EQ(admin->Var("System.Preference.Before"), "not stored");
    EXPECT_EQ(Preference(u"Report.CustomerLogo"), largeStored);
    EXPECT_EQ(Preference(u"Before"), "<none>");
    fs::remove_all(folder);
}

TEST_P(ConfigurationPagesTest, TheComplianceSwitchAppliesOnceAndAgainChangesNothing) {
    if (IsSkipped())
        return;
    // What a new company's roles hold; the switch leaves it alone.
    const long long shipped = Count(u"FROM RolePermission");
    // A new company has the action type of the reports (7).
    const struct {
        int id;
        int type;
        const char16_t* name;
    } actions[] = {{251, 1, u"AllowBlankResubmitComment"},
                   {252, 1, u"ApproverAllowBlankRejectComment"},
                   {1037, 7, u"TimesheetAuditTrail"},
                   {1040, 7, u"OtherReport"}};
    for (const auto& action : actions)
        database->Exec(u"INSERT INTO Action (Id, ActionTypeId, Name, Description, ParentId, "
                       u"SortOrder, ToolTip) VALUES (" +
                       Wide(std::to_string(action.id)) + u", " + Wide(std::to_string(action.type)) +
                       u", '" + action.name + u"', '', 0, '', '')");
    // Administrator (1): 251, 252 and a report; employee (2): 251 only.
    for (const char16_t* row : {u"1, 251", u"1, 252", u"1, 1040", u"2, 251"})
        database->Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (" +
                       std::u16string(row) + u")");
    database->Exec(u"UPDATE EmailNotifyTmplt SET Disabled = 1 WHERE Id IN (17, 20, 21)");
    InsertUser(*database, u"3, 'Eve', 'Employee'");
    database->Exec(u"INSERT INTO UserSettings (UserId, Name, SettingValue) VALUES "
                   u"(3, 'Notify.TimesheetDailyReminder.Disabled', '1')");
    database->Exec(u"INSERT INTO UserSettings (UserId, Name, SettingValue) VALUES "
                   u"(3, 'Notify.Other.Disabled', '1')");
    database->Exec(u"UPDATE ApproverType SET AllowBlankRejectComment = 1, OverridePermissions = "
                   u"CASE WHEN Id = (SELECT MIN(Id) FROM ApproverType) THEN 1 ELSE 0 END");
    const long long approvers = Count(u"FROM ApproverType");
    ASSERT_GE(approvers, 2);

    // Not marked as changed: nothing stored, nothing applied.
    EXPECT_EQ(Run(u"sysconfig", {{u"System.Preference.DCAACompliance", u"1"}}), "");
    EXPECT_EQ(Preference(u"DCAACompliance"), "<none>");
    EXPECT_EQ(Count(u"FROM RolePermission WHERE ActionId = 251"), 2);

    auto state = [&] {
        return std::vector<long long>{
            Count(u"FROM EmailNotifyTmplt WHERE Disabled = 1"),
            Count(u"FROM UserSettings"),
            Count(u"FROM RolePermission WHERE ActionId IN (251, 252)"),
            Count(u"FROM RolePermission WHERE RoleId = 1 AND ActionId = 1037"),
            Count(u"FROM RolePermission WHERE RoleId = 2 AND ActionId = 1037"),
            Count(u"FROM RolePermission"),
            Count(u"FROM ApproverType WHERE AllowBlankRejectComment = 1")};
    };
    EXPECT_EQ(Run(u"sysconfig",
                  {{u"System.Preference.DCAACompliance", u"1"}, {u"DCAACompliance_Changed", u"1"}}),
              "");
    EXPECT_EQ(Preference(u"DCAACompliance"), "1");
    const std::vector<long long> once = state();
    // The other user setting stays; the administrator, who administers and reports, keeps the
    // report and gets the audit trail; the employee does not; only the overriding approver type
    // changes.
    EXPECT_EQ(once, (std::vector<long long>{0, 1, 0, 1, 0, shipped + 2, approvers - 1}));
    VSystemConfiguration::ApplyDCAACompliance(*db);
    EXPECT_EQ(state(), once);

    // Later choices of the administrator survive a save that leaves the switch on.
    database->Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (2, 251)");
    database->Exec(u"UPDATE EmailNotifyTmplt SET Disabled = 1 WHERE Id = 20");
    database->Exec(u"INSERT INTO UserSettings (UserId, Name, SettingValue) VALUES "
                   u"(3, 'Notify.TimesheetModified.Disabled', '1')");
    const char16_t* const tables[] = {u"RolePermission", u"EmailNotifyTmplt", u"UserSettings",
                                      u"ApproverType"};
    auto dump = [&] {
        std::vector<std::string> rows;
        for (const char16_t* table : tables) {
            VSQLRowSet set(context->GetProxy(1), table);
            set.Select(VSQLQuery());
            for (int i = 0; i < set.GetRowCount(); ++i) {
                std::string row = FormModuleStandIn::Narrow(String(table)) + ":";
                for (int c = 0; c < set.GetRow(i).GetFieldCount(); ++c) {
                    const VSQLDatum& value = set.GetRow(i).GetFieldAt(c);
                    row += (value.IsNull() ? std::string("-")
                                           : FormModuleStandIn::Narrow(value.Format())) +
                           "|";
                }
                rows.push_back(row);
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const std::vector<std::string> chosen = dump();
    const Fields on = {{u"System.Preference.DCAACompliance", u"1"},
                       {u"DCAACompliance_Changed", u"1"}};
    EXPECT_EQ(Run(u"sysconfig", on), "");
    EXPECT_EQ(Run(u"sysconfig", on), "");
    EXPECT_EQ(dump(), chosen);

    // Off and on again applies the settings once more.
    EXPECT_EQ(Run(u"sysconfig",
                  {{u"System.Preference.DCAACompliance", u"0"}, {u"DCAACompliance_Changed", u"1"}}),
              "");
    EXPECT_EQ(dump(), chosen);
    EXPECT_EQ(Run(u"sysconfig", on), "");
    EXPECT_EQ(state(), once);
}

TEST_P(ConfigurationPagesTest, SignInSettingsRefuseBadChoicesAndKeepThePageWithoutAPlugIn) {
    if (IsSkipped())
        return;
    const struct {
        Fields fields;
        const char* error;
        const char* field;
    } refusals[] = {
        {{{u".logindll", u"1"}, {u".useCOM", u"1"}, {u".COMObjectName", u""}},
         "Invalid entry in field.",
         ".COMObjectName"},
        {{{u".logindll", u"1"}, {u".logindllfilename", u""}},
         "Invalid entry in field.",
         ".logindllfilename"},
        {{{u".logindll", u"1"}, {u".logindllfilename", u"zqlogin.DLL"}},
         "Cannot load ZQLogin.dll as a non-COM authentication module.",
         "<unset>"},
        {{{u".logindll", u"1"}, {u".logindllfilename", u"../outside/login.so"}},
         "The authentication module is invalid, or failed to load.",
         "<unset>"},
        {{{u".logindll", u"1"}, {u".useCOM", u"1"}, {u".COMObjectName", u"Realm.Login"}},
         "The COM object is invalid, or failed to load.",
         "<unset>"},
    };
    for (const auto& refusal : refusals) {
        Fields fields = refusal.fields;
        fields.emplace_back(u"errorpage", u"not/this");
        EXPECT_EQ(Run(u"advancedconfig", fields), "current.vhtml") << refusal.error;
        EXPECT_EQ(admin->Var("_error"), refusal.error);
        EXPECT_EQ(admin->Var("_errorfield"), refusal.field);
    }
    EXPECT_EQ(Preference(u"LoginDllEnabled"), "0");
    EXPECT_EQ(Preference(u"LoginDllFilename"), "<none>");

    EXPECT_EQ(Run(u"advancedconfig",
                  {{u".logindll", u"0"}, {u".loginpage", u""}, {u".logindllfilename", u"x.so"}}),
              "");
    EXPECT_EQ(Preference(u"LoginPageEnabled"), "1");
    EXPECT_EQ(Preference(u"LoginDllEnabled"), "0");
    EXPECT_EQ(Preference(u"LoginDllFilename"), "<none>");
}

// --- Information fields ---

class InfoFieldsTest : public ConfigurationPagesTest {
protected:
    // The fields of an update of a field definition.
    static Fields Definition(const char16_t* entity, const char16_t* index, const char16_t* name,
                             const char16_t* type, Fields more = {}) {
        Fields fields = {{u"module:function", u"update"}, {u"module:infotable", entity},
                         {u"module:infoindex", index},    {u"module:info.name", name},
                         {u"module:info.type", type},     {u"module:info.enabled", u"1"},
                         {u"module:info.required", u"0"}};
        fields.insert(fields.end(), more.begin(), more.end());
        return fields;
    }
    static void AddOption(Fields& fields, int i, const char16_t* name, const char16_t* former,
                          bool updated, bool disabled, bool deleted) {
        const std::u16string prefix = u"module:info.option" + Wide(std::to_string(i)) + u".";
        fields.emplace_back(prefix + u"name", name);
        fields.emplace_back(prefix + u"originalname", former);
        fields.emplace_back(prefix + u"added", u"0");
        fields.emplace_back(prefix + u"updated", updated ? u"1" : u"0");
        fields.emplace_back(prefix + u"disabled", disabled ? u"1" : u"0");
        fields.emplace_back(prefix + u"deleted", deleted ? u"1" : u"0");
    }
    void AddUnit(int id, int root, const char16_t* info7) {
        const std::u16string idText = Wide(std::to_string(id));
        database->Exec(u"INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, "
                       u"Code, Comments, HierarchyLevel, Billable, Disabled, DisabledSetting, "
                       u"Info7) VALUES (" +
                       idText + u", " + Wide(std::to_string(root)) + u", " +
                       Wide(std::to_string(root)) + u", 1, 'Unit " + idText + u"', '', '', '" +
                       idText + u".', 0, 0, 0, '" + info7 + u"')");
    }
};

TEST_P(InfoFieldsTest, DropDownOptionsAreKeptRenamedAndDeletedWithTheirValues) {
    if (IsSkipped())
        return;
    AddUnit(10, 1, u"Blue");  // a department
    AddUnit(11, 2, u"Blue");  // a client
    AddUnit(12, 1, u"Green"); // a department
    Fields first = Definition(u"Department", u"7", u"Colour", u"Drop-down");
    AddOption(first, 0, u"Blue", u"", false, false, false);
    AddOption(first, 1, u"Red", u"", false, false, false);
    AddOption(first, 2, u"Green", u"", false, false, false);
    ASSERT_EQ(Run(u"infoconfig", first), "");
    EXPECT_EQ(Preference(u"Department.info7.option2"), "Green");

    // Blue renamed Navy (department values follow, client values not), Red deleted (unused),
    // Green disabled: the options move up.
    Fields second = Definition(u"Department", u"7", u"Colour", u"Drop-down");
    AddOption(second, 0, u"Navy", u"Blue", true, false, false);
    AddOption(second, 1, u"Red", u"Red", false, false, true);
    AddOption(second, 2, u"Green", u"Green", false, true, false);
    ASSERT_EQ(Run(u"infoconfig", second), "");
    EXPECT_EQ(Preference(u"Department.info7.option"), "Navy");
    EXPECT_EQ(Preference(u"Department.info7.option1"), "Green");
    EXPECT_EQ(Preference(u"Department.info7.option1.disabled"), "1");
    EXPECT_EQ(Preference(u"Department.info7.option2"), "<none>");
    EXPECT_EQ(Preference(u"Department.info7.type"), "Drop-down");
    EXPECT_EQ(Count(u"FROM Unit WHERE Info7 = 'Navy'"), 1);
    EXPECT_EQ(Count(u"FROM Unit WHERE Id = 11 AND Info7 = 'Blue'"), 1);

    // An option still in use cannot go; nothing changes.
    Fields third = Definition(u"Department", u"7", u"Hue", u"Drop-down");
    AddOption(third, 0, u"Navy", u"Navy", false, false, true);
    Run(u"infoconfig", third);
    EXPECT_EQ(Var("_error"), "Cannot delete drop-down option Navy");
    EXPECT_EQ(Var("_errorfield"), "module:info.option0.name");
    EXPECT_EQ(Preference(u"Department.info7"), "Colour");
    EXPECT_EQ(Preference(u"Department.info7.option"), "Navy");

    // Clearing the field removes its keys and its department values only.
    EXPECT_EQ(Run(u"infoconfig", {{u"module:function", u"delete"},
                                  {u"module:infotable", u"Department"},
                                  {u"module:infoindex", u"7"}}),
              "");
    EXPECT_EQ(Count(u"FROM SystemPreferences WHERE Name LIKE 'Department.%info7%'"), 0);
    EXPECT_EQ(Count(u"FROM Unit WHERE Info7 IS NOT NULL"), 1);
    EXPECT_EQ(Count(u"FROM Unit WHERE Id = 11 AND Info7 = 'Blue'"), 1);
}

TEST_P(InfoFieldsTest, SettingsAreCheckedByKindAndLabelsAreUnique) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Run(u"infoconfig", Definition(u"ReportPeriod", u"2", u"Site", u"Text")), "");
    const struct {
        Fields fields;
        const char* field;
        const char* error;
    } refusals[] = {
        {Definition(u"TaskTimesheet", u"1", u"SITE", u"Text"), "module:info.name",
         "Name already exists."},
        {Definition(u"TaskTimesheet", u"1", u" ", u"Text"), "module:info.name",
         "Invalid entry in field."},
        {Definition(u"User", u"1", u"Badge", u"Colour"), "module:info.type",
         "Invalid entry in field."},
        {Definition(u"User", u"1", u"Badge", u"Text", {{u"module:info.maximum", u"0"}}),
         "module:info.maximum", "Invalid entry in field."},
        {Definition(u"User", u"1", u"Badge", u"Text", {{u"module:info.maximum", u"256"}}),
         "module:info.maximum", "Invalid entry in field."},
        {Definition(u"User", u"1", u"Badge", u"Number", {{u"module:info.decimalplaces", u"5"}}),
         "module:info.decimalplaces", "Invalid entry in field."},
        {Definition(u"Invented", u"1", u"Badge", u"Text"), "module:infoindex",
         "Invalid entry in field."},
        {Definition(u"User", u"6", u"Badge", u"Text"), "module:infoindex",
         "Invalid entry in field."},
    };
    for (const auto& refusal : refusals) {
        Fields fields = refusal.fields;
        fields.emplace_back(u"errorpage", u"admin/infofields");
        EXPECT_EQ(Run(u"infoconfig", fields), "admin/infofields") << refusal.field;
        EXPECT_EQ(admin->Var("_errorfield"), refusal.field);
        EXPECT_EQ(admin->Var("_error"), refusal.error) << refusal.field;
    }
    EXPECT_EQ(Count(u"FROM SystemPreferences WHERE Name LIKE '%.info1%'"), 0);

    // The field keeps its own label; numbers lose their trailing zeros; a date that does not
    // parse is left out.
    EXPECT_EQ(Run(u"infoconfig", Definition(u"ReportPeriod", u"2", u"site", u"Text",
                                            {{u"module:info.maximum", u"255"}})),
              "");
    EXPECT_EQ(Preference(u"ReportPeriod.info2.maximum"), "255");
    EXPECT_EQ(Run(u"infoconfig", Definition(u"User", u"1", u"Weight", u"Number",
                                            {{u"module:info.minimum", u"10.500"},
                                             {u"module:info.maximum", u"12.000"}})),
              "");
    EXPECT_EQ(Preference(u"User.info1.minimum"), "10.5");
    EXPECT_EQ(Preference(u"User.info1.maximum"), "12");
    EXPECT_EQ(Run(u"infoconfig", Definition(u"User", u"2", u"Joined", u"Date",
                                            {{u"module:info.minimum", u"someday"},
                                             {u"module:info.defaultvalue", u" $today "}})),
              "");
    EXPECT_EQ(Preference(u"User.info2.minimum"), "<none>");
    EXPECT_EQ(Preference(u"User.info2.defaultvalue"), "$today");
    EXPECT_EQ(Preference(u"User.enableinfo2"), "1");
}

// --- Currencies and holiday calendars ---

class CurrencyHolidayTest : public ConfigurationPagesTest {
protected:
    long long IdOf(const std::u16string& select) { return database->Exec(select); }
};

TEST_P(CurrencyHolidayTest, CurrenciesAreSavedWithTheirRatesAndRefusalsNameTheirField) {
    if (IsSkipped())
        return;
    // A new currency: "add" without a date is in force from the earliest date; a second row
    // numbered 2 follows, "empty" then "add" leaves exactly the added rate.
    EXPECT_EQ(Run(u"updatecurrency", {{u"module:function", u"update"},
                                      {u"module:Currency.Name", u"Euro"},
                                      {u"module:Currency.Symbol", u"EUR"},
                                      {u"module:Currency.ExchangeRate.function", u"add"},
                                      {u"module:Currency.ExchangeRate.ExchangeRate", u"0.9"},
                                      {u"module:Currency2.Name", u"Pound"},
                                      {u"module:Currency2.Symbol", u"GBP"},
                                      {u"module:Currency2.ExchangeRate1.function", u"add"},
                                      {u"module:Currency2.ExchangeRate1.ExchangeRate", u"0.5"},
                                      {u"module:Currency2.ExchangeRate2.function", u"empty"},
                                      {u"module:Currency2.ExchangeRate3.function", u"add"},
                                      {u"module:Currency2.ExchangeRate3.ExchangeRate", u"0.8"}}),
              "");
    const long long euro = IdOf(u"SELECT Id FROM CurrencyInfo WHERE Name = 'Euro'");
    const long long pound = IdOf(u"SELECT Id FROM CurrencyInfo WHERE Name = 'Pound'");
    EXPECT_EQ(Count(u"FROM ExchangeRate WHERE EffectiveDate = '1899-12-31' AND CurrencyId = " +
                    Wide(std::to_string(euro))),
              1);
    EXPECT_EQ(Count(u"FROM ExchangeRate WHERE CurrencyId = " + Wide(std::to_string(pound))), 1);
    EXPECT_EQ(Count(u"FROM ExchangeRate WHERE ExchangeValue > 0.79 AND ExchangeValue < 0.81"), 1);

    const struct {
        Fields fields;
        const char* error;
        const char* field;
    } refusals[] = {
        {{{u"*module:Currency.Name", u" "}},
         "Error.EmptyRequiredParameter",
         "module:Currency.Name"},
        {{{u"module:Currency.Name", u"Euro"}, {u"module:Currency.Symbol", u"E"}},
         "Error.AlreadyExists",
         "module:Currency.Name"},
        {{{u"module:Currency.Name", u"Yen"}, {u"module:Currency.Symbol", u"GBP"}},
         "Error.AlreadyExists",
         "module:Currency.Symbol"},
        {{{u"module:Currency.Name", u"Yen"},
          {u"module:Currency.Symbol", u"JPY"},
          {u"module:Currency.ExchangeRate.ExchangeRate", u"0"}},
         "Error.InvalidEntry",
         "module:Currency.ExchangeRate.ExchangeRate"},
        {{{u"module:Currency.Id", u"one"}}, "Error.InvalidEntry", "module:Currency.Id"},
    };
    for (const auto& refusal : refusals) {
        Fields fields = refusal.fields;
        fields.insert(fields.begin(), {u"module:function", u"update"});
        EXPECT_EQ(Run(u"updatecurrency", fields), "current.vhtml") << refusal.field;
        EXPECT_EQ(admin->Var("_error"), refusal.error) << refusal.field;
        EXPECT_EQ(admin->Var("_errorfield"), refusal.field);
    }
    EXPECT_EQ(Count(u"FROM CurrencyInfo WHERE Name = 'Yen'"), 0);

    // Deletes: the rows before a row without an Id stay deleted.
    EXPECT_EQ(Run(u"updatecurrency", {{u"module:function", u"delete"},
                                      {u"module:Currency1.Id", Wide(std::to_string(pound))},
                                      {u"module:Currency2.Name", u"no id"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Error.UndefinedParameter");
    EXPECT_EQ(admin->Var("_errorfield"), "module:Currency2.Id");
    EXPECT_EQ(Count(u"FROM CurrencyInfo WHERE Name = 'Pound'"), 0);
}

TEST_P(CurrencyHolidayTest, TheBaseCurrencySwitchReexpressesTheOtherRates) {
    if (IsSkipped())
        return;
    // The new company's base currency with its single rate.
    const std::u16string dollar = u"1";
    EXPECT_EQ(Run(u"updatecurrency", {{u"module:function", u"update"},
                                      {u"module:Currency.Name", u"Euro"},
                                      {u"module:Currency.Symbol", u"EUR"},
                                      {u"module:Currency.ExchangeRate.function", u"add"},
                                      {u"module:Currency.ExchangeRate.ExchangeRate", u"0.5"}}),
              "");
    const std::u16string euro =
        Wide(std::to_string(IdOf(u"SELECT Id FROM CurrencyInfo WHERE Name = 'Euro'")));
    EXPECT_EQ(Run(u"updatecurrency", {{u"module:function", u"setbasecurrency"}}), "current.vhtml");
    EXPECT_EQ(admin->Var("_errorfield"), "module:CurrencyId");
    EXPECT_EQ(Run(u"updatecurrency",
                  {{u"module:function", u"setbasecurrency"}, {u"module:CurrencyId", euro}}),
              "");
    EXPECT_EQ(
        Count(u"FROM SystemInformation WHERE BaseCurrencySymbol = 'EUR' AND BaseCurrencyId = " +
              euro),
        1);
    // The former base is now worth two units per euro.
    EXPECT_EQ(Count(u"FROM ExchangeRate WHERE ExchangeValue > 1.99 AND ExchangeValue < 2.01 AND "
                    u"CurrencyId = " +
                    dollar),
              1);
    EXPECT_EQ(Count(u"FROM ExchangeRate WHERE CurrencyId = " + euro + u" AND ExchangeValue = 1"),
              1);
    // The common non-billable rate moved into the new base.
    EXPECT_EQ(
        Count(u"FROM TaskRateEntry WHERE TaskRateId = 1 AND HourlyRate = 0 AND CurrencyId = " +
              euro),
        1);
}

TEST_P(CurrencyHolidayTest, ACalendarUpdateReplacesItsDatesAllAtOnceOrNotAtAll) {
    if (IsSkipped())
        return;
    auto row = [](int k, const char16_t* date, const char16_t* description) {
        const std::u16string prefix = u"CalendarDetail" + Wide(std::to_string(k)) + u".";
        return Fields{{prefix + u"DateInfo", date}, {prefix + u"Description", description}};
    };
    Fields create = {{u"function", u"update"}, {u"*Calendar.Name", u"Office"}};
    for (int k = 1; k <= 5; ++k) {
        const Fields more = row(k, Wide("2026-12-2" + std::to_string(k)).c_str(), u"Winter");
        create.insert(create.end(), more.begin(), more.end());
    }
    ASSERT_EQ(Run(u"updateholiday", create), "");
    const std::u16string office =
        Wide(std::to_string(IdOf(u"SELECT Id FROM Calendar WHERE Name = 'Office'")));
    EXPECT_EQ(Count(u"FROM CalendarDetail WHERE CalendarId = " + office), 5);

    // One row that does not parse: nothing changes, the former five dates stay.
    Fields bad = {
        {u"function", u"update"}, {u"Calendar.Id", office}, {u"*Calendar.Name", u"Renamed"}};
    for (const Fields& more : {row(1, u"2027-01-01", u"New year"), row(2, u"31/31/31", u"x")})
        bad.insert(bad.end(), more.begin(), more.end());
    EXPECT_EQ(Run(u"updateholiday", bad), "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Error.InvalidEntry");
    EXPECT_EQ(admin->Var("_errorfield"), "CalendarDetail2.DateInfo");
    EXPECT_EQ(Count(u"FROM CalendarDetail WHERE CalendarId = " + office), 5);
    EXPECT_EQ(Count(u"FROM Calendar WHERE Name = 'Office'"), 1);

    // Three rows (one of them empty, as the form's spare rows are) replace the five.
    Fields update = {
        {u"function", u"update"}, {u"Calendar.Id", office}, {u"*Calendar.Name", u"Office"}};
    for (const Fields& more : {row(7, u"2027-01-01", u"New year"), row(8, u"2027-05-01", u"May"),
                               row(9, u"", u""), row(10, u"2027-12-25", u"Christmas")})
        update.insert(update.end(), more.begin(), more.end());
    EXPECT_EQ(Run(u"updateholiday", update), "");
    EXPECT_EQ(Count(u"FROM CalendarDetail WHERE CalendarId = " + office), 3);
    EXPECT_EQ(
        Count(u"FROM CalendarDetail WHERE DateInfo = '2027-05-01' AND CalendarId = " + office), 1);

    // Another calendar under the same name is refused on the name; nothing is written.
    Fields duplicate = {{u"function", u"update"}, {u"*Calendar.Name", u"OFFICE"}};
    const Fields more = row(1, u"2027-02-02", u"x");
    duplicate.insert(duplicate.end(), more.begin(), more.end());
    EXPECT_EQ(Run(u"updateholiday", duplicate), "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Error.AlreadyExists");
    EXPECT_EQ(admin->Var("_errorfield"), "Calendar.Name");
    EXPECT_EQ(Count(u"FROM CalendarDetail"), 3);
    EXPECT_EQ(Count(u"FROM Calendar"), 1);

    // Without date rows every date goes.
    EXPECT_EQ(
        Run(u"updateholiday",
            {{u"function", u"update"}, {u"Calendar.Id", office}, {u"*Calendar.Name", u"Office"}}),
        "");
    EXPECT_EQ(Count(u"FROM CalendarDetail"), 0);
}

TEST_P(CurrencyHolidayTest, DatesAreDeletedOneByOneUntilARowWithoutItsId) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Run(u"updateholiday", {{u"function", u"update"},
                                     {u"*Calendar.Name", u"Office"},
                                     {u"CalendarDetail1.DateInfo", u"2027-01-01"},
                                     {u"CalendarDetail2.DateInfo", u"2027-01-02"},
                                     {u"CalendarDetail3.DateInfo", u"2027-01-03"}}),
              "");
    const std::u16string first =
        Wide(std::to_string(IdOf(u"SELECT Id FROM CalendarDetail WHERE DateInfo = '2027-01-01'")));
    EXPECT_EQ(Run(u"updateholiday", {{u"function", u"delete"},
                                     {u"CalendarDetail1.Id", first},
                                     {u"CalendarDetail2.Description", u"no id"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Error.UndefinedParameter");
    EXPECT_EQ(admin->Var("_errorfield"), "CalendarDetail2.Id");
    EXPECT_EQ(Count(u"FROM CalendarDetail"), 2);
    EXPECT_EQ(Count(u"FROM Calendar"), 1);
}

INSTANTIATE_PRODUCTS(ConfigurationPagesTest);
INSTANTIATE_PRODUCTS(InfoFieldsTest);
INSTANTIATE_PRODUCTS(CurrencyHolidayTest);
