// The user editor's field handlers on both products, run through the module "updateuser" by
// the administrator with the clock on 2024-05-10: supervisor periods, approval paths, cost
// rates, time-off allowances, notification switches and the hand-over of payroll rates and
// rule periods, each with the errors that leave the user unsaved.
#include "pages/UserPeriodsFixture.h"

#include "pages/host/VAdminModule.h"

using Vantrel::String;

namespace {

// Decimal digits are plain ASCII, so each char can be widened on its own without a conversion. The
// result has no group separators.
std::u16string Decimal(uint32_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

// Each test posts a form through Edit and compares two things: the page the module returns, which
// is empty when the user was saved and "current.vhtml" when the edit was refused, and the stored
// periods or allowances read back as short texts. Whole lists are compared, so a row too many
// fails as well as a wrong one.
class UserEditorHandlersTest : public UserPeriodsTest {
protected:
    void SetUp() override {
        UserPeriodsTest::SetUp();
        // A skip inside the base SetUp only leaves that function, so it has to be asked for again
        // here before the database is used.
        if (IsSkipped())
            return;
        // Supervisors A (10), B (11) and C (12).
        for (const char16_t* user : {u"10, 'A', 'Sup'", u"11, 'B', 'Sup'", u"12, 'C', 'Sup'"})
            InsertUser(*database, user);
        // userId is filled by the base SetUp, so this can't be done any earlier.
        tess = Decimal(userId.Value());
    }
    // Posts an edit of the user with the fields; the page.
    std::string Edit(const Fields& fields, const char16_t* function = u"edit") {
        // The function and the user's Id go in front of the test's own fields, whose order is
        // kept. That order matters, because some handlers depend on fields posted before theirs,
        // such as the hours per day before an allowance in days.
        Fields posted = {{u"function", function}, {u"UserLogin.Id", tess}};
        posted.insert(posted.end(), fields.begin(), fields.end());
        admin->Post(posted);
        return FormModuleStandIn::Narrow(
            VAdminModule::Run(*admin, *VAdminModule::FindModule(String(u"updateuser"))));
    }
    // Gives "message @field" for the latest Edit. When the error names no field, nothing follows
    // the "@".
    std::string Error() { return admin->Var("_error") + " @" + admin->Var("_errorfield"); }

    // Supervisor periods as "start..end #supervisor".
    Rows Supervisors() {
        // Reads the table rather than a user object, so the result is what was really saved. The
        // sort by start date makes the list comparable, since rows without a sort order may come
        // back in any sequence.
        VSQLRowSet rows(db, u"UserHierarchy");
        VSQLSortOrder order;
        order.Add(VSQLSortField(String(u"StartDate")));
        rows.Select(WhereEqual(u"UserId", userId), &order);
        Rows out;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            out.push_back(Iso(rows.GetRow(i).GetField(u"StartDate")) + ".." +
                          Iso(rows.GetRow(i).GetField(u"EndDate")) + " #" +
                          std::to_string(rows.GetRow(i).GetField(u"SupervisorId").Value()));
        return out;
    }
    // Each tuple is the supervisor's Id with the first and last day of the period. A fresh history
    // is filled and set on the user, so nothing from an earlier case is carried over.
    void StoreSupervisors(const std::vector<std::tuple<int, VSQLDatum, VSQLDatum>>& periods) {
        VBLUser user = User();
        VBLUserSupervisorHistory history(db);
        for (const auto& [id, start, end] : periods) {
            VBLDateRange range;
            range.AssignDates(start, end);
            history.AddHistoricalObject(VBLUserSupervisorAssignment(
                db, VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id)), range));
        }
        user.SetSupervisorSet(history);
        user.Save();
    }
    // Each tuple is amount, currency Id and first day. No last day is given, because a rate ends
    // where the next begins: 20 from 1899-12-31 and 25 from 2024-01-01 read back as
    // 1899-12-31..2023-12-31 and 2024-01-01..2100-01-01.
    void StoreCost(const std::vector<std::tuple<double, int, VSQLDatum>>& entries) {
        VBLUser user = User();
        VBLRateHistory history(db);
        for (const auto& [amount, currency, date] : entries)
            history.AddHistoricalObject(
                VBLRateEntry(VBLMoney(VBLCurrency(db, VSQLReference::VSQLReferenceFromValue(
                                                          static_cast<uint32_t>(currency))),
                                      VSQLMoney::VSQLMoneyFromValue(amount)),
                             date));
        user.SetCostHistoricalRateSet(history);
        user.Save();
    }
    // The user's allowances as "type: hours from reset, accrual type/date/hours, reset ...".
    Rows Allowances() {
        // The sort by TimeoffId puts type 3 before type 7, even where a case posts 7 first.
        VSQLRowSet rows(db, u"UserTimeoff");
        VSQLSortOrder order;
        order.Add(VSQLSortField(String(u"TimeoffId")));
        rows.Select(WhereEqual(u"UserId", userId), &order);
        Rows out;
        auto text = [](const VSQLDatum& value) {
            // Null is shown as "-" so that it can be told from a stored zero: "accrue 0/-" means
            // type 0 with no hours, not zero hours.
            if (value.IsNull())
                return std::string("-");
            // "%g" drops trailing zeros, so 75 and 75.0000 read the same whichever way the product
            // returns the number. It keeps six significant digits, enough for the largest value
            // expected here, 8784.
            if (value.GetType() == TYPE_NUMERIC) {
                char number[32];
                std::snprintf(number, sizeof number, "%g", value.ValueNumeric().Value());
                return std::string(number);
            }
            return FormModuleStandIn::Narrow(value.ToString());
        };
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            // The date after "from" is the column ResetDate, which holds the posted as-of date: a
            // case that posts asof 2024-01-01 and ResetDate 2025-01-01 expects "from 2024-01-01".
            // The dates of the two schedules are not part of the text.
            out.push_back(std::to_string(row.GetField(u"TimeoffId").Value()) + ": " +
                          text(row.GetField(u"TotalHoursAllowed")) + " from " +
                          Iso(row.GetField(u"ResetDate")) + ", accrue " +
                          text(row.GetField(u"AccrueFrequencyType")) + "/" +
                          text(row.GetField(u"AccrueHours")) + ", reset " +
                          text(row.GetField(u"ResetFrequencyType")) + "/" +
                          text(row.GetField(u"ResetHours")));
        }
        return out;
    }

    // The edited user's Id as decimal text, ready to be used as a form value.
    std::u16string tess;
};

