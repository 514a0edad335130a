// The generic record editors and list selections on a new company database of both products:
// posted names choose rows and columns only among those of the module, passwords are stored
// in the stored password form, and a failed save writes nothing.
#include "app/AppTestSupport.h"
#include "base/VTsException.h"
#include "business/people/VBLPassword.h"
#include "data/catalogue/FileConceptFolders.h"

#include "pages/FormModuleStandIn.h"
#include "pages/records/VRecordEditing.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;
using Module = String (*)(IFormModuleHost&);

class RecordEditingTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        // A skip inside the base SetUp only leaves that function, so this one has to stop itself
        // before it touches the database.
        if (IsSkipped())
            return;
        // The form is set outside the fixture object and would outlast the test, which is why
        // TearDown sets it back to null.
        ConceptHandlers::SetPasswordForm(
            [](const String& password) { return MakeStoredPassword(password); });
        // Eve (3) is an employee; root (1) and the administrator (2) come with the database.
        InsertUser(*database, u"3, 'Eve', 'Employee'");
        // 'old-form' is a marker and not a real stored password: a test that still reads it back
        // knows that nothing wrote the column. Root's 'root-form' below serves the same way.
        database->Exec(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                       u"PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES "
                       u"(3, 'eve', 'old-form', '2100-01-01', '2100-01-01', 0, 0)");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)");
        database->Exec(u"UPDATE Login SET Password = 'root-form' WHERE UserId = 1");
        // Currency 1 is the new company's base currency; 2 is numbered by the database.
        database->Exec(u"INSERT INTO CurrencyInfo (Symbol, Name, Disabled) VALUES "
                       u"('E', 'Euro', 0)");
        // Rates() prints this row as "2@January 1, 2026=1.50". The test that moves a rate finds it
        // by currency 2 and this date.
        database->Exec(u"INSERT INTO ExchangeRate (CurrencyId, EffectiveDate, EndDate, "
                       u"ExchangeValue) VALUES (2, '2026-01-01', '2100-01-01', 1.5)");
        Start();
        // The last argument is the user the host acts for, 2 for the administrator and 3 for Eve.
        // Both hosts work on the same context and connection.
        admin = std::make_unique<FormModuleStandIn>(context.get(), db, 2);
        employee = std::make_unique<FormModuleStandIn>(context.get(), db, 3);
    }
    // Runs after a skipped SetUp too, when both hosts are still null and reset() does nothing. The
    // hosts go first because they were built on a raw pointer to the context that the base class
    // takes down.
    void TearDown() override {
        admin.reset();
        employee.reset();
        ConceptHandlers::SetPasswordForm(nullptr);
        ContextTest::TearDown();
    }

    // Fields are posted in the order given, which matters to modules that fill rows in posting
    // order. An exception from the module passes through, so a test that expects a page fails if
    // the request throws.
    static std::string Run(FormModuleStandIn& host, Module module, const Fields& fields) {
        host.Post(fields);
        return FormModuleStandIn::Narrow(module(host));
    }
    // The 555 text a request ends with; "<none>" when it does not throw.
    static std::string Fault(FormModuleStandIn& host, Module module, const Fields& fields) {
        try {
            Run(host, module, fields);
        } catch (const VTsHardException& e) {
            // A non-fatal check, so the message is still returned and compared when the code
            // differs.
            EXPECT_EQ(e.GetCode(), 555);
            return FormModuleStandIn::Narrow(e.GetMessage());
        }
        return "<none>";
    }
    // The text of a column of the rows matching, in Id order, joined by "/".
    std::string Column(const char16_t* table, const char16_t* column,
                       const VSQLQuery* condition = nullptr) {
        VSQLRowSet rows(db, table);
        rows.Select(condition);
        // No matching row gives an empty string, the same as one row with an empty field. A null
        // condition takes in the whole table.
        std::string out;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            out += (i ? "/" : "") +
                   FormModuleStandIn::Narrow(rows.GetRow(i).GetField(column).Format());
        return out;
    }
    // Login is looked up by UserId, not Id. A second row for the user would show as two values
    // with "/" between them.
    std::string Password(uint32_t user) {
        const VSQLQuery mine = WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(user));
        return Column(u"Login", u"Password", &mine);
    }
    // Gives "currency@date=value" for each rate, joined by blanks and sorted by date alone. Two
    // rates on the same date have no fixed order between them, so expected strings should use
    // distinct dates. Values are rounded to two decimals, so a difference in the third may not
    // show.
    std::string Rates() {
        VSQLRowSet rows(db, u"ExchangeRate");
        VSQLSortOrder order;
        order.Add(VSQLSortField(String(u"EffectiveDate")));
        rows.Select(nullptr, &order);
        std::string out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            char text[64];
            // The narrowed date is a temporary that lives until the call returns, so its c_str()
            // is valid here but must not be kept. Text beyond 63 characters would be cut off.
            std::snprintf(
                text, sizeof text, "%s%u@%s=%.2f", i ? " " : "",
                row.GetField(u"CurrencyId").Value(),
                FormModuleStandIn::Narrow(row.GetField(u"EffectiveDate").Format()).c_str(),
                row.GetField(u"ExchangeValue").ValueReal());
            out += text;
        }
        return out;
    }

    std::unique_ptr<FormModuleStandIn> admin;
    std::unique_ptr<FormModuleStandIn> employee;
};

