// The user pages through the server program on both products: the administrator adds a user
// (and is refused a short password, a mass edit that makes a user his own supervisor and
// overlapping supervisor periods); the new user must change the initial password at the first
// sign-in, and a wrong current password is refused. The form gives a user an overtime rule.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>

using namespace e2e;

// Drives the user pages as a browser would, by posting encoded forms, and judges the outcome
// twice: by text in the answered page and by counting or dumping rows in the database. Most edits
// start from a page just fetched, whose form is turned into a request string, altered field by
// field and posted, so a field missing from the page shows up as a failure. A test signs in before
// it sends anything, and the requests that follow run as whoever signed in last. Rows that a form
// offers as choices have to be stored before that form is fetched, and a user's Id is looked up
// once the user has been added.
class E2eUserEditor : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        // A skip or return inside the base set-up leaves only that function, so control comes back
        // here even when the test is to be skipped. Without this check the statement below would
        // still be sent to the database.
        if (IsSkipped())
            return;
        // Olga was inserted with her Id: new users' Ids come after hers.
        if (GetParam() == Product::PostgreSQL)
            Db().Exec(u"ALTER TABLE UserInfo ALTER COLUMN Id RESTART WITH 100");
    }
    // The argument is the rest of the statement from the word FROM on, joins and conditions
    // included. It is pasted in as it stands, so quotes around values belong to the caller.
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    // A plain, case-sensitive search of the whole body. Expected markup therefore has to match the
    // page's attribute order and spacing exactly, and a negative check only means that this exact
    // spelling is absent.
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // The user form's add, with the password and the employee's role.
    Response AddUser(const std::string& login, const std::string& password) {
        // Login and password go into the request unencoded, so callers pass only characters that
        // need no form encoding, such as the letters, digits and hyphen of Initial-1. The field
        // names themselves start with * or $, written here as %2A and %24.
        return Send("module=updateuser&function=add&nextpage=admin%2Fusers&errorpage=admin%2Fuser"
                    "&UserLogin.FirstName=Nora&%2AUserLogin.LastName=New&%2AUserLogin.LoginName=" +
                    login + "&%24UserLogin.Password=" + password +
                    "&UserRole.RoleId=&UserRole.RoleId2=2");
    }
    // Writes a day as year-month-day with leading zeros, for instance 2026-03-01. The fixed width
    // lets the text go straight into SQL and form fields, and lets a stored row be tested for
    // starting with it.
    static std::string DayText(std::chrono::sys_days day) {
        const std::chrono::year_month_day date(day);
        char out[16];
        // The calendar types convert to numbers only explicitly, and the casts also give each
        // argument the type its format letter expects. A four-digit year makes ten characters and
        // the terminator, which fits the sixteen.
        std::snprintf(out, sizeof out, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                      unsigned(date.day()));
        return std::string(out);
    }
    // The form of the page that holds the marker, as shown, with the fields given new values.
    static std::string Typed(const std::string& page, const std::string& marker,
                             const std::vector<std::pair<std::string, std::string>>& typed) {
        std::string form = OwnedFormAsShown(page, marker);
        for (const auto& [field, value] : typed) {
            const std::string name = FormEncoded(field) + "=";
            // The name is encoded first because the form text already is: *Name has to be looked
            // up as %2AName. The equals sign ends the name, so a longer name that merely begins
            // the same way does not match. The first hit is the one that gets changed.
            const size_t at = form.find(name);
            // Fatal assertions of the test library work only in functions returning void, so a
            // missing field is reported through the returned text instead. That text holds none of
            // the form's fields, and the caller's checks on the answer and the rows have to catch
            // it.
            if (at == std::string::npos)
                return "field-not-shown:" + field;
            // The last field has no & after it; find then gives npos, which the minimum cuts down
            // to the end of the form. In a=1&b=2 with the name a=, the start is 0 and the end 3,
            // so one character from position 2 is replaced.
            const size_t end = std::min(form.find('&', at), form.size());
            form.replace(at + name.size(), end - at - name.size(), FormEncoded(value));
        }
        return form;
    }
    // Returns the Id as text, since it is used for joining into requests and statements. Tests
    // that depend on the user being there compare it with "0" before they go on.
    std::string IdOf(const std::string& login) {
        return std::to_string(
            Db().Exec(Wide("SELECT UserId FROM Login WHERE LoginName = '" + login + "'")));
    }
};

// Runs as one story in which later steps build on earlier ones: nora must have been added before
// the mass edit and the supervisor periods can name her. Each refusal is followed by a count,
// because an error message alone would not show that nothing was written.
TEST_P(E2eUserEditor, AdministratorsAddUsersAndAreRefusedWhatCannotBe) {
    SignInAsAdministrator();
    const Response list = Get("nextpage=admin%2Fusers&sort=-LoginName");
    EXPECT_EQ(list.status, "HTTP/1.1 200 OK") << list;
    EXPECT_TRUE(Has(list, ">olga<")) << list.body;
    const Response form = Get("nextpage=admin%2Fuser");
    EXPECT_TRUE(Has(form, "name=\"$UserLogin.Password\"")) << form.body;
    EXPECT_TRUE(Has(form, "name=\"UserRole.RoleId2\"")) << form.body;

    // Too short: the form again, on the password field, and nothing stored.
    const Response tooShort = AddUser("nora", "abc");
    EXPECT_TRUE(Has(tooShort, "Password must be at least 6 characters.")) << tooShort.body;
    // The rejected password must not come back in the page. The closing quote is part of the
    // search because an echoed value would stand as value="abc", while the bare letters could turn
    // up elsewhere in the markup.
    EXPECT_FALSE(Has(tooShort, "abc\"")) << tooShort.body;
    EXPECT_EQ(Count("FROM Login WHERE LoginName = 'nora'"), 0);

    // Added: stored in the salted form, marked for a change at the first sign-in.
    const Response added = AddUser("nora", "Initial-1");
    EXPECT_TRUE(Has(added, ">nora<")) << added.body;
    // Only the prefix of the stored password is compared, since with a salt the rest cannot be
    // known beforehand. The same count requires the flag that forces a change, which the test of
    // the first sign-in relies on.
    EXPECT_EQ(Count("FROM Login WHERE LoginName = 'nora' AND Password LIKE '$a1$%' AND "
                    "ForcePasswordChange = 1"),
              1);
    const std::string nora = IdOf("nora");
    const Response edit = Get("nextpage=admin%2Fuser&id=" + nora);
    EXPECT_TRUE(Has(edit, "value=\"nora\"")) << edit.body;
    EXPECT_TRUE(Has(edit, "name=\"UserRole.RoleId2\" value=\"2\" checked")) << edit.body;

    // A mass edit that would make Olga her own supervisor changes nobody.
    const Response mass = Send("module=updateuser&function=massedit&nextpage=admin%2Fusers"
                               "&errorpage=admin%2Fusermassedit&MassEdit.UserList=" +
                               nora + "%2C3&UserHierarchy.SupervisorId=3&UserLogin.Disabled=1");
    // The list holds nora and 3, which is Olga, and the supervisor chosen is 3 as well. Only
    // Olga's part is impossible; nora could have been given that supervisor.
    EXPECT_TRUE(Has(mass, "This change would make one of the users their own supervisor."))
        << mass.body;
    // The request also asked to disable both users, so this count tells whether any part got
    // through. Zero over the whole table means that nora, whose own change was possible, was left
    // alone too.
    EXPECT_EQ(Count("FROM UserInfo WHERE Disabled = 1"), 0);

    // Supervisor periods that overlap are refused on the second start date.
    const Response overlap =
        Send("module=updatesupervisorhistory&nextpage=admin%2Fsupervisors&userid=" + nora +
             "&lastrow=2&StartDate1=&EndDate1=2026-03-01&Supervisor1=3"
             "&StartDate2=2026-03-01&EndDate2=&Supervisor2=2");
    // The first period ends on 2026-03-01 and the second starts that same day. End dates are
    // inclusive, so one shared day is already an overlap. The empty start of the first and the
    // empty end of the second leave those sides open.
    EXPECT_TRUE(Has(overlap, "Supervisors cannot have overlapping date ranges.")) << overlap.body;
    // Counted without a user, so the first period, which is valid taken by itself, must not have
    // been stored either.
    EXPECT_EQ(Count("FROM UserHierarchy"), 0);
    const Response history =
        Send("module=updatesupervisorhistory&nextpage=admin%2Fsupervisors&userid=" + nora +
             "&lastrow=2&StartDate1=&EndDate1=2026-02-28&Supervisor1=3"
             "&StartDate2=2026-03-01&EndDate2=&Supervisor2=2");
    // The same two periods with the first ending a day earlier, on 2026-02-28. Periods that follow
    // each other directly without sharing a day are accepted, and both rows are stored.
    EXPECT_FALSE(Has(history, "class=\"error\"")) << history.body;
    EXPECT_EQ(Count("FROM UserHierarchy WHERE UserId = " + nora), 2);
    EXPECT_TRUE(Has(history, "name=\"StartDate2\"")) << history.body;
}