TEST_P(UserEditorHandlersTest, SupervisorPeriodsAroundTodayOrFromADate) {
    if (IsSkipped())
        return;
    // Read back, this date appears as 2100-01-01, which stands for a period without an end.
    const VSQLDatum open = VSQLDatum::MaxDate();
    struct Case {
        const char* name;
        std::vector<std::tuple<int, VSQLDatum, VSQLDatum>> before;
        Fields fields;
        Rows after;
    };
    // Option 2 takes the posted date; option 1 or none means today. From 2024-03-01 the old
    // assignment ends on 2024-02-29, a leap day. Without a date the new supervisor takes over the
    // period in effect from its start in 2020. A dated change runs to the open end, so in the
    // third case supervisor 12, due from 2023, disappears. An empty supervisor Id with a date
    // closes the old period and adds no row.
    const Case cases[] = {
        {"from a date: the assignment before ends the day before",
         {{10, Date(2020, 1, 1), open}},
         {{u"UserHierarchy.SupervisorOption", u"2"},
          {u"UserHierarchy.StartDate", u"2024-03-01"},
          {u"UserHierarchy.SupervisorId", u"11"}},
         {"2020-01-01..2024-02-29 #10", "2024-03-01..2100-01-01 #11"}},
        {"today: the assignment in effect is replaced over its whole period",
         {{10, Date(2020, 1, 1), open}},
         {{u"UserHierarchy.SupervisorId", u"11"}},
         {"2020-01-01..2100-01-01 #11"}},
        {"from a date inside the first of two assignments",
         {{10, Date(2020, 1, 1), Date(2022, 12, 31)}, {12, Date(2023, 1, 1), open}},
         {{u"UserHierarchy.SupervisorOption", u"2"},
          {u"UserHierarchy.StartDate", u"2022-06-01"},
          {u"UserHierarchy.SupervisorId", u"11"}},
         {"2020-01-01..2022-05-31 #10", "2022-06-01..2100-01-01 #11"}},
        {"an assignment that began today is not the one in effect",
         {{10, Date(2024, 5, 10), open}},
         {{u"UserHierarchy.SupervisorOption", u"1"}, {u"UserHierarchy.SupervisorId", u"11"}},
         {"2024-05-10..2100-01-01 #11"}},
        {"no supervisor from a date",
         {{10, Date(2020, 1, 1), open}},
         {{u"UserHierarchy.SupervisorOption", u"2"},
          {u"UserHierarchy.StartDate", u"2024-01-01"},
          {u"UserHierarchy.SupervisorId", u""}},
         {"2020-01-01..2023-12-31 #10"}},
    };
    for (const Case& c : cases) {
        // Every case starts from its own stored periods, so the cases can be reordered or extended
        // freely.
        StoreSupervisors(c.before);
        EXPECT_EQ(Edit(c.fields), "") << c.name << ": " << Error();
        EXPECT_EQ(Supervisors(), c.after) << c.name;
    }
    // Unreadable values name no field and change nothing.
    const Rows kept = Supervisors();
    // The Id must be a number. The letter is the supervisor's name, which is not looked up.
    EXPECT_EQ(Edit({{u"UserHierarchy.SupervisorId", u"B"}}), "current.vhtml");
    EXPECT_EQ(Error(), "Invalid Supervisor Id. @");
    // The start date is posted together with option 2, the option under which the date is used,
    // and a valid supervisor. Only the date can be the reason for the refusal.
    EXPECT_EQ(Edit({{u"UserHierarchy.SupervisorOption", u"2"},
                    {u"UserHierarchy.StartDate", u"March"},
                    {u"UserHierarchy.SupervisorId", u"11"}}),
              "current.vhtml");
    EXPECT_EQ(Error(), "Invalid Supervisor Start Date. @");
    // Compared once after both refusals, so neither of them may have altered the periods left by
    // the last case.
    EXPECT_EQ(Supervisors(), kept);
}

