// Quick add of users on both products, run by the administrator through a stand-in page worker
// with the clock on 2024-05-10: the checks of each row and of the rows against each other
// (nothing created), the users created from the used rows with their logins, dates, hours and
// rates, and one failing row that takes the whole request back, with no welcome e-mail.
#include "pages/UserPeriodsFixture.h"

#include "pages/host/VAdminModule.h"

using Vantrel::String;

namespace {

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// A row's fields: column names (without the row number) and values.
using RowValues = std::vector<std::pair<std::string, std::string>>;

} // namespace

class UserQuickAddTest : public UserPeriodsTest {
protected:
    // The posted form: the fields of each row under its number, each with an empty ".Init".
    std::string Run(const std::vector<std::pair<int, RowValues>>& rows, Fields more = {}) {
        Fields fields = {{u"nextpage", u"admin/users"}, {u"errorpage", u"admin/userquickadd"}};
        for (const auto& [row, values] : rows)
            for (const auto& [column, value] : values) {
                const std::u16string name = Wide(column + std::to_string(row));
                fields.push_back({name, Wide(value)});
                fields.push_back({name + u".Init", u""});
            }
        fields.insert(fields.end(), more.begin(), more.end());
        admin->Post(fields);
        return FormModuleStandIn::Narrow(
            VAdminModule::Run(*admin, *VAdminModule::FindModule(String(u"userquickadd"))));
    }
    static RowValues Person(const std::string& first, const std::string& last,
                            const std::string& login, RowValues more = {}) {
        RowValues values = {{"User.FirstName", first},
                            {"User.LastName", last},
                            {"User.LoginName", login},
                            {"User.Password", "Secret-" + login},
                            {"User.HoursPerDay", "8"}};
        values.insert(values.end(), more.begin(), more.end());
        return values;
    }
    long long Users() { return database->Exec(u"SELECT COUNT(*) FROM UserInfo"); }
    uint32_t UserIdOf(const char16_t* loginName) {
        VSQLRowSet rows(db, u"Login");
        rows.Select(WhereEqual(u"LoginName", VSQLChar::VSQLCharFromValue(loginName)));
        return rows.GetRowCount() == 1
                   ? static_cast<uint32_t>(rows.GetRow(0).GetField(u"UserId").Value())
                   : 0;
    }
    std::string Error() { return admin->Var("_error") + " @" + admin->Var("_errorfield"); }
};

TEST_P(UserQuickAddTest, RowChecksRefuseTheWholeForm) {
    if (IsSkipped())
        return;
    struct Case {
        std::vector<std::pair<int, RowValues>> rows;
        const char* error;
    };
    const Case cases[] = {
        // Login names that differ only in letter case.
        {{{0, Person("Ann", "Able", "ann")}, {2, Person("Bob", "Baker", "ANN")}},
         "Users cannot have the same Login Name @User.LoginName2"},
        // The names are joined without separator: "Ann"+"Able" and "An"+"nAble" collide.
        {{{0, Person("Ann", "Able", "ann")}, {3, Person("An", "nAble", "an")}},
         "A user may not have both the same First and Last name as another user. @User.LastName3"},
        {{{1, Person("Ann", "", "ann")}}, "Last Name cannot be empty. @User.LastName1"},
        {{{1, Person("Ann", " Able", "ann")}},
         "Last Name cannot have leading or trailing spaces. @User.LastName1"},
        {{{0, Person("Tess", "Test", "tess2")}},
         "A user with the same First Name and Last Name already exists. @User.LastName0"},
        {{{0, Person("Ann", "Able", "")}}, "Login Name cannot be empty. @User.LoginName0"},
        {{{0, Person("Ann", "Able", "TESS")}}, "Login Name is already in use. @User.LoginName0"},
        {{{0, Person("Ann", "Able", "ann", {{"User.Password", "12345"}})}},
         "Password must be at least 6 characters. @User.Password0"},
        {{{0, Person("Ann", "Able", "annabel", {{"User.Password", "ANNABEL"}})}},
         "Password cannot be the same as Login Name. @User.Password0"},
        {{{0, Person("Ann", "Able", "ann", {{"User.Password", " Secret-1"}})}},
         "Password cannot have leading or trailing spaces. @User.Password0"},
        {{{0, Person("Ann", "Able", "ann",
                     {{"User.Athentication", "1"}, {"User.Password", " \\\\ "}})}},
         "Domain cannot be empty. @User.Password0"},
        {{{0, Person("Ann", "Able", "ann", {{"User.StartDate", "soon"}})}},
         "Invalid entry in field. @User.StartDate0"},
        {{{0, Person("Ann", "Able", "ann",
                     {{"User.StartDate", "2024-06-01"}, {"User.EndDate", "2024-05-31"}})}},
         "End Date cannot be earlier than Start Date. @User.EndDate0"},
        {{{0, Person("Ann", "Able", "ann", {{"User.HoursPerDay", "24.5"}})}},
         "Hours per day must be between 1 and 24. @User.HoursPerDay0"},
        {{{0, Person("Ann", "Able", "ann", {{"User.HoursPerDay", "eight"}})}},
         "Invalid entry in field. @User.HoursPerDay0"},
        // A supervisor who is nobody.
        {{{0, Person("Ann", "Able", "ann", {{"User.Supervisor", "999"}})}},
         "Invalid entry in field. @User.Supervisor0"},
        {{{0, Person("Ann", "Able", "ann", {{"User.Supervisor", "-1"}})}},
         "Invalid entry in field. @User.Supervisor0"},
        // Rates below zero or beyond the bound of amounts.
        {{{0, Person("Ann", "Able", "ann",
                     {{"User.HourlyCostValue", "-10"}, {"User.HourlyCostCurrency", "1"}})}},
         "Invalid entry in field. @User.HourlyCostValue0"},
        {{{0,
           Person("Ann", "Able", "ann",
                  {{"User.HourlyCostValue", "1000000000.01"}, {"User.HourlyCostCurrency", "1"}})}},
         "Invalid entry in field. @User.HourlyCostValue0"},
        {{{0, Person("Ann", "Able", "ann",
                     {{"User.HourlyPayrollValue", "99999999999999"},
                      {"User.HourlyPayrollCurrency", "1"}})}},
         "Invalid entry in field. @User.HourlyPayrollValue0"},
        {{{0, Person("Ann", "Able", "ann",
                     {{"User.HourlyPayrollValue", "-0.01"}, {"User.HourlyPayrollCurrency", "1"}})}},
         "Invalid entry in field. @User.HourlyPayrollValue0"},
        {{{0, Person("Ann", "Able", "ann", {{"User.HourlyCostValue", "25"}})}},
         "Invalid Currency @User.HourlyCostCurrency0"},
        {{{0, Person("Ann", "Able", "ann",
                     {{"User.HourlyPayrollValue", "lots"}, {"User.HourlyPayrollCurrency", "1"}})}},
         "Invalid entry in field. @User.HourlyPayrollValue0"},
    };
    const long long before = Users();
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.rows), "admin/userquickadd") << c.error;
        EXPECT_EQ(Error(), c.error);
        EXPECT_EQ(Users(), before) << c.error;
    }
    EXPECT_TRUE(admin->notifications.empty());
    // A typed password is never shown again.
    EXPECT_EQ(admin->Var("User.Password0"), "");
}

