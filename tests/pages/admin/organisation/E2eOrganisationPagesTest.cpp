// The organisation, rate, period, expense type, grid, user group and integration modules
// through the server program on both products: what each refuses and saves when its form is
// posted over HTTP by a signed-in administrator.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include <algorithm>
#include <regex>

using namespace e2e;

// The fixture on which the tests in this suite are built. Each test signs in, posts a form body as
// a browser would, and then looks in two places: the text of the answer page, and the database
// through Db(). Checking the tables as well as the page matters because a refusal could show its
// message and still have written a row.
class E2eOrganisationPages : public E2eCompanyPages {
protected:
    // The argument begins with FROM and may carry joins and a WHERE clause, so one string can be
    // kept in a variable and narrowed later, as in Count(charged + " AND R.HourlyRate = 0.5").
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    // Reads one integer and returns it as decimal text, ready to be joined into a form body or
    // another statement. It suits ids, counts and status columns; a text column has to be read
    // with Db().Rows instead. Some tests compare the result with "0" to stop when the row they
    // need was not found.
    std::string Scalar(const std::string& select) {
        return std::to_string(Db().Exec(Wide(select)));
    }
    // A plain, case-sensitive search of the raw HTML. Expected texts must therefore be written as
    // the page's source has them, with &amp; inside a link and with the attributes in the same
    // order and spacing.
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // A page shown whole: no error, every reference and text of the language pack resolved.
    void ExpectShown(const std::string& query, const Response& shown) {
        // Matches a name between two hash signs, such as #html:Name#. The first character must be
        // a letter or underscore, so a character entity such as &#39; is not taken for an
        // unresolved reference. Being static, the pattern is compiled once and shared by later
        // calls.
        static const std::regex reference("#[A-Za-z_][A-Za-z0-9_.:']*#");
        // The checks are EXPECT, not ASSERT, so one broken page reports each of its failures and
        // the test goes on. The query is printed because many pages pass through this helper.
        EXPECT_EQ(shown.status, "HTTP/1.1 200 OK") << query;
        EXPECT_TRUE(Has(shown, "<h1>")) << query << shown.body;
        EXPECT_FALSE(Has(shown, "Page.Org.")) << query << shown.body;
        EXPECT_FALSE(std::regex_search(shown.body, reference)) << query << shown.body;
        EXPECT_FALSE(Has(shown, "class=\"error\"")) << query << shown.body;
    }
    // Fetches and checks in one step, and still returns the page so that the caller can look for
    // its own details. Tests that expect an error on the page use Get or Send, since ExpectShown
    // fails on class="error".
    Response Shown(const std::string& query) {
        Response shown = Get(query);
        ExpectShown(query, shown);
        return shown;
    }
    // A module's form that comes back to the administration menu, which shows any error.
    Response Module(const std::string& module, const std::string& fields) {
        // Success and refusal both lead to the menu, so the answer's page alone does not tell them
        // apart; callers look for the message or count rows. The caller's fields come last, which
        // lets a body built in pieces be passed without a leading ampersand.
        return Send("module=" + module + "&nextpage=admin%2Fmenu&errorpage=admin%2Fmenu&" + fields);
    }
};

TEST_P(E2eOrganisationPages, PeriodsRatesAndExpenseTypesAnswerOverHttp) {
    SignInAsAdministrator();
    // The menu becomes the current page, where refusals that name no page are shown.
    Get("nextpage=admin%2Fmenu");
    // A monthly definition with offset 29 is refused; 28 is saved.
    const std::string period =
        "function=add&%2ASystemRPType.EffectiveDate=2026-03-01&SystemRPType.ReportPeriodTypeId=4&"
        "SystemRPType.PeriodCorrectionType=0&SystemRPType.ReportPeriodOffset=";
    // The shared prefix ends with "ReportPeriodOffset=", so the two posts differ in the offset
    // alone: 29 here and 28 below. The refusal can then have no other cause than that number.
    Response refused = Module("updatereportperiod", period + "29");
    EXPECT_TRUE(Has(refused, "Invalid Timesheet Period Offset.")) << refused.body;
    // Both posts use the same effective date, so this count has to be taken before the second one.
    // Afterwards a row for that date is expected and would hide one saved by mistake.
    EXPECT_EQ(Count("FROM SystemRPType WHERE EffectiveDate = '2026-03-01'"), 0);
    Module("updatereportperiod", period + "28");
    EXPECT_EQ(Count("FROM SystemRPType WHERE ReportPeriodOffset = 28"), 1);

    // The owner and rate type combinations of a rate, in the base currency (1).
    const std::string rate = "function=add&%2ARateEntry.HourlyRate=50&RateEntry.CurrencyId=1&"
                             "%2ARateEntry.EffectiveDate=2026-01-01&UnitId=1&";
    // One row for each way a rate's owner and type can fail to fit, and a last one that fits. The
    // three refusals have different texts, so a check that fires too early shows up as the wrong
    // message. The saving combination comes last, after the refusals have been tried with the same
    // amount and date.
    const struct {
        std::string owner;
        std::string type;
        std::string refusal; // empty: saved
    } combinations[] = {
        {"Task.TaskRateId", "8", "Invalid Rate.RateTypeId / RateId.FieldName combination."},
        {"TimesheetUnitConfig.CostRateId", "6", "Invalid RateId.FieldName."},
        {"UnitTaskRate.TaskRateId", "5", "Invalid primary key for RateId.FieldName provided."},
        {"TimesheetUnitConfig.TaskRateId", "6", ""},
    };
    for (const auto& c : combinations) {
        // The posted amount, date, currency and unit are the same in each round; owner and type
        // are what change. UnitId=1 names the root department, whose rate is looked up below.
        Response answer = Module("updaterate", rate + "RateId.FieldName=" + c.owner +
                                                   "&Rate.RateTypeId=" + c.type);
        // An empty refusal marks the row that must be saved. It is checked in the table, because
        // the menu shows no message to look for, and the page is printed only to explain a
        // failure.
        if (c.refusal.empty())
            // The root department's own rate (3), not the common non-billable one (1).
            EXPECT_EQ(Count("FROM TaskRateEntry WHERE TaskRateId = 3 AND HourlyRate = 50"), 1)
                << answer.body;
        else
            EXPECT_TRUE(Has(answer, c.refusal)) << c.owner << answer.body;
    }

    // Six tax codes ticked: the expense type keeps five.
    std::string taxes;
    // Creates T0 to T5 and ticks each one. The loop number serves both as the tax code's name and
    // as the suffix of its three fields, so T4 is posted as Id4, Used4 and Formula4.
    for (int n = 0; n < 6; ++n) {
        Db().Exec(Wide("INSERT INTO TaxCode (Name, Formula, Disabled) VALUES ('T" +
                       std::to_string(n) + "', '$net', 0)"));
        const std::string number = std::to_string(n);
        // The posted formula, $net*0.1 once decoded, differs on purpose from the $net stored with
        // the tax code. A later look at Formula1 and Formula5 can then tell whether the expense
        // type took the posted formula or the tax code's own.
        taxes += "&ExpenseType.TaxCodeList.Id" + number + "=" +
                 Scalar("SELECT Id FROM TaxCode WHERE Name = 'T" + number + "'") +
                 "&ExpenseType.TaxCodeList.Used" + number + "=1&ExpenseType.TaxCodeList.Formula" +
                 number + "=%24net*0.1";
    }
    Module("updateexpensetype", "function=add&%2AExpenseType.Name=Seminars" + taxes);
    // A filled fifth column shows that five codes were kept. The next check shows which one came
    // fifth: T4, so the codes keep the order in which they were posted and the sixth, T5, is
    // dropped.
    EXPECT_EQ(Count("FROM ExpenseType WHERE Name = 'Seminars' AND TaxCodeId5 IS NOT NULL"), 1);
    EXPECT_EQ(Count("FROM ExpenseType E JOIN TaxCode T ON T.Id = E.TaxCodeId5 WHERE T.Name = 'T4'"),
              1);

    // The type's form shows its codes ticked with its formulas; saved as shown, it keeps them.
    const std::string meals =
        Scalar("SELECT Id FROM ExpenseType WHERE Name = 'Seminars' AND TaxCodeId5 IS NOT NULL");
    // Looks at the first and the last of the five formulas. The same condition is counted before
    // and after the form is saved, so a save that lost or reset either formula turns the count
    // from 1 to 0.
    const std::string kept = "FROM ExpenseType WHERE Id = " + meals +
                             " AND Formula1 = '$net*0.1' AND Formula5 = '$net*0.1'";
    // The five ids joined with commas, as in "3,4,5,6,7,". Comparing the whole string after the
    // save also catches codes that survived but changed places, which a count would miss.
    std::string codes;
    for (int n = 1; n <= 5; ++n)
        codes += Scalar("SELECT TaxCodeId" + std::to_string(n) +
                        " FROM ExpenseType WHERE Id = " + meals) +
                 ",";
    const Response form = Get("nextpage=admin%2Fexpensetype&id=" + meals);
    size_t ticked = 0;
    // Counts the ticked boxes by walking through the matches; starting again at at + 1 keeps the
    // search from finding the same one for ever. Exactly five are expected, one for each stored
    // code.
    for (size_t at = form.body.find("value=\"1\" checked>"); at != std::string::npos;
         at = form.body.find("value=\"1\" checked>", at + 1))
        ++ticked;
    EXPECT_EQ(ticked, 5u) << form.body;
    EXPECT_TRUE(Has(form, "value=\"$net*0.1\"")) << form.body;
    // FormAsShown turns the form that contains this marker into a post body, with the values the
    // page shows. The test thus sends what a user would send by pressing save without touching
    // anything. The assertion below stops the test when the form is not found, before an empty
    // body is posted.
    const std::string unchanged = e2e::FormAsShown(form.body, "value=\"updateexpensetype\"");
    ASSERT_FALSE(unchanged.empty()) << form.body;
    // Confirms the starting state first. Without it, the same count after the save could not be
    // read as "unchanged".
    ASSERT_EQ(Count(kept), 1);
    const Response saved = Send(unchanged);
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    EXPECT_EQ(Count(kept), 1);
    // Read again in the same way and order as codes, so that the two strings can be compared
    // directly.
    std::string after;
    for (int n = 1; n <= 5; ++n)
        after += Scalar("SELECT TaxCodeId" + std::to_string(n) +
                        " FROM ExpenseType WHERE Id = " + meals) +
                 ",";
    EXPECT_EQ(after, codes);
}