// Walks through three posts: one without a function, one that sets the password, and one that
// leaves it empty. The second result is kept so that the third can be compared with it.
TEST_P(RecordEditingTest, AnAdministratorSetsAUsersPasswordInTheStoredForm) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Fault(*admin, VRecordEditing::UpdateRecord,
                    {{u"UserLogin.Id", u"3"}, {u"$UserLogin.Password", u"x"}}),
              "Function name not supplied for module 'updaterecords'.");
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateRecord,
                  {{u"function", u"Edit"},
                   {u"UserLogin.Id", u"3"},
                   {u"$UserLogin.Password", u"  n3w pass "}}),
              "");
    // The post used "Edit" with a capital and a password with outer blanks. The check below passes
    // for "n3w pass", so the outer blanks are trimmed and the inner one is kept.
    const std::string stored = Password(3);
    // rfind with position 0 can only match at the very start, so this is a "starts with" test; any
    // other text gives npos.
    EXPECT_EQ(stored.rfind("$a1$", 0), 0u) << stored;
    // The prefix alone would not show which password was stored. The check also takes the login
    // name, so it has to be Eve's own.
    EXPECT_EQ(VerifyStoredPassword(Vantrel::Utf8ToWide(stored.c_str()), String(u"eve"),
                                   String(u"n3w pass")),
              VBLPasswordMatch::Right);
    // An empty password field leaves the password as it is; the other fields are written.
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateRecord,
                  {{u"function", u"edit"},
                   {u"UserLogin.Id", u"3"},
                   {u"UserLogin.FirstName", u"Evelyn"},
                   {u"$UserLogin.Password", u""}}),
              "");
    EXPECT_EQ(Password(3), stored);
    // The one form name UserLogin covers two tables: FirstName ends up in UserInfo, found by Id,
    // while the password is in Login, found by UserId.
    const VSQLQuery eve = WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(3));
    EXPECT_EQ(Column(u"UserInfo", u"FirstName", &eve), "Evelyn");
    // LastName was not posted, so the edit must leave the seeded value alone.
    EXPECT_EQ(Column(u"UserInfo", u"LastName", &eve), "Employee");
}