TEST_P(UserQuickAddTest, UsedRowsBecomeUsersAndAreMailedAfterTheCommit) {
    if (IsSkipped())
        return;
    const long long before = Users();
    // Row 1 is as it was shown; rows 0, 4 and 9 are used.
    const std::string page =
        Run({{0, Person("Ann", "Able", "ann",
                        {{"User.Email", "ann@example.com"},
                         {"User.EmployeeId", "E-7"},
                         {"User.Password", "Secret"},
                         {"User.HourlyCostValue", "1,250.50"},
                         {"User.HourlyCostCurrency", "2"}})},
             {1, {{"User.FirstName", ""}}},
             {4, Person("Dora", "Domain", "dora",
                        {{"User.Athentication", "1"},
                         {"User.Password", "\\\\corp"},
                         {"User.StartDate", "2024-01-15"},
                         {"User.Supervisor", std::to_string(userId.Value())}})},
             {9, Person("Nina", "Nine", "nina", {{"User.HoursPerDay", "24"}})}});
    EXPECT_EQ(page, "admin/users") << Error();
    EXPECT_EQ(admin->Var("_error"), "<unset>");
    EXPECT_EQ(Users(), before + 3);

    const uint32_t ann = UserIdOf(u"ann");
    const uint32_t dora = UserIdOf(u"dora");
    const uint32_t nina = UserIdOf(u"nina");
    ASSERT_TRUE(ann && dora && nina);
    VBLUser annUser(db, VSQLReference::VSQLReferenceFromValue(ann));
    EXPECT_EQ(FormModuleStandIn::Narrow(annUser.GetExternalId()), "E-7");
    EXPECT_FALSE(annUser.IsDomainLogin());
    // Employment from today without end, unless the row gives a start.
    EXPECT_EQ(Iso(annUser.GetDateRange().GetStartDate()), "2024-05-10");
    EXPECT_EQ(Iso(annUser.GetDateRange().GetEndDate()), "2100-01-01");
    VBLRateHistory cost = annUser.GetCostHistoricalRateSet();
    ASSERT_EQ(cost.GetCount(), 1u);
    EXPECT_EQ(cost.GetAt(0).GetRate().GetAmount().ValueNumeric().Value(), 1250.5);

    VBLUser doraUser(db, VSQLReference::VSQLReferenceFromValue(dora));
    EXPECT_TRUE(doraUser.IsDomainLogin());
    EXPECT_EQ(FormModuleStandIn::Narrow(doraUser.GetDomain()), "CORP");
    EXPECT_EQ(Iso(doraUser.GetDateRange().GetStartDate()), "2024-01-15");
    EXPECT_EQ(doraUser.GetSupervisor().GetIdValue(), userId.Value());
    EXPECT_EQ(VBLUser(db, VSQLReference::VSQLReferenceFromValue(nina)).GetHoursPerDay(), 24.0);

    // One welcome e-mail per user, in row order, telling the typed password.
    ASSERT_EQ(admin->notifications.size(), 3u);
    EXPECT_EQ(admin->notifications[0].userId, ann);
    EXPECT_EQ(admin->notifications[0].type, 16);
    EXPECT_EQ(admin->notifications[1].userId, dora);
    EXPECT_EQ(admin->notifications[2].userId, nina);
}