TEST_P(E2eOrganisationPages, ExpenseTypeChargedPerUnitKeepsItsRate) {
    SignInAsAdministrator();
    // The list offers a type charged per unit, whose form asks for its unit and rate.
    EXPECT_TRUE(Has(Get("nextpage=admin%2Fexpensetypes"), "rated=1"));
    // The parameter rated=1 is what turns the blank form into the per-unit one. The check without
    // it, three lines further down, makes sure the ordinary form does not ask for a rate.
    const Response blank = Shown("nextpage=admin%2Fexpensetype&rated=1");
    EXPECT_TRUE(Has(blank, "name=\"CreateRate\" value=\"1\"")) << blank.body;
    // The field's name really starts with an asterisk. In the posted bodies it appears encoded, as
    // %2A.
    EXPECT_TRUE(Has(blank, "name=\"*ExpenseTypeRate\"")) << blank.body;
    EXPECT_FALSE(Has(Get("nextpage=admin%2Fexpensetype"), "CreateRate"));

    // The base currency is read from the database, not assumed, so the post stays valid whatever
    // id it has.
    const std::string base = Scalar("SELECT BaseCurrencyId FROM SystemInformation");
    Module("updateexpensetype", "function=add&CreateRate=1&%2AExpenseType.Name=Mileage"
                                "&%2AExpenseType.ExpenseUnitLabel=km&%2AExpenseTypeRate=0.50"
                                "&%2ARateEntryCurrencyId=" +
                                    base);
    const std::string mileage = Scalar("SELECT Id FROM ExpenseType WHERE Name = 'Mileage'");
    // Reaches the rate entries through the expense type's own TaskRateId, so a rate stored but not
    // linked to the type is not counted. Each entry gives one joined row, which makes
    // Count(charged) the number of entries the type has.
    const std::string charged = "FROM ExpenseType T JOIN TaskRateEntry R ON R.TaskRateId = "
                                "T.TaskRateId WHERE T.Id = " +
                                mileage + " AND T.ExpenseUnitLabel = 'km'";
    ASSERT_EQ(Count(charged + " AND R.HourlyRate = 0.5"), 1);

    // Its form shows the unit and the rate; saved as shown, the type keeps its one rate.
    const Response form = Shown("nextpage=admin%2Fexpensetype&id=" + mileage);
    EXPECT_TRUE(Has(form, "value=\"km\"")) << form.body;
    const std::string unchanged = e2e::FormAsShown(form.body, "value=\"updateexpensetype\"");
    ASSERT_FALSE(unchanged.empty()) << form.body;
    const Response saved = Send(unchanged);
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    // Two counts are needed. The first would be 2 if saving had added a second entry beside the
    // old one; the next would be 0 if the one entry had lost its amount.
    EXPECT_EQ(Count(charged), 1);
    EXPECT_EQ(Count(charged + " AND R.HourlyRate = 0.5"), 1);
}

