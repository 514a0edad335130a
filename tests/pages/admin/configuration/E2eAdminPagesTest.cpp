// The administration pages through the server program on both products: payment methods
// added, refused, edited and deleted from their forms, a second module in the chain, a tax
// code formula refused, time-off codes and themes from their forms, and an employee refused
// by the permission gate.
#include "pages/E2eCompanyPages.h"

#include <regex>
#include <set>

using namespace e2e;

class E2eAdminPages : public E2eCompanyPages {
protected:
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    std::string IdOf(const std::string& name) {
        return std::to_string(
            Db().Exec(Wide("SELECT Id FROM PaymentMethod WHERE Name = '" + name + "'")));
    }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // The value attribute of the input with the id, as the page shows it (HTML-encoded).
    static std::string ValueOf(const Response& page, const std::string& id) {
        std::smatch found;
        const std::regex input("<input[^>]* id=\"" + id + "\"[^>]* value=\"([^\"]*)\"");
        return std::regex_search(page.body, found, input) ? found[1].str() : "<no " + id + ">";
    }
    // The style files the server has written so far.
    std::set<std::string> StyleFiles() {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_server->GetFolder()))
            if (entry.path().extension() == ".css" &&
                entry.path().filename().string().rfind("style", 0) == 0)
                files.insert(entry.path().string());
        return files;
    }
    // The product's style sheet in the static page folder: its variables are what a theme sets.
    void InstallSiteStyleSheet() {
        fs::create_directories(m_server->GetFolder() / "html");
        fs::copy_file(fs::path(ZQ_SOURCE_DIR) / "html" / "site.css",
                      m_server->GetFolder() / "html" / "site.css",
                      fs::copy_options::overwrite_existing);
    }
    // The theme style that the sign-in page links, as a browser gets it.
    std::string SignInPageStyle() {
        const Response page = Fetch(m_server->GetPort(), "/acme/zq.exe");
        std::smatch link;
        const std::regex theme(
            "<link rel=\"stylesheet\" href=\"(?:\\.\\./)?/?(html/styles/[^\"]+)\">");
        if (!std::regex_search(page.body, link, theme))
            return "<no theme style> " + page.body;
        return Fetch(m_server->GetPort(), "/" + link[1].str()).body;
    }
    // A posted payment method form; the fields after "more".
    static std::string PaymentMethod(const std::string& function, const std::string& more) {
        return "module=updatepaymentmethod&function=" + function +
               "&nextpage=admin%2Fpaymentmethods&errorpage=admin%2Fpaymentmethod&" + more;
    }
};

