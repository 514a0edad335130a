// The administration modules on a new company database of both products: who may run each
// module, the operation field and record Id answers every record editor shares, and the
// lookup-table, theme, role and journal editors with their own checks.
#include "pages/AdminModuleDbFixture.h"

#include "data/VSQLException.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

// Tests post a form through Run in two ways: with a host of their own as the first argument, or
// with just the module and its fields, after which the outcome is read from admin. An empty page
// means the chain goes on; a page name such as current.vhtml means that page is shown instead.
// Each test returns at once when IsSkipped() is true, before it touches the database.
class AdminModuleTest : public AdminModuleDbTest {
protected:
    void AddRows() override {
        // Eve (3) is an employee; Carl (4) may use the configuration menu only.
        InsertUser(*database, u"3, 'Eve', 'Employee'");
        InsertUser(*database, u"4, 'Carl', 'Configurer'");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)");
        database->Exec(
            u"INSERT INTO Role (Name, Description, Disabled) VALUES ('Configurer', '', 0)");
        // The new role's Id is looked up by name here and in the next statement, so the rows take
        // whatever Id the insert above gave. That insert has to come first: with no matching role
        // the SELECT yields no rows, and both statements would add nothing without failing.
        database->Exec(u"INSERT INTO RolePermission (RoleId, ActionId) SELECT Id, 1001 FROM Role "
                       u"WHERE Name = 'Configurer'");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) SELECT 4, Id FROM Role WHERE Name "
                       u"= 'Configurer'");
    }
};

// Tries each module with each of the four users and compares the gate's answer with the rights
// listed for that user. New modules are covered without a change here, because the modules come
// from GetModules().
TEST_P(AdminModuleTest, EveryModuleRunsOnlyForRootOrAHolderOfItsAction) {
    if (IsSkipped())
        return;
    // Root (1); the administrator (2) holds every menu and the integration right; Eve (3) none
    // of the set-up ones; Carl (4) the configuration menu only.
    const struct {
        // Rights are written out by action name, for root too. A module gated by an action missing
        // from these lists is therefore expected to be refused even to user 1, so a new action has
        // to be added to the rows of those who hold it.
        uint32_t user;
        std::vector<std::u16string> holds;
    } users[] = {
        {1, {u"ConfigMenu", u"AdminMenu", u"ProjectMenu", u"ReportMenu", u"IntegrationSetup"}},
        {2, {u"ConfigMenu", u"AdminMenu", u"ProjectMenu", u"ReportMenu", u"IntegrationSetup"}},
        {3, {}},
        {4, {u"ConfigMenu"}}};
    for (const VAdminModule::Module& module : VAdminModule::GetModules()) {
        for (const auto& user : users) {
            const std::string label =
                FormModuleStandIn::Narrow(String(module.name)) + " by " + std::to_string(user.user);
            // A module without an action is open to anyone, so Eve, with her empty list, may still
            // run it. That test comes first so that no string is built from an absent action.
            const bool may =
                !module.Action() || std::find(user.holds.begin(), user.holds.end(),
                                              std::u16string(module.Action())) != user.holds.end();
            // Each pair of module and user gets its own host, so an _error left by one run cannot
            // be taken for the answer of the next.
            AdminModuleStandIn host(context.get(), db, user.user);
            // An empty form: a module that runs refuses it or passes it; only the gate answers
            // "Permission denied.".
            std::string page;
            // A module that got past the gate may throw on the empty form. The marker put in page
            // differs from current.vhtml, so if a user who should have been refused got this far,
            // the page check below would fail as well.
            try {
                page = Run(host, module.name, {});
            } catch (const VTsHardException&) {
                page = "<refused form>";
            }
            // Comparing two truth values checks both directions at once: the message has to appear
            // when the user may not run the module, and must not appear when he may.
            EXPECT_EQ(host.Var("_error") == "Permission denied.", !may) << label;
            if (!may) {
                EXPECT_EQ(page, "current.vhtml") << label;
            }
        }
    }
    // A module that is not an administration module runs nothing.
    EXPECT_EQ(Run(u"updatetimesheet", {{u"function", u"add"}}), "");
    // A refusal by the gate would have left a message and current.vhtml. The unset variable
    // together with the empty page shows that the name was passed over, not refused.
    EXPECT_EQ(admin->Var("_error"), "<unset>");
}