// Two kinds of refusal are kept apart: a user without the right gets a page with an error, while a
// name the module does not know throws. The checks at the end cover both loops at once.
TEST_P(RecordEditingTest, FormsReachOnlyTheModulesRowsForThoseAllowed) {
    if (IsSkipped())
        return;
    // Refused as "Permission denied." on the current page.
    struct Denied {
        const char* name;
        // Borrowed from the fixture, which keeps the hosts alive until TearDown.
        FormModuleStandIn* host;
        Module module;
        Fields fields;
    };
    const Denied denied[] = {
        {"an employee's own password",
         employee.get(),
         VRecordEditing::UpdateRecord,
         {{u"function", u"edit"}, {u"UserLogin.Id", u"3"}, {u"$UserLogin.Password", u"mine"}}},
        {"an employee's currency",
         employee.get(),
         VRecordEditing::UpdateRecord,
         {{u"function", u"add"}, {u"CurrencyInfo.Symbol", u"Y"}, {u"CurrencyInfo.Name", u"Yen"}}},
        {"an employee's system preference",
         employee.get(),
         VRecordEditing::UpdateRecord,
         {{u"function", u"add"}, {u"_System.Preference.LoginPageEnabled", u"0"}}},
        {"an employee's delete",
         employee.get(),
         VRecordEditing::UpdateRecord,
         {{u"function", u"delete"}, {u"table", u"CurrencyInfo"}, {u"deletelist", u"([Id]='2')"}}},
        {"an employee's mail server",
         employee.get(),
         VRecordEditing::UpdateSmtpRecord,
         {{u"function", u"add"}, {u"*System.Preference.SMTP.Server", u"mail.example"}}},
        {"an employee's department",
         employee.get(),
         VRecordEditing::UpdateHierarchy,
         {{u"function", u"add"}, {u"*Unit.Name", u"Mine"}}},
        {"root's password by the administrator",
         admin.get(),
         VRecordEditing::UpdateRecord,
         {{u"function", u"edit"}, {u"UserLogin.Id", u"1"}, {u"$UserLogin.Password", u"taken"}}},
    };
    // These requests must return normally; one that threw would escape Run and fail the test.
    for (const Denied& c : denied) {
        EXPECT_EQ(Run(*c.host, c.module, c.fields), "current.vhtml") << c.name;
        EXPECT_EQ(c.host->Var("_error"), "Permission denied.") << c.name;
    }
    // Names outside the module's rows end the request.
    struct Forged {
        const char* name;
        Module module;
        Fields fields;
        const char* fault;
    };
    // The message repeats the posted name with its "$" prefix where there is one, and a refused
    // delete names just the table. In the second case UserLogin.Id is accepted and only UnitId is
    // refused, so the check is made by column and not by table alone.
    const Forged forged[] = {
        {"a table of no form",
         VRecordEditing::UpdateRecord,
         {{u"function", u"edit"}, {u"Login.UserId", u"3"}, {u"Login.Password", u"x"}},
         "Module 'updaterecord' may not write 'Login.UserId'."},
        {"a column of no form",
         VRecordEditing::UpdateRecord,
         {{u"function", u"edit"}, {u"UserLogin.Id", u"3"}, {u"UserLogin.UnitId", u"1"}},
         "Module 'updaterecord' may not write 'UserLogin.UnitId'."},
        {"a digest of a column that holds no password",
         VRecordEditing::UpdateRecord,
         {{u"function", u"add"}, {u"$CurrencyInfo.Name", u"x"}},
         "Module 'updaterecord' may not write '$CurrencyInfo.Name'."},
        {"a delete from a table of no delete",
         VRecordEditing::UpdateRecord,
         {{u"function", u"delete"}, {u"table", u"UserInfo"}, {u"deletelist", u"([Id]='3')"}},
         "Module 'updaterecord' may not write 'UserInfo'."},
        {"another module's table",
         VRecordEditing::UpdateHierarchy,
         {{u"function", u"add"}, {u"CurrencyInfo.Name", u"x"}},
         "Module 'updatehiearchy' may not write 'CurrencyInfo.Name'."},
    };
    // Posted as the administrator, so that a lack of rights cannot be what stops them.
    for (const Forged& c : forged)
        EXPECT_EQ(Fault(*admin, c.module, c.fields), c.fault) << c.name;

    EXPECT_EQ(Password(3), "old-form");
    EXPECT_EQ(Password(1), "root-form");
    // Both seeded names and no more: neither Yen was added nor currency 2 deleted.
    EXPECT_EQ(Column(u"CurrencyInfo", u"Name"), "US Dollar/Euro");
    EXPECT_EQ(StoredPreference(u"LoginPageEnabled"), "1");
    EXPECT_EQ(StoredPreference(u"SMTP.Server"), "<none>");
    // Searched for the refused name only, since the table may hold units that this test did not
    // create.
    EXPECT_EQ(Column(u"Unit", u"Name").find("Mine"), std::string::npos);
}