// Follows one user through the forced change: the prompt, a wrong current password, an attempt on
// another user's login, and the change that succeeds. The flag ForcePasswordChange is read after
// the wrong and the right attempt, as it is what decides whether the prompt appears again.
TEST_P(E2eUserEditor, ANewUserMustReplaceTheInitialPasswordAndKnowTheCurrentOne) {
    SignInAsAdministrator();
    AddUser("nora", "Initial-1");
    ASSERT_EQ(Count("FROM Login WHERE LoginName = 'nora'"), 1);
    const std::string nora = IdOf("nora");

    SignIn("nora", "Initial-1");
    const Response main = Get("nextpage=main");
    // The main page was requested, yet the answer holds the password form with its field for the
    // current password. The prompt takes the place of the page until the flag is cleared.
    EXPECT_TRUE(Has(main, "Please choose a new password before you go on.")) << main.body;
    EXPECT_TRUE(Has(main, "name=\"$*CurrentPassword\"")) << main.body;

    // The part common to the wrong and the right attempt. Both name her own Id, so the two
    // requests differ only in the current password they give.
    const std::string change = "module=updatepassword&function=edit&nextpage=main"
                               "&errorpage=password&UserLogin.Id=" +
                               nora;
    const Response wrong = Send(change + "&%24%2ACurrentPassword=Wrong-1"
                                         "&%24%2AUserLogin.Password=Chosen-1"
                                         "&%24%2ARetypePassword=Chosen-1");
    EXPECT_TRUE(Has(wrong, "Incorrect current password.")) << wrong.body;
    // A failed attempt must leave the flag set; otherwise a wrong guess would be enough to get
    // past the prompt with the initial password still in force.
    EXPECT_EQ(Count("FROM Login WHERE LoginName = 'nora' AND ForcePasswordChange = 1"), 1);

    // Another user's password is not hers to change.
    const Response other = Send("module=updatepassword&function=edit&nextpage=main"
                                "&errorpage=password&UserLogin.Id=3"
                                "&%24%2ACurrentPassword=Initial-1"
                                "&%24%2AUserLogin.Password=Taken-1"
                                "&%24%2ARetypePassword=Taken-1");
    // The current password sent is nora's own and correct, while the Id is Olga's. The refusal
    // therefore comes from whose login it is, and the message differs from the one for a wrong
    // password.
    EXPECT_TRUE(Has(other, "Permission denied.")) << other.body;

    const Response changed = Send(change + "&%24%2ACurrentPassword=Initial-1"
                                           "&%24%2AUserLogin.Password=Chosen-1"
                                           "&%24%2ARetypePassword=Chosen-1");
    EXPECT_FALSE(Has(changed, "class=\"error\"")) << changed.body;
    EXPECT_FALSE(Has(changed, "Please choose a new password")) << changed.body;
    EXPECT_EQ(Count("FROM Login WHERE LoginName = 'nora' AND ForcePasswordChange = 0"), 1);
    // The main page is fetched afresh, because the answer to the change shows only that one
    // request. This confirms that the cleared flag also holds for the pages that follow.
    const Response after = Get("nextpage=main");
    EXPECT_FALSE(Has(after, "Please choose a new password")) << after.body;
    SignIn("nora", "Chosen-1");
}

// The overtime rule chosen on a new user's form holds for all time; the user's form shows it
// chosen, and choosing none there ends it.
TEST_P(E2eUserEditor, TheUserFormGivesAndTakesTheOvertimeRule) {
    SignInAsAdministrator();
    // Stored before the form is fetched, since the form lists the rules it finds as options. The
    // Id 30 is fixed here so that the later requests and counts can name it.
    Db().Exec(u"INSERT INTO OvertimeRule (Id, Name, Enabled, TemplateType) VALUES "
              u"(30, 'Weekly', 1, 2)");
    const Response form = Get("nextpage=admin%2Fuser");
    EXPECT_TRUE(Has(form, "name=\"OvertimeRule.RuleId\"><option value=\"\">None</option>"))
        << form.body;
    EXPECT_TRUE(Has(form, "<option value=\"30\">Weekly</option>")) << form.body;

    const Response added = Send(
        "module=updateuser&function=add&nextpage=admin%2Fusers&errorpage=admin%2Fuser"
        "&%2AUserLogin.LastName=New&%2AUserLogin.LoginName=nora&%24UserLogin.Password=Initial-1"
        "&UserRole.RoleId=&UserRole.RoleId2=2&OvertimeRule.RuleId=30");
    EXPECT_FALSE(Has(added, "class=\"error\"")) << added.body;
    const std::string nora = IdOf("nora");
    // The two dates are tested against bounds well inside any open-ended range, so the check needs
    // no knowledge of the exact first and last day stored for "all time".
    EXPECT_EQ(Count("FROM UserOvertimeRule WHERE UserId = " + nora +
                    " AND OvertimeRuleId = 30 AND EffectiveDate < '1950-01-01' AND "
                    "EndDate > '2099-01-01'"),
              1);
    const Response edit = Get("nextpage=admin%2Fuser&id=" + nora);
    EXPECT_TRUE(Has(edit, "<option value=\"30\" selected>Weekly</option>")) << edit.body;

    const Response ended = Send("module=updateuser&function=edit&nextpage=admin%2Fusers"
                                "&errorpage=admin%2Fuser&UserLogin.Id=" +
                                nora +
                                "&%2AUserLogin.LastName=New&%2AUserLogin.LoginName=nora"
                                "&UserRole.RoleId=&UserRole.RoleId2=2&OvertimeRule.RuleId=");
    EXPECT_FALSE(Has(ended, "class=\"error\"")) << ended.body;
    // Choosing none removes the assignment row altogether; a row merely closed with an end date
    // would still be counted here.
    EXPECT_EQ(Count("FROM UserOvertimeRule WHERE UserId = " + nora), 0);
    const Response none = Get("nextpage=admin%2Fuser&id=" + nora);
    // The text has no selected attribute between the value and the bracket, so it matches only if
    // the rule is offered but not chosen.
    EXPECT_TRUE(Has(none, "<option value=\"30\">Weekly</option>")) << none.body;

    // Finds a name left standing between two # signs where a text should have been filled in. The
    // first character must be a letter or underscore, so #Name.Text# matches and a number such as
    // #12# does not.
    const std::regex unresolved("#[A-Za-z_][A-Za-z0-9_.:']*#");
    for (const Response& page : {form, edit, none}) {
        // The match keeps positions inside the searched body instead of a copy. The pages in the
        // braces live until the loop ends, so printing the match in the failure message is valid.
        std::smatch found;
        EXPECT_FALSE(std::regex_search(page.body, found, unresolved)) << found.str();
    }
}