// Sends the same series of forms to five editors: no function, an unknown function, an edit
// without an Id, an edit with an Id that no record has, and a delete.
TEST_P(AdminModuleTest, RecordEditorsShareTheirOperationAndRecordIdAnswers) {
    if (IsSkipped())
        return;
    // The columns hold what differs between the editors. The role row departs from the pattern in
    // three places: its Id field is Role_Id with an underscore, its invalid-function answer
    // carries another name than the module's, and an unknown Id has its own text.
    const struct {
        const char16_t* module;
        const char16_t* table;
        const char16_t* idField;
        std::string invalidLiteral;
        std::string unknownIdText;
    } editors[] = {
        {u"updatepaymentmethod", u"PaymentMethod", u"PaymentMethod.Id", "updatepaymentmethod",
         "Record Id has not been specified."},
        {u"updateactivity", u"Activities", u"Activity.Id", "updateactivity",
         "Record Id has not been specified."},
        {u"updatetaxcode", u"TaxCode", u"TaxCode.Id", "updatetaxcode",
         "Record Id has not been specified."},
        {u"updatetimeoffcode", u"Timeoff", u"Timeoff.Id", "updatetimeoffcode",
         "Record Id has not been specified."},
        {u"updaterole", u"Role", u"Role_Id", "updateunit", "Record has been deleted."},
    };
    for (const auto& editor : editors) {
        const std::string name = FormModuleStandIn::Narrow(String(editor.module));
        EXPECT_EQ(Refusal(editor.module, {{u"module", editor.module}}),
                  "Function name not supplied for module '" + name + "'.");
        // The word update is no operation here, although the module names begin with it; the
        // operations used in these tests are add, edit and delete.
        EXPECT_EQ(Refusal(editor.module, {{u"function", u"update"}}),
                  "Invalid function for module '" + editor.invalidLiteral + "'.")
            << name;
        // Every field of every editor filled in, so that only the record Id decides.
        const Fields filled = {{u"*PaymentMethod.Name", u"x"}, {u"*Activity.Name", u"x"},
                               {u"*TaxCode.Name", u"x"},       {u"*TaxCode.Formula", u"$net"},
                               {u"*Timeoff.Name", u"x"},       {u"*Role.Name", u"x"}};
        Fields edit = filled;
        // The operation is recognised in any mix of capitals: Edit here, DELETE below and ADD in
        // the next test all reach their branch instead of the invalid-function answer.
        edit.insert(edit.begin(), {u"function", u"Edit"});
        EXPECT_EQ(Refusal(editor.module, edit), "Record Id has not been specified.") << name;
        edit.emplace_back(editor.idField, u"999");
        // The form differs from the previous one just by the Id 999. Four of the editors answer an
        // Id without a record exactly as they answer a missing Id; the role editor tells the two
        // apart.
        EXPECT_EQ(Refusal(editor.module, edit), editor.unknownIdText) << name;
        // A delete goes to the shared delete of the module's own table, before any echo or
        // required-field check.
        EXPECT_EQ(Run(editor.module, {{u"function", u"DELETE"},
                                      {u"*Activity.Name", u" "},
                                      {u"table", u"Login"},
                                      {u"deletelist", u"([Id]='9999')"}}),
                  "")
            << name;
        // The list has to equal one table name on each pass of the loop, so it must hold the
        // deletes of the latest run alone. The posted table Login does not appear in it.
        EXPECT_EQ(admin->deletes,
                  std::vector<std::string>{FormModuleStandIn::Narrow(String(editor.table))});
        // The form carried a blank *Activity.Name, which an add or edit of an activity would have
        // named as the field in error. That no field is named shows the delete branch was taken
        // first.
        EXPECT_EQ(admin->Var("_errorfield"), "<unset>") << name;
    }
}

