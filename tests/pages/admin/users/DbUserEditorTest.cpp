// The user editor, the supervisor modules and the password modules on a new company database
// of both products, run by the administrator (2) through a stand-in page worker.
#include "pages/AdminModuleDbFixture.h"

#include "business/base/VBLClock.h"
#include "business/people/VBLPassword.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <optional>

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

namespace {

// Copying char by char into char16_t is enough because std::to_string of an unsigned number yields
// ASCII digits alone. The result serves both as a form value and as a piece of SQL text, so 0
// gives "0" and nothing is padded or grouped.
std::u16string Decimal(uint32_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

// The helpers read the Login table directly instead of asking a page, so a test can compare what a
// module reported with what was really stored.
class UserEditorTest : public AdminModuleDbTest {
protected:
    // A column of the user's Login row as text.
    std::string LoginColumn(uint32_t userId, const char16_t* column) {
        VSQLRowSet rows(db, u"Login");
        rows.Select(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(userId)));
        // Checked before GetRow(0) is read. A missing or doubled row comes back as text, so the
        // caller's comparison fails with a readable value.
        if (rows.GetRowCount() != 1)
            return "<no row>";
        const VSQLDatum& value = rows.GetRow(0).GetField(column);
        // Null gets its own text, so a column that was never filled can be told from one holding
        // an empty string.
        return value.IsNull() ? "<null>" : FormModuleStandIn::Narrow(value.ToString());
    }
    // 0 stands for "no such login", and also for a name found more than once. Tests rely on that:
    // 0 proves that nothing was saved, anything else that one row was.
    uint32_t UserIdOf(const char16_t* loginName) {
        VSQLRowSet rows(db, u"Login");
        rows.Select(WhereEqual(u"LoginName", VSQLChar::VSQLCharFromValue(loginName)));
        return rows.GetRowCount() == 1
                   ? static_cast<uint32_t>(rows.GetRow(0).GetField(u"UserId").Value())
                   : 0;
    }
    // Adds a user through the editor; its Id.
    uint32_t AddUser(const char16_t* login, const char16_t* lastName = u"Tester") {
        // Later tests sign changes with this password, "Initial-1", so altering it here breaks
        // them. The user gets one role and no e-mail address or supervisor; tests that need those
        // set them afterwards.
        Run(u"updateuser", {{u"function", u"add"},
                            {u"*UserLogin.LastName", lastName},
                            {u"*UserLogin.LoginName", login},
                            {u"$UserLogin.Password", u"Initial-1"},
                            {u"UserRole.RoleId", u"2"}});
        // EXPECT and not ASSERT, because a Google Test ASSERT cannot be used in a function that
        // returns a value. After a refusal the caller still goes on, usually with Id 0. The
        // message shows the field that was refused.
        EXPECT_EQ(admin->Var("_error"), "<unset>") << admin->Var("_errorfield");
        return UserIdOf(login);
    }
    // Message and field in one string, so one comparison checks both. "<unset> @<unset>" means
    // that the run reported no error. Tests that go on after a refusal clear admin->form.variables
    // first, or the old error would be read as the new one.
    std::string Error() { return admin->Var("_error") + " @" + admin->Var("_errorfield"); }
};

TEST_P(UserEditorTest, AddingAUserStoresThePasswordSafelyAndQueuesTheWelcomeEmail) {
    if (IsSkipped())
        return;
    // The function name is sent in capitals here and in small letters elsewhere; both must work.
    // The first name carries markup on purpose, to follow it into the welcome e-mail.
    const std::string page = Run(u"updateuser", {{u"function", u"ADD"},
                                                 {u"UserLogin.FirstName", u"Ann <b>"},
                                                 {u"*UserLogin.LastName", u"Adder"},
                                                 {u"UserLogin.Email", u"ann@example.com"},
                                                 {u"*UserLogin.LoginName", u"ann"},
                                                 {u"$UserLogin.Password", u"Initial-1"},
                                                 {u"UserRole.RoleId", u""},
                                                 {u"UserRole.RoleId2", u"2"},
                                                 {u"UserRole.RoleId3", u"2"}});
    // Success is an empty page together with "finished" set to "true". A refused form returns a
    // page name instead and leaves "finished" unset.
    EXPECT_EQ(page, "");
    EXPECT_EQ(admin->Var("finished"), "true");
    const uint32_t ann = UserIdOf(u"ann");
    // Stops the test here, since with Id 0 every later query would look for a user who does not
    // exist and fail for the wrong reason.
    ASSERT_NE(ann, 0u) << Error();
    const std::string stored = LoginColumn(ann, u"Password");
    // rfind with position 0 can match only at the very start, so this is a test for a prefix: the
    // column holds a marked, converted form and not the typed text.
    EXPECT_EQ(stored.rfind("$a1$", 0), 0u) << stored;
    // The check takes the login name as well as the password, so both must be those the user was
    // added with.
    EXPECT_EQ(VerifyStoredPassword(Vantrel::Utf8ToWide(stored.c_str()), String(u"ann"),
                                   String(u"Initial-1")),
              VBLPasswordMatch::Right);
    // Someone else chose this password, so the user has to replace it. The flag turns to "no" when
    // users change their own, as the password test below shows.
    EXPECT_EQ(LoginColumn(ann, u"ForcePasswordChange"), "yes");
    // Three role fields were sent: an empty one, which adds no role, and role 2 twice, which is
    // stored once.
    EXPECT_EQ(Count(u"FROM UserRole WHERE UserId = " + Decimal(ann)), 1);
    // The password never becomes a page variable.
    EXPECT_EQ(admin->Var("UserLogin.Password"), "");

    // ASSERT, because the next line reads element 0, which would be undefined on an empty list.
    ASSERT_EQ(admin->notifications.size(), 1u);
    const auto& welcome = admin->notifications[0];
    EXPECT_EQ(welcome.type, 16);
    EXPECT_EQ(welcome.userId, ann);
    EXPECT_EQ(welcome.text.at("$LOGIN"), "ann");
    EXPECT_EQ(welcome.text.at("$PASSWORD"), "Initial-1");
    // The last name comes first, and the markup arrives exactly as typed: nothing has been escaped
    // at this stage.
    EXPECT_EQ(welcome.text.at("$NAME"), "Adder, Ann <b>");

    // An edit without an Id also makes a user, but sends no welcome e-mail.
    Run(u"updateuser", {{u"function", u"edit"},
                        {u"*UserLogin.LastName", u"Quiet"},
                        {u"*UserLogin.LoginName", u"quiet"},
                        {u"$UserLogin.Password", u"Initial-2"}});
    EXPECT_NE(UserIdOf(u"quiet"), 0u) << Error();
    // The list is not emptied between the runs, so a count still at 1 means that the second user
    // added no entry.
    EXPECT_EQ(admin->notifications.size(), 1u);

    // Deleted with the user's login and roles; the root user cannot be.
    EXPECT_EQ(Run(u"updateuser",
                  {{u"function", u"delete"}, {u"deletelist", u"([Id]='" + Decimal(ann) + u"')"}}),
              "");
    // The user is spread over three tables, each asked separately, so a row left behind in one of
    // them shows up.
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Id = " + Decimal(ann)), 0);
    EXPECT_EQ(Count(u"FROM Login WHERE UserId = " + Decimal(ann)), 0);
    EXPECT_EQ(Count(u"FROM UserRole WHERE UserId = " + Decimal(ann)), 0);
    EXPECT_ANY_THROW(
        Run(u"updateuser", {{u"function", u"delete"}, {u"deletelist", u"([Id]='1')"}}));
    // The exception alone would not prove that the row survived, as it could come after a delete;
    // the count does.
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Id = 1"), 1);
}

TEST_P(UserEditorTest, RefusedFieldsNameTheirFieldAndSaveNothing) {
    if (IsSkipped())
        return;
    // The fields shared by all cases. The last name is good, so each refusal comes from what the
    // case adds.
    const Fields base = {{u"function", u"add"}, {u"*UserLogin.LastName", u"Bad"}};
    // The first two cases send the same fields in opposite order: the answer must not depend on
    // whether the login name or the password arrives first. In the third, "BADBAD" has six
    // characters and so passes the length rule, and is refused because it equals "badbad" when
    // letter case is ignored.
    const struct {
        // A leading * marks a required field and $ a password; the error names the field without
        // them. The mark also picks the rule: an empty *UserLogin.LastName fails as a required
        // field, while an empty UserLogin.LastName gets the message about last names.
        Fields fields;
        std::string error;
    } cases[] = {
        {{{u"*UserLogin.LoginName", u"bad"}, {u"$UserLogin.Password", u"short"}},
         "Password must be at least 6 characters. @UserLogin.Password"},
        {{{u"$UserLogin.Password", u"short"}, {u"*UserLogin.LoginName", u"bad"}},
         "Password must be at least 6 characters. @UserLogin.Password"},
        {{{u"*UserLogin.LoginName", u"badbad"}, {u"$UserLogin.Password", u"BADBAD"}},
         "Password cannot be the same as Login Name. @UserLogin.Password"},
        {{{u"*UserLogin.LoginName", u"bad"}, {u"$UserLogin.Password", u"  "}},
         "All required fields have not been entered. Required fields cannot be blank spaces, or "
         "have leading or trailing spaces. @UserLogin.Password"},
        {{{u"*UserLogin.LoginName", u" bad"}},
         "Some required fields have leading or trailing "
         "spaces. @UserLogin.LoginName"},
        {{{u"*UserLogin.LoginName", u"   "}},
         "All required fields have not been entered. @UserLogin.LoginName"},
        {{{u"UserLogin.Email", u"ann@example"}},
         "Please enter a valid e-mail address. @UserLogin.Email"},
        {{{u"UserLogin.HoursPerDay", u"24.5"}},
         "Hours per day must be between 1 and 24. @UserLogin.HoursPerDay"},
        {{{u"UserLogin.HoursPerDay", u"many"}}, "Invalid entry in field. @UserLogin.HoursPerDay"},
        {{{u"TimesheetUserConfig.RPTypeLevel", u"4"}},
         "Invalid Timesheet Period Type. @TimesheetUserConfig.RPTypeLevel"},
        {{{u"UserRole.RoleId", u"x"}}, "Invalid Role Id. @UserRole.RoleId"},
        {{{u"UserLogin.StartDate", u"2026-03-01"}, {u"UserLogin.EndDate", u"2026-02-01"}},
         "End Date cannot be earlier than Start Date. @UserLogin.EndDate"},
        {{{u"*UserLogin.LastName", u""}},
         "All required fields have not been entered. "
         "@UserLogin.LastName"},
        {{{u"UserLogin.LastName", u""}}, "Last name cannot be empty. @UserLogin.LastName"},
    };
    // A new company already has users of its own, so the number is taken before the cases and
    // compared after them instead of being expected to be 0.
    const long long users = Count(u"FROM UserInfo");
    for (const auto& c : cases) {
        Fields fields = base;
        // The case's fields come after the shared ones, so the two last name cases send that field
        // a second time: the good "Bad" before it must not hide the empty value.
        fields.insert(fields.end(), c.fields.begin(), c.fields.end());
        // Without this, a case that was wrongly accepted could still show the error of the case
        // before it.
        admin->form.variables.clear();
        const std::string page = Run(u"updateuser", fields);
        EXPECT_EQ(Error(), c.error) << FormModuleStandIn::Narrow(String(c.fields[0].first.c_str()));
        // No "errorpage" was sent, so the refusal falls back to this page.
        EXPECT_EQ(page, "current.vhtml");
        EXPECT_EQ(admin->Var("finished"), "<unset>");
    }
    // One count after the loop covers all the cases: a user saved by any of them would raise it.
    EXPECT_EQ(Count(u"FROM UserInfo"), users);
    EXPECT_TRUE(admin->notifications.empty());

    // Validation only: every check runs, nothing is saved.
    admin->form.variables.clear();
    Run(u"updateuser", {{u"function", u"add"},
                        {u"*UserLogin.LastName", u"Checked"},
                        {u"*UserLogin.LoginName", u"checked"},
                        {u"$UserLogin.Password", u"Initial-1"},
                        {u"CheckOnly", u"1"},
                        {u"errorpage", u" admin/user "}});
    // The same kind of fields make a user in AddUser, so CheckOk reports that they are good, and
    // it is CheckOnly that keeps the login from being stored.
    EXPECT_EQ(admin->Var("CheckOk"), "1");
    EXPECT_EQ(UserIdOf(u"checked"), 0u);

    // A form that no page produces.
    EXPECT_THROW(Run(u"updateuser", {{u"function", u"copy"}}), VTsHardException);
    // A mass edit without its list of users ends in a hard exception, like the unknown function
    // above, and not in a message next to a field.
    EXPECT_THROW(Run(u"updateuser", {{u"function", u"massedit"}}), VTsHardException);
}

TEST_P(UserEditorTest, MassEditsChangeTheListedUsersInOrderAndStopAtTheFirstFailure) {
    if (IsSkipped())
        return;
    const uint32_t a = AddUser(u"mass-a");
    const uint32_t b = AddUser(u"mass-b");
    const uint32_t c = AddUser(u"mass-c");
    const auto id = Decimal;
    // Mixes separators on purpose. With Ids 7, 8 and 9 the list reads "7, 8;x009": anything that
    // is not a digit separates, and leading zeros do not matter. The count of 3 further down shows
    // that all three were found.
    const std::u16string list = id(a) + u", " + id(b) + u";x00" + id(c);

    // A user who would become his own supervisor: nothing changes at all.
    std::string page = Run(u"updateuser", {{u"function", u"massedit"},
                                           {u"MassEdit.UserList", list},
                                           {u"UserHierarchy.SupervisorId", id(b)},
                                           {u"UserLogin.Disabled", u"1"}});
    // The first user in the list could have taken this supervisor, but the second is the
    // supervisor. The whole list is therefore checked before the first user is saved.
    EXPECT_EQ(Error(), "This change would make one of the users their own supervisor. "
                       "@UserHierarchy.SupervisorId");
    // Disabled was sent in the same form, so it shows whether any part of the refused edit got
    // through.
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Disabled = 1"), 0);

    admin->form.variables.clear();
    page = Run(
        u"updateuser",
        {{u"function", u"massedit"}, {u"MassEdit.UserList", list}, {u"UserLogin.Disabled", u"1"}});
    EXPECT_EQ(Error(), "<unset> @<unset>");
    EXPECT_EQ(admin->Var("finished"), "true");
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Disabled = 1"), 3);

    // The second listed user does not exist: the first one is saved, the third never touched.
    admin->form.variables.clear();
    page = Run(u"updateuser", {{u"function", u"massedit"},
                               {u"MassEdit.UserList", id(a) + u" 9999 " + id(c)},
                               {u"UserLogin.Disabled", u"0"}});
    // Which message appears is left open; what matters is that there is one.
    EXPECT_NE(admin->Var("_error"), "<unset>");
    // "finished" stays unset although the first user has been saved: a mass edit that fails
    // halfway is not undone.
    EXPECT_EQ(admin->Var("finished"), "<unset>");
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Disabled = 1 AND Id = " + id(a)), 0);
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Disabled = 1 AND Id = " + id(c)), 1);
    // Three users were disabled before this run. The first was enabled again, the second was not
    // in the list and the third came after the failure, which leaves two.
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Disabled = 1"), 2);
}

TEST_P(UserEditorTest, OwnPasswordsNeedTheCurrentOneAndOthersTheAdministrationRight) {
    if (IsSkipped())
        return;
    const uint32_t eve = AddUser(u"eve");
    const std::u16string eveId = Decimal(eve);
    // A second host on the same database that acts as the new employee. It has form variables of
    // its own, so her errors and the administrator's do not mix.
    AdminModuleStandIn self(context.get(), db, eve);
    // Works for either host and answers in the form of Error(). The variables are cleared first,
    // so each answer belongs to its own run.
    const auto change = [&](AdminModuleStandIn& host, const std::u16string& user,
                            const std::u16string& current, const std::u16string& next,
                            const std::u16string& retyped) {
        host.form.variables.clear();
        Run(host, u"updatepassword",
            {{u"function", u"edit"},
             {u"UserLogin.Id", user},
             {u"$*CurrentPassword", current},
             {u"$*UserLogin.Password", next},
             {u"$*RetypePassword", retyped}});
        return host.Var("_error") + " @" + host.Var("_errorfield");
    };
    // Each case fails on one point: "chosen-1" differs from "Chosen-1" only in letter case, and
    // "Eve-1" has five characters. "EVE" breaks two rules, being too short and equal to the login
    // name, and the length is what gets reported. An empty current password is answered like a
    // wrong one.
    const struct {
        std::u16string current, next, retyped;
        std::string error;
    } refusals[] = {
        {u"Wrong-1", u"Chosen-1", u"Chosen-1", "Incorrect current password. @CurrentPassword"},
        {u"Initial-1", u"Chosen-1", u"chosen-1",
         "Data typed into the New Password and Re-type Password fields must match. "
         "@RetypePassword"},
        {u"Initial-1", u"Eve-1", u"Eve-1",
         "Password must be at least 6 characters. @UserLogin.Password"},
        {u"Initial-1", u"EVE", u"EVE",
         "Password must be at least 6 characters. @UserLogin.Password"},
        {u"", u"Chosen-1", u"Chosen-1", "Incorrect current password. @CurrentPassword"},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(change(self, eveId, r.current, r.next, r.retyped), r.error);
        // A change by the user herself would turn this to "no", so "yes" shows after each refusal
        // that nothing was stored.
        EXPECT_EQ(LoginColumn(eve, u"ForcePasswordChange"), "yes");
    }
    // An empty new password is never stored.
    self.form.variables.clear();
    // No password field is sent at all. The error names the new password, although the current one
    // is missing too.
    Run(self, u"updatepassword", {{u"function", u"edit"}, {u"UserLogin.Id", eveId}});
    EXPECT_EQ(self.Var("_errorfield"), "UserLogin.Password");

    // Another user's password: not for an employee, for the administrator without the current.
    EXPECT_EQ(change(self, u"2", u"", u"Taken-over1", u"Taken-over1"),
              "Permission denied. @<unset>");
    // Neither the current nor the retyped password is needed here. The flag stays at "yes"
    // afterwards, because the new password is again one that somebody else chose.
    EXPECT_EQ(change(*admin, eveId, u"", u"Set-by-admin1", u""), "<unset> @<unset>");
    EXPECT_EQ(LoginColumn(eve, u"ForcePasswordChange"), "yes");
    // Her current password is now the one the administrator set, so this also proves that his
    // change was stored.
    EXPECT_EQ(change(self, eveId, u"Set-by-admin1", u"Chosen-1", u"Chosen-1"), "<unset> @<unset>");
    EXPECT_EQ(LoginColumn(eve, u"ForcePasswordChange"), "no");
    EXPECT_EQ(VerifyStoredPassword(Vantrel::Utf8ToWide(LoginColumn(eve, u"Password").c_str()),
                                   String(u"eve"), String(u"Chosen-1")),
              VBLPasswordMatch::Right);
}

TEST_P(UserEditorTest, EmailAddressesAreCheckedAndOnlyTheOwnOnesChangedWithoutTheRight) {
    if (IsSkipped())
        return;
    const uint32_t eve = AddUser(u"eve");
    AdminModuleStandIn self(context.get(), db, eve);
    // Sends Eve's correct password each time, so a refusal below comes from the address or the
    // missing right and not from the password.
    const auto change = [&](AdminModuleStandIn& host, const std::u16string& user,
                            const std::u16string& email) {
        host.form.variables.clear();
        Run(host, u"updateuseremail",
            {{u"UserLogin.Id", user},
             {u"UserLogin.Email", email},
             {u"UserLogin.ExternalEmail", u""},
             {u"$CurrentPassword", u"Initial-1"}});
        return host.Var("_error") + " @" + host.Var("_errorfield");
    };
    EXPECT_EQ(change(self, Decimal(eve), u"eve@example"),
              "Please enter a valid e-mail address. @UserLogin.Email");
    // User 2 is the administrator. Knowing her own password does not let an employee change his
    // address.
    EXPECT_EQ(change(self, u"2", u"admin@example.com"), "Permission denied. @<unset>");
    EXPECT_EQ(change(self, Decimal(eve), u"eve@example.com"), "<unset> @<unset>");
    EXPECT_EQ(change(*admin, Decimal(eve), u"eve@example.org"), "<unset> @<unset>");
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Email = 'eve@example.org'"), 1);
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Email = 'admin@example.com'"), 0);
    // Without UserLogin.Id there is no user to change, which is a hard exception and not a refused
    // field.
    EXPECT_THROW(Run(self, u"updateuseremail", {{u"UserLogin.Email", u""}}), VTsHardException);
}

// The addresses a reset link goes to are the user's to change only with the password, checked
// as the sign-in checks it; an administrator changes another user's with the right alone.
TEST_P(UserEditorTest, OwnEmailAddressesChangeOnlyWithTheCurrentPassword) {
    if (IsSkipped())
        return;
    const uint32_t eve = AddUser(u"eve");
    const std::u16string eveId = Decimal(eve);
    // Written directly, since AddUser leaves the addresses out. Both need known values, so that a
    // change to either one can be noticed.
    database->Exec(u"UPDATE UserInfo SET Email = 'eve@example.com', ExternalEmail = "
                   u"'eve@home.example' WHERE Id = " +
                   eveId);
    AdminModuleStandIn self(context.get(), db, eve);
    // The password is optional so that a form without the field can be told from one with an empty
    // field: std::nullopt leaves it out, u"" sends it empty.
    const auto change = [&](AdminModuleStandIn& host, const std::u16string& email,
                            const std::u16string& external,
                            const std::optional<std::u16string>& password) {
        host.form.variables.clear();
        Fields fields = {{u"UserLogin.Id", eveId},
                         {u"UserLogin.Email", email},
                         {u"UserLogin.ExternalEmail", external},
                         {u"errorpage", u"email"}};
        if (password)
            fields.emplace_back(u"$CurrentPassword", *password);
        const std::string page = Run(host, u"updateuseremail", fields);
        // The page is part of the answer: a refusal returns the "email" sent as errorpage, so it
        // reads "email|...", while success begins with "|" because the page is empty.
        return page + "|" + host.Var("_error") + " @" + host.Var("_errorfield");
    };
    // True while both addresses are still the ones written above, so one call catches a change to
    // either.
    const auto stored = [&] {
        return Count(u"FROM UserInfo WHERE Email = 'eve@example.com' AND "
                     u"ExternalEmail = 'eve@home.example' AND Id = " +
                     eveId) == 1;
    };

    // The second case changes only the external address, which must ask for the password just as
    // the main one does. A missing and an empty password get the same message, different from that
    // for a wrong one.
    const struct {
        const char16_t* email;
        const char16_t* external;
        std::optional<std::u16string> password;
        std::string answer;
    } refusals[] = {
        {u"taker@example.net", u"eve@home.example", std::nullopt,
         "email|Must type current password to change an e-mail address. @CurrentPassword"},
        {u"eve@example.com", u"taker@example.net", u"",
         "email|Must type current password to change an e-mail address. @CurrentPassword"},
        {u"taker@example.net", u"eve@home.example", u"Wrong-1",
         "email|Incorrect current password. @CurrentPassword"},
        // Letter case counts in a password.
        {u"taker@example.net", u"", u"INITIAL-1",
         "email|Incorrect current password. @CurrentPassword"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(FormModuleStandIn::Narrow(String(r.email)));
        EXPECT_EQ(change(self, r.email, r.external, r.password), r.answer);
        EXPECT_TRUE(stored());
        // The form shows again what was typed, never the password.
        EXPECT_EQ(self.Var("UserLogin.Email"), FormModuleStandIn::Narrow(String(r.email)));
        EXPECT_EQ(self.Var("UserLogin.ExternalEmail"),
                  FormModuleStandIn::Narrow(String(r.external)));
        // Tests whether the field was sent, not whether it was filled: an optional holding u""
        // still counts as true. A field that was sent comes back empty, one that was not stays
        // unset.
        EXPECT_EQ(self.Var("CurrentPassword"), r.password ? "" : "<unset>");
    }

    // The addresses as stored need no password; the right one changes them.
    EXPECT_EQ(change(self, u"eve@example.com", u"eve@home.example", std::nullopt),
              "|<unset> @<unset>");
    // Two changes at once: a new main address, and an empty external one, which is accepted and
    // removes the stored address.
    EXPECT_EQ(change(self, u"eve@example.org", u"", u"Initial-1"), "|<unset> @<unset>");
    EXPECT_EQ(self.Var("emailchanged"), "1");
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Email = 'eve@example.org' AND Id = " + eveId), 1);
    EXPECT_EQ(Count(u"FROM UserInfo WHERE ExternalEmail = 'eve@home.example'"), 0);

    // The administrator changes hers with his right, no password of his.
    const auto administered = [&](const std::u16string& user, const std::u16string& email) {
        admin->form.variables.clear();
        Run(u"updateuseremail", {{u"UserLogin.Id", user},
                                 {u"UserLogin.Email", email},
                                 {u"UserLogin.ExternalEmail", u""}});
        return admin->Var("_error") + " @" + admin->Var("_errorfield");
    };
    EXPECT_EQ(administered(eveId, u"eve@example.net"), "<unset> @<unset>");
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Email = 'eve@example.net' AND Id = " + eveId), 1);
    // His own through this page is a change of his own: his password, like anyone's.
    EXPECT_EQ(administered(u"2", u"admin@example.net"),
              "Must type current password to change an e-mail address. @CurrentPassword");
    // His address must not have been stored although he has the right to change hers. That right
    // does not replace the password for his own account.
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Email = 'admin@example.net'"), 0);
}

// Wrong passwords on the e-mail form count as failed sign-ins of the login from the client:
// once the sign-in holds the name back, even the right password changes nothing.
TEST_P(UserEditorTest, GuessesOfThePasswordOnTheEmailFormCountAsFailedSignIns) {
    if (IsSkipped())
        return;
    const uint32_t eve = AddUser(u"eve");
    const std::u16string eveId = Decimal(eve);
    AdminModuleStandIn self(context.get(), db, eve);
    // A reference and not a copy, so the test asks the same counter that the module updates.
    VLoginThrottle& throttle = self.form.throttle;
    // Failures are counted for a login name together with a client address, so the test needs the
    // address that the module sees.
    const std::string client = self.GetClientAddress();
    const auto change = [&](const std::u16string& email, const std::u16string& password) {
        self.form.variables.clear();
        Run(self, u"updateuseremail",
            {{u"UserLogin.Id", eveId},
             {u"UserLogin.Email", email},
             {u"UserLogin.ExternalEmail", u""},
             {u"$CurrentPassword", password}});
        return self.Var("_error") + " @" + self.Var("_errorfield");
    };
    // A right password clears the count, as a sign-in does.
    EXPECT_EQ(change(u"a@example.com", u"Wrong-1"), "Incorrect current password. @CurrentPassword");
    EXPECT_EQ(change(u"a@example.com", u"Initial-1"), "<unset> @<unset>");
    // Uses up every free attempt with a different wrong password each time: "Wrong-0", "Wrong-1"
    // and so on. The loop follows the constant, so a new limit needs no change here.
    for (int i = 0; i < VLoginThrottle::freeAttempts; ++i)
        EXPECT_EQ(change(u"b@example.com", u"Wrong-" + Decimal(i)),
                  "Incorrect current password. @CurrentPassword");
    // The login is "eve" but the question is asked for "EVE": the count ignores letter case, so
    // another spelling of the name gives no fresh attempts.
    EXPECT_FALSE(throttle.MayTry(String(u"EVE"), client));
    // The right password gets the same answer as a wrong one, so the reply does not tell that the
    // name is being held back. Only the stored address shows that nothing changed.
    EXPECT_EQ(change(u"b@example.com", u"Initial-1"),
              "Incorrect current password. @CurrentPassword");
    // The address from the one accepted change is still there.
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Email = 'a@example.com' AND Id = " + eveId), 1);
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Email = 'b@example.com'"), 0);
    // The password change is held back alike.
    self.form.variables.clear();
    // No wrong password was sent to this module before. It refuses the right one because both
    // forms share the count.
    Run(self, u"updatepassword",
        {{u"function", u"edit"},
         {u"UserLogin.Id", eveId},
         {u"$*CurrentPassword", u"Initial-1"},
         {u"$*UserLogin.Password", u"Chosen-1"},
         {u"$*RetypePassword", u"Chosen-1"}});
    EXPECT_EQ(self.Var("_error") + " @" + self.Var("_errorfield"),
              "Incorrect current password. @CurrentPassword");
    // Compares with the stored value directly, outside the held-back forms: the old password still
    // fits, so the new one was not stored.
    EXPECT_EQ(VerifyStoredPassword(Vantrel::Utf8ToWide(LoginColumn(eve, u"Password").c_str()),
                                   String(u"eve"), String(u"Initial-1")),
              VBLPasswordMatch::Right);
}

TEST_P(UserEditorTest, SupervisorPeriodsDoNotOverlap) {
    if (IsSkipped())
        return;
    const uint32_t u = AddUser(u"worker");
    const uint32_t s = AddUser(u"boss");
    const uint32_t t = AddUser(u"other-boss");
    const auto id = Decimal;
    // The tail of a query, without SELECT, so that further conditions can be added to it with AND.
    const std::u16string periods = u"FROM UserHierarchy WHERE UserId = " + id(u);

    // A history of two periods where the first ends the day the second starts.
    std::string page = Run(u"updatesupervisorhistory", {{u"userid", id(u)},
                                                        {u"lastrow", u"2"},
                                                        {u"StartDate1", u""},
                                                        {u"EndDate1", u"2026-03-01"},
                                                        {u"Supervisor1", id(s)},
                                                        {u"StartDate2", u"2026-03-01"},
                                                        {u"EndDate2", u""},
                                                        {u"Supervisor2", id(t)}});
    // Both ends of a period belong to it, so two periods that meet on 2026-03-01 share that day.
    // The error names the start of the later one.
    EXPECT_EQ(Error(), "Supervisors cannot have overlapping date ranges. @StartDate2");
    // The first period was good by itself but was not stored either: a history is saved as a whole
    // or not at all.
    EXPECT_EQ(Count(periods), 0);

    // Accepted: open at both ends, stored with the minimum and maximum dates.
    admin->form.variables.clear();
    page = Run(u"updatesupervisorhistory", {{u"userid", id(u)},
                                            {u"lastrow", u"2"},
                                            {u"StartDate1", u""},
                                            {u"EndDate1", u"2026-02-28"},
                                            {u"Supervisor1", id(s)},
                                            {u"StartDate2", u"2026-03-01"},
                                            {u"EndDate2", u""},
                                            {u"Supervisor2", id(t)}});
    EXPECT_EQ(Error(), "<unset> @<unset>");
    EXPECT_EQ(admin->Var("CloseWindow"), "1");
    // An empty start date is stored as 1899-12-31 and an empty end date as 2100-01-01, not as
    // null.
    EXPECT_EQ(Count(periods + u" AND StartDate = '1899-12-31'"), 1);
    EXPECT_EQ(Count(periods + u" AND EndDate = '2100-01-01'"), 1);

    // One more period over March overlaps the second: the old rows stay.
    admin->form.variables.clear();
    page = Run(u"updatesupervisor", {{u"function", u"add"},
                                     {u"UserHierarchy.UserId", id(u)},
                                     {u"*UserHierarchy.SupervisorId", id(s)},
                                     {u"UserHierarchy.StartDate", u"2026-03-10"},
                                     {u"UserHierarchy.EndDate", u"2026-03-20"}});
    EXPECT_EQ(admin->Var("_error"), "Supervisors cannot have overlapping date ranges.");
    // March 10 to 20 lies inside the period that began on March 1 and has no end, so the two rows
    // from before are all there is.
    EXPECT_EQ(Count(periods), 2);
    admin->form.variables.clear();
    Run(u"updatesupervisor", {{u"function", u"add"},
                              {u"UserHierarchy.UserId", id(u)},
                              {u"*UserHierarchy.SupervisorId", id(u)}});
    EXPECT_EQ(Error(), "User and Supervisor cannot be the same. @UserHierarchy.SupervisorId");

    // From an effective date: the period in effect ends the day before, a new one starts.
    admin->form.variables.clear();
    // With UseDate "1" the change counts from EffectiveDate; with "0", as further down, it applies
    // to the period that contains today.
    page = Run(u"updateuser", {{u"function", u"updatesupervisor"},
                               {u"UserId", id(u)},
                               {u"SupervisorId", id(s)},
                               {u"EffectiveDate", u"2026-04-01"},
                               {u"UseDate", u"1"}});
    EXPECT_EQ(Error(), "<unset> @<unset>");
    EXPECT_EQ(Count(periods + u" AND EndDate = '2026-03-31'"), 1);
    EXPECT_EQ(Count(periods + u" AND StartDate = '2026-04-01' AND EndDate = '2100-01-01'"), 1);
    // The period from March 1 now ends on March 31 and a new open one starts on April 1. With the
    // untouched first period, that makes three.
    EXPECT_EQ(Count(periods), 3);

    // For the current period, with no supervisor: today's period ends without one.
    VBLFixedClock clock(sql_datetime(2026, 5, 15, 12, 0, 0));
    // Fixes today at 2026-05-15, inside the period that began on April 1; with the real date the
    // result would depend on the day of the run. The clock is declared first, so it outlives the
    // override that uses it.
    VBLClockOverride fixed(clock);
    admin->form.variables.clear();
    Run(u"updateuser", {{u"function", u"updatesupervisor"},
                        {u"UserId", id(u)},
                        {u"SupervisorId", u" "},
                        {u"EffectiveDate", u""},
                        {u"UseDate", u"0"}});
    // A blank supervisor starts no new period, and the row in effect on May 15 is gone, so three
    // rows become two.
    EXPECT_EQ(Count(periods), 2);
}

TEST_P(UserEditorTest, SupervisorRowsNameUsersThatExist) {
    if (IsSkipped())
        return;
    const std::u16string u = Decimal(AddUser(u"worker"));
    const std::u16string nobody = u"999";
    // In each case one Id does not exist and all others do, so the error must name exactly that
    // field. The wording differs between the modules and is part of what is checked.
    const struct {
        const char16_t* module;
        Fields fields;
        std::string error;
    } cases[] = {
        {u"updatesupervisor",
         {{u"function", u"add"},
          {u"UserHierarchy.UserId", u},
          {u"*UserHierarchy.SupervisorId", nobody}},
         "Invalid entry in field. @UserHierarchy.SupervisorId"},
        {u"updatesupervisor",
         {{u"function", u"add"},
          {u"UserHierarchy.UserId", nobody},
          {u"*UserHierarchy.SupervisorId", u"2"}},
         "Invalid entry in field. @UserHierarchy.UserId"},
        {u"updatesupervisorhistory",
         {{u"userid", u}, {u"lastrow", u"1"}, {u"StartDate1", u""}, {u"Supervisor1", nobody}},
         "Invalid entry in field. @Supervisor1"},
        {u"updatesupervisorhistory",
         {{u"userid", nobody}, {u"lastrow", u"1"}, {u"StartDate1", u""}, {u"Supervisor1", u"2"}},
         "Invalid entry in field. @userid"},
        {u"updateuser",
         {{u"function", u"updatesupervisor"},
          {u"UserId", u},
          {u"SupervisorId", nobody},
          {u"EffectiveDate", u""},
          {u"UseDate", u"0"}},
         "Invalid supervisor. @SupervisorId"},
        {u"updateuser",
         {{u"function", u"updatesupervisor"},
          {u"UserId", nobody},
          {u"SupervisorId", u"2"},
          {u"EffectiveDate", u""},
          {u"UseDate", u"0"}},
         "Invalid user. @UserId"},
        {u"updateuser",
         {{u"function", u"edit"}, {u"UserLogin.Id", u}, {u"UserHierarchy.SupervisorId", nobody}},
         "Invalid Supervisor Id. @UserHierarchy.SupervisorId"},
    };
    for (const auto& c : cases) {
        admin->form.variables.clear();
        Run(c.module, c.fields);
        EXPECT_EQ(Error(), c.error) << FormModuleStandIn::Narrow(String(c.module));
        // Counts the whole table, not one user's rows, so a row stored under the missing Id would
        // be seen too. This works because neither the new company nor AddUser brings any
        // supervisor rows.
        EXPECT_EQ(Count(u"FROM UserHierarchy"), 0);
    }
}

// Nothing is set up first: the new company's own employee type, the one every new user gets.
TEST_P(UserEditorTest, ANewCompanyAddsAUserWithItsOwnEmployeeType) {
    if (IsSkipped())
        return;
    const uint32_t id = AddUser(u"first");
    ASSERT_NE(id, 0u) << Error();
    // Follows the user's timesheet settings to the employee type by Id and compares its name, so
    // the test does not depend on which Id the type received. Exactly 1 also rules out a second
    // settings row.
    EXPECT_EQ(Count(u"FROM TimesheetUserConfig c JOIN EmployeeType t ON t.Id = c.EmployeeTypeId "
                    u"WHERE t.Name = 'Employee' AND c.UserId = " +
                    Decimal(id)),
              1);
}

// Tests written with TEST_P run only once they are given parameters, which this does for the
// products. A new TEST_P of this class needs no line of its own.
INSTANTIATE_PRODUCTS(UserEditorTest);