TEST_P(UserEditorHandlersTest, ApprovalPathsAreSetByIdAndEachErrorNamesItsOwnField) {
    if (IsSkipped())
        return;
    // The Id has four digits so that it can be posted with a group separator, as "1,234".
    database->Exec(
        u"INSERT INTO ApprovalPath (Id, Name, Type, Disabled) VALUES (1234, 'Big', 1, 0)");
    // The path is kept as text, to be compared with its value after the edit without the test
    // having to know what the user starts with.
    const std::string timesheetPath =
        FormModuleStandIn::Narrow(User().GetTimesheetApprovalPathId().ToString());
    // "1,234" is read as 1234. A posted 0 is accepted and leaves the timesheet path as it was,
    // unlike an empty value, which is refused below.
    EXPECT_EQ(Edit({{u"TimesheetUserConfig.ExpApprPathId", u"1,234"},
                    {u"TimesheetUserConfig.TsApprPathId", u"0"}}),
              "")
        << Error();
    // The user is fetched again after the edit, so the getters show the saved state.
    VBLUser user = User();
    EXPECT_EQ(user.GetExpenseApprovalPathId().Value(), 1234u);
    EXPECT_EQ(FormModuleStandIn::Narrow(user.GetTimesheetApprovalPathId().ToString()),
              timesheetPath);

    // The posted names begin with "TimesheetUserConfig." but the errors name the field under
    // "MassEdit.". The three rows make sure that each handler reports its own field and not a
    // neighbour's.
    const struct {
        const char16_t* field;
        const char* error;
    } refusals[] = {
        {u"TimesheetUserConfig.TsApprPathId", "Invalid ApprovalPathId @MassEdit.TsApprPathId"},
        {u"TimesheetUserConfig.ExpApprPathId", "Invalid ApprovalPathId @MassEdit.ExpApprPathId"},
        {u"TimesheetUserConfig.TimeOffReqApprPathId",
         "Invalid ApprovalPathId @MassEdit.TimeOffReqApprPathId"},
    };
    for (const auto& refusal : refusals) {
        EXPECT_EQ(Edit({{refusal.field, u""}}), "current.vhtml") << refusal.error;
        EXPECT_EQ(Error(), refusal.error);
    }
}

