// The overtime rule, validation rule and notification template pages through the server
// program on both products: every page renders, an empty California rule is refused with
// nothing saved, the six templates' parameters are stored and shown again, a refused delete
// lists 25 users and the number left out, and a notification template is edited and
// previewed.
#include "pages/E2eCompanyPages.h"

using namespace e2e;

// The tests act as a browser through Get and Send and judge the HTML that comes back. What was
// really stored is then checked with SQL through Db(), so a page that merely looks right is not
// enough to pass.
class E2eRulePages : public E2eCompanyPages {
protected:
    // Takes the part of the query after COUNT(*), so the argument starts with FROM and may carry a
    // WHERE. The text goes into the SQL as it is and must already be quoted correctly.
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    // A plain, case-sensitive search in the raw HTML. The expected text must therefore be written
    // as the page escapes it, for example "&gt;=" for an operator that was posted as ">=".
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // The search resumes one character after the last hit, so overlapping hits count too: "aa"
    // occurs twice in "aaa". The texts counted in these tests can't overlap themselves, so there
    // the result is the number of separate places.
    static size_t Occurrences(const std::string& body, const std::string& text) {
        size_t count = 0;
        for (size_t at = body.find(text); at != std::string::npos; at = body.find(text, at + 1))
            ++count;
        return count;
    }
    // The insert statements and the posts in these tests give no Id for a rule, so it is looked up
    // by name afterwards. The name is pasted between quotes, so it must hold no quote and should
    // belong to a single rule. The result is text because it goes straight into URLs, field names
    // and SQL.
    std::string RuleId(const std::string& name) {
        return std::to_string(
            Db().Exec(Wide("SELECT Id FROM OvertimeRule WHERE Name = '" + name + "'")));
    }
    // A new overtime rule of the type with its template's fields (already encoded).
    Response SaveRule(const std::string& name, int type, const std::string& fields) {
        // Name and fields are joined to the form body unchanged, which is why callers must encode
        // them first. "%2A" is the encoded "*" that stands before Overtime.Name in the posted
        // field name.
        return Send("module=updateovertime&function=update&nextpage=admin%2Fovertimerules&"
                    "errorpage=admin%2Fovertimerule&%2AOvertime.Name=" +
                    name + "&Overtime.Type=" + std::to_string(type) + "&" + fields);
    }
};

