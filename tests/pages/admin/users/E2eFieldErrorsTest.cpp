// Field errors of the administration editors through the server program on both products: a
// text longer than its column is refused on the field it came from, before anything is
// written, with the form shown again as posted, also by the editors that turn other refusals
// into messages of their own; login names are one login whatever their case.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include <algorithm>

using namespace e2e;

class E2eFieldErrors : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Olga was inserted with her Id: new users' Ids come after hers.
        if (GetParam() == Product::PostgreSQL)
            Db().Exec(u"ALTER TABLE UserInfo ALTER COLUMN Id RESTART WITH 100");
        SignInAsAdministrator();
    }
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // The input is marked invalid and names its error among the texts that describe it.
    static bool PointsAtItsError(const Response& page, const std::string& id) {
        const std::string marked = "aria-invalid=\"true\" aria-describedby=\"";
        for (size_t at = page.body.find(marked); at != std::string::npos;
             at = page.body.find(marked, at + 1)) {
            const size_t start = at + marked.size();
            const std::string described =
                page.body.substr(start, page.body.find('"', start) - start);
            if ((" " + described + " ").find(" " + id + "-error ") != std::string::npos)
                return true;
        }
        return false;
    }
    Response AddUser(const std::string& last, const std::string& login) {
        return Send("module=updateuser&function=add&nextpage=admin%2Fusers&errorpage=admin%2Fuser"
                    "&UserLogin.FirstName=Nora&%2AUserLogin.LastName=" +
                    last + "&%2AUserLogin.LoginName=" + login +
                    "&%24UserLogin.Password=Initial-1&UserRole.RoleId=&UserRole.RoleId2=2");
    }
    Response SaveUnit(const std::string& group, const std::string& module, const std::string& page,
                      const std::string& name) {
        return Send("module=" + module + "&function=update&nextpage=admin%2F" + page +
                    "s&errorpage=admin%2F" + page + "&" + group + "0.Id=&%2A" + group +
                    "0.Name=" + name + "&" + group + "0.Code=&" + group + "0.Comments=&" + group +
                    "0.DisabledSetting=0");
    }
};