// The allowance grid lists every user by name, whether or not he has an allowance of the type;
// what is typed into a row is saved without any box to tick, hours show as hours, a grid saved
// as shown changes no row, and a refusal keeps the type and what was typed, on its field.
TEST_P(E2eOrganisationPages, TheAllowanceGridListsEveryUserAndSavesWhatIsTyped) {
    SignInAsAdministrator();
    const std::string sick = Scalar("SELECT Id FROM Timeoff WHERE Name = 'Sick'");
    const std::string query = "nextpage=admin%2Fusersvacation&timeoffTypeId=" + sick;
    const Response grid = Shown(query);
    EXPECT_TRUE(Has(grid, "<option value=\"" + sick + "\" selected>Sick</option>")) << grid.body;
    // Olga's row, by her name.
    const std::smatch row = [&] {
        std::smatch found;
        std::regex_search(grid.body, found, std::regex("id=\"vwho([0-9]+)\">Owner, Olga<"));
        return found;
    }();
    ASSERT_FALSE(row.empty()) << grid.body;
    // The row number from the page, used as the suffix of each field of Olga's row. It depends on
    // where her name falls in the list and is not her user id, which is 3 in the checks below.
    const std::string n = row.str(1);
    EXPECT_TRUE(
        Has(grid, "<input type=\"hidden\" name=\"usersvacation.dirtyrow" + n + "\" value=\"1\">"))
        << grid.body;
    // Without a tick box nothing on the page marks a row as changed. The hidden dirtyrow field,
    // posted as 1, does it instead.
    EXPECT_FALSE(Has(grid, "type=\"checkbox\"")) << grid.body;
    // Takes the form as the page shows it and types hours and a date into row n, leaving the other
    // rows as they are. When a field is missing it returns a text that is no valid form, so the
    // checks after the post fail instead of passing on an unchanged form.
    auto typed = [&](const std::string& page, const std::string& hours, const std::string& asOf) {
        std::string form = FormAsShown(page, "value=\"updateusersvacation\"");
        for (const auto& [field, value] : {std::pair{"usersvacation.hoursallowed" + n, hours},
                                           std::pair{"usersvacation.asof" + n, asOf}}) {
            // The equals sign belongs to the searched name: for row 1, "hoursallowed1=" cannot
            // match the field of row 12, "hoursallowed12=". The name is encoded first because the
            // form body holds encoded names.
            const std::string name = FormEncoded(field) + "=";
            const size_t at = form.find(name);
            if (at == std::string::npos)
                return std::string("field-not-shown");
            // The value ends at the next ampersand, or at the end of the body when the field is
            // the last one: find then returns npos, and min turns that into the size.
            const size_t end = std::min(form.find('&', at), form.size());
            // Replaces the value alone. With a name of 10 characters found at 20 and the ampersand
            // at 33, the 3 characters from 30 are exchanged. The new value may have another
            // length, which is why the second field is searched for afresh.
            form.replace(at + name.size(), end - at - name.size(), FormEncoded(value));
        }
        return form;
    };
    const Response saved = Send(typed(grid.body, "40", "2026-01-01"));
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    EXPECT_EQ(Count("FROM UserTimeoff WHERE UserId = 3 AND TimeoffId = " + sick +
                    " AND TotalHoursAllowed = 40 AND ResetDate = '2026-01-01'"),
              1);
    // The whole grid was posted, with a row for every user, yet one allowance exists. Rows left
    // empty must not create records of their own.
    EXPECT_EQ(Count("FROM UserTimeoff"), 1);
    EXPECT_EQ(Count("FROM UserTimeOffHistory WHERE UserId = 3 AND Action = 1"), 1);

    // The page is fetched again because it now holds the stored values: the 40 that was typed
    // comes back as 40.00. The next post has to send that form, not the first one.
    const Response again = Shown(query);
    EXPECT_TRUE(Has(again, "name=\"usersvacation.hoursallowed" + n + "\" value=\"40.00\""))
        << again.body;
    // Copies of both tables before the unchanged save. The history is included because a save that
    // rewrote equal values would leave the allowance as it was but could still add a history row.
    const std::vector<std::string> before[] = {Db().Rows(u"SELECT * FROM UserTimeoff"),
                                               Db().Rows(u"SELECT * FROM UserTimeOffHistory")};
    EXPECT_FALSE(
        Has(Send(FormAsShown(again.body, "value=\"updateusersvacation\"")), "class=\"error\""));
    EXPECT_EQ(Db().Rows(u"SELECT * FROM UserTimeoff"), before[0]);
    EXPECT_EQ(Db().Rows(u"SELECT * FROM UserTimeOffHistory"), before[1]);

    // Built from the second page, so the invalid hours are the only thing that differs from what
    // is stored. The refusal must show "lots" again in the same field, tie the message to it, and
    // keep the chosen type in the list.
    const Response refused = Send(typed(again.body, "lots", "2026-01-01"));
    EXPECT_TRUE(Has(refused, "Hours allowed: Invalid entry in field.")) << refused.body;
    EXPECT_TRUE(Has(refused, "name=\"usersvacation.hoursallowed" + n +
                                 "\" value=\"lots\" inputmode=\"decimal\""))
        << refused.body;
    EXPECT_TRUE(Has(refused, "aria-describedby=\"vhours" + n + "-error\"")) << refused.body;
    EXPECT_TRUE(Has(refused, "<option value=\"" + sick + "\" selected>Sick</option>"))
        << refused.body;
    // The copy taken before the unchanged save still serves here: neither that save nor the
    // refused one may have touched the allowance.
    EXPECT_EQ(Db().Rows(u"SELECT * FROM UserTimeoff"), before[0]);
}

TEST_P(E2eOrganisationPages, GridsGroupsAndIntegrationsAnswerOverHttp) {
    SignInAsAdministrator();
    // The allowance grid stops at the first row number that was not posted.
    Db().Exec(u"INSERT INTO Timeoff (Id, Name, SystemRequired, Disabled) VALUES (7, 'Vacation', "
              u"0, 0)");
    Db().Exec(u"INSERT INTO UserTimeoff (UserId, TimeoffId, ResetDate, TotalHoursAllowed) VALUES "
              u"(2, 7, '1899-12-31', 10)");
    Db().Exec(u"INSERT INTO UserTimeoff (UserId, TimeoffId, ResetDate, TotalHoursAllowed) VALUES "
              u"(3, 7, '1899-12-31', 10)");
    // Rows 1 and 3 are posted and row 2 is left out. User 2 is in row 1 and gets 40 hours; user 3
    // is in row 3, behind the gap, and keeps 10.
    Module("updateusersvacation",
           "timeoffTypeId=7&usersvacation.dirtyrow1=1&usersvacation.userid1=2&"
           "usersvacation.hoursallowed1=40&usersvacation.dirtyrow3=1&usersvacation.userid3=3&"
           "usersvacation.hoursallowed3=40");
    // The first count shows that a single row was changed, the second that it was user 2's.
    EXPECT_EQ(Count("FROM UserTimeoff WHERE TotalHoursAllowed = 40"), 1);
    EXPECT_EQ(Count("FROM UserTimeoff WHERE UserId = 2 AND TotalHoursAllowed = 40"), 1);

    // User group names: a clash of set names and one of group names, both refused whole.
    const std::string set = "module%3Afunction=update&module%3Ausergroupset.dirty=1&"
                            "module%3Ausergroupset.enabled=1&module%3Ausergroupset.name=";
    // The groups are numbered from 0 and their number is sent beside them, so count=2 goes with
    // usergroup0 and usergroup1. No set id is posted, which makes this a new set.
    Module("usergroups", set + "Regions&module%3Ausergroup.count=2&module%3Ausergroup0.dirty=1&"
                               "module%3Ausergroup0.name=North&module%3Ausergroup0.enabled=1&"
                               "module%3Ausergroup1.dirty=1&module%3Ausergroup1.name=South&"
                               "module%3Ausergroup1.enabled=1");
    Module("usergroups", set + "Teams");
    EXPECT_EQ(Count("FROM UserGroup"), 2);
    const std::string teams = Scalar("SELECT Id FROM UserGroupSet WHERE Name = 'Teams'");
    const std::string regions = Scalar("SELECT Id FROM UserGroupSet WHERE Name = 'Regions'");
    const std::string south = Scalar("SELECT Id FROM UserGroup WHERE Name = 'South'");
    // With the id of Teams the same form is a rename, here to a name that Regions already has.
    Response setClash = Module("usergroups", set + "Regions&module%3Ausergroupset.id=" + teams);
    EXPECT_TRUE(Has(setClash, "There is already a User Group Set with the name")) << setClash.body;
    EXPECT_TRUE(Has(setClash, "Regions")) << setClash.body;
    // Asks for two things at once: the set Regions is to become Areas, which is free, and its
    // group South is to become North, which is taken. The group's clash must stop the set's new
    // name as well.
    Response groupClash =
        Module("usergroups", set + "Areas&module%3Ausergroupset.id=" + regions +
                                 "&module%3Ausergroup.count=1&module%3Ausergroup0.id=" + south +
                                 "&module%3Ausergroup0.dirty=1&module%3Ausergroup0.name=North&"
                                 "module%3Ausergroup0.enabled=1");
    EXPECT_TRUE(Has(groupClash, "There is already a User Group with the name")) << groupClash.body;
    // The two messages differ only by the word Set, so this makes sure that the group's clash is
    // not reported as one of set names.
    EXPECT_FALSE(Has(groupClash, "User Group Set")) << groupClash.body;
    // Both sets still have their first names, which shows that neither refused post was saved in
    // part.
    EXPECT_EQ(Count("FROM UserGroupSet WHERE Name IN ('Regions', 'Teams')"), 2);

    // An integration application authorized, then denied by a second module of the chain.
    Db().Exec(
        u"INSERT INTO IntegrationApplication (Name, Password, Status) VALUES ('Sync', '', 0)");
    const std::string app = Scalar("SELECT Id FROM IntegrationApplication");
    // The application starts with status 0; authorizing must give 1, and denying it further down
    // 2.
    Response authorized = Module(
        "integrationsetup", "module%3Afunction=authorize&module%3Aintegrationapplicationid=" + app);
    EXPECT_EQ(Scalar("SELECT Status FROM IntegrationApplication"), "1") << authorized.body;
    // Two modules run in one request. The second is named by module1, and its fields carry the
    // prefix module1: in place of module:, which keeps them apart from those of the first.
    Send("module=updatepaymentmethod&function=add&%2APaymentMethod.Name=Cash&"
         "module1=integrationsetup&module1%3Afunction=deny&module1%3Aintegrationapplicationid=" +
         app + "&nextpage=admin%2Fmenu");
    EXPECT_EQ(Scalar("SELECT Status FROM IntegrationApplication"), "2");

    // An employee may not decide an application.
    SignIn("olga", "Secret-3");
    // The application is at 2 from the step before, so the final check would show 1 if the
    // employee's request had gone through despite the message.
    Response refused = Module(
        "integrationsetup", "module%3Afunction=authorize&module%3Aintegrationapplicationid=" + app);
    EXPECT_TRUE(Has(refused, "Permission denied.")) << refused.body;
    EXPECT_EQ(Scalar("SELECT Status FROM IntegrationApplication"), "2");
}