// A validation rule made on its page and chosen on the user's form refuses that user's sheet;
// the form shows it chosen and saved unchanged keeps it, and choosing none lets the sheet go.
TEST_P(E2eUserEditor, AValidationRuleChosenOnTheUserFormRefusesTheUsersSheet) {
    // A rule chosen for a saved user holds from today on: Olga's week is the one after next.
    using namespace std::chrono;
    // The system clock counts in UTC, so this is the UTC day and may differ by one from the local
    // date. The week chosen below lies far enough ahead for that not to matter.
    const sys_days today = floor<days>(system_clock::now());
    // The difference of two weekdays is always 0 to 6 days, counted from Monday. On Wednesday
    // 2026-03-04 it is 2, giving 03-18 less 2 days, Monday 2026-03-16. The result lies 8 to 14
    // days ahead, so the whole week falls after the day the rule starts to hold.
    const sys_days monday = today + days(14) - (weekday(today) - Monday);
    const auto text = DayText;
    AdminConnection db = Db();
    db.Exec(Wide("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                 "DueDate, Paid) VALUES (70, 3, '" +
                 text(monday) + "', '" + text(monday + days(6)) + "', 0, '" +
                 text(monday + days(7)) + "', 0)"));
    // The three inserts build on one another: the project refers to rate 50 and the task to
    // project 60, so their order matters. The task's entry dates run from 1899 to 2100, which
    // keeps the moving week inside them whenever the test runs.
    db.Exec(u"INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')");
    db.Exec(u"INSERT INTO Project (Id, TaskRateId, AllAssignments, "
            u"ClientBillingAllocationMethod) VALUES (60, 50, 0, 0)");
    db.Exec(u"INSERT INTO Task (Id, ParentId, Name, LevelCount, Level1, Level2, Level3, "
            u"ProjectId, TimeEntryAllowed, ApprovalRequired, Billable, ActualHours, "
            u"ActualHours_RU, EstimatedHours, EstimatedHours_RU, EstimatedCost, "
            u"EstimatedExpenses, EstimatedCost_RU, EstimatedExpenses_RU, EntryStartDate, "
            u"EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, "
            u"AssignmentFlag, HierarchyTaskName) VALUES (101, NULL, 'Apollo', 0, NULL, NULL, "
            u"NULL, 60, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, '1899-12-31', '2100-01-01', "
            u"'1899-12-31', '2100-01-01', 0, 0, '')");
    // The user form's save gives Olga the default paths, whose timesheet path approves at once.
    db.Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (3, "
            u"'Timesheet.Format', 'Classic')");
    // Gives role 2 the permission by looking up its Id by name. If no action had that name the
    // statement would insert nothing and raise no error, and the timesheet requests further down
    // would be the first to notice.
    db.Exec(u"INSERT INTO RolePermission (RoleId, ActionId) SELECT 2, Id FROM Action WHERE "
            u"Name = 'ClassicTimesheet'");

    SignInAsAdministrator();
    // The condition reads: per day, at least 8, on work days, with %3E%3D standing for >=. Enabled
    // is sent twice, 0 and then 1, the way a form sends a hidden default followed by a ticked box.
    const Response made =
        Send("module=updatevalidationrule&function=update&nextpage=admin%2Fvalidationrules&"
             "errorpage=admin%2Fvalidationrule&%2AValidationRule.Name=Full+days&"
             "ValidationRule.Description=&ValidationRule.Enabled=0&ValidationRule.Enabled=1&"
             "ValidationRule.Condition0.Range=day&ValidationRule.Condition0.Operator=%3E%3D&"
             "ValidationRule.Condition0.Value=8&ValidationRule.Condition0.DayTypes.WorkDays=1");
    ASSERT_FALSE(Has(made, "class=\"error\"")) << made.body;
    const std::string rule =
        std::to_string(Db().Exec(u"SELECT Id FROM ValidationRule WHERE Name = 'Full days'"));

    const Response shown = Get("nextpage=admin%2Fuser&id=3");
    EXPECT_TRUE(Has(shown, "<label for=\"uvalidation\">Timesheet validation rule</label>"))
        << shown.body;
    // Turns the shown user form into a request and swaps only the validation rule, so all other
    // fields are posted back as the page gave them. An empty choice stands for no rule.
    auto choose = [&](const std::string& page, const std::string& choice) {
        std::string form = FormAsShown(page, "value=\"updateuser\"");
        const std::string field = "TimesheetValidationRule.RuleId=";
        const size_t at = form.find(field);
        EXPECT_NE(at, std::string::npos) << form;
        // The expectation above does not stop the lambda, and replacing at npos would throw, hence
        // the second test. If the field is the last one, the computed length is larger than what
        // remains, and replace stops at the end of the text.
        if (at != std::string::npos)
            form.replace(at, form.find('&', at) - at, field + choice);
        return Send(form);
    };
    const Response chosen = choose(shown.body, rule);
    EXPECT_FALSE(Has(chosen, "class=\"error\"")) << chosen.body;
    // The rule holds from today on, also through the view the rules are read from.
    EXPECT_EQ(Count("FROM UserValidationRule WHERE UserId = 3 AND ValidationRuleId = " + rule +
                    " AND EndDate > '2099-01-01'"),
              1);
    EXPECT_EQ(Count("FROM UserTimesheetValidationRule WHERE UserId = 3"), 1);
    const Response edit = Get("nextpage=admin%2Fuser&id=3");
    EXPECT_TRUE(Has(edit, "<option value=\"" + rule + "\" selected>Full days</option>"))
        << edit.body;
    // Whole rows are kept, dates included, so that saving the form again unchanged is caught even
    // if it only moved the start of the assignment or replaced the row by a similar one.
    const std::vector<std::string> assigned =
        Db().Rows(u"SELECT * FROM UserValidationRule ORDER BY UserId");
    EXPECT_FALSE(Has(Send(FormAsShown(edit.body, "value=\"updateuser\"")), "class=\"error\""));
    EXPECT_EQ(Db().Rows(u"SELECT * FROM UserValidationRule ORDER BY UserId"), assigned);

    // Two hours on the Tuesday: refused by the rule, nothing stored.
    const std::string p = "module%3ATimesheet1.";
    // Built once and posted twice, first with the rule and then without it. Since the request is
    // identical, the different outcome can come only from the rule. The cell is dated Monday plus
    // one day, and its 2 hours are below the 8 required.
    const std::string twoHours =
        "module=updatetimesheet&module%3Afunction=update&errorpage=timesheets%2Fsheet&"
        "nextpage=timesheets%2Fsheet&period=70&" +
        p + "Id=70&" + p + "ModifyingUser.UserId=3&" + p + "ModifyingUser.ModificationLevel=0&" +
        p + "Save=1&" + p + "Row1.Type=Task&" + p + "Row1.TaskId=101&" + p + "Row1.Billable=0&" +
        p + "Row1.Cell2.Date=" + text(monday + days(1)) + "&" + p + "Row1.Cell2.Duration=2&" + p +
        "Approval.Function=Submit";
    SignIn("olga", "Secret-3");
    const Response refused = Send(twoHours);
    EXPECT_TRUE(Has(refused, "must be greater than or equal to 8")) << refused.body;
    // A refused submit has to leave the period in status 0, which together with the empty entry
    // table shows that the hours were not kept as a draft either.
    EXPECT_EQ(Count("FROM ReportPeriod WHERE Id = 70 AND ApprovalStatus = 0"), 1);
    EXPECT_EQ(Count("FROM TimesheetEntry"), 0);

    // No rule chosen on the form: the same sheet goes.
    SignInAsAdministrator();
    EXPECT_FALSE(Has(choose(Get("nextpage=admin%2Fuser&id=3").body, ""), "class=\"error\""));
    EXPECT_EQ(Count("FROM UserValidationRule WHERE UserId = 3"), 0);
    SignIn("olga", "Secret-3");
    const Response accepted = Send(twoHours);
    EXPECT_FALSE(Has(accepted, "role=\"alert\"")) << accepted.body;
    // Counts the period only while it still has status 0, so zero means that the submit moved it
    // on. The status it reached is left open.
    EXPECT_EQ(Count("FROM ReportPeriod WHERE Id = 70 AND ApprovalStatus = 0"), 0);
}