// The order of the steps matters. The refused save comes first, while both tables are expected to
// be empty, and the last check counts the rows on the list page, so another saved rule anywhere in
// this test would change its result.
TEST_P(E2eRulePages, OvertimeRulesAreSavedWithTheirTemplatesAndShownAgain) {
    SignInAsAdministrator();
    const Response menu = Get("nextpage=admin%2Fmenu");
    // The links in the menu carry a plain "/", while the requests sent by the tests encode it as
    // "%2F". The two spellings name the same page.
    for (const char* page : {"overtimerules", "validationrules", "notificationtemplates"})
        EXPECT_TRUE(Has(menu, std::string("nextpage=admin/") + page)) << menu.body;
    // overtimerule and validationrule are opened here without an id, so their forms must render
    // with no stored rule behind them. The page of a single notification template is opened with
    // an id in its own test.
    for (const char* page : {"overtimerules", "overtimerule", "validationrules", "validationrule",
                             "notificationtemplates"}) {
        const Response shown = Get(std::string("nextpage=admin%2F") + page);
        EXPECT_EQ(shown.status, "HTTP/1.1 200 OK") << page;
        EXPECT_TRUE(Has(shown, "<h1>")) << page << shown.body;
        // The search is case-sensitive, so a form field named "errorpage" does not trip it, but
        // the word "Error" in any visible text would.
        EXPECT_FALSE(Has(shown, "Error")) << page << shown.body;
        // No reference of the template is left unresolved.
        EXPECT_FALSE(Has(shown, "#html:")) << page << shown.body;
    }

    // Every part of a California rule switched off: refused, nothing saved.
    const Response empty = SaveRule("Empty", 1,
                                    "Overtime.California.DailyOvertimeBetweenEnabled=0&"
                                    "Overtime.California.DailyOvertimeGreaterEnabled=0&"
                                    "Overtime.California.WeeklyOvertimeGreaterEnabled=0&"
                                    "Overtime.California.7thConsecutiveOvertimeBetweenEnabled=0&"
                                    "Overtime.California.7thConsecutiveOvertimeGreaterEnabled=0");
    // The refusal is read from the answer to the post itself. It must hold both the message and
    // the name that was typed, so the user can correct the form without starting again.
    EXPECT_TRUE(Has(empty, "Please fill in every required field.")) << empty.body;
    EXPECT_TRUE(Has(empty, "value=\"Empty\"")) << "the posted form again";
    // The counts have no WHERE on purpose: a half-saved rule would show up whatever its name. The
    // settings are counted apart from the rule because they are rows of their own table.
    EXPECT_EQ(Count("FROM OvertimeRule"), 0);
    EXPECT_EQ(Count("FROM OvertimeRuleSettings"), 0);

    // The six templates, each with a value of its own.
    const struct {
        // The type selects the template, and the field prefix alone does not: types 3 and 4 both
        // post fields beginning "Overtime.BiConditionalOr.".
        int type;
        std::string fields;
        // Setting names are stored without the template's prefix, so
        // "Overtime.Daily.Day0.Threshold0.Rate" becomes "Day0.Threshold0.Rate". LIKE with a
        // trailing "%" accepts the number with or without trailing decimals, so 11, 11.0 and
        // 11.0000 all match '11%'.
        std::string setting; // a stored setting that shows the fields were read
    } templates[] = {
        {1,
         "Overtime.California.DailyOvertimeBetweenEnabled=1&"
         "Overtime.California.DailyOvertimeBetweenStart=8&"
         "Overtime.California.DailyOvertimeBetweenEnd=11&"
         "Overtime.California.DailyOvertimeBetweenRate=1.5",
         "Name = 'DailyOvertimeBetweenEnd' AND SettingValue LIKE '11%'"},
        {2,
         "Overtime.SingleCondition.PeriodType=1&Overtime.SingleCondition.DayTypes.WorkDays=1&"
         "Overtime.SingleCondition.Hours=42&Overtime.SingleCondition.Rate=1.5",
         "Name = 'Hours' AND SettingValue LIKE '42%'"},
        {3,
         "Overtime.BiConditionalOr.WeeklyOvertimeGreaterEnabled=1&"
         "Overtime.BiConditionalOr.WeeklyOvertimeGreaterStart=43&"
         "Overtime.BiConditionalOr.WeeklyOvertimeGreaterRate=2&"
         "Overtime.BiConditionalOr.StraightHourThreshold=7",
         "Name = 'StraightHourThreshold' AND SettingValue LIKE '7%'"},
        {4,
         "Overtime.BiConditionalOr.DailyOvertimeGreaterEnabled=1&"
         "Overtime.BiConditionalOr.DailyOvertimeGreaterStart=9&"
         "Overtime.BiConditionalOr.DailyOvertimeGreaterRate=1.25",
         "Name = 'DailyOvertimeGreaterRate' AND SettingValue LIKE '1.25%'"},
        {5,
         "Overtime.BiConditionalAnd.DailyOvertimeGreaterStart=9&"
         "Overtime.BiConditionalAnd.OvertimeGreaterRate=1.75&"
         "Overtime.BiConditionalAnd.WeeklyOvertimeGreaterStart=44",
         "Name = 'WeeklyOvertimeGreaterStart' AND SettingValue LIKE '44%'"},
        {6,
         "Overtime.Daily.DayCount=1&Overtime.Daily.Day0.Day=Work+Days&"
         "Overtime.Daily.Day0.ThresholdCount=1&"
         "Overtime.Daily.Day0.Threshold0.Operator=Greater+Than&"
         "Overtime.Daily.Day0.Threshold0.StartHours=6&Overtime.Daily.Day0.Threshold0.Rate=2.5",
         "Name = 'Day0.Threshold0.Rate' AND SettingValue LIKE '2.5%'"},
    };
    // The names Type1 to Type6 built here are used again below to find the rules, so they must
    // stay in step with those lookups.
    for (const auto& entry : templates) {
        const std::string name = "Type" + std::to_string(entry.type);
        const Response saved = SaveRule(name, entry.type, entry.fields);
        EXPECT_FALSE(Has(saved, "class=\"error\"")) << name << saved.body;
        // Exactly one row is expected, so the check fails both when the field was not read and
        // when the setting was stored twice for the rule.
        EXPECT_EQ(Count("FROM OvertimeRuleSettings WHERE OvertimeRuleId = " + RuleId(name) +
                        " AND " + entry.setting),
                  1)
            << name;
    }
    // A rule's page shows its stored template and parameters.
    const Response california = Get("nextpage=admin%2Fovertimerule&id=" + RuleId("Type1"));
    EXPECT_TRUE(Has(california, "value=\"Type1\"")) << california.body;
    EXPECT_TRUE(Has(california, "<option value=\"1\" selected>")) << california.body;
    // The text stops after the digits, with no closing quote, so the page may show the stored
    // hours as 11 or with decimals. The rate of the daily rule below is matched the same way.
    EXPECT_TRUE(Has(california, "name=\"Overtime.California.DailyOvertimeBetweenEnd\" value=\"11"))
        << california.body;
    // The daily template nests its parameters by day and threshold number. Showing Day0.Threshold0
    // again proves that both levels were rebuilt from the flat setting names.
    const Response daily = Get("nextpage=admin%2Fovertimerule&id=" + RuleId("Type6"));
    EXPECT_TRUE(Has(daily, "name=\"Overtime.Daily.Day0.Threshold0.Rate\" value=\"2.5"))
        << daily.body;
    // The day was posted as "Work+Days", where "+" is an encoded space, so the option to be
    // selected is "Work Days".
    EXPECT_TRUE(Has(daily, "<option value=\"Work Days\" selected>")) << daily.body;
    const Response list = Get("nextpage=admin%2Fovertimerules");
    // One "select_" box per saved rule gives 6. The refused rule "Empty" would make a seventh.
    EXPECT_EQ(Occurrences(list.body, "name=\"select_"), 6u) << list.body;
}