TEST_P(E2eOrganisationPages, TheMenuLeadsToEveryListAndForm) {
    SignInAsAdministrator();
    Db().Exec(u"INSERT INTO TaxCode (Name, Formula, Disabled) VALUES ('VAT', '$net*0.2', 0)");
    Db().Exec(u"INSERT INTO IntegrationApplication (Name, Password, Status) VALUES ('Sync', '', "
              u"2)");
    const Response menu = Get("nextpage=admin%2Fmenu");
    // These are the pages the menu must link to. The longer list below also holds single-record
    // forms such as department and client, which are opened directly here and are not looked for
    // in the menu.
    for (const char* page : {"departments", "clients", "employeetypes", "usergroups",
                             "expensetypes", "reportperiods", "integrations", "usagestatistics"})
        EXPECT_TRUE(Has(menu, std::string("nextpage=admin/") + page)) << page << menu.body;
    for (const char* page : {"departments", "department", "clients", "client", "employeetypes",
                             "employeetype", "usergroups", "expensetypes", "expensetype",
                             "reportperiods", "integrations", "usagestatistics"}) {
        const Response shown = Get(std::string("nextpage=admin%2F") + page);
        EXPECT_EQ(shown.status, "HTTP/1.1 200 OK") << page;
        EXPECT_TRUE(Has(shown, "<h1>")) << page << shown.body;
        // Stricter than a search for the error class: the word must not occur anywhere in the
        // page, in a text or in an attribute.
        EXPECT_FALSE(Has(shown, "Error")) << page << shown.body;
        EXPECT_FALSE(Has(shown, "Page.Org.")) << page << shown.body;
        // A new record's form starts empty: no variable shows as its raw name.
        EXPECT_FALSE(Has(shown, "#html:")) << page << shown.body;
    }
    // The application was inserted with status 2, which the list has to show as a word.
    EXPECT_TRUE(Has(Get("nextpage=admin%2Fintegrations"), "Denied"));
    // The allowance grid numbers its rows from the page's first one.
    Db().Exec(u"INSERT INTO Timeoff (Id, Name, SystemRequired, Disabled) VALUES (7, 'Vacation', "
              u"0, 0)");
    Db().Exec(u"INSERT INTO UserTimeoff (UserId, TimeoffId, ResetDate, TotalHoursAllowed) VALUES "
              u"(2, 7, '1899-12-31', 10)");
    // The type has one stored allowance, for user 2, and the check is that numbering starts at 1.
    // A grid starting elsewhere would not fit the module, which stops at the first number that was
    // not posted.
    const Response grid = Get("nextpage=admin%2Fusersvacation&timeoffTypeId=7");
    EXPECT_TRUE(Has(grid, "name=\"usersvacation.dirtyrow1\"")) << grid.body;
    EXPECT_FALSE(Has(grid, "Page.Org.")) << grid.body;
    EXPECT_TRUE(Has(Get("nextpage=admin%2Fexpensetype"), "ExpenseType.TaxCodeList.Id1"));

    // The department form saves a department, which the list then shows.
    Response saved = Send("module=updatedepartment&function=update&nextpage=admin%2Fdepartments&"
                          "errorpage=admin%2Fdepartment&Department0.Id=&%2ADepartment0.Name=Sales&"
                          "Department0.DisabledSetting=0");
    EXPECT_TRUE(Has(saved, "Sales")) << saved.body;
    const std::string id = Scalar("SELECT Id FROM Unit WHERE Name = 'Sales'");
    EXPECT_TRUE(Has(Get("nextpage=admin%2Fdepartment&id=" + id), "value=\"Sales\""));

    // The new client form, saved as it comes but for the name, stores a rate of 0; the stored
    // client's form shows its default rate, which a save without a change keeps.
    const Response client = Get("nextpage=admin%2Fclient");
    EXPECT_TRUE(Has(client, "name=\"Client0.DefaultBillingRate.Rate\" value=\"\"")) << client.body;
    // Ends with an empty "Rate=", so what is appended decides the rate: "&Client0.Id=" leaves it
    // blank for a new client, while "120&Client0.Id=" followed by an id sets it on a stored one.
    const std::string form = "module=updateclient&function=update&nextpage=admin%2Fclients&"
                             "errorpage=admin%2Fclient&%2AClient0.Name=Globex&Client0.Code=&"
                             "Client0.Comments=&Client0.DisabledSetting=0&"
                             "Client0.DefaultBillingRate.CurrencyId=1&"
                             "Client0.DefaultBillingRate.Rate=";
    const Response added = Send(form + "&Client0.Id=");
    EXPECT_FALSE(Has(added, "class=\"error\"")) << added.body;
    const std::string globex = Scalar("SELECT Id FROM Unit WHERE Name = 'Globex'");
    ASSERT_FALSE(globex.empty());
    Send(form + "120&Client0.Id=" + globex);
    const Response stored = Get("nextpage=admin%2Fclient&id=" + globex);
    // The closing quote is left out of the searched text on purpose, so 120 matches whether or not
    // the page adds decimals.
    EXPECT_TRUE(Has(stored, "name=\"Client0.DefaultBillingRate.Rate\" value=\"120")) << stored.body;
    EXPECT_TRUE(Has(stored, "<option value=\"1\" selected>")) << stored.body;

    // Each list deletes its rows through the form every row carries.
    Send("module=updateemployeetype&function=update&nextpage=admin%2Femployeetypes&"
         "EmployeeType0.Id=&EmployeeType0.Name=Contractor");
    const std::string contractor = Scalar("SELECT Id FROM EmployeeType WHERE Name = 'Contractor'");
    // Each row holds a list page, the record to delete there, the module that deletes it, and a
    // count that tells whether it still exists. Departments and clients are both rows of Unit and
    // share a module; employee types go through another one.
    const struct {
        const char* list;
        std::string id;
        std::string fields;
        std::string count;
    } lists[] = {
        {"departments", id, "module=updatehiearchy&table=Unit", "FROM Unit WHERE Id = " + id},
        {"clients", globex, "module=updatehiearchy&table=Unit", "FROM Unit WHERE Id = " + globex},
        {"employeetypes", contractor, "module=updaterecord&table=EmployeeType",
         "FROM EmployeeType WHERE Id = " + contractor},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.list);
        const Response shown = Get(std::string("nextpage=admin%2F") + list.list);
        // The value each row carries names its record, for example ([Id]='7') for id 7. The post
        // below sends the same text with its brackets, equals sign and quotes encoded.
        EXPECT_TRUE(Has(shown, "name=\"deletelist\" value=\"([Id]='" + list.id + "')\""))
            << shown.body;
        // Must hold before the delete; otherwise the count of 0 at the end would also be reached
        // by a record that never existed.
        ASSERT_EQ(Count(list.count), 1);
        const Response after = Send(list.fields + "&function=delete&deletelist=%28%5BId%5D%3D%27" +
                                    list.id + "%27%29&nextpage=admin%2F" + list.list);
        EXPECT_EQ(after.status, "HTTP/1.1 200 OK");
        EXPECT_EQ(Count(list.count), 0);
    }
}