// The first request mixes the fields of two currencies and one rate. The second puts a good
// currency ahead of a duplicate rate, to see whether the good row survives.
TEST_P(RecordEditingTest, FieldsFillTheRowsOfTheirTablesInPostingOrder) {
    if (IsSkipped())
        return;
    // A "+" field starts a further row; a table named again after another table's field goes
    // on with its earlier row. The function's letter case does not matter.
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateRecord,
                  {{u"function", u"aDD"},
                   {u"CurrencyInfo.Symbol", u" A "},
                   {u"ExchangeRate.CurrencyId", u"1"},
                   {u"ExchangeRate.EffectiveDate", u"2026-03-01"},
                   {u"CurrencyInfo.Name", u"Alpha"},
                   {u"CurrencyInfo.Disabled", u"0"},
                   {u"+CurrencyInfo.Symbol", u"B"},
                   {u"CurrencyInfo.Name", u"Beta"},
                   {u"CurrencyInfo.Disabled", u"1"},
                   {u"ExchangeRate.ExchangeValue", u"1"},
                   {u"addmore", u"1"},
                   {u"morepage", u"admin/currency"}}),
              "admin/currency")
        << admin->Var("_error") << admin->Var("_errorfield");
    // Symbol "A" opens a currency row and the rate fields open a rate row. Name "Alpha" then goes
    // back to the first currency, and "+CurrencyInfo.Symbol" opens the row that becomes Beta.
    EXPECT_EQ(Column(u"CurrencyInfo", u"Name"), "US Dollar/Euro/Alpha/Beta");
    // " A " was posted with blanks around it and is stored as "A".
    EXPECT_EQ(Column(u"CurrencyInfo", u"Symbol"), "$/E/A/B");
    // CurrencyId and EffectiveDate were posted before the second currency and ExchangeValue after
    // it, yet they make one rate, "1@March 1, 2026=1.00". The 1899 rate was not inserted by this
    // fixture.
    EXPECT_EQ(Rates(), "1@December 31, 1899=1.00 2@January 1, 2026=1.50 1@March 1, 2026=1.00");

    // The same rate again is a duplicate: nothing of the request is kept.
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateRecord,
                  {{u"function", u"add"},
                   {u"CurrencyInfo.Symbol", u"C"},
                   {u"CurrencyInfo.Name", u"Gamma"},
                   {u"CurrencyInfo.Disabled", u"0"},
                   {u"ExchangeRate.CurrencyId", u"1"},
                   {u"ExchangeRate.EffectiveDate", u"2026-03-01"},
                   {u"ExchangeRate.ExchangeValue", u"2"},
                   {u"errorpage", u" admin/rates "},
                   {u"duplicateerrorfield", u"ExchangeRate.EffectiveDate"}}),
              "admin/rates");
    EXPECT_EQ(admin->Var("_error"), "Record already exists.");
    // The field comes from the posted duplicateerrorfield, and the page above from errorpage with
    // its blanks trimmed.
    EXPECT_EQ(admin->Var("_errorfield"), "ExchangeRate.EffectiveDate");
    // Gamma came before the duplicate rate in the same post and is still absent, so the rows of a
    // request are saved together or not at all.
    EXPECT_EQ(Column(u"CurrencyInfo", u"Name"), "US Dollar/Euro/Alpha/Beta");
}