// The numbers belong together: users 10 to 39 are 30 people, 25 of them are listed and 30 - 25 = 5
// are only counted. Changing the range of users changes the names and the remainder expected
// below.
TEST_P(E2eRulePages, ARefusedDeleteListsTwentyFiveUsersAndTheNumberLeftOut) {
    SignInAsAdministrator();
    AdminConnection db = Db();
    // All the numbers have two digits, so no user's name is part of another's and the searches for
    // "First14 Last14" and the like can't hit the wrong user.
    for (int user = 10; user < 40; ++user) {
        const std::string n = std::to_string(user);
        db.Exec(Wide("INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                     "ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) VALUES (" +
                     n + ", 'First" + n + "', 'Last" + n +
                     "', 0, '', '', '1899-12-31', '2100-01-01', '', 1)"));
    }
    // Each name is given to an overtime rule and to a validation rule. The overtime pair serves
    // the refused delete, the validation pair the second half of the test.
    for (const char* name : {"Kept", "Gone"}) {
        db.Exec(
            Wide(std::string("INSERT INTO OvertimeRule (Name, Enabled, TemplateType) VALUES ('") +
                 name + "', 1, 5)"));
        db.Exec(Wide(std::string("INSERT INTO ValidationRule (Name, Enabled, Type) VALUES ('") +
                     name + "', 1, 1)"));
    }
    const std::string kept = RuleId("Kept");
    // These assignments are what keeps "Kept" from being deleted. "Gone" gets none, so the same
    // request holds one rule that must stay and one that can go.
    for (int user = 10; user < 40; ++user)
        db.Exec(Wide("INSERT INTO UserOvertimeRule (UserId, OvertimeRuleId, EffectiveDate, "
                     "EndDate) VALUES (" +
                     std::to_string(user) + ", " + kept + ", '1899-12-31', '2100-01-01')"));

    // Both rules are ticked in one post, each as a field "select_" followed by its Id.
    const Response refused = Send("module=updateovertime&function=delete&nextpage=admin%2F"
                                  "overtimerules&errorpage=admin%2Fovertimerules&select_" +
                                  kept + "=1&select_" + RuleId("Gone") + "=1");
    EXPECT_TRUE(Has(refused, "The following overtime rules could not be deleted")) << refused.body;
    // The list runs over the 25 highest users: 39 down to 15 is 39 - 15 + 1 = 25, so user 14 is
    // the first one left out.
    EXPECT_TRUE(Has(refused, "First39 Last39")) << refused.body;
    EXPECT_TRUE(Has(refused, "First15 Last15")) << refused.body;
    EXPECT_FALSE(Has(refused, "First14 Last14")) << refused.body;
    EXPECT_EQ(Occurrences(refused.body, "<li>First"), 25u) << refused.body;
    EXPECT_TRUE(Has(refused, "Further users not listed: 5")) << refused.body;
    // Two rules were inserted and one is left, so the refusal of "Kept" did not hold back the
    // deletion of "Gone".
    EXPECT_EQ(Count("FROM OvertimeRule"), 1);
    EXPECT_EQ(Count("FROM OvertimeRule WHERE Name = 'Kept'"), 1);

    // A validation rule with a condition, shown on its page, and one more row on request.
    const std::string gone =
        std::to_string(Db().Exec(Wide("SELECT Id FROM ValidationRule WHERE Name = 'Gone'")));
    // The post edits the row inserted above, named by ValidationRule.Id. "%3E%3D" is the encoded
    // operator ">=", and the conditions are numbered from 0.
    const Response saved =
        Send("module=updatevalidationrule&function=update&nextpage=admin%2Fvalidationrules&"
             "errorpage=admin%2Fvalidationrule&ValidationRule.Id=" +
             gone +
             "&%2AValidationRule.Name=Gone&ValidationRule.Condition0.Range=week&"
             "ValidationRule.Condition0.Operator=%3E%3D&ValidationRule.Condition0.Value=40&"
             "ValidationRule.Condition0.DayTypes.WorkDays=1");
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    const Response form = Get("nextpage=admin%2Fvalidationrule&id=" + gone);
    EXPECT_TRUE(Has(form, "value=\"Gone\" required")) << form.body;
    EXPECT_TRUE(Has(form, "<option value=\"week\" selected>")) << form.body;
    // The operator has to be escaped inside the attribute, so ">=" appears as "&gt;=".
    EXPECT_TRUE(Has(form, "value=\"&gt;=\"")) << form.body;
    EXPECT_TRUE(
        Has(form, "name=\"ValidationRule.Condition0.DayTypes.WorkDays\" value=\"1\" checked"))
        << form.body;
    // One condition is stored, so no field of a second row may appear. The dot at the end of the
    // text covers any field of that row.
    EXPECT_FALSE(Has(form, "ValidationRule.Condition1.")) << form.body;
    // addcondition=1 asks for one row more than the stored ones. With Condition0 stored, the new
    // row is Condition1.
    const Response more = Get("nextpage=admin%2Fvalidationrule&id=" + gone + "&addcondition=1");
    EXPECT_TRUE(Has(more, "ValidationRule.Condition1.Range")) << more.body;
    const Response removed = Send("module=updatevalidationrule&function=delete&nextpage=admin%2F"
                                  "validationrules&select_" +
                                  gone + "=1");
    EXPECT_FALSE(Has(removed, "class=\"error\"")) << removed.body;
    // Of the two validation rules inserted above, only "Kept" remains.
    EXPECT_EQ(Count("FROM ValidationRule"), 1);
}