// The department form holds every field the department editor takes: the department it is
// part of and the information fields defined for departments; opened and saved without a
// change, it changes no row.
TEST_P(E2eOrganisationPages, TheDepartmentFormHoldsItsParentAndInformationFields) {
    SignInAsAdministrator();
    // The part common to both enabled fields. Each post adds an index, and that index decides the
    // column and the form field: infoindex=2 becomes Department0.Info2.
    const std::string define = "module=infoconfig&nextpage=admin%2Fmenu&module%3Afunction=update&"
                               "module%3Ainfotable=Department&module%3Ainfo.enabled=1&"
                               "module%3Ainfo.required=0&";
    Send(define + "module%3Ainfoindex=2&module%3Ainfo.name=Cost+centre&module%3Ainfo.type=Text");
    std::string options;
    // The first letter picks the option's number, 0 for North and 1 for South. Each option is sent
    // with its flags for added, updated, disabled and deleted, and with an empty original name
    // because it is new.
    for (const char* option : {"North", "South"})
        options += std::string("&module%3Ainfo.option") + (option[0] == 'N' ? "0" : "1") +
                   ".name=" + option + "&module%3Ainfo.option" + (option[0] == 'N' ? "0" : "1") +
                   ".originalname=&module%3Ainfo.option" + (option[0] == 'N' ? "0" : "1") +
                   ".added=1&module%3Ainfo.option" + (option[0] == 'N' ? "0" : "1") +
                   ".updated=0&module%3Ainfo.option" + (option[0] == 'N' ? "0" : "1") +
                   ".disabled=0&module%3Ainfo.option" + (option[0] == 'N' ? "0" : "1") +
                   ".deleted=0";
    Send(define + "module%3Ainfoindex=3&module%3Ainfo.name=Region&module%3Ainfo.type=Drop-down" +
         options);
    // Defined but switched off: not on the form.
    Send("module=infoconfig&nextpage=admin%2Fmenu&module%3Afunction=update&module%3Ainfotable="
         "Department&module%3Ainfo.enabled=0&module%3Ainfo.required=0&module%3Ainfoindex=4&"
         "module%3Ainfo.name=Hidden&module%3Ainfo.type=Text");

    const Response blank = Get("nextpage=admin%2Fdepartment");
    EXPECT_TRUE(Has(blank, "<label for=\"info2\">Cost centre</label>")) << blank.body;
    EXPECT_TRUE(Has(blank, "name=\"Department0.Info2\" value=\"\"")) << blank.body;
    EXPECT_TRUE(Has(blank, "<option value=\"North\">North</option>")) << blank.body;
    EXPECT_FALSE(Has(blank, "Hidden")) << blank.body;
    EXPECT_TRUE(Has(blank, "<option value=\"1\" selected>(top level)</option>")) << blank.body;

    // A new department, then one part of it, filled in on the forms as shown.
    auto filled = [](std::string form, const std::string& field, const std::string& value) {
        const std::string name = e2e::FormEncoded(field) + "=";
        const size_t at = form.find(name);
        // When the field is the last one there is no further ampersand, and the end of the body is
        // used instead.
        const size_t end = form.find('&', at);
        return form.replace(at + name.size(),
                            (end == std::string::npos ? form.size() : end) - at - name.size(),
                            e2e::FormEncoded(value));
    };
    std::string form = e2e::FormAsShown(blank.body, "value=\"updatedepartment\"");
    form = filled(filled(filled(form, "*Department0.Name", "Sales"), "Department0.Info2", "CC-7"),
                  "Department0.Info3", "South");
    Send(form);
    // Finds the department by all it should have been saved with, including parent 1, which nobody
    // typed: it is the top level the form had already selected.
    const std::string sales = Scalar("SELECT Id FROM Unit WHERE Name = 'Sales' AND Info2 = 'CC-7' "
                                     "AND Info3 = 'South' AND ParentId = 1");
    // Stops here when no row matched. The id goes into the next forms and queries, which would
    // mean nothing with 0.
    ASSERT_NE(sales, "0");
    // Starts from a freshly fetched blank form, so nothing typed for Sales is carried over into
    // Field.
    form = filled(filled(e2e::FormAsShown(Get("nextpage=admin%2Fdepartment").body,
                                          "value=\"updatedepartment\""),
                         "*Department0.Name", "Field"),
                  "Department0.ParentId", sales);
    Send(form);
    EXPECT_EQ(Count("FROM Unit WHERE Name = 'Field' AND ParentId = " + sales), 1);

    // Sales's own form: its values shown, itself not offered as its parent; saved unchanged.
    const Response shown = Get("nextpage=admin%2Fdepartment&id=" + sales);
    EXPECT_TRUE(Has(shown, "name=\"Department0.Info2\" value=\"CC-7\"")) << shown.body;
    EXPECT_TRUE(Has(shown, "<option value=\"South\" selected>South</option>")) << shown.body;
    // Searches for the option's start with the department's own id as its value. A department that
    // could be chosen as its own parent would make a loop in the hierarchy.
    EXPECT_FALSE(Has(shown, "<option value=\"" + sales + "\"")) << shown.body;
    // Each column of each row is compared, the two departments just made included. Ordering by id
    // matters because a database may return updated rows in another order.
    const std::vector<std::string> before = Db().Rows(u"SELECT * FROM Unit ORDER BY Id");
    Send(e2e::FormAsShown(shown.body, "value=\"updatedepartment\""));
    EXPECT_EQ(Db().Rows(u"SELECT * FROM Unit ORDER BY Id"), before);
}

TEST_P(E2eOrganisationPages, TheClientFormSavedAsShownKeepsItsRateHistory) {
    SignInAsAdministrator();
    Send("module=updateclient&function=update&nextpage=admin%2Fclients&errorpage=admin%2Fclient&"
         "Client0.Id=&%2AClient0.Name=Acme&Client0.Code=AC&Client0.Comments=&"
         "Client0.DisabledSetting=0&Client0.DefaultBillingRate.Rate=85");
    // Clients share the Unit table with departments, so the condition on RootId makes sure that
    // the new record went under the clients' root.
    const std::string acme = Scalar("SELECT Id FROM Unit WHERE Name = 'Acme' AND RootId = 2");
    ASSERT_NE(acme, "0");
    // Follows the unit's configuration to its rate. The entries of that rate are the history which
    // the rest of the test protects.
    const std::string rateId =
        Scalar("SELECT TaskRateId FROM TimesheetUnitConfig WHERE UnitId = " + acme);
    const std::string entries = "FROM TaskRateEntry WHERE TaskRateId = " + rateId;
    ASSERT_EQ(Count(entries + " AND HourlyRate = 85"), 1);
    // A later rate, as the rate page adds it.
    const std::string currency = Scalar("SELECT CurrencyId " + entries);
    // The first entry is closed before the next one is added, so the periods meet without
    // overlapping: the old one ends on 2026-12-31 and the new one starts on 2027-01-01.
    Db().Exec(Wide("UPDATE TaskRateEntry SET EndDate = '2026-12-31' WHERE TaskRateId = " + rateId));
    Db().Exec(Wide("INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, EndDate, CurrencyId, "
                   "HourlyRate) VALUES (" +
                   rateId + ", '2027-01-01', '2100-01-01', " + currency + ", 95)"));

    // The form has room for one rate and must show 85, not the 95 of the later entry.
    const Response shown = Get("nextpage=admin%2Fclient&id=" + acme);
    EXPECT_TRUE(Has(shown, "id=\"crate\" name=\"Client0.DefaultBillingRate.Rate\" value=\"85"))
        << shown.body;
    // The four tables a client's save could touch. Each has a fixed order so that the dumps can be
    // compared row by row, and a failure prints the number of the dump.
    const std::u16string dumps[] = {
        u"SELECT * FROM Unit ORDER BY Id", u"SELECT * FROM TimesheetUnitConfig ORDER BY UnitId",
        u"SELECT * FROM TaskRate ORDER BY Id", u"SELECT * FROM TaskRateEntry ORDER BY Id"};
    std::vector<std::vector<std::string>> before;
    for (const std::u16string& dump : dumps)
        before.push_back(Db().Rows(dump));
    Send(e2e::FormAsShown(shown.body, "value=\"updateclient\""));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(Db().Rows(dumps[i]), before[i]) << "dump " << i;
    // Saving the form with its single rate must not fold the history into one entry.
    EXPECT_EQ(Count(entries), 2);

    // A changed default rate is stored as the first entry.
    std::string changed = e2e::FormAsShown(shown.body, "value=\"updateclient\"");
    const std::string field = "Client0.DefaultBillingRate.Rate=";
    // Points just behind the equals sign. The field has another one after it in the form, so the
    // next ampersand marks the end of its value.
    const size_t at = changed.find(field) + field.size();
    changed.replace(at, changed.find('&', at) - at, "90");
    Send(changed);
    // The date condition picks out the opening entry, which starts before 2000. If the new rate
    // had gone into the entry of 2027, or into one dated today, this would count 0.
    EXPECT_EQ(Count(entries + " AND HourlyRate = 90 AND EffectiveDate < '2000-01-01'"), 1);
}