TEST_P(UserQuickAddTest, RatesFromZeroUpToTheBoundAreStored) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Run({{0, Person("Ann", "Able", "ann",
                              {{"User.HourlyCostValue", "0"},
                               {"User.HourlyCostCurrency", "1"},
                               {"User.HourlyPayrollValue", "1000000000"},
                               {"User.HourlyPayrollCurrency", "1"}})}}),
              "admin/users")
        << Error();
    VBLUser ann(db, VSQLReference::VSQLReferenceFromValue(UserIdOf(u"ann")));
    VBLRateHistory cost = ann.GetCostHistoricalRateSet();
    VBLRateHistory payroll = ann.GetPayrollHistoricalRateSet();
    ASSERT_EQ(cost.GetCount(), 1u);
    ASSERT_EQ(payroll.GetCount(), 1u);
    EXPECT_EQ(cost.GetAt(0).GetRate().GetAmount().ValueNumeric().Value(), 0.0);
    EXPECT_EQ(payroll.GetAt(0).GetRate().GetAmount().ValueNumeric().Value(), 1e9);
}

TEST_P(UserQuickAddTest, HiddenColumnsTakeDefaultsOrTheBasedOnUser) {
    if (IsSkipped())
        return;
    {
        VBLUser tess = User();
        tess.SetHoursPerDay(6);
        tess.SetExternalId(String(u"T-1"));
        tess.Save();
    }
    EXPECT_EQ(Run({{0, Person("Ann", "Able", "ann",
                              {{"User.BaseOnUser", std::to_string(userId.Value())},
                               {"User.EmployeeId", "ignored"},
                               {"User.StartDate", "2020-01-01"},
                               {"User.HoursPerDay", "ignored"}})},
                   {1, Person("Bob", "Baker", "bob", {{"User.HoursPerDay", "ignored"}})}},
                  {{u"HoursPerDayNotUsed", u"1"},
                   {u"StartDateNotUsed", u"1"},
                   {u"EndDateNotUsed", u"1"},
                   {u"EmployeeIdNotUsed", u"1"}}),
              "admin/users")
        << Error();
    VBLUser ann(db, VSQLReference::VSQLReferenceFromValue(UserIdOf(u"ann")));
    EXPECT_EQ(ann.GetHoursPerDay(), 6.0);
    EXPECT_EQ(FormModuleStandIn::Narrow(ann.GetExternalId()), "");
    EXPECT_EQ(Iso(ann.GetDateRange().GetStartDate()), "2024-05-10");
    EXPECT_EQ(Iso(ann.GetDateRange().GetEndDate()), "2100-01-01");
    // The system's default hours for a user based on nobody.
    EXPECT_EQ(VBLUser(db, VSQLReference::VSQLReferenceFromValue(UserIdOf(u"bob"))).GetHoursPerDay(),
              8.0);
}

TEST_P(UserQuickAddTest, OneFailingRowTakesTheWholeRequestBack) {
    if (IsSkipped())
        return;
    const long long before = Users();
    // The fifth used row names a based-on user that does not exist: it fails while the four
    // before it are already written.
    std::vector<std::pair<int, RowValues>> rows;
    const char* names[] = {"anna", "bert", "cleo", "dirk"};
    for (int row = 0; row < 4; ++row)
        rows.push_back({row, Person(names[row], "Row", names[row])});
    rows.push_back({5, Person("Emil", "Row", "emil", {{"User.BaseOnUser", "9999"}})});
    EXPECT_EQ(Run(rows), "admin/users");
    EXPECT_EQ(admin->Var("_error"), "Error adding users.");
    EXPECT_EQ(Users(), before);
    EXPECT_EQ(UserIdOf(u"anna"), 0u);
    EXPECT_TRUE(admin->notifications.empty());

    // Nothing used: nothing created, the next page; refresh only rebuilds the form.
    EXPECT_EQ(Run({{0, {{"User.FirstName", ""}}}},
                  {{u"addmore", u"1"}, {u"morepage", u"admin/userquickadd"}}),
              "admin/userquickadd");
    EXPECT_EQ(Run({{0, Person("Ann", "Able", "ann")}},
                  {{u"function", u"Refresh"}, {u"morepage", u"admin/userquickadd"}}),
              "admin/userquickadd");
    EXPECT_EQ(admin->Var("pagerefreshed"), "true");
    EXPECT_EQ(Users(), before);
}

INSTANTIATE_PRODUCTS(UserQuickAddTest);