// The rates page keeps each of a user's rates as a dated history: a raise dated next month
// leaves this month's cost as it was, an entry is changed and removed on its line, saved
// unchanged it changes no row, and a date that is no date is refused on its field with what
// was typed kept.
TEST_P(E2eUserEditor, ARaiseDatedNextMonthLeavesThisMonthsCostAsItWas) {
    using namespace std::chrono;
    const year_month_day today(floor<days>(system_clock::now()));
    // Keeping only year and month lets the next line add a month without trouble from the day: 31
    // January plus one month would be no valid date.
    const year_month first = today.year() / today.month();
    const std::string nextMonth = DayText(sys_days((first + months(1)) / 1));
    // In February 2026 next month starts on 2026-03-01 and this is 2026-02-28. Going back one day
    // from the first gives the right month end for every length of month, and in December the year
    // is carried as well.
    const std::string monthEnd = DayText(sys_days((first + months(1)) / 1) - days(1));

    SignInAsAdministrator();
    const Response added =
        Send("module=updateuser&function=add&nextpage=admin%2Fusers&errorpage=admin%2Fuser"
             "&%2AUserLogin.LastName=New&%2AUserLogin.LoginName=nora&%24UserLogin.Password="
             "Initial-1&UserRole.RoleId=&UserRole.RoleId2=2&HourlyCostRate.Currency=1&"
             "HourlyCostRate.Value=40");
    ASSERT_FALSE(Has(added, "class=\"error\"")) << added.body;
    const std::string nora = IdOf("nora");
    // Reads the entries through the user's configuration row, which holds the Id of the rate
    // history. Ordering by start date makes the first row the opening rate and the second the
    // raise, which the indexes below depend on.
    const std::string costs = "SELECT e.EffectiveDate, e.EndDate, e.HourlyRate FROM CostRateEntry "
                              "e JOIN TimesheetUserConfig c ON c.CostRateId = e.CostRateId WHERE "
                              "c.UserId = " +
                              nora + " ORDER BY e.EffectiveDate";
    auto rows = [&](const std::string& sql) { return Db().Rows(Wide(sql)); };
    const std::vector<std::string> opening = rows(costs);
    ASSERT_EQ(opening.size(), 1u);

    const std::string page = "nextpage=admin%2Fuserrates&id=" + nora;
    const Response shown = Get(page);
    EXPECT_EQ(shown.status, "HTTP/1.1 200 OK") << shown;
    EXPECT_TRUE(Has(shown, "<h2 id=\"HourlyCostRate\">Hourly cost</h2>")) << shown.body;
    EXPECT_TRUE(Has(shown, "<h2 id=\"HourlyPayrollRate\">Hourly payroll rate</h2>")) << shown.body;
    std::smatch unresolved;
    EXPECT_FALSE(
        std::regex_search(shown.body, unresolved, std::regex("#[A-Za-z_][A-Za-z0-9_.:']*#")))
        << unresolved.str();
    EXPECT_TRUE(
        Has(Get("nextpage=admin%2Fuser&id=" + nora), "nextpage=admin/userrates&amp;id=" + nora));

    // The raise from the first of next month: the opening entry now ends the day before.
    const Response raised =
        Send(Typed(shown.body, "value=\"HourlyCostRate.new\"",
                   {{"HourlyCostRate.EffectiveDate", nextMonth}, {"HourlyCostRate.Value", "55"}}));
    EXPECT_FALSE(Has(raised, "class=\"error\"")) << raised.body;
    std::vector<std::string> stored = rows(costs);
    ASSERT_EQ(stored.size(), 2u) << testing::PrintToString(stored);
    EXPECT_NE(stored[0].find(monthEnd), std::string::npos) << stored[0];
    // Columns in a row are separated by tabs. The tab in front keeps 140 from passing as 40, and
    // the open end accepts 40 as well as 40.00.
    EXPECT_NE(stored[0].find("\t40"), std::string::npos) << stored[0];
    // Compares just the first column, the start date. The raise may shorten the opening entry at
    // its end but must not move its beginning.
    EXPECT_EQ(stored[0].substr(0, stored[0].find('\t')),
              opening[0].substr(0, opening[0].find('\t')));
    EXPECT_EQ(stored[1].rfind(nextMonth, 0), 0u) << stored[1];
    EXPECT_NE(stored[1].find("\t55"), std::string::npos) << stored[1];

    // Each line saved as shown changes nothing.
    const std::string entry = std::to_string(Db().Exec(
        Wide("SELECT MAX(e.Id) FROM CostRateEntry e JOIN TimesheetUserConfig c ON c.CostRateId "
             "= e.CostRateId WHERE c.UserId = " +
             nora)));
    // The closing quote directly after the Id pins the marker to this one entry; without it, entry
    // 1 would also match entry 12.
    const std::string line = "value=\"HourlyCostRate" + entry + "\"";
    const Response both = Get(page);
    // The second marker leaves out both the Id and the closing quote, so it fits the value of
    // another cost rate form too. The assertions in the loop make sure that what was picked is a
    // form that edits an entry and not the one for a new entry.
    for (const std::string& marker : {line, std::string("value=\"HourlyCostRate")}) {
        SCOPED_TRACE(marker);
        // With no fields to change, the helper returns the form exactly as the page shows it.
        const std::string form = Typed(both.body, marker, {});
        ASSERT_NE(form.find("ratefunction=editrate"), std::string::npos) << form;
        ASSERT_NE(form.find("HourlyCostRate.Value="), std::string::npos) << form;
        EXPECT_FALSE(Has(Send(form), "class=\"error\""));
        EXPECT_EQ(rows(costs), stored);
    }

    // Changed on its line; a date that is no date is refused there, with what was typed.
    EXPECT_FALSE(
        Has(Send(Typed(both.body, line, {{"HourlyCostRate.Value", "60"}})), "class=\"error\""));
    stored = rows(costs);
    EXPECT_NE(stored[1].find("\t60"), std::string::npos) << stored[1];
    // 2026-02-31 has the shape of a date but is not in the calendar, so a check of the pattern
    // alone would let it through. The rate typed beside it is valid and has to survive the
    // refusal.
    const Response refused = Send(
        Typed(Get(page).body, "value=\"HourlyCostRate.new\"",
              {{"HourlyCostRate.EffectiveDate", "2026-02-31"}, {"HourlyCostRate.Value", "70"}}));
    EXPECT_TRUE(Has(refused, "Effective from: Invalid Effective Date.")) << refused.body;
    EXPECT_TRUE(Has(refused, "value=\"2026-02-31\" required aria-invalid=\"true\""))
        << refused.body;
    EXPECT_TRUE(Has(refused, "name=\"HourlyCostRate.Value\" value=\"70\"")) << refused.body;
    EXPECT_EQ(rows(costs), stored);

    // Removed: the opening entry holds for all time again.
    const Response removed =
        Send(FormAsShown(Get(page).body, "name=\"ratefunction\" value=\"removerate\""));
    EXPECT_FALSE(Has(removed, "class=\"error\"")) << removed.body;
    stored = rows(costs);
    ASSERT_EQ(stored.size(), 1u) << testing::PrintToString(stored);
    // Taking the raise away must also give the opening entry its far end back. Otherwise the user
    // would have no cost rate from the first of next month on.
    EXPECT_NE(stored[0].find("2100-01-01"), std::string::npos) << stored[0];

    // The payroll rate: an opening one and a raise next month.
    const std::string payroll = "SELECT e.EffectiveDate, e.HourlyRate FROM PayrollRateEntry e "
                                "JOIN TimesheetUserConfig c ON c.PayrollRateId = e.PayrollRateId "
                                "WHERE c.UserId = " +
                                nora + " ORDER BY e.EffectiveDate";
    const Response paid = Send(
        Typed(Get(page).body, "value=\"HourlyPayrollRate.new\"",
              {{"HourlyPayrollRate.EffectiveDate", nextMonth}, {"HourlyPayrollRate.Value", "30"}}));
    EXPECT_FALSE(Has(paid, "class=\"error\"")) << paid.body;
    const std::vector<std::string> pay = rows(payroll);
    // The user was added without a payroll rate, so the number of rows is not fixed here. The list
    // must only be non-empty before its last row is read, and by date order that last row is the
    // raise.
    ASSERT_FALSE(pay.empty());
    EXPECT_EQ(pay.back().rfind(nextMonth, 0), 0u) << pay.back();
    EXPECT_NE(pay.back().find("\t30"), std::string::npos) << pay.back();
}