TEST_P(E2eFieldErrors, TextLongerThanItsColumnIsRefusedOnItsField) {
    // One character too many for each editor's column; the error stands beside its input, which
    // points at it, and the posted text comes back.
    const std::string x50(50, 'x');
    const std::string x255(255, 'y');
    const struct {
        const char* editor;
        Response answer;
        std::string id;   // the input's id
        std::string size; // the column's size
        std::string typed;
        std::string stored; // a FROM clause that must count nothing
    } cases[] = {
        {"user last name", AddUser(x50 + "L", "lena"), "ulast", "50", x50 + "L",
         "FROM Login WHERE LoginName = 'lena'"},
        {"department name", SaveUnit("Department", "updatedepartment", "department", x255 + "D"),
         "dname", "255", x255 + "D", "FROM Unit WHERE Name LIKE 'yyyy%'"},
        {"client name", SaveUnit("Client", "updateclient", "client", x255 + "C"), "cname", "255",
         x255 + "C", "FROM Unit WHERE Name LIKE 'yyyy%'"},
        {"role name",
         Send("module=updaterole&function=add&nextpage=admin%2Froles&errorpage=admin%2Frole"
              "&%2ARole.Name=" +
              x50 + "R&Role.Description=&Role.Disabled=0&Action_1006=on"),
         "rolename", "50", x50 + "R", "FROM Role WHERE Name LIKE 'xxxx%'"},
        // Editors that turn a refused save into a message of their own still name the field.
        {"tax code formula",
         Send("module=updatetaxcode&function=add&nextpage=admin%2Ftaxcodes&errorpage=admin%"
              "2Ftaxcode&%2ATaxCode.Name=VAT&%2ATaxCode.Formula=%24net*0.2" +
              std::string(43, '0') + "&TaxCode.Disabled=0"),
         "tcformula", "50", "$net*0.2" + std::string(43, '0'), "FROM TaxCode"},
        {"approver type description",
         Send("module=approvertypes&module%3Afunction=add&nextpage=admin%2Fapprovertypes&"
              "errorpage=admin%2Fapprovertype&module%3AApproverType.Name=Finance&"
              "module%3AApproverType.Description=" +
              x255 + "A&module%3AApproverType.Disabled=0&module%3AApproverType.ApproverRole=0"),
         "atdescription", "255", x255 + "A", "FROM ApproverType WHERE Name = 'Finance'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        EXPECT_NE(c.answer.status, "HTTP/1.1 500 Internal Server Error") << c.answer.body;
        EXPECT_TRUE(Has(c.answer, "The text is too long: at most " + c.size + " characters."))
            << c.answer.body;
        EXPECT_TRUE(PointsAtItsError(c.answer, c.id)) << c.answer.body;
        EXPECT_TRUE(Has(c.answer, "id=\"" + c.id + "-error\"")) << c.answer.body;
        EXPECT_TRUE(Has(c.answer, "value=\"" + c.typed + "\"")) << c.answer.body;
        EXPECT_EQ(Count(c.stored), 0);
    }

    // Exactly the column's size is stored; characters are counted as code points, so a
    // character outside the basic plane (two UTF-16 units) counts once.
    const Response exact = SaveUnit("Department", "updatedepartment", "department",
                                    std::string(254, 'z') + "%F0%9F%98%80");
    EXPECT_FALSE(Has(exact, "too long")) << exact.body;
    EXPECT_EQ(Count("FROM Unit WHERE Name LIKE 'zzzz%'"), 1);
    const Response user = AddUser(x50, "lena");
    EXPECT_FALSE(Has(user, "too long")) << user.body;
    EXPECT_EQ(Count("FROM UserInfo WHERE LastName = '" + x50 + "'"), 1);
}

TEST_P(E2eFieldErrors, LoginNamesAreTakenWhateverTheirCase) {
    // Adding a login that Olga has in other letters.
    const Response added = AddUser("New", "OLGA");
    EXPECT_TRUE(Has(added, "Login Name is already in use.")) << added.body;
    EXPECT_TRUE(Has(added, "aria-describedby=\"ulogin-error\"")) << added.body;
    EXPECT_EQ(Count("FROM UserInfo WHERE LastName = 'New'"), 0);

    // Renaming another user to it.
    AddUser("New", "nora");
    const std::string nora =
        std::to_string(Db().Exec(u"SELECT UserId FROM Login WHERE LoginName = 'nora'"));
    ASSERT_NE(nora, "0");
    const Response renamed =
        Send("module=updateuser&function=edit&nextpage=admin%2Fusers&errorpage=admin%2Fuser"
             "&UserLogin.Id=" +
             nora +
             "&%2AUserLogin.LastName=New&%2AUserLogin.LoginName=Olga"
             "&%24UserLogin.Password=Another-2");
    EXPECT_TRUE(Has(renamed, "Login Name is already in use.")) << renamed.body;
    EXPECT_EQ(Count("FROM Login WHERE UserId = " + nora + " AND LoginName = 'nora'"), 1);
    // Her own name in other letters is hers to keep.
    const Response own =
        Send("module=updateuser&function=edit&nextpage=admin%2Fusers&errorpage=admin%2Fuser"
             "&UserLogin.Id=" +
             nora + "&%2AUserLogin.LastName=Newer&%2AUserLogin.LoginName=NORA");
    EXPECT_FALSE(Has(own, "already in use")) << own.body;
    EXPECT_EQ(Count("FROM UserInfo WHERE LastName = 'Newer'"), 1);

    // Quick add.
    const Response quick = Send("module=userquickadd&nextpage=admin%2Fusers&errorpage=admin%2F"
                                "userquickadd&User.LastName0=Quick&User.LastName0.Init="
                                "&User.LoginName0=oLgA&User.LoginName0.Init="
                                "&User.Password0=Secret-q1&User.Password0.Init="
                                "&User.HoursPerDay0=8&User.HoursPerDay0.Init=8");
    EXPECT_TRUE(Has(quick, "Login Name is already in use.")) << quick.body;
    EXPECT_EQ(Count("FROM UserInfo WHERE LastName = 'Quick'"), 0);

    // The database itself holds one login of a name whatever its case.
    EXPECT_FALSE(Db().TryExec(
        u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
        u"ForcePasswordChange, DisablePasswordChange) VALUES (" +
        std::u16string(nora.begin(), nora.end()) +
        u"9, 'OLGA', 'x', '9999-12-31', '9999-12-31', 0, 0)"));
    EXPECT_EQ(Count("FROM Login WHERE UPPER(LoginName) = 'OLGA'"), 1);
}

// A value refused on a form of the organisation comes back in its field, marked and pointing at
// its error, with everything else that was typed; nothing is stored.
TEST_P(E2eFieldErrors, ARefusedValueKeepsWhatWasTypedAndNamesItsField) {
    SaveUnit("Department", "updatedepartment", "department", "Sales");
    const std::string sales =
        std::to_string(Db().Exec(u"SELECT Id FROM Unit WHERE Name = 'Sales'"));
    auto typed = [&](const std::string& page, const std::string& marker,
                     const std::vector<std::pair<std::string, std::string>>& fields) {
        std::string form = FormAsShown(Get("nextpage=" + page).body, marker);
        for (const auto& [field, value] : fields) {
            const std::string name = FormEncoded(field) + "=";
            size_t at = form.find("&" + name);
            at = form.rfind(name, 0) == 0 ? 0 : at == std::string::npos ? at : at + 1;
            if (at == std::string::npos)
                return "field-not-shown:" + field;
            const size_t end = std::min(form.find('&', at), form.size());
            form.replace(at + name.size(), end - at - name.size(), FormEncoded(value));
        }
        return form;
    };
    // Each form as the page shows it just before it is posted, as a person goes.
    const struct {
        const char* what;
        std::string page;
        std::string marker;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string id;                // the input refused
        std::vector<std::string> kept; // what the page shows of what was typed
        std::string stored;            // a FROM clause that must count nothing
    } cases[] = {
        {"a billing rate from a day that is none",
         "admin%2Frate&id=" + sales,
         "name=\"ratepage\"",
         {{"*RateEntry.EffectiveDate", "2026-02-31"}, {"*RateEntry.HourlyRate", "95"}},
         "rdate",
         {"value=\"2026-02-31\"", "value=\"95\""},
         "FROM TaskRateEntry WHERE HourlyRate = 95"},
        {"a new currency's negative rate",
         "admin%2Fcurrency",
         "value=\"updatecurrency\"",
         {{"*module:Currency.Name", "Swiss franc"},
          {"*module:Currency.Symbol", "CHF"},
          {"module:Currency.ExchangeRate.ExchangeRate", "-2"}},
         "curate",
         {"value=\"Swiss franc\"", "value=\"CHF\"", "value=\"-2\""},
         "FROM CurrencyInfo WHERE Name = 'Swiss franc'"},
        {"a user's start on a day that is none",
         "admin%2Fuser",
         "value=\"updateuser\"",
         {{"*UserLogin.LastName", "New"},
          {"*UserLogin.LoginName", "lena"},
          {"$UserLogin.Password", "Initial-1"},
          {"UserLogin.StartDate", "2026-02-31"}},
         "ustart",
         {"value=\"New\"", "value=\"lena\"", "value=\"2026-02-31\""},
         "FROM Login WHERE LoginName = 'lena'"},
        {"a holiday on a day that is none",
         "admin%2Fholiday",
         "value=\"updateholiday\"",
         {{"*Calendar.Name", "Office"},
          {"CalendarDetail01.DateInfo", "2026-02-31"},
          {"CalendarDetail01.Description", "Leap day"}},
         "hdate01",
         {"value=\"Office\"", "value=\"2026-02-31\"", "value=\"Leap day\""},
         "FROM Calendar WHERE Name = 'Office'"},
        {"an overtime rule's negative rate",
         "admin%2Fovertimerule",
         "value=\"updateovertime\"",
         {{"*Overtime.Name", "Late hours"},
          {"Overtime.Type", "2"},
          {"Overtime.SingleCondition.Hours", "40"},
          {"Overtime.SingleCondition.Rate", "-1.5"}},
         "ot25",
         {"value=\"Late hours\"", "value=\"40\"", "value=\"-1.5\""},
         "FROM OvertimeRule WHERE Name = 'Late hours'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string form = typed(c.page, c.marker, c.fields);
        ASSERT_EQ(form.find("field-not-shown"), std::string::npos) << form;
        const Response answer = Send(form);
        EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
        EXPECT_TRUE(PointsAtItsError(answer, c.id)) << answer.body;
        EXPECT_TRUE(Has(answer, "id=\"" + c.id + "-error\"")) << answer.body;
        for (const std::string& kept : c.kept)
            EXPECT_TRUE(Has(answer, kept)) << kept << answer.body;
        EXPECT_EQ(Count(c.stored), 0);
    }

    // A supervisor period that overlaps Olga's stored one is refused with the choice and the
    // dates kept (the refusal names no field).
    const std::string page = "admin%2Fsupervisors&userid=3";
    EXPECT_FALSE(Has(Send(typed(page, "value=\"updatesupervisor\"",
                                {{"*UserHierarchy.SupervisorId", "2"},
                                 {"UserHierarchy.StartDate", "2026-01-01"}})),
                     "class=\"error\""));
    ASSERT_EQ(Count("FROM UserHierarchy WHERE UserId = 3"), 1);
    const Response overlap = Send(typed(page, "value=\"updatesupervisor\"",
                                        {{"*UserHierarchy.SupervisorId", "1"},
                                         {"UserHierarchy.StartDate", "2026-03-01"},
                                         {"UserHierarchy.EndDate", "2026-04-30"}}));
    EXPECT_TRUE(Has(overlap, "Supervisors cannot have overlapping date ranges.")) << overlap.body;
    EXPECT_TRUE(Has(overlap, "<option value=\"1\" selected>")) << overlap.body;
    EXPECT_TRUE(Has(overlap, "id=\"sstart\" name=\"UserHierarchy.StartDate\" value=\"2026-03-01\""))
        << overlap.body;
    EXPECT_TRUE(Has(overlap, "id=\"send\" name=\"UserHierarchy.EndDate\" value=\"2026-04-30\""))
        << overlap.body;
    EXPECT_EQ(Count("FROM UserHierarchy WHERE UserId = 3"), 1);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eFieldErrors,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