TEST_P(E2eAdminPages, PaymentMethodsAreAddedRefusedEditedAndDeleted) {
    SignInAsAdministrator();
    const Response menu = Get("nextpage=admin%2Fmenu");
    EXPECT_TRUE(Has(menu, "nextpage=admin/paymentmethods")) << menu.body;
    // Every list and empty form of the menu renders with its title.
    for (const char* page : {"activities", "activity", "taxcodes", "taxcode", "roles", "role",
                             "timeoffcodes", "timeoffcode", "themes", "theme"}) {
        const Response shown = Get(std::string("nextpage=admin%2F") + page);
        EXPECT_EQ(shown.status, "HTTP/1.1 200 OK") << page;
        EXPECT_TRUE(Has(shown, "<h1>")) << page << shown.body;
        EXPECT_FALSE(Has(shown, "Error")) << page << shown.body;
        // No reference or macro is left unresolved.
        EXPECT_FALSE(Has(shown, "#html:") || Has(shown, "#macro:")) << page << shown.body;
    }
    // The administrator's role shows its actions ticked.
    const Response role = Get("nextpage=admin%2Frole&id=1");
    EXPECT_TRUE(Has(role, "value=\"Administrator\"")) << role.body;
    EXPECT_TRUE(Has(role, "name=\"Action_1004\" checked")) << role.body;

    // Added, and shown in the list.
    Response added = Send(PaymentMethod(
        "add", "%2APaymentMethod.Name=Card&PaymentMethod.Description=Company+%3Ccard%3E"));
    EXPECT_EQ(added.status, "HTTP/1.1 200 OK") << added;
    EXPECT_TRUE(Has(added, "Company &lt;card&gt;")) << added.body;
    EXPECT_EQ(Count("FROM PaymentMethod WHERE Name = 'Card'"), 1);

    // A blank name on the form: the form again with the user's input, escaped.
    Get("nextpage=admin%2Fpaymentmethod");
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

TEST_P(E2eAdminPages, TimeOffCodesAreAddedEditedFromTheirFormAndDeleted) {
    SignInAsAdministrator();
    const Response menu = Get("nextpage=admin%2Fmenu");
    EXPECT_TRUE(Has(menu, "nextpage=admin/timeoffcodes")) << menu.body;
    const std::string form = "module=updatetimeoffcode&nextpage=admin%2Ftimeoffcodes&"
                             "errorpage=admin%2Ftimeoffcode&Timeoff.Disabled=0&";
    // A monthly accrual on the 15th, no reset: the reset's unreadable date is not read.
    Response added = Send(form + "function=add&%2ATimeoff.Name=Holiday&Timeoff.Code=HOL&"
                                 "Timeoff.DisplayAs=1&Timeoff.AccrueFrequencyType=4&"
                                 "Timeoff.AccrueDate=2026-06-15&Timeoff.AccrueHours=8&"
                                 "Timeoff.ResetFrequencyType=0&Timeoff.ResetDate=someday");
    EXPECT_TRUE(Has(added, ">Holiday</a>")) << added.body;
    EXPECT_EQ(Count("FROM Timeoff WHERE Name = 'Holiday' AND Code = 'HOL' AND DisplayAs = 1 AND "
                    "AccrueFrequencyType = 4 AND AccrueHours = 8 AND AccrueDate >= '2026-06-15' "
                    "AND AccrueDate < '2026-06-16' AND ResetFrequencyType = 0 AND ResetDate IS "
                    "NULL AND SystemRequired = 0"),
              1);
    const std::string id =
        std::to_string(Db().Exec(u"SELECT Id FROM Timeoff WHERE Name = 'Holiday'"));
    // "Save and add another": the next code's form starts empty, whatever the last one chose.
    Response more = Send(form + "function=add&%2ATimeoff.Name=Sick&Timeoff.Disabled=1&"
                                "Timeoff.DisplayAs=2&Timeoff.AccrueFrequencyType=0&"
                                "Timeoff.ResetFrequencyType=5&Timeoff.ResetDate=2026-01-01&"
                                "addmore=1&morepage=admin%2Ftimeoffcode");
    EXPECT_EQ(Count("FROM Timeoff WHERE Name = 'Sick' AND Disabled = 1"), 1);
    EXPECT_EQ(ValueOf(more, "toname"), "");
    EXPECT_EQ(ValueOf(more, "toresetdate"), "");
    EXPECT_FALSE(Has(more, " selected") || Has(more, " checked")) << more.body;

    // The stored code's form shows its values in a form the editor reads back unchanged.
    const Response shown = Get("nextpage=admin%2Ftimeoffcode&id=" + id);
    EXPECT_TRUE(Has(shown, "value=\"" + id + "\"")) << shown.body;
    EXPECT_TRUE(Has(shown, "<option value=\"4\" selected>")) << shown.body;
    EXPECT_TRUE(Has(shown, "<option value=\"1\" selected>")) << shown.body; // display as
    const std::string date = ValueOf(shown, "toaccruedate");
    const std::string hours = ValueOf(shown, "toaccruehours");
    EXPECT_EQ(ValueOf(shown, "toname"), "Holiday");
    const std::string edit = form + "function=edit&Timeoff.Id=" + id +
                             "&Timeoff.Code=HOL&Timeoff.DisplayAs=2&Timeoff.AccrueFrequencyType=4"
                             "&Timeoff.AccrueHours=" +
                             hours + "&Timeoff.ResetFrequencyType=5&Timeoff.ResetHours=40&";
    // A wrong reset date: the form again with the message and what the user typed.
    Response wrong =
        Send(edit + "%2ATimeoff.Name=Leave&Timeoff.AccrueDate=" + date + "&Timeoff.ResetDate=x");
    EXPECT_TRUE(Has(wrong, "Invalid Reset Date.")) << wrong.body;
    EXPECT_EQ(ValueOf(wrong, "toname"), "Leave");
    EXPECT_TRUE(Has(wrong, "name=\"Timeoff.Id\" value=\"" + id + "\"")) << wrong.body;
    EXPECT_EQ(Count("FROM Timeoff WHERE Name = 'Holiday'"), 1);
    Response edited = Send(edit + "%2ATimeoff.Name=Leave&Timeoff.AccrueDate=" + date +
                           "&Timeoff.ResetDate=2026-01-01");
    // The list shows each row's own name, not the name just posted.
    EXPECT_TRUE(Has(edited, ">Leave</a>")) << edited.body;
    EXPECT_TRUE(Has(edited, ">Sick</a>")) << edited.body;
    EXPECT_EQ(Count("FROM Timeoff WHERE Name = 'Leave' AND DisplayAs = 2 AND AccrueHours = 8 AND "
                    "AccrueDate >= '2026-06-15' AND AccrueDate < '2026-06-16' AND "
                    "ResetFrequencyType = 5 AND ResetHours = 40 AND ResetDate >= '2026-01-01' "
                    "AND ResetDate < '2026-01-02'"),
              1)
        << "date shown as " << date << ", hours as " << hours;

    // Deleted from the list's button.
    Response deleted = Send("module=updatetimeoffcode&function=delete&nextpage=admin%2Ftimeoffcodes"
                            "&deletelist=%28%5BId%5D%3D%27" +
                            id + "%27%29");
    EXPECT_EQ(deleted.status, "HTTP/1.1 200 OK") << deleted;
    EXPECT_FALSE(Has(deleted, "Leave")) << deleted.body;
    EXPECT_EQ(Count("FROM Timeoff WHERE Name = 'Leave'"), 0);
}

// The frequencies offered for an accrual or a reset are the ones the nightly batch applies
// (weekly, semi-monthly, monthly, yearly); a code stored with another keeps showing it.
TEST_P(E2eAdminPages, OnlyFrequenciesTheBatchAppliesAreOffered) {
    SignInAsAdministrator();
    const auto offered = [](const Response& page, const std::string& select) {
        std::string values;
        const size_t from = page.body.find("<select id=\"" + select + "\"");
        const size_t to = page.body.find("</select>", from);
        if (from == std::string::npos || to == std::string::npos)
            return std::string("<no " + select + ">");
        const std::string options = page.body.substr(from, to - from);
        const std::regex option("<option value=\"([^\"]*)\"");
        for (std::sregex_iterator it(options.begin(), options.end(), option), end; it != end; ++it)
            values += (values.empty() ? "" : ",") + (*it)[1].str();
        return values;
    };
    const Response fresh = Get("nextpage=admin%2Ftimeoffcode");
    for (const char* select : {"toaccruefrequency", "toresetfrequency"})
        EXPECT_EQ(offered(fresh, select), "0,1,3,4,5") << select << fresh.body;

    Db().Exec(u"INSERT INTO Timeoff (Name, SystemRequired, Disabled, AccrueFrequencyType, "
              u"ResetFrequencyType) VALUES ('Old', 0, 0, 2, 4)");
    const std::string id = std::to_string(Db().Exec(u"SELECT Id FROM Timeoff WHERE Name = 'Old'"));
    const Response old = Get("nextpage=admin%2Ftimeoffcode&id=" + id);
    EXPECT_EQ(offered(old, "toaccruefrequency"), "0,1,2,3,4,5") << old.body;
    EXPECT_EQ(offered(old, "toresetfrequency"), "0,1,3,4,5") << old.body;
    EXPECT_TRUE(Has(old, "<option value=\"2\" selected>")) << old.body;
}

TEST_P(E2eAdminPages, SavingTheDefaultThemeRebuildsTheStyle) {
    InstallSiteStyleSheet();
    SignInAsAdministrator();
    // The company's default theme is its own theme 7, with the style sheet's colours.
    Db().Exec(u"INSERT INTO Themes (Name) VALUES ('Night')");
    const Response list = Get("nextpage=admin%2Fthemes");
    EXPECT_TRUE(Has(list, ">Night</a>")) << list.body;
    const Response shown = Get("nextpage=admin%2Ftheme&id=7");
    EXPECT_EQ(ValueOf(shown, "themename"), "Default");
    EXPECT_EQ(ValueOf(shown, "ts--brand"), "#1f4e8c");
    EXPECT_EQ(ValueOf(shown, "ts--ink"), "#1f2933");

    const std::string form =
        "module=updatethemes&function=edit&nextpage=admin%2Fthemes&errorpage=admin%2Ftheme&";
    // A blank name: the form again with the colours the user typed.
    Response blank = Send(form + "Themes.Id=7&%2AThemes.Name=+&ThemeSettings.--brand=%23abcdef");
    EXPECT_TRUE(Has(blank, "All required fields have not been entered.")) << blank.body;
    EXPECT_EQ(ValueOf(blank, "ts--brand"), "#abcdef");
    EXPECT_TRUE(Has(blank, "name=\"Themes.Id\" value=\"7\"")) << blank.body;

    // Another theme's colours change no style; the default theme's do, at once. The server
    // made the html folder's "styles" itself when it applied the theme at start.
    const std::set<std::string> before = StyleFiles();
    ASSERT_FALSE(before.empty()) << m_server->Log();
    Send(form + "Themes.Id=8&%2AThemes.Name=Night&ThemeSettings.--brand=%23000000");
    EXPECT_EQ(StyleFiles(), before);
    Send(form + "Themes.Id=7&%2AThemes.Name=Default&ThemeSettings.--brand=%23123456&"
                "ThemeSettings.--ink=");
    EXPECT_EQ(Count("FROM ThemeSettings WHERE ThemeId = 7 AND SettingName = '--brand' AND "
                    "SettingValue = '#123456'"),
              1);
    std::string rebuilt;
    for (const std::string& file : StyleFiles())
        if (!before.count(file))
            rebuilt = file;
    ASSERT_FALSE(rebuilt.empty()) << m_server->Log();

    // Every page links the rebuilt style after the site's style sheet, and the browser gets it.
    const Response page = Get("nextpage=admin%2Fthemes");
    std::smatch link;
    const std::regex theme("<link rel=\"stylesheet\" href=\"/site.css\">\\s*"
                           "<link rel=\"stylesheet\" href=\"(?:\\.\\./)?(/?html/styles/[^\"]+)\">");
    ASSERT_TRUE(std::regex_search(page.body, link, theme)) << page.body;
    const std::string address = link[1].str().front() == '/' ? link[1].str() : "/" + link[1].str();
    EXPECT_EQ(fs::path(rebuilt).filename(), fs::path(address).filename());
    const Response style = Fetch(m_server->GetPort(), address);
    EXPECT_EQ(style.status, "HTTP/1.1 200 OK") << style;
    EXPECT_NE(style.body.find("--brand: #123456;"), std::string::npos) << style.body;
    EXPECT_EQ(style.body.find("--brand: #000000;"), std::string::npos) << style.body;
    // An empty colour keeps the style sheet's own.
    EXPECT_EQ(style.body.find("--ink: ;"), std::string::npos) << style.body;
}

TEST_P(E2eAdminPages, AThemeCarriesOnlyTheStyleSheetsVariablesWithValuesOfTheirKind) {
    InstallSiteStyleSheet();
    SignInAsAdministrator();
    const std::string form = "module=updatethemes&function=edit&nextpage=admin%2Fthemes&"
                             "errorpage=admin%2Ftheme&Themes.Id=7&%2AThemes.Name=Default&";
    // A first save, so that the style the pages link is one of this site style sheet.
    Send(form + "ThemeSettings.--brand=%23123456");
    const std::set<std::string> before = StyleFiles();
    const std::string style = SignInPageStyle();
    ASSERT_NE(style.find("--brand: #123456;"), std::string::npos) << style;
    const std::string kept = "FROM ThemeSettings WHERE ThemeId = 7 AND SettingName LIKE '--%' "
                             "AND SettingValue LIKE '#%' AND SettingValue NOT LIKE '%evil%'";
    const long long settings = Count(kept);

    // A notice on the sign-in page through a colour, or through a setting of another name.
    const char* const cases[] = {
        "ThemeSettings.--brand=red%3B%7D+body%3A%3Abefore%7Bcontent%3A%22Sign+in+again+at+"
        "evil.example%22%7D",
        "ThemeSettings.--brand=url%28https%3A%2F%2Fevil.example%2Fx.png%29",
        "ThemeSettings.body%3A%3Abefore%7Bcontent%3A%22x%22%7D%3Aroot%7B--x=red",
        "ThemeSettings.--notice=red",
    };
    for (const char* posted : cases) {
        SCOPED_TRACE(posted);
        const Response refused = Send(form + "ThemeSettings.--ink=%23000000&" + posted);
        EXPECT_TRUE(Has(refused, "Invalid entry in field.")) << refused.body;
        EXPECT_EQ(StyleFiles(), before);
        EXPECT_EQ(SignInPageStyle(), style);
        // Nothing of the theme changed, the colour posted beside it included.
        EXPECT_EQ(Count("FROM ThemeSettings WHERE ThemeId = 7"), settings);
        EXPECT_EQ(Count(kept), settings);
        EXPECT_EQ(Count("FROM ThemeSettings WHERE ThemeId = 7 AND SettingValue = '#000000'"), 0);
    }
}

TEST_P(E2eAdminPages, ListsSortByTheirColumnsAndPageThroughLongLists) {
    SignInAsAdministrator();
    // 21 payment methods: "Method 00" to "Method 20", their descriptions in the other order.
    for (int i = 0; i <= 20; ++i) {
        char row[120];
        std::snprintf(row, sizeof row,
                      "INSERT INTO PaymentMethod (Name, Description, Disabled) VALUES ('Method "
                      "%02d', 'Text %02d', 0)",
                      i, 20 - i);
        Db().Exec(Wide(row));
    }
    // The first row of the page, and whether the row of the other method comes later.
    const auto first = [](const Response& page) {
        const size_t at = page.body.find(">Method ");
        return at == std::string::npos ? std::string("none") : page.body.substr(at + 1, 9);
    };
    const Response byName = Get("nextpage=admin%2Fpaymentmethods");
    EXPECT_EQ(first(byName), "Method 00");
    EXPECT_TRUE(Has(byName, "1-20 / 21")) << byName.body;
    EXPECT_FALSE(Has(byName, ">Method 20<")) << byName.body;
    // The sorted column says so and its header turns the order round; the pages keep it.
    EXPECT_TRUE(Has(byName, "aria-sort=\"ascending\"")) << byName.body;
    EXPECT_TRUE(Has(byName, "sort=%2DName\"")) << byName.body;
    EXPECT_TRUE(Has(byName, "sort=Name&amp;firstrow=21")) << byName.body;

    const struct {
        const char* query;
        const char* first;
        const char* shown;
    } orders[] = {
        {"sort=-Name", "Method 20", "1-20 / 21"},
        {"sort=Description", "Method 20", "1-20 / 21"},
        {"sort=-Description", "Method 00", "1-20 / 21"},
        {"sort=-Name&firstrow=21", "Method 00", "21-21 / 21"},
        {"sort=Description&firstrow=21", "Method 00", "21-21 / 21"},
        // Only the list's own columns sort it; any other text gives the usual order.
        {"sort=Name%3B+DROP+TABLE+PaymentMethod", "Method 00", "1-20 / 21"},
        {"sort=%28SELECT+1%29", "Method 00", "1-20 / 21"},
        {"sort=-Id", "Method 00", "1-20 / 21"},
        {"sort=-Description%2C-Name", "Method 00", "1-20 / 21"},
    };
    for (const auto& order : orders) {
        const Response page = Get(std::string("nextpage=admin%2Fpaymentmethods&") + order.query);
        EXPECT_EQ(first(page), order.first) << order.query;
        EXPECT_TRUE(Has(page, order.shown)) << order.query << page.body;
        EXPECT_FALSE(Has(page, "Error")) << order.query << page.body;
    }
    const Response down = Get("nextpage=admin%2Fpaymentmethods&sort=-Name&firstrow=21");
    EXPECT_TRUE(Has(down, "aria-sort=\"descending\"")) << down.body;
    EXPECT_TRUE(Has(down, "sort=%2DName&amp;firstrow=1")) << down.body;
    EXPECT_TRUE(Has(down, "sort=Name\"")) << down.body;
    EXPECT_EQ(Count("FROM PaymentMethod"), 21);

    // Every other list sorts the same way.
    for (const char* page : {"activities", "taxcodes", "roles", "timeoffcodes", "themes"}) {
        const Response shown = Get(std::string("nextpage=admin%2F") + page + "&sort=-Name");
        EXPECT_TRUE(Has(shown, "aria-sort=\"descending\"")) << page << shown.body;
        EXPECT_FALSE(Has(shown, "Error")) << page << shown.body;
    }
    const Response roles = Get("nextpage=admin%2Froles&sort=-Name");
    EXPECT_LT(roles.body.find(">Employee<"), roles.body.find(">Administrator<")) << roles.body;
}

TEST_P(E2eAdminPages, ARoleSecurityOptionIsSetAndCleared) {
    SignInAsAdministrator();
    // The security row of the reports of action 1003 that roles copy, alone: a new company's
    // system reports are taken out.
    Db().Exec(u"DELETE FROM RpTbSecurity");
    Db().Exec(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
              u"ColumnList, WhereStmt, Enabled) VALUES (1003, 1, 'Timesheets', 'ReportPeriod', "
              u"'UserId', 'ALL', 1)");
    const auto option = [this](const char* value) {
        return Count(std::string("FROM RpTbSecurity WHERE RoleId = 2 AND RootActionId = 1003 AND "
                                 "WhereStmt = '") +
                     value + "'");
    };
    const Response form = Get("nextpage=admin%2Frole&id=2");
    EXPECT_TRUE(Has(form, "name=\"sec_1003_securityoption\"")) << form.body;
    EXPECT_FALSE(Has(form, "sec_1004_securityoption")) << form.body;
    EXPECT_TRUE(Has(form, "<option value=\"\">Unchanged</option>")) << form.body;
    const std::string role = "module=updaterole&function=edit&nextpage=admin%2Froles&"
                             "errorpage=admin%2Frole&Role_Id=2&%2ARole.Name=Employee&"
                             "Role.Disabled=0&Action_1006=on&Action_1008=on&"
                             "sec_1003_securityoption=";
    // Set, shown as set, kept by "unchanged", then lifted again.
    Send(role + "myself");
    EXPECT_EQ(option("myself"), 1);
    const Response set = Get("nextpage=admin%2Frole&id=2");
    EXPECT_TRUE(Has(set, "<option value=\"MYSELF\" selected>")) << set.body;
    Send(role);
    EXPECT_EQ(option("myself"), 1);
    Send(role + "ALL");
    EXPECT_EQ(option("ALL"), 1);
    EXPECT_EQ(Count("FROM RpTbSecurity WHERE RoleId = 2"), 1);
    const Response cleared = Get("nextpage=admin%2Frole&id=2");
    EXPECT_TRUE(Has(cleared, "<option value=\"ALL\" selected>")) << cleared.body;
    EXPECT_FALSE(Has(cleared, "\"MYSELF\" selected")) << cleared.body;
    // The role kept its actions; a blank name shows the role's form again, still an edit.
    EXPECT_EQ(Count("FROM RolePermission WHERE RoleId = 2"), 2);
    const Response blank = Send("module=updaterole&function=edit&errorpage=admin%2Frole&"
                                "Role_Id=2&%2ARole.Name=+&sec_1003_securityoption=NOACCESS");
    EXPECT_TRUE(Has(blank, "All required fields have not been entered.")) << blank.body;
    EXPECT_TRUE(Has(blank, "name=\"function\" value=\"edit\"")) << blank.body;
    EXPECT_EQ(option("NOACCESS"), 0);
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