// The mass edit gives the users chosen a time-off allowance in days, each at his own hours per
// day, keeps their other allowances, takes one from them, and refuses a date that is no date
// on its field with what was typed kept.
TEST_P(E2eUserEditor, AMassEditGivesTimeOffInDaysAndKeepsTheOthers) {
    SignInAsAdministrator();
    ASSERT_FALSE(Has(AddUser("nora", "Initial-1"), "class=\"error\""));
    const std::string nora = IdOf("nora");
    // The two users get different working days, 7.5 and 8 hours, so that an allowance given in
    // days must come out as different hours for each. With equal values a conversion by one common
    // figure would go unnoticed.
    Db().Exec(u"UPDATE UserInfo SET HoursPerDay = 7.5 WHERE Id = 3");
    Db().Exec(Wide("UPDATE UserInfo SET HoursPerDay = 8 WHERE Id = " + nora));
    auto type = [&](const char* name) {
        return std::to_string(
            Db().Exec(Wide(std::string("SELECT Id FROM Timeoff WHERE Name = '") + name + "'")));
    };
    const std::string vacation = type("Vacation");
    const std::string sick = type("Sick");
    const std::string page = "nextpage=admin%2Fusermassedit&MassEdit.UserList=3%2C" + nora;
    auto allowances = [&] {
        return Db().Rows(Wide("SELECT UserId, TimeoffId, ResetDate, TotalHoursAllowed, "
                              "AccrueFrequencyType, AccrueHours FROM UserTimeoff ORDER BY UserId, "
                              "TimeoffId"));
    };
    // A single value is read as a whole number, so the hours are multiplied by 100 and rounded
    // first: 75 hours are read as 7500. Fractions down to a hundredth of an hour would still show.
    auto hours = [&](const std::string& user, const std::string& kind) {
        return Db().Exec(Wide("SELECT CAST(ROUND(TotalHoursAllowed * 100) AS INTEGER) FROM "
                              "UserTimeoff WHERE UserId = " +
                              user + " AND TimeoffId = " + kind));
    };
    const Response shown = Get(page);
    EXPECT_TRUE(Has(shown, "name=\"UserTimeoff.daysallowed" + vacation + "\"")) << shown.body;
    EXPECT_TRUE(Has(shown, "name=\"UserTimeoff.AccrueDays" + vacation + "\"")) << shown.body;
    EXPECT_TRUE(Has(shown, "name=\"UserTimeoff.ResetDays" + vacation + "\"")) << shown.body;
    EXPECT_TRUE(Has(shown, "name=\"UserTimeoff.unassign" + vacation + "\"")) << shown.body;
    EXPECT_TRUE(Has(shown, "name=\"UserTimeoff.Maintain\" value=\"1\"")) << shown.body;

    // The allowance type's Id is appended to every field name, as the page names its inputs that
    // way. The page is fetched again on each call, so a request always starts from what is stored
    // at that moment.
    auto send = [&](const std::string& kind,
                    std::vector<std::pair<std::string, std::string>> typed) {
        std::string form = FormAsShown(Get(page).body, "value=\"massedit\"");
        for (auto& [field, value] : typed) {
            const std::string name = FormEncoded(field + kind) + "=";
            const size_t at = form.find(name);
            // A box that is not ticked sends nothing and is therefore absent from the form as
            // shown. Such a field is added at the end instead of being treated as missing.
            if (at == std::string::npos) {
                form += "&" + name + FormEncoded(value); // a box ticked
                continue;
            }
            const size_t end = std::min(form.find('&', at), form.size());
            form.replace(at + name.size(), end - at - name.size(), FormEncoded(value));
        }
        return Send(form);
    };
    // Ten days of vacation from 1 January, with a day more each month.
    Response given = send(vacation, {{"UserTimeoff.TimeOffId", vacation},
                                     {"UserTimeoff.daysallowed", "10"},
                                     {"UserTimeoff.asof", "2026-01-01"},
                                     {"UserTimeoff.AccrueFrequencyType", "4"},
                                     {"UserTimeoff.AccrueDate", "2026-02-01"},
                                     {"UserTimeoff.AccrueDays", "1"}});
    EXPECT_FALSE(Has(given, "class=\"error\"")) << given.body;
    // Ten days at Olga's 7.5 hours are 75 hours, read as 7500; nora's ten days at 8 hours are 80,
    // read as 8000.
    EXPECT_EQ(hours("3", vacation), 7500);
    EXPECT_EQ(hours(nora, vacation), 8000);
    // The accrual was also typed in days: one day a month at nora's 8 hours is stored as 8 hours,
    // read as 800.
    EXPECT_EQ(Db().Exec(Wide("SELECT CAST(ROUND(AccrueHours * 100) AS INTEGER) FROM UserTimeoff "
                             "WHERE UserId = " +
                             nora + " AND TimeoffId = " + vacation)),
              800);

    // Sick leave in hours: the vacation stays as it was.
    auto of = [&](const std::string& kind) {
        return Db().Rows(
            Wide("SELECT * FROM UserTimeoff WHERE TimeoffId = " + kind + " ORDER BY UserId"));
    };
    // Every column of both vacation rows is kept, so giving sick leave may change neither the
    // hours nor the dates and accrual settings of the other allowance.
    const std::vector<std::string> vacations = of(vacation);
    EXPECT_FALSE(Has(send(sick, {{"UserTimeoff.TimeOffId", sick},
                                 {"UserTimeoff.hoursallowed", "40"},
                                 {"UserTimeoff.asof", "2026-01-01"}}),
                     "class=\"error\""));
    // An allowance typed in hours is taken as it is, so both users get 40 despite their different
    // working days.
    EXPECT_EQ(hours("3", sick), 4000);
    EXPECT_EQ(hours(nora, sick), 4000);
    EXPECT_EQ(of(vacation), vacations);

    // A date that is no date: refused on its field, what was typed kept, nothing stored.
    const std::vector<std::string> held = allowances();
    const Response refused = send(sick, {{"UserTimeoff.TimeOffId", sick},
                                         {"UserTimeoff.hoursallowed", "32"},
                                         {"UserTimeoff.asof", "2026-02-31"}});
    EXPECT_TRUE(Has(refused, "as of: Invalid As Of Date.")) << refused.body;
    EXPECT_TRUE(Has(refused, "name=\"UserTimeoff.asof" + sick +
                                 "\" value=\"2026-02-31\" aria-invalid=\"true\""))
        << refused.body;
    EXPECT_TRUE(Has(refused, "name=\"UserTimeoff.hoursallowed" + sick + "\" value=\"32\""))
        << refused.body;
    EXPECT_EQ(allowances(), held);

    // The vacation taken from both; the sick leave stays.
    EXPECT_FALSE(
        Has(send(vacation, {{"UserTimeoff.TimeOffId", vacation}, {"UserTimeoff.unassign", "1"}}),
            "class=\"error\""));
    EXPECT_EQ(Count("FROM UserTimeoff WHERE TimeoffId = " + vacation), 0);
    // One sick leave row for each of the two users remains, so the removal touched only the type
    // whose box was ticked.
    EXPECT_EQ(Count("FROM UserTimeoff WHERE TimeoffId = " + sick), 2);
}