TEST_P(RecordEditingTest, AChangedEffectiveDateReplacesTheRateInTheSave) {
    if (IsSkipped())
        return;
    // The same column is posted twice. The plain CurrencyId and EffectiveDate find the existing
    // row, and the starred fields give its new values: (2, January 1) at 1.50 becomes (2, February
    // 1) at 1.75.
    const Fields move = {{u"function", u"edit"},
                         {u"ExchangeRate.CurrencyId", u"2"},
                         {u"ExchangeRate.EffectiveDate", u"2026-01-01"},
                         {u"*ExchangeRate.EffectiveDate", u"2026-02-01"},
                         {u"*ExchangeRate.ExchangeValue", u"1.75"}};
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateRecord, move), "");
    // Currency 2 has one rate here. Had the new date been added beside the old one, the January
    // rate would still be listed.
    EXPECT_EQ(Rates(), "1@December 31, 1899=1.00 2@February 1, 2026=1.75");
    // Moved onto a date that has a rate already: refused, and the old rate stays.
    database->Exec(u"INSERT INTO ExchangeRate (CurrencyId, EffectiveDate, EndDate, "
                   u"ExchangeValue) VALUES (2, '2026-04-01', '2100-01-01', 3)");
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateRecord,
                  {{u"function", u"edit"},
                   {u"ExchangeRate.CurrencyId", u"2"},
                   {u"ExchangeRate.EffectiveDate", u"2026-02-01"},
                   {u"*ExchangeRate.EffectiveDate", u"2026-04-01"},
                   {u"*ExchangeRate.ExchangeValue", u"9"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Record already exists.");
    // The posted 9 appears nowhere: the February rate was not removed and the April rate was not
    // overwritten.
    EXPECT_EQ(Rates(), "1@December 31, 1899=1.00 2@February 1, 2026=1.75 2@April 1, 2026=3.00");
}

// Runs forms that end on a page, then a "do nothing" button, then forms that throw. The tables are
// read once at the end, so a write by one of them shows there without saying which.
TEST_P(RecordEditingTest, FormErrorsAndMalformedFormsWriteNothing) {
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        Fields fields;
        const char* page;
        const char* error;
        const char* errorField;
    };
    // The two number errors differ only in the closing full stop: "abc" under a starred name gives
    // the text without it, "1,2,3x" under a plain name the text with it. The comparison is exact,
    // so both spellings matter. A lone blank counts as empty for a required field.
    const Case cases[] = {
        {"a required field left empty",
         {{u"function", u"add"}, {u"*CurrencyInfo.Name", u" "}, {u"errorpage", u"form.vhtml"}},
         "form.vhtml",
         "All required fields have not been entered.",
         "CurrencyInfo.Name"},
        {"a rate that is no number",
         {{u"function", u"add"},
          {u"ExchangeRate.CurrencyId", u"1"},
          {u"*ExchangeRate.ExchangeValue", u"abc"}},
         "current.vhtml",
         "Invalid entry in field or numeric value is too large",
         "ExchangeRate.ExchangeValue"},
        {"a negative rate",
         {{u"function", u"add"},
          {u"ExchangeRate.CurrencyId", u"1"},
          {u"*ExchangeRate.ExchangeValue", u"-1"}},
         "current.vhtml",
         "Negative exchange rate.",
         "ExchangeRate.ExchangeValue"},
        {"a value of the wrong type",
         {{u"function", u"add"},
          {u"ExchangeRate.CurrencyId", u"1"},
          {u"ExchangeRate.ExchangeValue", u"1,2,3x"}},
         "current.vhtml",
         "Invalid entry in field or numeric value is too large.",
         "ExchangeRate.ExchangeValue"},
        {"a form going on to another page",
         {{u"function", u"add"}, {u"CurrencyInfo.Name", u"x"}, {u"continuepage", u"next.vhtml"}},
         "next.vhtml",
         "<unset>",
         "<unset>"},
    };
    // The last case expects both variables unset after earlier cases have set them, so it also
    // checks that an error does not carry over into the next request.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(*admin, VRecordEditing::UpdateRecord, c.fields), c.page) << c.name;
        EXPECT_EQ(admin->Var("_error"), c.error) << c.name;
        EXPECT_EQ(admin->Var("_errorfield"), c.errorField) << c.name;
    }
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateRecord,
                  {{u"function", u"add"}, {u"CurrencyInfo.Name", u"x"}, {u"donothing.x", u"4"}}),
              "");
    // The button arrives as "donothing.x", the form in which browsers send an image button. No row
    // is written, but the posted name stays on the host.
    EXPECT_EQ(admin->Var("_donothing"), "1");
    EXPECT_EQ(admin->Var("CurrencyInfo.Name"), "x");

    // These end with an exception and not on a page, even though some differ from a valid form by
    // a single field. Id 99 matches no currency, and "_Page." is neither of the variable prefixes
    // used elsewhere in these tests, "_User." and "_System.".
    const std::pair<Fields, const char*> faults[] = {
        {{{u"function", u"copy"}, {u"CurrencyInfo.Name", u"x"}},
         "Invalid function for module 'updaterecords'."},
        {{{u"function", u"edit"}, {u"CurrencyInfo.Name", u"x"}},
         "Primary key for record has not been specified."},
        {{{u"function", u"edit"}, {u"CurrencyInfo.Id", u"99"}, {u"CurrencyInfo.Name", u"x"}},
         "Record has been deleted."},
        {{{u"function", u"edit"}, {u"_Page.Value", u"x"}},
         "Attempting to set an invalid system variable."},
        {{{u"function", u"delete"}, {u"deletelist", u"([Id]='2')"}},
         "Table to delete from not specified."},
    };
    for (const auto& [fields, fault] : faults)
        EXPECT_EQ(Fault(*admin, VRecordEditing::UpdateRecord, fields), fault);
    // Euro is still listed although the last form named it in its deletelist, because that form
    // gave no table.
    EXPECT_EQ(Column(u"CurrencyInfo", u"Name"), "US Dollar/Euro");
    EXPECT_EQ(Rates(), "1@December 31, 1899=1.00 2@January 1, 2026=1.50");
}