TEST_P(E2eOrganisationPages, ThePlanningPagesShowAndSaveTheirForms) {
    SignInAsAdministrator();
    const Response menu = Get("nextpage=admin%2Fmenu");
    for (const char* page : {"userutilization"})
        EXPECT_TRUE(Has(menu, std::string("nextpage=admin/") + page)) << page << menu.body;

    // The utilisation grid: a user's stored month shows in its field, a ticked row is saved.
    Db().Exec(u"INSERT INTO UserMonthlyUtilization (UserId, UtilizationDate, MonthlyHours) "
              u"VALUES (2, '2026-03-01', 77)");
    // Opened without a year first: the page has to work from its own default as well.
    Shown("nextpage=admin%2Fuserutilization");
    const Response grid = Shown("nextpage=admin%2Fuserutilization&year=2026");
    EXPECT_TRUE(Has(grid, "value=\"77\"")) << grid.body;
    // Works out where user 2 stands in the grid by counting the enabled users who come before him
    // by last name and then by id. With two users ahead of him the count is 2, and adding 1 gives
    // row 3.
    const std::string row = Scalar("SELECT COUNT(*) FROM UserInfo WHERE Disabled = 0 AND "
                                   "(LastName < (SELECT LastName FROM UserInfo WHERE Id = 2) OR "
                                   "(LastName = (SELECT LastName FROM UserInfo WHERE Id = 2) AND "
                                   "Id < 2))");
    const std::string n = std::to_string(std::stoi(row) + 1);
    EXPECT_TRUE(Has(grid, "name=\"userutilization.userid" + n + "\" value=\"2\"")) << grid.body;
    // The row's marker is sent twice, 0 and then 1, as a hidden field followed by a ticked box
    // would be. The hours contain an encoded comma: 1,200 must be read as 1200.
    Send("module=updateuserutilization&year=2026&nextpage=admin%2Fuserutilization&"
         "userutilization.dirtyrow" +
         n + "=0&userutilization.dirtyrow" + n + "=1&userutilization.userid" + n +
         "=2&userutilization.feb" + n + "=1%2C200");
    EXPECT_EQ(Count("FROM UserMonthlyUtilization WHERE UserId = 2 AND MonthlyHours = 1200"), 1);
    // The stored 77 belonged to March and only February was posted, so saving a row replaces the
    // user's months of that year and does not add to them.
    EXPECT_EQ(Count("FROM UserMonthlyUtilization WHERE UserId = 2 AND MonthlyHours = 77"), 0);

    // A department's billing rate: linked from its page, an entry added, then edited.
    Send("module=updatedepartment&function=update&nextpage=admin%2Fdepartments&"
         "Department0.Id=&%2ADepartment0.Name=Sales&Department0.DisabledSetting=0");
    const std::string unit = Scalar("SELECT Id FROM Unit WHERE Name = 'Sales'");
    // The link is searched for as it stands in the HTML source, with its ampersand written as
    // &amp;.
    EXPECT_TRUE(
        Has(Shown("nextpage=admin%2Fdepartment&id=" + unit), "nextpage=admin/rate&amp;id=" + unit));
    Shown("nextpage=admin%2Frate&id=" + unit);
    const std::string currency = Scalar("SELECT Id FROM CurrencyInfo");
    // The department's id is sent twice: UnitId says whose rate is meant, and id lets the rate
    // page open again on the same department.
    Send("module=updaterate&function=add&RateId.FieldName=TimesheetUnitConfig.TaskRateId&"
         "Rate.RateTypeId=6&UnitId=" +
         unit + "&id=" + unit +
         "&nextpage=admin%2Frate&errorpage=admin%2Frate&ratepage=admin%2Frate&"
         "%2ARateEntry.EffectiveDate=2026-01-01&%2ARateEntry.HourlyRate=50&"
         "RateEntry.CurrencyId=" +
         currency + "&RateEntry.Description=Standard");
    // Goes from the unit's configuration to its rate entries, so an entry counts only when the
    // department really owns it.
    const std::string owned = "FROM TaskRateEntry E JOIN TimesheetUnitConfig C ON "
                              "C.TaskRateId = E.TaskRateId WHERE C.UnitId = " +
                              unit;
    EXPECT_EQ(Count(owned + " AND E.HourlyRate = 50"), 1);
    const Response rates = Shown("nextpage=admin%2Frate&id=" + unit);
    EXPECT_TRUE(Has(rates, "Dollar")) << rates.body;
    const std::string entry = Scalar("SELECT E.Id " + owned);
    EXPECT_TRUE(Has(rates, "name=\"RateId.Id\" value=\"" + entry + "\"")) << rates.body;
    // An edit names the entry by RateId.Id, the value found on the page just before. Neither date
    // nor currency is sent, only the new amount and description.
    Send("module=updaterate&function=edit&RateId.Id=" + entry +
         "&RateId.FieldName=TimesheetUnitConfig.TaskRateId&Rate.RateTypeId=6&UnitId=" + unit +
         "&id=" + unit +
         "&nextpage=admin%2Frate&errorpage=admin%2Frate&"
         "%2ARateEntry.HourlyRate=65&RateEntry.Description=Raised");
    EXPECT_EQ(Count(owned + " AND E.HourlyRate = 65 AND E.Description = 'Raised'"), 1);
}

TEST_P(E2eOrganisationPages, DashboardPagesShowAndSaveTheirForms) {
    SignInAsAdministrator();
    const Response menu = Get("nextpage=admin%2Fmenu");
    for (const char* page : {"dashboardgroups", "userdashboard"})
        EXPECT_TRUE(Has(menu, std::string("nextpage=admin/") + page)) << page << menu.body;

    // A group added from the list, a sub group added and renamed on the group's page.
    Shown("nextpage=admin%2Fdashboardgroups");
    // A second group is put straight into the table, so the page after the add has to list what is
    // stored and not just what was posted.
    Db().Exec(u"INSERT INTO DO_Group (Name) VALUES ('Costs')");
    const Response added =
        Send("module=updateKestrixgroup&function=add&DO_Group.Id=&%2ADO_Group.Name=Sales&"
             "DO_Group.Code=S&nextpage=admin%2Fdashboardgroups&errorpage=admin%2Fdashboardgroups");
    const std::string group = Scalar("SELECT Id FROM DO_Group WHERE Name = 'Sales'");
    EXPECT_TRUE(Has(added, "group=" + group + "\" >Sales<")) << added.body;
    EXPECT_TRUE(Has(added, ">Costs<")) << added.body;
    // Here addsubgroup=1 and the parent's id create North. The rename further down sends
    // subgroupId in their place and so changes the existing sub group.
    Send("module=updateKestrixgroup&addmoresub=1&apply=1&addsubgroup=1&DO_Group.Id=" + group +
         "&group=" + group +
         "&SubName=North&SubCode=N&SubComments=&nextpage=admin%2Fdashboardgroup");
    const std::string sub = Scalar("SELECT Id FROM DO_Group WHERE Name = 'North'");
    EXPECT_EQ(Scalar("SELECT ParentId FROM DO_Group WHERE Name = 'North'"), group);
    const Response page = Shown("nextpage=admin%2Fdashboardgroup&group=" + group);
    EXPECT_TRUE(Has(page, "name=\"subgroupId\" value=\"" + sub + "\"")) << page.body;
    // The list of groups holds the top level only; a sub group appears on its parent's page.
    EXPECT_FALSE(Has(Shown("nextpage=admin%2Fdashboardgroups"), "North"));
    Send("module=updateKestrixgroup&addmoresub=1&apply=1&subgroupId=" + sub + "&group=" + group +
         "&SubName=Nord&SubCode=N&SubComments=&nextpage=admin%2Fdashboardgroup");
    EXPECT_EQ(Count("FROM DO_Group WHERE Name = 'Nord' AND ParentId = " + group), 1);

    // The signed-in user's dashboard: the ticked objects, of those a new company has, replace
    // the stored choice.
    Db().Exec(u"INSERT INTO UserDashboardObject (UserId, DashboardObjectId) VALUES (2, 1)");
    const Response mine = Shown("nextpage=admin%2Fuserdashboard");
    EXPECT_TRUE(Has(mine, "value=\"1\" checked")) << mine.body;
    EXPECT_FALSE(Has(mine, "value=\"2\" checked")) << mine.body;
    // Object 2 is ticked and object 1 is not sent. %2B is the encoded plus sign with which the
    // field's name starts; left bare, it would be read as a space.
    Send("module=updateuserdashboard&function=edit&UserDashboardObject.UserId=2&"
         "%2BUserDashboardObject.DashboardObjectId=2&nextpage=admin%2Fuserdashboard");
    // One row remains. Had the choice been added to the stored one, there would be two.
    EXPECT_EQ(Count("FROM UserDashboardObject WHERE UserId = 2"), 1);
    EXPECT_TRUE(Has(Shown("nextpage=admin%2Fuserdashboard"), "value=\"2\" checked"));
}