// Every field the editor takes is on the user's form: a new user filled in on the form as shown
// is stored as filled, and the stored user's form saved unchanged changes no row.
TEST_P(E2eUserEditor, TheUserFormHoldsEveryFieldAndSavesItUnchanged) {
    SignInAsAdministrator();
    // Switches on an extra text field named Badge at index 2. The form shows it only because of
    // this; it is checked below under the label info2 and filled as UserLogin.Info2.
    Send("module=infoconfig&nextpage=admin%2Fmenu&module%3Afunction=update&module%3Ainfotable="
         "User&module%3Ainfo.enabled=1&module%3Ainfo.required=0&module%3Ainfoindex=2&"
         "module%3Ainfo.name=Badge&module%3Ainfo.type=Text");
    // The department through its own form (the server keeps the units it has read).
    const std::string department =
        FormAsShown(Get("nextpage=admin%2Fdepartment").body, "value=\"updatedepartment\"");
    const size_t nameAt = department.find("%2ADepartment0.Name=");
    ASSERT_NE(nameAt, std::string::npos) << department;
    // Puts the new name between the text before the field and whatever follows it. If the name is
    // the last field there is no & to find, and the size of the form is used so that the remainder
    // is empty.
    Send(department.substr(0, nameAt) + "%2ADepartment0.Name=Sales" +
         department.substr(department.find('&', nameAt) == std::string::npos
                               ? department.size()
                               : department.find('&', nameAt)));
    const std::string sales =
        std::to_string(Db().Exec(u"SELECT Id FROM Unit WHERE Name = 'Sales' AND RootId = 1"));
    ASSERT_NE(sales, "0");
    AdminConnection db = Db();
    db.Exec(u"INSERT INTO EmployeeType (Id, Name) VALUES (41, 'Contractor')");
    db.Exec(u"INSERT INTO Calendar (Id, Name, Type) VALUES (42, 'Harbour', 0)");
    db.Exec(u"INSERT INTO UserGroupSet (Id, Name, Enabled) VALUES (43, 'Sites', 1)");
    db.Exec(u"INSERT INTO UserGroup (Id, UserGroupSetId, Name, Enabled) VALUES (44, 43, "
            u"'Quay', 1)");

    // The accrual of this type, frequency 4 and 8 hours, is what the form offers for a new user.
    // The test never types these two values but expects them in the stored allowance, so they have
    // to travel through the form.
    db.Exec(u"INSERT INTO Timeoff (Id, Name, SystemRequired, Disabled, AccrueFrequencyType, "
            u"AccrueDate, AccrueHours) VALUES (45, 'Leave', 0, 0, 4, '2026-01-31 00:00:00', 8)");

    const Response blank = Get("nextpage=admin%2Fuser");
    const std::string blankForm = FormAsShown(blank.body, "value=\"updateuser\"");
    ASSERT_FALSE(blankForm.empty()) << blank.body;
    const size_t formAt = blank.body.find("<form");
    // Cuts out the first form of the page. Within it no # at all is accepted, which is stricter
    // than searching for a name between two signs.
    const std::string shownForm =
        blank.body.substr(formAt, blank.body.find("</form>", formAt) - formAt);
    EXPECT_EQ(shownForm.find('#'), std::string::npos) << shownForm;
    // Some of these labels exist only because of rows stored above: group 44, leave 45 and the
    // extra field 2 carry their numbers in the id.
    for (const char* label :
         {"for=\"uextid\"", "for=\"uunit\"", "for=\"uemptype\"", "for=\"ustart\"", "for=\"uhours\"",
          "for=\"ucalendar\"", "for=\"ulanguage\"", "for=\"ugroup44\"", "for=\"info2\"",
          "for=\"ucostrate\"", "for=\"utohours45\"", "for=\"unotifyBroadcast\""})
        EXPECT_TRUE(Has(blank, label)) << label;

    // Replaces a field's value or, if the form does not hold the field, adds it at the end; the
    // box of group 44, unticked for a new user, arrives that way. The form is taken by value, so
    // the caller's copy changes only when the result is assigned.
    auto filled = [](std::string form, const std::string& field, const std::string& value) {
        const std::string name = FormEncoded(field) + "=";
        const size_t at = form.find(name);
        if (at == std::string::npos)
            return form + "&" + name + FormEncoded(value);
        const size_t end = form.find('&', at);
        return form.replace(at + name.size(),
                            (end == std::string::npos ? form.size() : end) - at - name.size(),
                            FormEncoded(value));
    };
    std::string form = blankForm;
    for (const auto& [field, value] : std::vector<std::pair<std::string, std::string>>{
             {"*UserLogin.LastName", "New"},
             {"*UserLogin.LoginName", "nora"},
             {"$UserLogin.Password", "Initial-1"},
             {"UserLogin.ExternalId", "E-17"},
             {"UserUnit.UnitId", sales},
             {"TimesheetUserConfig.EmployeeTypeId", "41"},
             {"UserLogin.StartDate", "2026-01-05"},
             {"UserLogin.EndDate", "2027-06-30"},
             {"TimesheetUserConfig.RPTypeLevel", "2"},
             {"UserLogin.HoursPerDay", "7.5"},
             {"UserCalendar.CalendarId", "42"},
             {"UserLogin.LanguageId", "1"},
             {"UserUserGroup.UserGroupId44", "44"},
             {"UserLogin.Info2", "B-9"},
             {"HourlyCostRate.Value", "35"},
             {"UserTimeoff.hoursallowed45", "80"},
             {"UserTimeoff.asof45", "2026-01-01"}})
        form = filled(form, field, value);
    // Broadcast messages switched off.
    const std::string broadcast = "&Notify.Broadcast.Disabled=1";
    // The box sends 1 while the message is wanted, although its name ends in Disabled. Taking the
    // pair out is the same as clearing the box. The assertion comes first because erasing at npos
    // would throw.
    ASSERT_NE(form.find(broadcast), std::string::npos) << form;
    form.erase(form.find(broadcast), broadcast.size());
    const Response added = Send(form);
    EXPECT_FALSE(Has(added, "class=\"error\"")) << added.body;
    const std::string nora = IdOf("nora");
    ASSERT_NE(nora, "0") << added.body;
    EXPECT_EQ(Count("FROM UserInfo WHERE Id = " + nora +
                    " AND ExternalId = 'E-17' AND Info2 = 'B-9' AND HoursPerDay = 7.5 AND "
                    "LanguageId = 1 AND StartDate = '2026-01-05' AND EndDate = '2027-06-30'"),
              1);
    EXPECT_EQ(Count("FROM UserUnit WHERE UserId = " + nora + " AND UnitId = " + sales), 1);
    EXPECT_EQ(Count("FROM TimesheetUserConfig WHERE UserId = " + nora +
                    " AND EmployeeTypeId = 41 AND RPTypeLevel = 2"),
              1);
    EXPECT_EQ(Count("FROM UserCalendar WHERE UserId = " + nora + " AND CalendarId = 42"), 1);
    EXPECT_EQ(Count("FROM UserUserGroup WHERE UserId = " + nora + " AND UserGroupId = 44"), 1);
    EXPECT_EQ(Count("FROM CostRateEntry e JOIN TimesheetUserConfig c ON c.CostRateId = "
                    "e.CostRateId WHERE c.UserId = " +
                    nora + " AND e.HourlyRate = 35"),
              1);

    // Only the 80 hours and the reset date were typed. Frequency and accrued hours must equal
    // those of the leave type itself.
    EXPECT_EQ(Count("FROM UserTimeoff WHERE UserId = " + nora +
                    " AND TimeoffId = 45 AND TotalHoursAllowed = 80 AND ResetDate = "
                    "'2026-01-01' AND AccrueFrequencyType = 4 AND AccrueHours = 8"),
              1);
    // In storage the meaning follows the name: '1' says that the message is switched off.
    // Broadcast was cleared on the form, while the system error setting is stored as off without
    // having been touched.
    EXPECT_EQ(Count("FROM UserSettings WHERE UserId = " + nora +
                    " AND SettingValue = '1' AND "
                    "Name IN ('Notify.Broadcast.Disabled', 'Notify.SystemError.Disabled')"),
              2);
    // The same number without naming the settings, so no further notification setting may have
    // been written for the user.
    EXPECT_EQ(Count("FROM UserSettings WHERE UserId = " + nora + " AND Name LIKE 'Notify.%'"), 2);

    // Opened and saved without a change: no row of the user's tables changes.
    const Response shown = Get("nextpage=admin%2Fuser&id=" + nora);
    EXPECT_TRUE(Has(shown, "<option value=\"" + sales + "\" selected>Sales</option>"))
        << shown.body;
    EXPECT_TRUE(Has(shown, "name=\"UserLogin.Info2\" value=\"B-9\"")) << shown.body;
    // Each statement has a fixed order, so two dumps differ only if the content does. Shared
    // tables such as Unit, EmployeeType and SystemPreferences are included, because saving a user
    // must not alter those either.
    const std::vector<const char16_t*> dumps = {
        u"SELECT * FROM UserInfo ORDER BY Id",
        u"SELECT * FROM Login ORDER BY UserId",
        u"SELECT * FROM UserUnit ORDER BY UserId, UnitId",
        u"SELECT * FROM Unit ORDER BY Id",
        u"SELECT * FROM EmployeeType ORDER BY Id",
        u"SELECT * FROM TimesheetUserConfig ORDER BY UserId",
        u"SELECT * FROM UserCalendar ORDER BY UserId, CalendarId",
        u"SELECT * FROM UserUserGroup ORDER BY UserId, UserGroupId",
        u"SELECT * FROM UserRole ORDER BY UserId, RoleId",
        u"SELECT * FROM UserSettings ORDER BY UserId, Name",
        u"SELECT * FROM UserPreferences ORDER BY UserId, Name",
        u"SELECT * FROM UserTimeoff ORDER BY UserId, TimeoffId",
        u"SELECT * FROM UserHierarchy ORDER BY UserId, StartDate",
        u"SELECT * FROM UserOvertimeRule ORDER BY UserId, EffectiveDate",
        u"SELECT * FROM UserValidationRule ORDER BY UserId",
        u"SELECT * FROM CostRate ORDER BY Id",
        u"SELECT * FROM CostRateEntry ORDER BY Id",
        u"SELECT * FROM PayrollRate ORDER BY Id",
        u"SELECT * FROM PayrollRateEntry ORDER BY Id",
        u"SELECT * FROM SystemPreferences ORDER BY Name"};
    std::vector<std::vector<std::string>> before;
    for (const char16_t* dump : dumps)
        before.push_back(Db().Rows(dump));
    const Response saved = Send(FormAsShown(shown.body, "value=\"updateuser\""));
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    // The statements are run again in the same order and compared by position; the index in the
    // message tells which table changed.
    for (size_t i = 0; i < dumps.size(); ++i)
        EXPECT_EQ(Db().Rows(dumps[i]), before[i]) << "dump " << i;

    // The saved user's cost rate in effect today is changed in place.
    std::string changed =
        FormAsShown(Get("nextpage=admin%2Fuser&id=" + nora).body, "value=\"updateuser\"");
    const size_t rateAt = changed.find("HourlyCostRate.Value=");
    ASSERT_NE(rateAt, std::string::npos) << changed;
    // Replaces the whole pair, name and value, which works whatever rate the form showed.
    changed.replace(rateAt, changed.find('&', rateAt) - rateAt, "HourlyCostRate.Value=40");
    const Response raised = Send(changed);
    EXPECT_FALSE(Has(raised, "class=\"error\"")) << raised.body;
    EXPECT_EQ(Count("FROM CostRateEntry e JOIN TimesheetUserConfig c ON c.CostRateId = "
                    "e.CostRateId WHERE c.UserId = " +
                    nora + " AND e.HourlyRate = 40"),
              1);
}