// The stored template starts with values that differ from the posted ones (Disabled 0 against 1,
// offset 2 against 3), so the checks after the save can't pass on the old row.
TEST_P(E2eRulePages, ANotificationTemplateIsEditedAndPreviewed) {
    SignInAsAdministrator();
    AdminConnection db = Db();
    // A new company's template 5 is made again with the test's settings.
    db.Exec(u"DELETE FROM EmailNotifyTmpltContent WHERE TemplateId = 5");
    // The content rows refer to the template by TemplateId, so they are deleted before it and
    // inserted after it.
    db.Exec(u"DELETE FROM EmailNotifyTmplt WHERE Id = 5");
    db.Exec(u"INSERT INTO EmailNotifyTmplt (Id, NotifyTypeName, Disabled, ReplyTo, "
            u"NotificationOffset, AttachOfflineTS, ReadOnly) VALUES (5, 'Reminder', 0, "
            u"'office@example.com', 2, 0, 0)");
    db.Exec(u"INSERT INTO EmailNotifyTmpltContent (TemplateId, LanguageId, Subject, Body) VALUES "
            u"(5, 1, 'Your timesheet', 'Please submit.')");
    const Response list = Get("nextpage=admin%2Fnotificationtemplates");
    // The link stands in an HTML attribute, so its "&" is written as "&amp;".
    EXPECT_TRUE(Has(list, "nextpage=admin/notificationtemplate&amp;id=5")) << list.body;
    const Response shown = Get("nextpage=admin%2Fnotificationtemplate&id=5");
    EXPECT_TRUE(Has(shown, "value=\"office@example.com\"")) << shown.body;
    // The "*" is part of the field name in the page. The save below sends it back encoded as
    // "%2A".
    EXPECT_TRUE(Has(shown, "name=\"*EmailNotificationTemplate.Content1.Subject\" value=\"Your "
                           "timesheet\""))
        << shown.body;
    EXPECT_FALSE(Has(shown, "#html:")) << shown.body;

    // Edited: the body keeps its lines and is shown as text in the preview.
    const Response saved =
        Send("module=updateemailnotificationtemplate&function=update&nextpage=admin%2F"
             "notificationtemplate&errorpage=admin%2Fnotificationtemplate&"
             "EmailNotificationTemplate.Id=5&EmailNotificationTemplate.Disabled=0&"
             "EmailNotificationTemplate.Disabled=1&EmailNotificationTemplate.Offset=3&"
             "EmailNotificationTemplate.Content1.LanguageId=1&"
             "%2AEmailNotificationTemplate.Content1.Subject=Reminder&"
             "EmailNotificationTemplate.Content1.Body=Line+%3Cone%3E%0D%0ALine+two");
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    // Disabled was posted twice, first 0 and then 1. The stored 1 shows that the later value
    // counts.
    EXPECT_EQ(
        Count("FROM EmailNotifyTmplt WHERE Id = 5 AND Disabled = 1 AND NotificationOffset = 3"), 1);
    const Response preview = Get("nextpage=admin%2Fnotificationtemplate&id=5");
    // The posted body is "Line <one>", CR, LF, "Line two". The brackets must come out escaped, and
    // the line break tag is put between the CR and the LF, which both stay.
    EXPECT_TRUE(Has(preview, "Line &lt;one&gt;\r<BR>\nLine two")) << preview.body;
    // This covers the whole page, the edit form as well as the preview: the typed tag may appear
    // nowhere as markup.
    EXPECT_FALSE(Has(preview, "<one>")) << preview.body;
    EXPECT_TRUE(Has(preview, "<strong>Subject:</strong> Reminder")) << preview.body;

    // A blank subject is refused and nothing of the template changes.
    const Response blank =
        Send("module=updateemailnotificationtemplate&function=update&nextpage=admin%2F"
             "notificationtemplate&errorpage=admin%2Fnotificationtemplate&"
             "EmailNotificationTemplate.Id=5&EmailNotificationTemplate.Offset=9&"
             "EmailNotificationTemplate.Content1.LanguageId=1&"
             "EmailNotificationTemplate.Content1.Subject=+++");
    // "+++" decodes to three spaces, so a subject of spaces alone counts as blank. The field is
    // posted here without its "*", and is refused all the same.
    EXPECT_TRUE(Has(blank, "Please fill in every required field.")) << blank.body;
    // The refused post carried offset 9. The 3 from the save before must still be there, so the
    // offset is not stored ahead of the check of the subject.
    EXPECT_EQ(Count("FROM EmailNotifyTmplt WHERE NotificationOffset = 3"), 1);
}

// Each test above runs once per product, and ProductName forms the part of the test name that
// tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Products, E2eRulePages,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