TEST_P(RecordEditingTest, VariablesGoToTheSessionAndTheSystem) {
    if (IsSkipped())
        return;
    // The employee may set a preference of their own session, while a "_System." name is refused
    // to the same user in an earlier test.
    EXPECT_EQ(Run(*employee, VRecordEditing::UpdateRecord,
                  {{u"function", u"edit"}, {u"_User.Preference.Theme", u"dark"}}),
              "");
    EXPECT_EQ(FormModuleStandIn::Narrow(employee->session->GetPreference(String(u"Theme"))),
              "dark");
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateRecord,
                  {{u"function", u"edit"}, {u"_System.Preference.LoginPageEnabled", u"0"}}),
              "");
    EXPECT_EQ(StoredPreference(u"LoginPageEnabled"), "0");
    // Deletes of the module's tables go through the shared delete.
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateRecord,
                  {{u"function", u"DELETE"},
                   {u"table", u"currencyinfo"},
                   {u"deletelist", u"([Id]='2')"}}),
              "");
    // The function and the table were posted in another letter case and still matched. The seeded
    // rate for currency 2 does not stop the delete.
    EXPECT_EQ(Column(u"CurrencyInfo", u"Name"), "US Dollar");
}

TEST_P(RecordEditingTest, MailServerSettingsAreCheckedAndStored) {
    if (IsSkipped())
        return;
    const std::pair<Fields, const char*> refused[] = {
        {{{u"*System.Preference.SMTP.Port", u"twenty"}}, "Invalid type of entry in the field."},
        {{{u"*System.Preference.SMTP.Port", u"-25"}}, "Negative Retry  Port Number."},
        {{{u"*System.Preference.SMTP.Port", u"25"}, {u"System.Preference.SMTP.RetryHours", u"x"}},
         "Invalid type of entry in the field."},
        {{{u"*System.Preference.SMTP.Port", u"25"}, {u"System.Preference.SMTP.RetryHours", u"-1"}},
         "Negative Retry Hours."},
    };
    // Each entry is completed with the function in front and a valid server name at the end. The
    // server is the field that would be stored if one bad number did not stop the whole request.
    for (const auto& [posted, error] : refused) {
        Fields fields = posted;
        fields.insert(fields.begin(), {u"function", u"add"});
        fields.emplace_back(u"*System.Preference.SMTP.Server", u"mail.example");
        EXPECT_EQ(Run(*admin, VRecordEditing::UpdateSmtpRecord, fields), "current.vhtml");
        EXPECT_EQ(admin->Var("_error"), error);
    }
    EXPECT_EQ(StoredPreference(u"SMTP.Server"), "<none>");

    // A new company ships its retry time; "add" is for a database without any of the rows
    // (the configuration page edits them).
    EXPECT_EQ(StoredPreference(u"SMTP.RetryHours"), "24");
    // With this row left in place the add below would meet an existing setting and be refused.
    database->Exec(u"DELETE FROM SystemPreferences WHERE Name = 'SMTP.RetryHours'");
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateSmtpRecord,
                  {{u"function", u"add"},
                   {u"*System.Preference.SMTP.Port", u"25"},
                   {u"System.Preference.SMTP.RetryHours", u"1.5"},
                   {u"*System.Preference.SMTP.Server", u" mail.example "}}),
              "");
    EXPECT_EQ(StoredPreference(u"SMTP.Port"), "25");
    // Retry hours may have a fraction, unlike the whole port numbers used here.
    EXPECT_EQ(StoredPreference(u"SMTP.RetryHours"), "1.5");
    EXPECT_EQ(StoredPreference(u"SMTP.Server"), "mail.example");
    // Added twice: the rows are there already.
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateSmtpRecord,
                  {{u"function", u"add"},
                   {u"*System.Preference.SMTP.Port", u"26"},
                   {u"*System.Preference.SMTP.Server", u"other"}}),
              "current.vhtml");
    // The values 26 and "other" are dropped. The edit that follows is the way to change settings
    // that exist.
    EXPECT_EQ(admin->Var("_error"), "Record already exists.");
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateSmtpRecord,
                  {{u"function", u"edit"},
                   {u"*System.Preference.SMTP.Port", u"587"},
                   {u"*System.Preference.SMTP.Server", u"relay.example"}}),
              "");
    EXPECT_EQ(StoredPreference(u"SMTP.Port"), "587");
    // The edit did not post the retry hours, and the stored 1.5 became 0. A form that edits these
    // settings has to send the hours along to keep them.
    EXPECT_EQ(StoredPreference(u"SMTP.RetryHours"), "0");
    // Read through the context as well as from the table, so an old value still held there would
    // show.
    EXPECT_EQ(FormModuleStandIn::Narrow(context->GetSystemPreference(*db, u"SMTP.Server")),
              "relay.example");
}