// A refused save shows the form as it was posted: the boxes of roles, groups, allowances and
// notifications, and the allowance's hours, are what the administrator chose, not what is stored.
TEST_P(E2eUserEditor, ARefusedSaveShowsTheBoxesAsPosted) {
    SignInAsAdministrator();
    AdminConnection db = Db();
    db.Exec(u"INSERT INTO UserGroupSet (Id, Name, Enabled) VALUES (43, 'Sites', 1)");
    db.Exec(u"INSERT INTO UserGroup (Id, UserGroupSetId, Name, Enabled) VALUES (44, 43, "
            u"'Quay', 1)");
    db.Exec(u"INSERT INTO Timeoff (Id, Name, SystemRequired, Disabled) VALUES (45, 'Leave', 0, 0)");
    db.Exec(u"INSERT INTO Timeoff (Id, Name, SystemRequired, Disabled) VALUES (46, 'Study', 0, 0)");
    const Response added =
        Send("module=updateuser&function=add&nextpage=admin%2Fusers&errorpage=admin%2Fuser"
             "&%2AUserLogin.LastName=New&%2AUserLogin.LoginName=nora&%24UserLogin.Password="
             "Initial-1&UserRole.RoleId=&UserRole.RoleId2=2&UserTimeoff.TimeOffId="
             "&UserTimeoff.TimeOffId45=45&UserTimeoff.AccrueFrequencyType45=0"
             "&UserTimeoff.ResetFrequencyType45=0");
    EXPECT_FALSE(Has(added, "class=\"error\"")) << added.body;
    const std::string nora = IdOf("nora");
    ASSERT_EQ(Count("FROM UserTimeoff WHERE UserId = " + nora + " AND TimeoffId = 45"), 1);

    // Stored: the employee's role, no group, leave but no study, every notification.
    std::string form =
        FormAsShown(Get("nextpage=admin%2Fuser&id=" + nora).body, "value=\"updateuser\"");
    // Unticks three boxes that are ticked in storage. The leading & ties each search to the start
    // of a field, and finding the pair first proves that the stored state was shown, without which
    // the later check for its absence would mean little.
    for (const std::string& shown :
         {std::string("&UserRole.RoleId2=2"), std::string("&UserTimeoff.TimeOffId45=45"),
          std::string("&Notify.Broadcast.Disabled=1")}) {
        ASSERT_NE(form.find(shown), std::string::npos) << shown << " in " << form;
        form.erase(form.find(shown), shown.size());
    }
    // Group 44 and study 46 must not be ticked yet; otherwise adding them below would prove
    // nothing and would send them twice.
    ASSERT_EQ(form.find("UserUserGroup.UserGroupId44="), std::string::npos) << form;
    ASSERT_EQ(form.find("UserTimeoff.TimeOffId46="), std::string::npos) << form;
    const size_t hoursAt = form.find("UserTimeoff.hoursallowed46=");
    ASSERT_NE(hoursAt, std::string::npos) << form;
    // The field is shown empty, so the hours are inserted directly behind its equals sign.
    form.insert(hoursAt + std::string("UserTimeoff.hoursallowed46=").size(), "80");
    const size_t loginAt = form.find("%2AUserLogin.LoginName=nora");
    ASSERT_NE(loginAt, std::string::npos) << form;
    // The one change that causes the refusal: the login now belongs to Olga. All other changes are
    // valid, so they must come back in the form.
    form.replace(loginAt, std::string("%2AUserLogin.LoginName=nora").size(),
                 "%2AUserLogin.LoginName=olga");
    form += "&UserRole.RoleId1=1&UserUserGroup.UserGroupId44=44&UserTimeoff.TimeOffId46=46";

    const Response refused = Send(form);
    EXPECT_TRUE(Has(refused, "Login Name is already in use.")) << refused.body;
    // The refused page goes through the same reading as a fresh one, so the comparison is about
    // what a second submit would send and not merely about what the page looks like.
    const std::string again = FormAsShown(refused.body, "value=\"updateuser\"");
    for (const char* posted :
         {"&UserRole.RoleId1=1", "&UserUserGroup.UserGroupId44=44", "&UserTimeoff.TimeOffId46=46",
          "&UserTimeoff.hoursallowed46=80", "&Notify.Broadcast.Disabled=0&"})
        EXPECT_NE(again.find(posted), std::string::npos) << posted << " in " << again;
    // The unticked boxes must stay unticked although the database still has them set. Only the
    // value 1 is ruled out for the broadcast message, as its 0 is still sent when the box is
    // clear.
    for (const char* dropped :
         {"&UserRole.RoleId2=", "&UserTimeoff.TimeOffId45=", "&Notify.Broadcast.Disabled=1"})
        EXPECT_EQ(again.find(dropped), std::string::npos) << dropped << " in " << again;
    // Still the single role the user was added with, so the role ticked on the refused form was
    // not stored.
    EXPECT_EQ(Count("FROM UserRole WHERE UserId = " + nora), 1);
    EXPECT_EQ(Count("FROM UserUserGroup WHERE UserId = " + nora), 0);
}

