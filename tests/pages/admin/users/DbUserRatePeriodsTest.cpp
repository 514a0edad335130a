// A user's payroll rate history changed from the payroll-rate block of the user form, and the
// opening rates quick add gives a new user, on both products: the stored entry rows with their
// derived end dates, and the field errors that leave the history as it was.
#include "pages/UserPeriodsFixture.h"
#include "pages/admin/users/VUserRatePeriods.h"

#include "business/base/VBLObjectException.h"

using Vantrel::String;

class UserRatePeriodsTest : public UserPeriodsTest {
protected:
    // Gives the user the payroll rates: 20 from the start, then (amount, date) pairs.
    void SetPayroll(const std::vector<std::pair<double, VSQLDatum>>& dated) {
        VBLUser user = User();
        VBLRateHistory history(db);
        history.AddHistoricalObject(
            VBLRateEntry(VBLMoney(db, VSQLMoney::VSQLMoneyFromValue(20.0)), VSQLDatum::MinDate()));
        for (const auto& [amount, date] : dated)
            history.AddHistoricalObject(
                VBLRateEntry(VBLMoney(db, VSQLMoney::VSQLMoneyFromValue(amount)), date));
        user.SetPayrollHistoricalRateSet(history);
        user.Save();
    }
    // Posts the payroll block for the user and saves the user unless an error was reported.
    std::string Post(const Fields& fields) {
        admin->Post(fields);
        VUserStatusModuleContext context(*admin);
        VBLUser user = User();
        VUserRatePeriods::UpdateUserPayrollRate(db, context, user);
        if (context.HasNextPage())
            return "error";
        user.Save();
        return "saved";
    }
};

TEST_P(UserRatePeriodsTest, RateFunctionsShapeTheStoredHistory) {
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        std::vector<std::pair<double, VSQLDatum>> before;
        Fields fields;
        Rows after;
    };
    const VSQLDatum jan = Date(2024, 1, 1);
    const VSQLDatum jul = Date(2024, 7, 1);
    const Case cases[] = {
        {"add on an entry's date replaces it",
         {{25, jan}},
         {{u"ratefunction", u"addrate"}, {u"HourlyPayrollRate.EffectiveDate", u"2024-01-01"}},
         {"1899-12-31..2023-12-31 20/1", "2024-01-01..2100-01-01 30/2"}},
        {"add on a later date ends the earlier entry the day before",
         {{25, jan}},
         {{u"ratefunction", u"AddRate"}, {u"HourlyPayrollRate.EffectiveDate", u"2024-07-01"}},
         {"1899-12-31..2023-12-31 20/1", "2024-01-01..2024-06-30 25/1",
          "2024-07-01..2100-01-01 30/2"}},
        {"edit moves an entry to a free date",
         {{25, jan}},
         {{u"ratefunction", u"editrate"},
          {u"HourlyPayrollRate.EffectiveDate", u"2024-02-01"},
          {u"HourlyPayrollRate.OldEffectiveDate", u"2024-01-01"}},
         {"1899-12-31..2024-01-31 20/1", "2024-02-01..2100-01-01 30/2"}},
        {"edit onto another entry's date replaces that entry",
         {{25, jan}, {27, jul}},
         {{u"ratefunction", u"editrate"},
          {u"HourlyPayrollRate.EffectiveDate", u"2024-01-01"},
          {u"HourlyPayrollRate.OldEffectiveDate", u"2024-07-01"}},
         {"1899-12-31..2023-12-31 20/1", "2024-01-01..2100-01-01 30/2"}},
        {"remove with a date inside a period removes the entry that starts it",
         {{25, jan}, {27, jul}},
         {{u"ratefunction", u"removerate"}, {u"HourlyPayrollRate.EffectiveDate", u"2024-03-15"}},
         {"1899-12-31..2024-06-30 20/1", "2024-07-01..2100-01-01 27/1"}},
        {"another rate function changes nothing",
         {{25, jan}},
         {{u"ratefunction", u"keep"}, {u"HourlyPayrollRate.EffectiveDate", u"2024-03-15"}},
         {"1899-12-31..2023-12-31 20/1", "2024-01-01..2100-01-01 25/1"}},
        {"a new user's opening rate changes whatever date is posted",
         {{25, jan}},
         {{u"function", u"add"},
          {u"ratefunction", u"addrate"},
          {u"HourlyPayrollRate.EffectiveDate", u"2024-07-01"}},
         {"1899-12-31..2023-12-31 30/2", "2024-01-01..2100-01-01 25/1"}},
    };
    for (const Case& c : cases) {
        SetPayroll(c.before);
        Fields fields = {{u"function", u"edit"},
                         {u"HourlyPayrollRate.Value", u"30"},
                         {u"HourlyPayrollRate.Currency", u"2"}};
        // The case's own function, when it has one, is posted last and wins.
        fields.insert(fields.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(Post(fields), "saved") << c.name;
        EXPECT_EQ(PayrollRows(), c.after) << c.name;
    }
}