TEST_P(E2eOrganisationPages, PeriodPagesListTheStoredDefinitions) {
    SignInAsAdministrator();
    Send("module=updatedepartment&function=update&nextpage=admin%2Fdepartments&"
         "Department0.Id=&%2ADepartment0.Name=Sales&Department0.DisabledSetting=0");
    // Departments and employee types have the same kind of page over different tables. Each row
    // gives the period page, the page that links to it, the table with its owner column, and the
    // owner's id, so one loop tests both.
    const struct {
        std::string page, ownerPage, table, owner, id;
    } owners[] = {
        {"unitreportperiods", "department", "UnitRPType", "UnitId",
         Scalar("SELECT Id FROM Unit WHERE Name = 'Sales'")},
        {"employeetypereportperiods", "employeetype", "EmployeeTypeRPType", "EmployeeTypeId",
         Scalar("SELECT Id FROM EmployeeType WHERE Name = 'Employee'")},
    };
    // The name is taken from the database, so the test does not depend on how the period kind is
    // worded. If the type were missing, at(0) would throw and end the test here.
    const std::string monthly = Db().Rows(u"SELECT Name FROM ReportPeriodType WHERE Id = 4").at(0);
    ASSERT_FALSE(monthly.empty());
    for (const auto& o : owners) {
        const std::string page = "nextpage=admin%2F" + o.page + "&id=" + o.id;
        EXPECT_TRUE(Has(Shown("nextpage=admin%2F" + o.ownerPage + "&id=" + o.id),
                        "nextpage=admin/" + o.page + "&amp;id=" + o.id));
        Shown(page);
        const std::string stored = "FROM " + o.table + " WHERE " + o.owner + " = " + o.id;
        for (const char* date : {"2026-01-01", "2026-03-01"}) {
            const Response added =
                Send("module=updatereportperiod&function=add&nextpage=admin%2F" + o.page +
                     "&errorpage=admin%2F" + o.page + "&id=" + o.id + "&" + o.table + "." +
                     o.owner + "=" + o.id + "&%2A" + o.table + ".EffectiveDate=" + date + "&" +
                     o.table + ".ReportPeriodTypeId=4&" + o.table + ".ReportPeriodOffset=3&" +
                     o.table + ".PeriodCorrectionType=0");
            ExpectShown(o.page, added);
            // The kind is chosen on its row by the name the database gives it.
            EXPECT_TRUE(Has(added, "<option value=\"4\" selected>" + monthly + "</option>"))
                << added.body;
            // The page after an add lists the stored rows, not the posted fields again.
            EXPECT_EQ(Has(added, "January 1, 2026") && Has(added, "March 1, 2026"),
                      std::string(date) == "2026-03-01")
                << added.body;
        }
        EXPECT_EQ(Count(stored), 2) << o.page;
        // The delete button of the first row removes that definition only.
        const Response shown = Shown(page);
        // Takes the value out of the first delete button: the text from behind the marker up to
        // the next quote.
        const std::string marker = "name=\"deletelist\" value=\"";
        const size_t at = shown.body.find(marker);
        ASSERT_NE(at, std::string::npos) << shown.body;
        std::string list = shown.body.substr(at + marker.size());
        list = list.substr(0, list.find('"'));
        std::string decoded;
        // Turns the HTML-escaped value into one fit for a form body. An escaped ampersand becomes
        // %26, because a bare one would end the field; an escaped apostrophe becomes a plain one.
        // Both entities have five characters, so i moves on by 4 and the loop adds the last step.
        for (size_t i = 0; i < list.size(); ++i) {
            if (list.compare(i, 5, "&amp;") == 0) {
                decoded += "%26";
                i += 4;
            } else if (list.compare(i, 5, "&#39;") == 0) {
                decoded += "'";
                i += 4;
            } else {
                decoded += list[i];
            }
        }
        Send("module=updatereportperiod&function=delete&table=" + o.table +
             "&deletelist=" + decoded + "&id=" + o.id + "&nextpage=admin%2F" + o.page);
        EXPECT_EQ(Count(stored), 1) << o.page << " " << decoded;
        // The row that is left tells which one was deleted: the first on the page was the
        // definition of January.
        EXPECT_EQ(Count(stored + " AND EffectiveDate = '2026-03-01'"), 1) << o.page;
    }
    // The system's own list likewise shows the stored rows after an add.
    Response added;
    // The answer is overwritten in each round, so the checks after the loop look at the page that
    // followed the second add.
    for (const char* date : {"2026-01-01", "2026-03-01"})
        added = Send(std::string("module=updatereportperiod&function=add&nextpage=admin%2F"
                                 "reportperiods&errorpage=admin%2Freportperiods&%2ASystemRPType."
                                 "EffectiveDate=") +
                     date +
                     "&SystemRPType.ReportPeriodTypeId=4&SystemRPType.ReportPeriodOffset=3&"
                     "SystemRPType.PeriodCorrectionType=0");
    ExpectShown("reportperiods", added);
    EXPECT_TRUE(Has(added, "January 1, 2026") && Has(added, "March 1, 2026")) << added.body;
    EXPECT_TRUE(Has(added, "<option value=\"4\" selected>" + monthly + "</option>")) << added.body;
}