// The check button saves nothing and shows the form as it was posted, still the stored user's.
TEST_P(E2eUserEditor, TheCheckKeepsTheFormAsPosted) {
    SignInAsAdministrator();
    AddUser("nora", "Initial-1");
    const std::string nora = IdOf("nora");
    ASSERT_NE(nora, "0");
    std::string form =
        FormAsShown(Get("nextpage=admin%2Fuser&id=" + nora).body, "value=\"updateuser\"");
    const size_t firstAt = form.find("UserLogin.FirstName=Nora");
    ASSERT_NE(firstAt, std::string::npos) << form;
    // A harmless change of the first name serves as the marker: it has to appear in the answered
    // form and must not appear in the database.
    form.replace(firstAt, std::string("UserLogin.FirstName=Nora").size(),
                 "UserLogin.FirstName=Nina");
    const std::string broadcast = "&Notify.Broadcast.Disabled=1";
    ASSERT_NE(form.find(broadcast), std::string::npos) << form;
    form.erase(form.find(broadcast), broadcast.size());

    const Response checked = Send(form + "&CheckOnly=1");
    EXPECT_TRUE(Has(checked, "Everything entered is valid; nothing was saved.")) << checked.body;
    const std::string again = FormAsShown(checked.body, "value=\"updateuser\"");
    // The & on both sides makes these matches exact for whole fields. Function and Id are among
    // them because the form must go on editing the stored user; if either were lost, the next
    // submit could not save to her.
    for (const std::string& posted :
         std::vector<std::string>{"&function=edit&", "&UserLogin.Id=" + nora + "&",
                                  "&UserLogin.FirstName=Nina&", "&%2AUserLogin.LoginName=nora&",
                                  "&UserRole.RoleId2=2&", "&Notify.Broadcast.Disabled=0&"})
        EXPECT_NE(again.find(posted), std::string::npos) << posted << " in " << again;
    EXPECT_EQ(again.find("&Notify.Broadcast.Disabled=1"), std::string::npos) << again;
    EXPECT_EQ(Count("FROM UserInfo WHERE FirstName = 'Nora' AND Id = " + nora), 1);
}

// Runs every test of the class once for each of the two databases, so statements and expectations
// above have to hold for both. The last argument supplies the name that tells the two runs apart
// in the results.
INSTANTIATE_TEST_SUITE_P(Products, E2eUserEditor,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