TEST_P(RecordEditingTest, HierarchyRowsTakeTheirRootFromTheirParent) {
    if (IsSkipped())
        return;
    const Fields bits = {{u"Unit.UnitAssignmentAllowed", u"1"},
                         {u"Unit.Billable", u"0"},
                         {u"Unit.Disabled", u"0"},
                         {u"Unit.DisabledSetting", u"0"}};
    // Takes its fields by value, so the caller's list stays as it was while the function goes in
    // front and the flags at the end.
    auto add = [&](Fields fields) {
        fields.insert(fields.begin(), {u"function", u"add"});
        fields.insert(fields.end(), bits.begin(), bits.end());
        return Run(*admin, VRecordEditing::UpdateHierarchy, fields);
    };
    // Ids are given by the database, so rows are found by name, and each name used here must be
    // unique. A missing or doubled name fails the test and yields 0.
    auto idOf = [&](const char16_t* name) {
        VSQLRowSet rows(db, u"Unit");
        rows.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)));
        EXPECT_EQ(rows.GetRowCount(), 1);
        return rows.GetRowCount() == 1 ? rows.GetRow(0).GetField(u"Id").Value() : 0u;
    };
    // Yields 0 without failing by itself when the name is not found exactly once; the comparison
    // with a real id then fails.
    auto rootOf = [&](const char16_t* name) {
        VSQLRowSet rows(db, u"Unit");
        rows.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)));
        return rows.GetRowCount() == 1 ? rows.GetRow(0).GetField(u"RootId").Value() : 0u;
    };
    EXPECT_EQ(add({{u"*Unit.Name", u"Top"}, {u"Unit.RootId", u"999"}}), "");
    const uint32_t top = idOf(u"Top");
    // The posted root 999 is ignored: a row without a parent becomes its own root.
    EXPECT_EQ(rootOf(u"Top"), top);
    const std::u16string topText = Vantrel::Utf8ToWide(std::to_string(top).c_str()).GetText();
    EXPECT_EQ(add({{u"*Unit.Name", u"Child"}, {u"Unit.ParentId", topText}}), "");
    EXPECT_EQ(add({{u"*Unit.Name", u"Grandchild"},
                   {u"Unit.ParentId",
                    Vantrel::Utf8ToWide(std::to_string(idOf(u"Child")).c_str()).GetText()}}),
              "");
    // Grandchild's parent is Child, yet its root is Top. The root is therefore the parent's root
    // and not the parent's id; a test with two levels only could not tell these apart.
    EXPECT_EQ(rootOf(u"Grandchild"), top);

    // An edit renames but never moves a row in the tree.
    const std::u16string child =
        Vantrel::Utf8ToWide(std::to_string(idOf(u"Child")).c_str()).GetText();
    EXPECT_EQ(Run(*admin, VRecordEditing::UpdateHierarchy,
                  {{u"function", u"edit"},
                   {u"Unit.Id", child},
                   {u"*Unit.Name", u"Renamed"},
                   {u"Unit.ParentId", u""},
                   {u"Unit.RootId", u"1"}}),
              "");
    // The edit posted an empty parent and root 1, and neither changed the root.
    EXPECT_EQ(rootOf(u"Renamed"), top);

    // A parent id that matches no row throws, so no row is left pointing at a missing parent.
    EXPECT_EQ(
        Fault(*admin, VRecordEditing::UpdateHierarchy,
              {{u"function", u"add"}, {u"*Unit.Name", u"Orphan"}, {u"Unit.ParentId", u"9999"}}),
        "Parent record has been deleted.");
    EXPECT_EQ(Fault(*admin, VRecordEditing::UpdateHierarchy,
                    {{u"function", u"edit"}, {u"*Unit.Name", u"Lost"}}),
              "Record Id has not been specified.");
    EXPECT_EQ(Fault(*admin, VRecordEditing::UpdateHierarchy, {{u"*Unit.Name", u"Lost"}}),
              "Function name not supplied for module 'updatehiearchy'.");
    EXPECT_EQ(Fault(*admin, VRecordEditing::UpdateHierarchy,
                    {{u"function", u"move"}, {u"*Unit.Name", u"Lost"}}),
              "Invalid function for module 'updatehiearchy'.");
}