TEST_P(E2eOrganisationPages, TheUserGroupSetPageEditsGroupsAndMembers) {
    SignInAsAdministrator();
    const std::string form =
        "module=usergroups&module%3Afunction=update&nextpage=admin%2Fusergroup&"
        "errorpage=admin%2Fusergroup&";
    Send(form + "module%3Ausergroupset.dirty=1&module%3Ausergroupset.enabled=1&"
                "module%3Ausergroupset.name=Regions&module%3Ausergroup.count=1&"
                "module%3Ausergroup0.dirty=1&module%3Ausergroup0.name=North&"
                "module%3Ausergroup0.enabled=1");
    const std::string set = Scalar("SELECT Id FROM UserGroupSet WHERE Name = 'Regions'");
    const std::string north = Scalar("SELECT Id FROM UserGroup WHERE Name = 'North'");
    EXPECT_TRUE(Has(Shown("nextpage=admin%2Fusergroups"), "usergroup&amp;set=" + set));
    Shown("nextpage=admin%2Fusergroup&set=" + set);
    // Ties a form to the existing set. The set's id is sent twice, as set for the page shown
    // afterwards and as module:usergroupset.id for the module; without the latter the post would
    // describe a new set.
    const std::string inSet = form + "set=" + set + "&module%3Ausergroupset.id=" + set + "&";
    // Refers to the existing group by its id. Without that id, as in the post that adds South, the
    // same fields create a group.
    const std::string group = "module%3Ausergroup.count=1&module%3Ausergroup0.id=" + north + "&";

    // The set renamed and disabled (the hidden 0 before its check box), a group added, one
    // renamed, a member added then removed, a group deleted: each form alone.
    Send(inSet + "module%3Ausergroupset.dirty=1&module%3Ausergroupset.name=Areas&"
                 "module%3Ausergroupset.enabled=0");
    EXPECT_EQ(Count("FROM UserGroupSet WHERE Name = 'Areas' AND Enabled = 0"), 1);
    Send(inSet + "module%3Ausergroup.count=1&module%3Ausergroup0.dirty=1&"
                 "module%3Ausergroup0.name=South&module%3Ausergroup0.enabled=1");
    // The group's enabled field comes as 0 and then as 1, and the check below expects 1: a ticked
    // box must win over the hidden field before it.
    Send(inSet + group +
         "module%3Ausergroup0.dirty=1&module%3Ausergroup0.name=Nord&"
         "module%3Ausergroup0.code=N&module%3Ausergroup0.enabled=0&"
         "module%3Ausergroup0.enabled=1");
    EXPECT_EQ(Count("FROM UserGroup WHERE Name = 'Nord' AND Code = 'N' AND Enabled = 1"), 1);
    // Users to add are numbered inside their group and have a count of their own, here one user,
    // with id 3.
    Send(inSet + group + "module%3Ausergroup0.addeduser.count=1&module%3Ausergroup0.addeduser0=3");
    EXPECT_EQ(Count("FROM UserUserGroup WHERE UserId = 3 AND UserGroupId = " + north), 1);
    const Response page = Shown("nextpage=admin%2Fusergroup&set=" + set);
    // The page must offer the removal under the very name the next post sends, there with its
    // colon encoded.
    EXPECT_TRUE(Has(page, "name=\"module:usergroup0.removeduser0\" value=\"3\"")) << page.body;
    EXPECT_TRUE(Has(page, "South")) << page.body;
    Send(inSet + group +
         "module%3Ausergroup0.removeduser.count=1&module%3Ausergroup0.removeduser0=3");
    EXPECT_EQ(Count("FROM UserUserGroup"), 0);
    const std::string south = Scalar("SELECT Id FROM UserGroup WHERE Name = 'South'");
    Send(inSet +
         "module%3Ausergroupset.deletedgroup.count=1&module%3Ausergroupset.deletedgroup0=" + south);
    // South is gone and Nord remains, so the count is 1. It is checked again after the clash,
    // where a wrongly added group would make it 2.
    EXPECT_EQ(Count("FROM UserGroup WHERE UserGroupSetId = " + set), 1);
    // A clash of group names is shown on the set's page.
    const Response clash =
        Send(inSet + "module%3Ausergroup.count=1&module%3Ausergroup0.dirty=1&"
                     "module%3Ausergroup0.name=Nord&module%3Ausergroup0.enabled=1");
    EXPECT_EQ(Count("FROM UserGroup WHERE UserGroupSetId = " + set), 1);
    EXPECT_TRUE(Has(clash, "There is already a User Group with the name")) << clash.body;
    EXPECT_TRUE(Has(clash, "name=\"module:usergroupset.name\" value=\"Areas\"")) << clash.body;
}

// A stored period definition is changed on its row of the list: the row shows the stored kind
// and offset (a manual kind's as the last day of its first period, as it is typed), posted as
// shown it keeps every row as it was, and an offset typed over replaces the stored one only.
TEST_P(E2eOrganisationPages, APeriodDefinitionIsChangedOnItsRow) {
    SignInAsAdministrator();
    Send("module=updatedepartment&function=update&nextpage=admin%2Fdepartments&"
         "Department0.Id=&%2ADepartment0.Name=Sales&Department0.DisabledSetting=0");
    const std::string sales = Scalar("SELECT Id FROM Unit WHERE Name = 'Sales'");
    const struct {
        std::string page, table, owner; // the owner's column and id, none for the system's
    } lists[] = {
        {"reportperiods", "SystemRPType", ""},
        {"unitreportperiods&id=" + sales, "UnitRPType", "UnitId=" + sales},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.table);
        // For a department the page carries its id, as in "unitreportperiods&id=7"; the part
        // before the ampersand is the bare page name. The system's page has no ampersand, and
        // substr then returns it whole.
        const std::string page = l.page.substr(0, l.page.find('&'));
        const std::string owner = l.owner.empty() ? "" : "&" + l.table + "." + l.owner;
        const std::string add = "module=updatereportperiod&function=add&nextpage=admin%2F" + page +
                                "&errorpage=admin%2F" + page + owner + "&" + l.table +
                                ".PeriodCorrectionType=0&%2A" + l.table + ".EffectiveDate=";
        // A weekly one from a Monday, and a manual one whose first period ends on May 14.
        Send(add + "2026-03-02&" + l.table + ".ReportPeriodTypeId=1&" + l.table +
             ".ReportPeriodOffset=1");
        // A manual kind's offset is typed as a date but stored as a number: May 14 becomes 14 for
        // a definition that takes effect on May 1.
        Send(add + "2026-05-01&" + l.table + ".ReportPeriodTypeId=6&" + l.table +
             ".ReportPeriodOffset=2026-05-14");
        // Ordered by date, so the manual definition of May is the last row, which the final check
        // relies on. The columns are those the row's form can change.
        const std::u16string rows = Wide("SELECT EffectiveDate, ReportPeriodTypeId, "
                                         "ReportPeriodOffset, PeriodCorrectionType FROM " +
                                         l.table + " ORDER BY EffectiveDate");
        const std::vector<std::string> stored = Db().Rows(rows);
        // At least two, not exactly two, because a list may already hold definitions from before
        // the test.
        ASSERT_GE(stored.size(), 2u);
        ASSERT_EQ(Count("FROM " + l.table +
                        " WHERE ReportPeriodTypeId = 6 AND "
                        "ReportPeriodOffset = 14"),
                  1);

        const Response list = Shown("nextpage=admin%2F" + l.page);
        // Each row has its own form, found here by the label of its save button, which contains
        // the effective date.
        const std::string weekly = OwnedFormAsShown(list.body, "aria-label=\"Save March 2, 2026\"");
        const std::string manual = OwnedFormAsShown(list.body, "aria-label=\"Save May 1, 2026\"");
        // The ampersand at the end closes the number, so an offset of 14 would not pass for 1.
        EXPECT_NE(weekly.find(l.table + ".ReportPeriodOffset=1&"), std::string::npos) << weekly;
        EXPECT_NE(manual.find("ReportPeriodOffset=" + FormEncoded("May 14, 2026")),
                  std::string::npos)
            << manual;
        // Both forms are saved as shown. The manual one posts its offset as a date in words, so
        // this also proves that the displayed date is read back to the same stored number.
        for (const std::string& form : {weekly, manual}) {
            const Response saved = Send(form);
            ExpectShown(page, saved);
            EXPECT_EQ(Db().Rows(rows), stored) << form;
        }

        // The weekly one from Thursdays.
        std::string changed = weekly;
        const std::string offset = l.table + ".ReportPeriodOffset=1&";
        // Weekly offsets count the days from Monday as 1, so Thursday is 4. The rest of the row's
        // form stays as it was shown.
        changed.replace(changed.find(offset), offset.size(), l.table + ".ReportPeriodOffset=4&");
        ExpectShown(page, Send(changed));
        EXPECT_EQ(Count("FROM " + l.table +
                        " WHERE ReportPeriodTypeId = 1 AND "
                        "ReportPeriodOffset = 4"),
                  1);
        const std::vector<std::string> after = Db().Rows(rows);
        EXPECT_EQ(after.size(), stored.size());
        // Together with the unchanged number of rows, this shows that the edit replaced the weekly
        // definition in place and left the manual one, the last row, exactly as it was.
        EXPECT_EQ(std::count(after.begin(), after.end(), stored.back()), 1) << stored.back();
    }
}

// Runs every test above once against each database. Statements in the tests must therefore be
// valid in both SQLite and PostgreSQL, and ProductName supplies the suffix that tells the two runs
// apart.
INSTANTIATE_TEST_SUITE_P(Products, E2eOrganisationPages,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