TEST_P(UserRatePeriodsTest, FieldErrorsLeaveTheHistoryAsItWas) {
    if (IsSkipped())
        return;
    SetPayroll({{25, Date(2024, 1, 1)}});
    const Rows before = PayrollRows();
    struct Case {
        Fields fields;
        const char* error;
        const char* field;
        const char* echoedDefault;
    };
    const Case cases[] = {
        {{{u"HourlyPayrollRate.Value", u"30"}},
         "Invalid Currency Type",
         "HourlyPayrollRate.Value",
         "<unset>"},
        {{{u"HourlyPayrollRate.Currency", u"1"}, {u"HourlyPayrollRate.Value", u""}},
         "Invalid Currency Value",
         "HourlyPayrollRate.Value",
         "<unset>"},
        {{{u"HourlyPayrollRate.Currency", u"1"}, {u"HourlyPayrollRate.Value", u"thirty"}},
         "Invalid Hourly Rate.",
         "HourlyPayrollRate.Value",
         "d"},
        {{{u"HourlyPayrollRate.Currency", u"1"},
          {u"HourlyPayrollRate.Value", u"30"},
          {u"ratefunction", u"addrate"},
          {u"HourlyPayrollRate.EffectiveDate", u"someday"}},
         "Invalid Effective Date.",
         "HourlyPayrollRate.EffectiveDate",
         "<unset>"},
        {{{u"HourlyPayrollRate.Currency", u"1"},
          {u"HourlyPayrollRate.Value", u"30"},
          {u"ratefunction", u"editrate"},
          {u"HourlyPayrollRate.EffectiveDate", u"2024-02-01"},
          {u"HourlyPayrollRate.OldEffectiveDate", u""}},
         "Invalid Old Effective Date.",
         "HourlyPayrollRate.OldEffectiveDate",
         "<unset>"},
    };
    for (const Case& c : cases) {
        Fields fields = {{u"function", u"edit"}, {u"default", u"d"}, {u"edit", u"e"}};
        fields.insert(fields.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(Post(fields), "error") << c.error;
        EXPECT_EQ(admin->Var("_error"), c.error);
        EXPECT_EQ(admin->Var("_errorfield"), c.field) << c.error;
        EXPECT_EQ(admin->Var("default"), c.echoedDefault) << c.error;
        EXPECT_EQ(PayrollRows(), before) << c.error;
    }
}

TEST_P(UserRatePeriodsTest, RemovingTheOnlyEntryIsRefusedByTheUser) {
    if (IsSkipped())
        return;
    admin->Post({{u"function", u"edit"},
                 {u"HourlyPayrollRate.Value", u"30"},
                 {u"HourlyPayrollRate.Currency", u"1"},
                 {u"ratefunction", u"removerate"},
                 {u"HourlyPayrollRate.EffectiveDate", u"2024-03-15"}});
    VUserStatusModuleContext context(*admin);
    VBLUser user = User();
    try {
        VUserRatePeriods::UpdateUserPayrollRate(db, context, user);
        FAIL() << "an empty history was set";
    } catch (const VBLObjectSoftException& e) {
        EXPECT_EQ(e.GetCode(), 611);
    }
}

TEST_P(UserRatePeriodsTest, QuickAddKeepsTodaysRateAndSetsTheOpeningOne) {
    if (IsSkipped())
        return;
    // Today is 2024-05-10: last year's entry is in effect, next month's is not yet.
    SetPayroll({{15, Date(2023, 6, 1)}, {18, Date(2024, 6, 1)}});
    VBLRateHistory history = User().GetPayrollHistoricalRateSet();
    VUserRatePeriods::KeepRateInEffectToday(history);
    ASSERT_EQ(history.GetCount(), 1u);
    EXPECT_EQ(Iso(history.GetAt(0).GetEffectiveDate()), "1899-12-31");
    EXPECT_EQ(history.GetAt(0).GetRate().GetAmount().ValueNumeric().Value(), 15.0);

    admin->Post({});
    VUserStatusModuleContext context(*admin);
    VUserRatePeriods::SetOpeningRateFromForm(context, String(u"not money"), String(u"2"),
                                             String(u"User.HourlyPayrollValue3"), history, db);
    EXPECT_TRUE(context.HasNextPage());
    EXPECT_EQ(admin->Var("_error"), "Invalid entry in field.");
    EXPECT_EQ(admin->Var("_errorfield"), "User.HourlyPayrollValue3");
    EXPECT_EQ(history.GetAt(0).GetRate().GetAmount().ValueNumeric().Value(), 15.0);

    VUserStatusModuleContext again(*admin);
    VUserRatePeriods::SetOpeningRateFromForm(again, String(u"12.5"), String(u"2"),
                                             String(u"User.HourlyPayrollValue3"), history, db);
    EXPECT_FALSE(again.HasNextPage());
    VBLUser user = User();
    user.SetPayrollHistoricalRateSet(history);
    user.Save();
    EXPECT_EQ(PayrollRows(), (Rows{"1899-12-31..2100-01-01 12.5/2"}));
}

INSTANTIATE_PRODUCTS(UserRatePeriodsTest);