TEST_P(UserEditorHandlersTest, CostRateHistoryFromTheRateRow) {
    if (IsSkipped())
        return;
    // The rate that starts on the earliest date, 1899-12-31, is the user's default rate.
    const VSQLDatum start = VSQLDatum::MinDate();
    const VSQLDatum jan = Date(2024, 1, 1);
    struct Case {
        const char* name;
        const char16_t* function;
        // The order of the fields is part of the case: where a rate function is posted, the
        // currency comes before the value.
        Fields fields;
        Rows after;
    };
    // Each case starts from 20 in currency 1, then 25 in currency 2 from 2024-01-01. Adding on
    // 2024-07-01 cuts the 25 at 2024-06-30. Moving the second rate to 2024-02-01 stretches the
    // first to 2024-01-31. Removing by 2024-03-15 finds the period begun on 2024-01-01, and the 20
    // then runs to the open end. The last case adds on a date already taken, which a mass edit
    // treats as a replacement.
    const Case cases[] = {
        {"without a rate function an edit changes no rate",
         u"edit",
         {{u"HourlyCostRate.Value", u"22"}, {u"HourlyCostRate.Currency", u"1"}},
         {"1899-12-31..2023-12-31 20/1", "2024-01-01..2100-01-01 25/2"}},
        {"a rate added between two, currency first, in the posted currency",
         u"edit",
         {{u"ratefunction", u"addrate"},
          {u"HourlyCostRate.EffectiveDate", u"2024-07-01"},
          {u"HourlyCostRate.Currency", u"2"},
          {u"HourlyCostRate.Value", u"1,250.00"}},
         {"1899-12-31..2023-12-31 20/1", "2024-01-01..2024-06-30 25/2",
          "2024-07-01..2100-01-01 1250/2"}},
        {"a rate moved to another date, currency first",
         u"edit",
         {{u"ratefunction", u"editrate"},
          {u"HourlyCostRate.EffectiveDate", u"2024-02-01"},
          {u"HourlyCostRate.OldEffectiveDate", u"2024-01-01"},
          {u"HourlyCostRate.Currency", u"1"},
          {u"HourlyCostRate.Value", u"26"}},
         {"1899-12-31..2024-01-31 20/1", "2024-02-01..2100-01-01 26/1"}},
        {"a date inside a period removes the rate that starts it",
         u"edit",
         {{u"ratefunction", u"removerate"},
          {u"HourlyCostRate.EffectiveDate", u"2024-03-15"},
          {u"HourlyCostRate.Value", u"25"},
          {u"HourlyCostRate.Currency", u"2"}},
         {"1899-12-31..2100-01-01 20/1"}},
        {"a mass edit replaces the rate on the posted date",
         u"massedit",
         {{u"MassEdit.UserList", tess},
          {u"ratefunction", u"addrate"},
          {u"HourlyCostRate.EffectiveDate", u"2024-01-01"},
          {u"HourlyCostRate.Currency", u"1"},
          {u"HourlyCostRate.Value", u"30"}},
         {"1899-12-31..2023-12-31 20/1", "2024-01-01..2100-01-01 30/1"}},
    };
    for (const Case& c : cases) {
        // The history is rebuilt before each case, because most of the cases change it.
        StoreCost({{20, 1, start}, {25, 2, jan}});
        EXPECT_EQ(Edit(c.fields, c.function), "") << c.name << ": " << Error();
        EXPECT_EQ(CostRows(), c.after) << c.name;
    }

    // One setup is enough for all the refusals below, since none of them may change the rates.
    StoreCost({{20, 1, start}, {25, 2, jan}});
    const Rows before = CostRows();
    // A rate is checked even when no rate function is posted and nothing would be stored. The
    // empty value gives a different message under "updaterate" than under "edit". Adding on
    // 2024-01-01 is refused here, although the same date is accepted in the mass edit above. The
    // -0.01 is the closest amount below zero in whole cents.
    const struct {
        const char16_t* function;
        Fields fields;
        const char* error;
    } refusals[] = {
        {u"updaterate",
         {{u"HourlyCostRate.Value", u""}, {u"HourlyCostRate.Currency", u"2"}},
         "Invalid Hourly Rate. @HourlyCostRate.Value"},
        {u"edit",
         {{u"HourlyCostRate.Currency", u"2"}, {u"HourlyCostRate.Value", u""}},
         "Invalid Currency Value @HourlyCostRate.Value"},
        {u"edit",
         {{u"HourlyCostRate.Value", u"20"}},
         "Invalid Currency Type @HourlyCostRate.Value"},
        {u"edit",
         {{u"ratefunction", u"addrate"},
          {u"HourlyCostRate.EffectiveDate", u"2024-01-01"},
          {u"HourlyCostRate.Currency", u"1"},
          {u"HourlyCostRate.Value", u"30"}},
         "There is already a rate for this date. @HourlyCostRate.EffectiveDate"},
        {u"edit",
         {{u"ratefunction", u"addrate"},
          {u"HourlyCostRate.EffectiveDate", u"later"},
          {u"HourlyCostRate.Value", u"30"},
          {u"HourlyCostRate.Currency", u"1"}},
         "Invalid Effective Date. @HourlyCostRate.EffectiveDate"},
        // A negative cost, as the default rate or as a dated one.
        {u"edit",
         {{u"ratefunction", u"editrate"},
          {u"HourlyCostRate.EffectiveDate", u"1899-12-31"},
          {u"HourlyCostRate.OldEffectiveDate", u"1899-12-31"},
          {u"HourlyCostRate.Currency", u"1"},
          {u"HourlyCostRate.Value", u"-10"}},
         "The rate can not be less than 0. @HourlyCostRate.Value"},
        {u"edit",
         {{u"ratefunction", u"addrate"},
          {u"HourlyCostRate.EffectiveDate", u"2025-03-01"},
          {u"HourlyCostRate.Currency", u"1"},
          {u"HourlyCostRate.Value", u"-0.01"}},
         "The rate can not be less than 0. @HourlyCostRate.Value"},
    };
    for (const auto& refusal : refusals) {
        EXPECT_EQ(Edit(refusal.fields, refusal.function), "current.vhtml") << refusal.error;
        EXPECT_EQ(Error(), refusal.error);
        // Checked inside the loop, so a refusal that did write something is reported under its own
        // message and not under a later one.
        EXPECT_EQ(CostRows(), before) << refusal.error;
    }
}