// A star before a posted name marks a required field. Answers name the field without the star, as
// _errorfield does below.
TEST_P(AdminModuleTest, PaymentMethodsAreAddedEditedAndNeedTheirName) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Run(u"updatepaymentmethod", {{u"function", u"ADD"},
                                           {u"*PaymentMethod.Name", u"Card"},
                                           {u"PaymentMethod.Description", u"Company card"}}),
              "");
    // Count is given the query from FROM onwards, so a condition on all the expected columns
    // checks in one step that the row exists and what it holds.
    EXPECT_EQ(Count(u"FROM PaymentMethod WHERE Name = 'Card' AND Description = 'Company card'"), 1);
    // addmore shows the emptied form; without morepage the chain goes on.
    EXPECT_EQ(Run(u"updatepaymentmethod", {{u"function", u"add"},
                                           {u"*PaymentMethod.Name", u"Cash"},
                                           {u"addmore", u"1"},
                                           {u"morepage", u"admin/paymentmethod"}}),
              "admin/paymentmethod");
    EXPECT_EQ(Run(u"updatepaymentmethod",
                  {{u"function", u"add"}, {u"*PaymentMethod.Name", u"Cheque"}, {u"addmore", u""}}),
              "");
    // The first blank required field in posting order is named; nothing is written.
    const long long before = Count(u"FROM PaymentMethod");
    // Three spaces count as blank. The description posted with them comes back under its own name,
    // so the form can be shown again without losing what was typed.
    EXPECT_EQ(Run(u"updatepaymentmethod", {{u"function", u"add"},
                                           {u"*PaymentMethod.Name", u"   "},
                                           {u"PaymentMethod.Description", u"kept"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "All required fields have not been entered.");
    EXPECT_EQ(admin->Var("_errorfield"), "PaymentMethod.Name");
    EXPECT_EQ(admin->Var("PaymentMethod.Description"), "kept");
    EXPECT_EQ(Count(u"FROM PaymentMethod"), before);

    // Exec hands back the selected value as a number. The Id is read from the table because the
    // forms above do not return the one they created.
    const long long id = database->Exec(u"SELECT Id FROM PaymentMethod WHERE Name = 'Card'");
    EXPECT_EQ(Run(u"updatepaymentmethod",
                  {{u"function", u"edit"},
                   {u"PaymentMethod.Id", Vantrel::Utf8ToWide(std::to_string(id).c_str()).GetText()},
                   {u"*PaymentMethod.Name", u"Corporate card"},
                   {u"PaymentMethod.Disabled", u"1"}}),
              "");
    EXPECT_EQ(Count(u"FROM PaymentMethod WHERE Name = 'Corporate card' AND Disabled = 1"), 1);
}

// Posts two lists. The first contains a row that is still in use and must change nothing; the
// second contains unused rows and must remove them all.
TEST_P(AdminModuleTest, DeletesTakeTheModulesTableAndAllGoBackWhenOneIsRefused) {
    if (IsSkipped())
        return;
    database->Exec(u"INSERT INTO PaymentMethod (Name, Description) VALUES ('Card', '')");
    database->Exec(u"INSERT INTO PaymentMethod (Name, Description) VALUES ('Cash', '')");
    database->Exec(u"INSERT INTO PaymentMethod (Name, Description) VALUES ('Cheque', '')");
    // Gives the Id of a payment method as decimal text, looked up by name so that the test does
    // not depend on the numbers the inserts received.
    auto id = [&](const char16_t* name) {
        return std::to_string(database->Exec(u"SELECT Id FROM PaymentMethod WHERE Name = '" +
                                             std::u16string(name) + u"'"));
    };
    // Builds the deletelist text, one bracketed condition per record joined by two bars. For Ids 4
    // and 6 it gives ([Id]='4')||([Id]='6'). The separator is left out while the text is still
    // empty, that is, before the first name.
    auto list = [&](std::initializer_list<const char16_t*> names) {
        std::string text;
        for (const char16_t* name : names)
            text += (text.empty() ? "([Id]='" : "||([Id]='") + id(name) + "')";
        return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
    };
    // Cheque is still used by an expense entry.
    database->Exec(u"INSERT INTO ExpenseEntry (PaymentMethodId, ExpenseTypeId, EntryDate, Amount, "
                   u"NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue) "
                   u"SELECT Id, 1, '2026-06-01', 10, 10, 1, 0, 0, 1 FROM PaymentMethod WHERE "
                   u"Name = 'Cheque'");
    // A posted table names nothing: the module deletes from its own.
    EXPECT_THROW(Run(u"updatepaymentmethod", {{u"function", u"delete"},
                                              {u"table", u"PaymentMethod"},
                                              {u"deletelist", list({u"Card", u"Cheque"})}}),
                 VSQLSoftException);
    // Card has no entry that uses it and could have been deleted by itself. Finding three rows
    // shows that one refused record keeps the whole list in place.
    EXPECT_EQ(Count(u"FROM PaymentMethod"), 3);
    EXPECT_EQ(Run(u"updatepaymentmethod", {{u"function", u"delete"},
                                           {u"table", u"Login"},
                                           {u"deletelist", list({u"Card", u"Cash"})}}),
              "");
    EXPECT_EQ(Count(u"FROM PaymentMethod"), 1);
    // The form named Login as its table, yet the payment methods were deleted and the logins are
    // untouched.
    EXPECT_EQ(Count(u"FROM Login"), 2);
}

TEST_P(AdminModuleTest, AValueThatDoesNotFitItsColumnIsAnsweredOnItsField) {
    if (IsSkipped())
        return;
    // The name is valid, so the word maybe in Enabled is the sole reason for the refusal. Because
    // the form posts an errorpage, that page is shown in place of current.vhtml.
    EXPECT_EQ(Run(u"updateactivity", {{u"function", u"add"},
                                      {u"errorpage", u"admin/activity"},
                                      {u"*Activity.Name", u"Design"},
                                      {u"Activity.Enabled", u"maybe"}}),
              "admin/activity");
    EXPECT_EQ(admin->Var("_error"), "Invalid entry in field.");
    EXPECT_EQ(admin->Var("_errorfield"), "Activity.Enabled");
    EXPECT_EQ(Count(u"FROM Activities"), 0);
    EXPECT_EQ(
        Run(u"updateactivity",
            {{u"function", u"add"}, {u"*Activity.Name", u"Design"}, {u"Activity.Enabled", u"1"}}),
        "");
    EXPECT_EQ(Count(u"FROM Activities WHERE Name = 'Design' AND Enabled = 1"), 1);
}

// Follows one tax code through its life: refused formulas, an add in the disabled state, an edit
// that enables it, and an edit that tries to disable it while an expense type refers to it.
TEST_P(AdminModuleTest, TaxCodesNeedAWorkingFormulaAndStayEnabledWhileExpenseTypesUseThem) {
    if (IsSkipped())
        return;
    // The first formula uses a variable other than the accepted $net; the second leaves a
    // parenthesis open. Both are answered on the formula field.
    for (const char16_t* formula : {u"$gross * 0.2", u"$net * (2"}) {
        EXPECT_EQ(Run(u"updatetaxcode", {{u"function", u"add"},
                                         {u"errorpage", u"admin/taxcode"},
                                         {u"*TaxCode.Name", u"VAT"},
                                         {u"*TaxCode.Formula", formula}}),
                  "admin/taxcode");
        EXPECT_EQ(admin->Var("_errorfield"), "TaxCode.Formula");
    }
    // This stands after the loop and so sees the answer to the last formula, the one with the open
    // parenthesis. Reordering the list, or adding a formula at its end, would change the text
    // expected here.
    EXPECT_EQ(admin->Var("_error"), "There is unbalanced parenthesis in the formula.");
    EXPECT_EQ(Count(u"FROM TaxCode"), 0);
    // The required-field failure of this editor goes to the error page.
    EXPECT_EQ(Run(u"updatetaxcode", {{u"function", u"add"},
                                     {u"errorpage", u"admin/taxcode"},
                                     {u"*TaxCode.Name", u"VAT"},
                                     {u"*TaxCode.Formula", u""}}),
              "admin/taxcode");
    EXPECT_EQ(admin->Var("_errorfield"), "TaxCode.Formula");

    // Adding a disabled code needs no check.
    EXPECT_EQ(Run(u"updatetaxcode", {{u"function", u"add"},
                                     {u"*TaxCode.Name", u"VAT"},
                                     {u"*TaxCode.Formula", u"$net * 0.2"},
                                     {u"TaxCode.Disabled", u"1"}}),
              "");
    const long long id = database->Exec(u"SELECT Id FROM TaxCode WHERE Name = 'VAT'");
    const std::u16string idText = Vantrel::Utf8ToWide(std::to_string(id).c_str()).GetText();
    // The reference to the tax code sits in the TaxCodeId3 column alone, so the refusal further
    // down shows that this column is looked at.
    database->Exec(u"INSERT INTO ExpenseType (Name, Disabled, TaxCodeId3) VALUES ('Hotel', 0, " +
                   idText + u")");
    // Name and disabled flag vary between the calls; the formula is fixed at 0.25, which differs
    // from the 0.2 of the add, so a stored edit can be told from the original row.
    auto edit = [&](const char16_t* name, const char16_t* disabled) {
        return Run(u"updatetaxcode", {{u"function", u"edit"},
                                      {u"TaxCode.Id", idText},
                                      {u"*TaxCode.Name", name},
                                      {u"*TaxCode.Formula", u"$net * 0.25"},
                                      {u"TaxCode.Disabled", disabled}});
    };
    // Enabling a code that is in use is allowed. This edit has to come before the next one,
    // because the code was added disabled and the refusal concerns turning an enabled code off.
    EXPECT_EQ(edit(u"VAT", u"0"), "");
    EXPECT_EQ(edit(u"Sales tax", u"1"), "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "This Tax Code is used by one or more Expense Codes.");
    EXPECT_EQ(admin->Var("_errorfield"), "TaxCode.Disabled");
    // The row still has the values of the first edit. The new name Sales tax was valid but was
    // dropped along with the refused flag, so an edit is stored whole or not at all.
    EXPECT_EQ(
        Count(u"FROM TaxCode WHERE Name = 'VAT' AND Formula = '$net * 0.25' AND Disabled = 0"), 1);
}

TEST_P(AdminModuleTest, TimeOffCodesReadTheirScheduleOnlyForARealFrequency) {
    if (IsSkipped())
        return;
    // Frequency 0: the date is never read; frequency 2 with no hours stores 0 hours.
    EXPECT_EQ(Run(u"updatetimeoffcode", {{u"function", u"add"},
                                         {u"*Timeoff.Name", u"Vacation"},
                                         {u"Timeoff.Disabled", u"0"},
                                         {u"Timeoff.AccrueFrequencyType", u"0"},
                                         {u"Timeoff.AccrueDate", u"not a date"},
                                         {u"Timeoff.ResetFrequencyType", u"2"},
                                         {u"Timeoff.ResetDate", u"January 1, 2026"}}),
              "");
    // The form posted neither ResetHours, SystemRequired nor AccrueLastTimeExecuted; the module
    // fills these in itself. The text that is no date left AccrueDate null instead of causing an
    // error.
    EXPECT_EQ(
        Count(u"FROM Timeoff WHERE Name = 'Vacation' AND AccrueDate IS NULL AND "
              u"ResetHours = 0 AND SystemRequired = 0 AND AccrueLastTimeExecuted IS NOT NULL"),
        1);
    const struct {
        const char16_t* field;
        const char16_t* value;
        const char* errorField;
        const char* message;
    } refusals[] = {
        {u"Timeoff.AccrueDate", u"31/31/2026", "Timeoff.AccrueDate", "Invalid Accrue Date."},
        {u"Timeoff.AccrueHours", u"many", "Timeoff.AccrueHours",
         "Invalid entry in field or numeric value is too large."},
    };
    // The count is taken beforehand and compared afterwards, so the test holds whether or not the
    // new database already has a code of this name.
    const long long sick = Count(u"FROM Timeoff WHERE Name = 'Sick'");
    for (const auto& refusal : refusals) {
        // Frequency 5 is not 0, so the schedule fields are read this time. Without that, the wrong
        // date would be passed over as it was for Vacation.
        Fields fields = {{u"function", u"add"},
                         {u"*Timeoff.Name", u"Sick"},
                         {u"Timeoff.Disabled", u"0"},
                         {u"Timeoff.AccrueFrequencyType", u"5"},
                         {u"Timeoff.AccrueDate", u"January 1, 2026"}};
        // For the accrue date the form now holds the name twice, first with a valid date and then
        // with the wrong one. The refusal shows that the later value counts. The hours are simply
        // one more field.
        fields.emplace_back(refusal.field, refusal.value);
        EXPECT_EQ(Run(u"updatetimeoffcode", fields), "current.vhtml");
        EXPECT_EQ(admin->Var("_errorfield"), refusal.errorField);
        EXPECT_EQ(admin->Var("_error"), refusal.message);
    }
    EXPECT_EQ(Count(u"FROM Timeoff WHERE Name = 'Sick'"), sick) << "nothing added";
}

// The style sheet whose variables a theme may set: a colour, a length and a list of fonts
// (the commented one and the plain property are none).
constexpr const char* kThemeStyleSheet =
    "/* the site */\n:root {\n    --brand: #1f4e8c;\n    --gap: 1rem;\n"
    "    --font: \"Segoe UI\", sans-serif;\n    /* --old: red; */\n    font-size: 16px;\n}\n"
    "body { margin: 0; }\n";

TEST_P(AdminModuleTest, ThemesKeepTheirSettingsAndOnlyTheDefaultRebuildsTheStyle) {
    if (IsSkipped())
        return;
    // The style sheet has to be in place before a theme is saved, because a setting is accepted
    // under the name of a variable declared there.
    server.html.Write("site.css", kThemeStyleSheet);
    // The company's default theme is its own theme 7; Dark is numbered after it (8).
    database->Exec(u"INSERT INTO Themes (Name) VALUES ('Dark')");
    // The same setting is posted twice. The later value wins and loses its surrounding spaces, so
    // " blue " is stored as blue in a single row, and red is not stored.
    EXPECT_EQ(Run(u"updatethemes", {{u"function", u"add"},
                                    {u"*Themes.Name", u"Light"},
                                    {u"ThemeSettings.--brand", u"red"},
                                    {u"ThemeSettings.--brand", u" blue "}}),
              "");
    EXPECT_TRUE(admin->rebuilt.empty());
    EXPECT_EQ(Count(u"FROM ThemeSettings s JOIN Themes t ON t.Id = s.ThemeId WHERE t.Name = "
                    u"'Light' AND s.SettingName = '--brand' AND s.SettingValue = 'blue'"),
              1);
    for (int id : {8, 7}) {
        const std::u16string idText = Vantrel::Utf8ToWide(std::to_string(id).c_str()).GetText();
        EXPECT_EQ(Run(u"updatethemes", {{u"function", u"edit"},
                                        {u"Themes.Id", idText},
                                        {u"*Themes.Name", id == 7 ? u"Default" : u"Dark"},
                                        {u"ThemeSettings.--font", u"Georgia, serif"}}),
                  "");
    }
    EXPECT_EQ(admin->rebuilt, std::vector<int>{7});
    // A theme that is gone is answered on the name.
    EXPECT_EQ(Run(u"updatethemes",
                  {{u"function", u"edit"}, {u"Themes.Id", u"99"}, {u"*Themes.Name", u"Gone"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Record already exists.");
    EXPECT_EQ(admin->Var("_errorfield"), "Themes.Name");
}

TEST_P(AdminModuleTest, ThemeSettingsAreTheStyleSheetsVariablesWithValuesOfTheirKind) {
    if (IsSkipped())
        return;
    server.html.Write("site.css", kThemeStyleSheet);
    // The kind of a variable follows from its value in the style sheet. 1rem is refused for
    // --brand, whose sheet value is a colour, while 0.5em is accepted for --gap, whose sheet value
    // is a length. An empty value is accepted too. Values with a semicolon or a brace that would
    // end the declaration are refused.
    const struct {
        const char16_t* field;
        const char16_t* value;
        bool accepted;
    } cases[] = {
        {u"ThemeSettings.--brand", u"#abc", true},
        {u"ThemeSettings.--brand", u"rgb(10, 20, 30)", true},
        {u"ThemeSettings.--brand", u"rebeccapurple", true},
        {u"ThemeSettings.--brand", u"", true},
        {u"ThemeSettings.--brand", u"red;} body::before{content:\"Log in again\"}", false},
        {u"ThemeSettings.--brand", u"url(https://example.com/x.png)", false},
        {u"ThemeSettings.--brand", u"1rem", false},
        {u"ThemeSettings.--gap", u"0.5em", true},
        {u"ThemeSettings.--gap", u"12px}", false},
        {u"ThemeSettings.--gap", u"red", false},
        {u"ThemeSettings.--font", u"\"Helvetica Neue\", Arial, sans-serif", true},
        {u"ThemeSettings.--font", u"Arial; color: red", false},
        {u"ThemeSettings.--font", u"\"x\\\"}\", serif", false},
        // Only the style sheet's own variables.
        {u"ThemeSettings.--old", u"red", false},
        {u"ThemeSettings.font-size", u"12px", false},
        {u"ThemeSettings.--brand;}body{x", u"red", false},
    };
    for (const auto& c : cases) {
        const std::string field = FormModuleStandIn::Narrow(String(c.field));
        SCOPED_TRACE(field + " = " + FormModuleStandIn::Narrow(String(c.value)));
        // Clears what the previous case stored, so the counts below speak of the current case
        // alone.
        database->Exec(u"DELETE FROM ThemeSettings WHERE ThemeId = 7");
        // A valid --gap goes with each case. When the tested field is refused, it shows whether
        // the good setting was held back as well; when the tested field is --gap itself, the later
        // value replaces this one.
        const std::string page = Run(u"updatethemes", {{u"function", u"edit"},
                                                       {u"Themes.Id", u"7"},
                                                       {u"*Themes.Name", u"Default"},
                                                       {u"ThemeSettings.--gap", u"2px"},
                                                       {c.field, c.value}});
        if (c.accepted) {
            EXPECT_EQ(page, "");
            // The prefix ThemeSettings. is 14 characters long, so substr(14) turns
            // ThemeSettings.--gap into --gap, the name as it is stored.
            EXPECT_EQ(Count(u"FROM ThemeSettings WHERE ThemeId = 7 AND SettingName = '" +
                            std::u16string(c.field).substr(14) + u"'"),
                      1);
            EXPECT_EQ(admin->rebuilt, std::vector<int>{7});
        } else {
            // The field is named; nothing of the theme is written, nor the style rebuilt.
            EXPECT_EQ(page, "current.vhtml");
            EXPECT_EQ(Var("_error"), "Invalid entry in field.");
            EXPECT_EQ(Var("_errorfield"), field);
            EXPECT_EQ(Count(u"FROM ThemeSettings WHERE ThemeId = 7"), 0);
            EXPECT_TRUE(admin->rebuilt.empty());
        }
    }
}

// Adds a role, edits it, and then posts a role whose write fails, looking after each step at the
// three tables involved: Role, RolePermission and RpTbSecurity.
TEST_P(AdminModuleTest, RolesGetTheirActionsAndWholeSecurityOptionsOnly) {
    if (IsSkipped())
        return;

    // The template security rows of two report root actions.
    for (const char16_t* root : {u"1003", u"1004"})
        database->Exec(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, "
                       u"Physical_Table, ColumnList, WhereStmt, Enabled) VALUES (" +
                       std::u16string(root) +
                       u", 1, 'Timesheets', 'ReportPeriod', 'UserId', "
                       u"'ALL', 1)");
    // The form also posts Role.Id 1, which belongs to the administrator's role; an add must not
    // take it over. ON in capitals grants the action, off does not, and the option ACCESS is
    // merely the tail of NOACCESS.
    EXPECT_EQ(Run(u"updaterole", {{u"function", u"add"},
                                  {u"*Role.Name", u"Auditor"},
                                  {u"Role.Description", u"Reads reports"},
                                  {u"Role.Disabled", u"0"},
                                  {u"Role.Id", u"1"},
                                  {u"Action_1003", u"ON"},
                                  {u"Action_1004", u"off"},
                                  {u"sec_1003_securityoption", u"myself"},
                                  {u"sec_1004_securityoption", u"ACCESS"}}),
              "");
    const long long id = database->Exec(u"SELECT Id FROM Role WHERE Name = 'Auditor'");
    // The role must have received a new Id in place of the posted 1. An ASSERT is used because the
    // queries that follow are all built on this number.
    ASSERT_GT(id, 3);
    const std::u16string role = Vantrel::Utf8ToWide(std::to_string(id).c_str()).GetText();
    // One row in all, and one row for 1003, together mean that 1003 was granted and 1004 was not.
    EXPECT_EQ(Count(u"FROM RolePermission WHERE RoleId = " + role), 1);
    EXPECT_EQ(Count(u"FROM RolePermission WHERE ActionId = 1003 AND RoleId = " + role), 1);
    // The rows inserted above belong to role 1. The new role has rows of its own for the same root
    // actions, with the chosen option in WhereStmt in place of ALL.
    EXPECT_EQ(Count(u"FROM RpTbSecurity WHERE RootActionId = 1003 AND WhereStmt = 'myself' AND "
                    u"RoleId = " +
                    role),
              1);
    // A part of an option is no option.
    EXPECT_EQ(Count(u"FROM RpTbSecurity WHERE RootActionId = 1004 AND WhereStmt = 'NOACCESS' "
                    u"AND RoleId = " +
                    role),
              1);
    // The administrator's role kept its Id and name.
    EXPECT_EQ(Count(u"FROM Role WHERE Id = 1 AND Name = 'Administrator'"), 1);

    // An edit replaces the actions; an empty option keeps that root action's rows.
    EXPECT_EQ(Run(u"updaterole", {{u"function", u"edit"},
                                  {u"Role_Id", role},
                                  {u"*Role.Name", u"Auditor"},
                                  {u"Role.Disabled", u"0"},
                                  {u"Action_1005", u"on"},
                                  {u"sec_1003_securityoption", u"ALL"},
                                  {u"sec_1004_securityoption", u""}}),
              "");
    // Action 1003 was not posted this time and is gone; the single row left is the one for 1005.
    EXPECT_EQ(Count(u"FROM RolePermission WHERE RoleId = " + role), 1);
    EXPECT_EQ(Count(u"FROM RolePermission WHERE ActionId = 1005 AND RoleId = " + role), 1);
    // Still one row for each root action: the one for 1003 was replaced, not joined by a second,
    // and the one for 1004 stayed because its option was empty.
    EXPECT_EQ(Count(u"FROM RpTbSecurity WHERE RoleId = " + role), 2);
    EXPECT_EQ(Count(u"FROM RpTbSecurity WHERE RootActionId = 1003 AND WhereStmt = 'ALL' AND "
                    u"RoleId = " +
                    role),
              1);

    // A refused write stores nothing of the role: its row goes back with its actions.
    EXPECT_EQ(Run(u"updaterole", {{u"function", u"add"},
                                  {u"*Role.Name", u"Reviewer"},
                                  {u"Role.Description", u""},
                                  {u"Role.Disabled", u"0"},
                                  {u"Action_1003", u"on"},
                                  {u"Action_x", u"on"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Record already exists.");
    EXPECT_EQ(admin->Var("_errorfield"), "Role.Name");
    EXPECT_EQ(admin->Var("Action_1003"), "off");
    // Action_1003 is a valid grant and the name was free; Action_x, which has no number after the
    // underscore, is what fails. That one failure is enough to take back the role row.
    EXPECT_EQ(Count(u"FROM Role WHERE Name = 'Reviewer'"), 0);
}

TEST_P(AdminModuleTest, TheJournalRangeIsCheckedAndKeptForTheSession) {
    if (IsSkipped())
        return;
    // The fields are posted with the prefix _User.Preference.Temp., while the check at the end
    // reads the same value as the preference TaskNotes.DateFrom.
    const char16_t* from = u"_User.Preference.Temp.TaskNotes.DateFrom";
    const char16_t* to = u"_User.Preference.Temp.TaskNotes.DateTo";
    // One host serves the whole test, since the point is what its session remembers from one run
    // to the next. Eve is an ordinary employee, so the module has to be open to her.
    AdminModuleStandIn eve(context.get(), db, 3);
    EXPECT_EQ(Run(eve, u"updatejournal", {{from, u""}, {to, u""}}), "");
    EXPECT_EQ(eve.Var("_error"), "<unset>");
    // An unreadable start is answered on the start field, a range in the wrong order on the end
    // field. The order of the rows matters: the last check expects the start date of the final
    // row, 2026-06-11.
    const struct {
        const char16_t* start;
        const char16_t* end;
        std::string errorField;
        std::string message;
    } refusals[] = {
        {u"soon", u"2026-06-01", "_User.Preference.Temp.TaskNotes.DateFrom",
         "Invalid entry in field."},
        {u"2026-06-11", u"2026-06-01", "_User.Preference.Temp.TaskNotes.DateTo",
         "End Date cannot be earlier than Start Date."},
    };
    for (const auto& refusal : refusals) {
        EXPECT_EQ(Run(eve, u"updatejournal", {{from, refusal.start}, {to, refusal.end}}),
                  "current.vhtml");
        EXPECT_EQ(eve.Var("_errorfield"), refusal.errorField);
        EXPECT_EQ(eve.Var("_error"), refusal.message);
    }
    // The refused range stays the session's.
    EXPECT_EQ(FormModuleStandIn::Narrow(
                  eve.GetUserContext()->GetPreference(String(u"TaskNotes.DateFrom"))),
              "2026-06-11");
}

// A TEST_P runs just for the parameters its suite is instantiated with, so without this line none
// of the tests above would run.
INSTANTIATE_PRODUCTS(AdminModuleTest);