// The condition for a selected row travels in the name of its "select_" field, and the button
// field decides what is done with the selection.
TEST_P(RecordEditingTest, UserListSelectionsLeadToTheirPages) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Fault(*admin, VRecordEditing::SelectedRecords, {{u"select_([Id]='2')", u"1"}}),
              "Unknown selection function.");
    EXPECT_EQ(Run(*admin, VRecordEditing::SelectedRecords,
                  {{u"select_([Id]='2')", u"1"}, {u"deleteselected.x", u"3"}}),
              "");
    // The condition keeps the parentheses it was posted with and gets another pair around it. Two
    // selections are joined by "|", as in the mass edit below.
    EXPECT_EQ(admin->Var("deletelist"), "(([Id]='2'))");

    const Fields two = {
        {u"masseditselected", u"1"}, {u"select_([Id]='12')", u"1"}, {u"select_([Id]='13')", u"1"}};
    EXPECT_EQ(Run(*admin, VRecordEditing::SelectedListUserRecords, two), "admin/usermassedit");
    EXPECT_EQ(admin->Var("MassEdit.UserList"), "(([Id]='12'))|(([Id]='13'))");
    EXPECT_EQ(Run(*admin, VRecordEditing::SelectedListUserRecords,
                  {{u"masseditselected", u"1"}, {u"select_([id]='12')", u"1"}}),
              "admin/edituser");
    EXPECT_EQ(admin->Var("edit"), "1");
    // With one user selected the module opens the ordinary edit page and takes 12 out of the
    // condition, here written with a lower-case "[id]".
    EXPECT_EQ(admin->Var("UserLogin.Id"), "12");
    EXPECT_EQ(Run(*admin, VRecordEditing::SelectedListUserRecords, {{u"masseditselected", u"1"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Please select the users to edit.");
    // Only a condition on Id is accepted here; one on LastName is refused although its form is
    // otherwise the same.
    EXPECT_EQ(Fault(*admin, VRecordEditing::SelectedListUserRecords,
                    {{u"masseditselected", u"1"}, {u"select_([LastName]='Smith')", u"1"}}),
              "Unknown selection function.");
    EXPECT_EQ(Fault(*admin, VRecordEditing::SelectedListUserRecords, {}),
              "Unknown selection function.");

    // Held values live in the session only; an empty value forgets one.
    Run(*employee, VRecordEditing::HoldPageValues,
        {{u"*Filter.Name", u"Smith"}, {u"Filter.Unit", u"3"}, {u"page", u"x"}});
    // A reference to the session's own cache, so the reads after the second post see its changes.
    VUserPreferenceCache& held = employee->session->GetPreferences();
    // The "*" is not part of the key: "*Filter.Name" is held as "HoldPageValues.Filter.Name".
    EXPECT_EQ(FormModuleStandIn::Narrow(held.GetValue(String(u"HoldPageValues.Filter.Name"))),
              "Smith");
    Run(*employee, VRecordEditing::HoldPageValues, {{u"Filter.Name", u""}});
    EXPECT_EQ(FormModuleStandIn::Narrow(held.GetValue(String(u"HoldPageValues.Filter.Name"))), "");
    // The second post did not mention Filter.Unit, so the value held from the first one stays.
    EXPECT_EQ(FormModuleStandIn::Narrow(held.GetValue(String(u"HoldPageValues.Filter.Unit"))), "3");
    // A value that is not held reads as empty, so this shows that the posted "page" was not taken
    // up.
    EXPECT_EQ(FormModuleStandIn::Narrow(held.GetValue(String(u"HoldPageValues.page"))), "");
}

// TEST_P bodies run only for the parameters instantiated for their suite, so without this line
// none of the tests above would run.
INSTANTIATE_PRODUCTS(RecordEditingTest);