TEST_P(UserEditorHandlersTest, TimeOffAllowancesFromThePostedTypes) {
    if (IsSkipped())
        return;
    // The test's own time-off types, with the Ids it posts, in place of the company's.
    database->Exec(u"DELETE FROM Timeoff");
    // The types carry schedules of their own, 2 with 8 hours and 3 with 40. No expected result
    // below holds those pairs, so a value taken from the type in place of the form would be
    // noticed.
    for (const char16_t* id : {u"3", u"7"})
        database->Exec(u"INSERT INTO Timeoff (Id, Name, SystemRequired, Disabled, "
                       u"AccrueFrequencyType, ResetFrequencyType, AccrueHours, ResetHours, "
                       u"AccrueDate) VALUES (" +
                       std::u16string(id) + u", 'T" + id +
                       u"', 0, 0, 2, 3, 8, 40, '2026-01-01 00:00:00')");
    {
        VBLUser user = User();
        // An allowance posted in days is stored in hours by this factor: 10 days become 75 hours
        // and 2 days become 15.
        user.SetHoursPerDay(7.5);
        user.Save();
    }
    // Builds the fields of one time-off type as the form posts them: first the type's Id as a
    // value, then the other fields with the Id added to their names. For type 7,
    // "UserTimeoff.asof" becomes "UserTimeoff.asof7".
    auto type = [](const char16_t* id, Fields fields) {
        fields.insert(fields.begin(), {u"UserTimeoff.TimeOffId", id});
        // Starts at 1 because the field at 0, just inserted, keeps its plain name and carries the
        // Id as its value.
        for (size_t i = 1; i < fields.size(); ++i)
            fields[i].first += id;
        return fields;
    };
    // Joins two lists in the order given. The order is kept because the hours per day only count
    // for allowances posted after them.
    auto both = [](Fields a, const Fields& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Type 0 means no schedule, so no date or hours have to be posted with it.
    const Fields noSchedule = {{u"UserTimeoff.AccrueFrequencyType", u"0"},
                               {u"UserTimeoff.ResetFrequencyType", u"0"}};
    struct Case {
        const char* name;
        Fields fields;
        Rows after;
    };
    // Unlike the other tables of cases, this one is a sequence: each case starts from the
    // allowances the one before left. Type 7 alone is posted second, without Maintain, so type 3
    // goes. The third case posts 8 hours per day, giving 10 * 8 = 80, and the following cases
    // expect that 80 to survive. The upper limit is 366 * 24 = 8784 hours. The last case leaves no
    // allowance, which the refusals below build on.
    const Case cases[] = {
        {"nothing posted: no hours, no schedules",
         both(type(u"7", noSchedule), type(u"3", noSchedule)),
         {"3: 0 from 1899-12-31, accrue 0/-, reset 0/-",
          "7: 0 from 1899-12-31, accrue 0/-, reset 0/-"}},
        {"days times the hours per day; another accrual type reads no schedule",
         type(u"7", {{u"UserTimeoff.daysallowed", u"10"},
                     {u"UserTimeoff.asof", u"2024-01-01"},
                     {u"UserTimeoff.AccrueFrequencyType", u"6"},
                     {u"UserTimeoff.ResetFrequencyType", u"2"},
                     {u"UserTimeoff.ResetDate", u"2025-01-01"},
                     {u"UserTimeoff.ResetDays", u"2"}}),
         {"7: 75 from 2024-01-01, accrue 6/-, reset 2/15"}},
        {"hours per day posted before the allowance count",
         both({{u"UserLogin.HoursPerDay", u"8"}},
              type(u"7", {{u"UserTimeoff.daysallowed", u"10"},
                          {u"UserTimeoff.asof", u"2024-01-01"},
                          {u"UserTimeoff.AccrueFrequencyType", u"1"},
                          {u"UserTimeoff.AccrueDate", u"2024-02-01"},
                          {u"UserTimeoff.AccrueHours", u"4"},
                          {u"UserTimeoff.ResetFrequencyType", u"0"}})),
         {"7: 80 from 2024-01-01, accrue 1/4, reset 0/-"}},
        {"types the form leaves out are kept only with maintain",
         both({{u"UserTimeoff.Maintain", u"1"}}, type(u"3", noSchedule)),
         {"3: 0 from 1899-12-31, accrue 0/-, reset 0/-",
          "7: 80 from 2024-01-01, accrue 1/4, reset 0/-"}},
        {"unassign removes a type; unassigning one the user lacks changes nothing",
         both({{u"UserTimeoff.Maintain", u"1"}},
              both(type(u"3", {{u"UserTimeoff.unassign", u"1"}}),
                   type(u"5", {{u"UserTimeoff.unassign", u"1"}}))),
         {"7: 80 from 2024-01-01, accrue 1/4, reset 0/-"}},
        {"a form without time-off fields leaves the allowances alone",
         {{u"UserLogin.FirstName", u"Tess"}},
         {"7: 80 from 2024-01-01, accrue 1/4, reset 0/-"}},
        {"hours from zero up to every hour of a leap year",
         both(type(u"3", both(noSchedule, {{u"UserTimeoff.hoursallowed", u"0"},
                                           {u"UserTimeoff.asof", u"2024-01-01"}})),
              type(u"7", both(noSchedule, {{u"UserTimeoff.hoursallowed", u"8784"},
                                           {u"UserTimeoff.asof", u"2024-01-01"}}))),
         {"3: 0 from 2024-01-01, accrue 0/-, reset 0/-",
          "7: 8784 from 2024-01-01, accrue 0/-, reset 0/-"}},
        {"type fields all posted empty remove every allowance",
         {{u"UserTimeoff.TimeOffId", u""}},
         {}},
    };
    // Nothing is reset between the cases, so inserting or moving one changes what the next ones
    // expect.
    for (const Case& c : cases) {
        EXPECT_EQ(Edit(c.fields), "") << c.name << ": " << Error();
        EXPECT_EQ(Allowances(), c.after) << c.name;
    }

    // The error names the field with its type's Id, such as "asof7"; only TimeOffId has no such
    // ending. Hours need an as-of date, even when the number is fine. The limits hold after days
    // are turned into hours: the 8 hours per day saved above make 1200 days 9600 hours, beyond
    // 8784, and -2 days fall below zero. 8784.5 is just past the limit that a case above accepts.
    const struct {
        Fields fields;
        const char* error;
    } refusals[] = {
        {type(u"7", {{u"UserTimeoff.hoursallowed", u"40"}}),
         "Invalid As Of Date. @UserTimeoff.asof7"},
        {type(u"7", {{u"UserTimeoff.hoursallowed", u"forty"}}),
         "Invalid entry in field or numeric value is too large. @UserTimeoff.hoursallowed7"},
        {{{u"UserTimeoff.TimeOffId", u"seven"}}, "Invalid Time Off Id. @UserTimeoff.TimeOffId"},
        {type(u"7", {{u"UserTimeoff.AccrueFrequencyType", u""}}),
         "Invalid Frequency Id. @UserTimeoff.AccrueFrequencyType7"},
        {type(u"7",
              {{u"UserTimeoff.AccrueFrequencyType", u"3"}, {u"UserTimeoff.AccrueDate", u"x"}}),
         "Invalid Accrue Date. @UserTimeoff.AccrueDate7"},
        {type(u"7", {{u"UserTimeoff.AccrueFrequencyType", u"0"},
                     {u"UserTimeoff.ResetFrequencyType", u"5"},
                     {u"UserTimeoff.ResetDate", u"2024-01-01"},
                     {u"UserTimeoff.ResetDays", u"many"}}),
         "Invalid entry in field or numeric value is too large. @UserTimeoff.ResetDays7"},
        // Hours below zero or beyond a leap year, posted as hours or as days.
        {type(u"7", {{u"UserTimeoff.hoursallowed", u"-1"}, {u"UserTimeoff.asof", u"2024-01-01"}}),
         "Invalid entry in field or numeric value is too large. @UserTimeoff.hoursallowed7"},
        {type(u"7",
              {{u"UserTimeoff.hoursallowed", u"8784.5"}, {u"UserTimeoff.asof", u"2024-01-01"}}),
         "Invalid entry in field or numeric value is too large. @UserTimeoff.hoursallowed7"},
        {type(u"7", {{u"UserTimeoff.hoursallowed", u"99999999999999"},
                     {u"UserTimeoff.asof", u"2024-01-01"}}),
         "Invalid entry in field or numeric value is too large. @UserTimeoff.hoursallowed7"},
        {type(u"7", {{u"UserTimeoff.daysallowed", u"-2"}, {u"UserTimeoff.asof", u"2024-01-01"}}),
         "Invalid entry in field or numeric value is too large. @UserTimeoff.daysallowed7"},
        {type(u"7", {{u"UserTimeoff.daysallowed", u"1200"}, {u"UserTimeoff.asof", u"2024-01-01"}}),
         "Invalid entry in field or numeric value is too large. @UserTimeoff.daysallowed7"},
        {type(u"7", {{u"UserTimeoff.AccrueFrequencyType", u"1"},
                     {u"UserTimeoff.AccrueDate", u"2024-02-01"},
                     {u"UserTimeoff.AccrueHours", u"-4"}}),
         "Invalid entry in field or numeric value is too large. @UserTimeoff.AccrueHours7"},
    };
    for (const auto& refusal : refusals) {
        EXPECT_EQ(Edit(refusal.fields), "current.vhtml") << refusal.error;
        EXPECT_EQ(Error(), refusal.error);
    }
    // The last case emptied the allowances, so a single check here proves that no refused post
    // stored one.
    EXPECT_TRUE(Allowances().empty());
}

TEST_P(UserEditorHandlersTest, NotificationSwitchesAndTheHandOverOfRatesAndRules) {
    if (IsSkipped())
        return;
    // Lists all the user's setting names, not just the notification ones, which is why the sizes
    // below are compared with the number at the start. A stopped notification is a row in this
    // table, and receiving it means there is no row.
    auto disabled = [&]() {
        VSQLRowSet rows(db, u"UserSettings");
        VSQLSortOrder order;
        order.Add(VSQLSortField(String(u"Name")));
        rows.Select(WhereEqual(u"UserId", userId), &order);
        Rows out;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            out.push_back(
                FormModuleStandIn::Narrow(String(rows.GetRow(i).GetField(u"Name").ValueString())));
        return out;
    };
    // Taken before the first edit; the checks below add to it the number of kinds stopped.
    const size_t initially = disabled().size();
    // "1" receives the kind, any other value stops it; a name in other letter case counts.
    EXPECT_EQ(
        Edit({{u"Notify.ExpenseWaiting.Disabled", u"0"}, {u"notify.broadcast.disabled", u"no"}}),
        "")
        << Error();
    // Two kinds are stopped, by "0" and by "no", so two rows are added.
    Rows now = disabled();
    EXPECT_EQ(now.size(), initially + 2);
    EXPECT_NE(std::find(now.begin(), now.end(), "Notify.ExpenseWaiting.Disabled"), now.end());
    // The name was posted in small letters but is stored in its regular spelling.
    EXPECT_NE(std::find(now.begin(), now.end(), "Notify.Broadcast.Disabled"), now.end());
    // Only one switch is posted. The other one, Broadcast, must keep its row, so one of the two
    // added rows remains.
    EXPECT_EQ(Edit({{u"Notify.ExpenseWaiting.Disabled", u"1"}}), "") << Error();
    now = disabled();
    EXPECT_EQ(now.size(), initially + 1);
    EXPECT_EQ(std::find(now.begin(), now.end(), "Notify.ExpenseWaiting.Disabled"), now.end());
    // The valid Broadcast switch comes before the unknown kind, to show that it is not saved when
    // a later field is refused.
    EXPECT_EQ(Edit({{u"Notify.Broadcast.Disabled", u"1"}, {u"Notify.Holidays.Disabled", u"1"}}),
              "current.vhtml");
    EXPECT_EQ(Error(), "Unknown E-mail Notification Type. @Notify.Holidays.Disabled");
    // The list is still the one from before the refusal, with Broadcast stopped.
    EXPECT_EQ(disabled(), now);

    // Any field beginning with the rule id name hands the rules over, from today.
    EXPECT_EQ(Edit({{u"OvertimeRule.RuleOption", u"2"},
                    {u"OvertimeRule.RuleId3", u"ignored"},
                    {u"OvertimeRule.RuleId", u"2"},
                    {u"TimesheetValidationRule.RuleId", u"1"}}),
              "")
        << Error();
    // The rule comes from the field named exactly OvertimeRule.RuleId. The text "ignored" in
    // RuleId3 is not a number, yet it causes no error. With option 2 the result is one period over
    // the whole range.
    EXPECT_EQ(OvertimeRows(), (Rows{"1899-12-31..2100-01-01 #2"}));
    // No option was posted for the validation rule, so it starts on the day the test's clock
    // shows, 2024-05-10.
    EXPECT_EQ(ValidationRows(), (Rows{"2024-05-10..2100-01-01 #1"}));
    // An error of a handed-over routine ends the module with nothing saved.
    EXPECT_EQ(Edit({{u"HourlyPayrollRate.Currency", u"2"},
                    {u"HourlyPayrollRate.Value", u"40"},
                    {u"ratefunction", u"addrate"},
                    {u"HourlyPayrollRate.EffectiveDate", u"2024-06-01"},
                    {u"OvertimeRule.RuleOption", u"2"},
                    {u"OvertimeRule.RuleId", u"x"}}),
              "current.vhtml");
    EXPECT_EQ(Error(), "Invalid Rule Id. @OvertimeRule.RuleId");
    // The payroll rate in the refused post was valid and came before the faulty rule Id. It must
    // not be stored on its own, so the user still has only the rate 0 in currency 1.
    EXPECT_EQ(PayrollRows(), (Rows{"1899-12-31..2100-01-01 0/1"}));
    // The same rate without the rule fields is accepted, which shows that the rule Id alone caused
    // the refusal above.
    EXPECT_EQ(Edit({{u"HourlyPayrollRate.Currency", u"2"},
                    {u"HourlyPayrollRate.Value", u"40"},
                    {u"ratefunction", u"addrate"},
                    {u"HourlyPayrollRate.EffectiveDate", u"2024-06-01"}}),
              "")
        << Error();
    // The new rate starts on 2024-06-01, so the one before it ends on 2024-05-31.
    EXPECT_EQ(PayrollRows(), (Rows{"1899-12-31..2024-05-31 0/1", "2024-06-01..2100-01-01 40/2"}));
}

INSTANTIATE_PRODUCTS(UserEditorHandlersTest);
