// One report row's cells from its column values: texts, ratios that never divide by zero,
// and the keys that keep one task, project or user-month from counting twice.
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "reporting/ReportModelFixture.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportDefinition.h"
#include "reporting/VReportRow.h"
#include "reporting/run/VReportRowFill.h"

using Vantrel::String;

namespace {

// Fills one report row at a time without grouping or writer, so that a cell can be checked by its
// kind, number and keys.
class ReportRowFill : public ReportModelDb {
protected:
    void SetUp() override {
        ReportModelDb::SetUp();
        if (IsSkipped())
            return;
        Setting(u"optIsConsolidated", u"0");
    }
    // One listed field of the attribute, filled from the columns.
    const VReportCell&
    Fill(int consolidate,
         std::initializer_list<std::pair<const char16_t*, const char16_t*>> columns,
         const std::u16string& formula = u"") {
        // Rewrites the list to this single field and builds the definition afterwards, so the
        // attribute of the present call counts. The cell returned lives in the shared row: the
        // next Fill overwrites it, so a caller must read it before filling again.
        Setting(u"fieldlist", u"1");
        Listed(0, u"value", 1, consolidate, 0, formula);
        const VReportDefinition definition(*session, *db, String(u"R_10001"), String(u"RD"));
        VReportRow values(session->GetFormatProvider());
        for (const auto& [name, value] : columns)
            values.Set(String(name), String(value));
        FillReportCells(*context, values, row, definition, String(u"csv"));
        return row.GetCell(0);
    }
    // Joins a cell's keys with blanks; a cell without keys gives an empty text.
    static std::string Keys(const VReportCell& cell) {
        std::string text;
        for (const String& key : cell.labels)
            text += (text.empty() ? "" : " ") + Narrow(key);
        return text;
    }
    // As wide as a row can be, so one object serves definitions of any width, and a test can see
    // whether a fill clears what the last one left.
    VReportCellRow row{VReportCellRow::kMaxCells};
};

TEST_P(ReportRowFill, AttributesGiveTheirKindValueAndKey) {
    if (IsSkipped())
        return;
    // The consolidate attribute put in, then the kind, number and keys the cell must have.
    struct Case {
        int attribute;
        int kind;
        double value;
        const char* keys;
    };
    // One set of columns serves all attributes, with a different number in most of them, so a
    // value taken from the wrong column is likely to show.
    const std::initializer_list<std::pair<const char16_t*, const char16_t*>> columns = {
        {u"value", u"4"},         {u"taskid", u"11"},          {u"projectid", u"21"},
        {u"clientid", u"31"},     {u"userid", u"41"},          {u"year", u"2026"},
        {u"month", u"3"},         {u"billable_hours", u"6"},   {u"est_billable_hours", u"8"},
        {u"taskname", u"Design"}, {u"currencysymbol", u"EUR"}, {u"home_billable_amount", u"30"},
    };
    // Attribute 11 gives 6 billable hours of 8 estimated as 0.75, and 15 gives the same as 75 per
    // cent; 12 gives the amount 30 over 6 hours as 5. Attribute 3 leaves the number at 0 because
    // the amount belongs to its currency key EUR. Attributes 18 and 19 take the same value 4 but
    // key it by task and by project.
    const Case cases[] = {
        {1, 2, 4, ""},         {3, 7, 0, "EUR"},          {11, 18, 0.75, "2026:3:41"},
        {12, 6, 5, ""},        {15, 19, 75, "2026:3:41"}, {18, 9, 4, "11"},
        {19, 9, 4, "21"},      {20, 9, 8, "2026:3:41"},   {25, 9, 4, "21"},
        {51, 12, 4, "Design"}, {61, 13, 4, "Design"},
    };
    for (const Case& c : cases) {
        const VReportCell& cell = Fill(c.attribute, columns);
        EXPECT_EQ(cell.kind, c.kind) << c.attribute;
        EXPECT_DOUBLE_EQ(cell.number, c.value) << c.attribute;
        EXPECT_EQ(Keys(cell), c.keys) << c.attribute;
    }
}

TEST_P(ReportRowFill, AllocationMethodsChangeTheKeys) {
    if (IsSkipped())
        return;
    // Attribute and project stay the same, so a change of key can come only from the billing
    // method.
    const auto keyOf = [&](const char16_t* method) {
        return Keys(Fill(25, {{u"value", u"1"},
                              {u"projectid", u"21"},
                              {u"clientid", u"31"},
                              {u"billingmethod", method}}));
    };
    // With the client in the key, a project shared by two clients counts once for each of them; by
    // the project alone it would count once.
    EXPECT_EQ(keyOf(u"Cost Allocation"), "21:31");
    EXPECT_EQ(keyOf(u"Bucket Allocation"), "bucketmethodhack:21");
    EXPECT_EQ(keyOf(u""), "21");
}

TEST_P(ReportRowFill, NoRatioDividesByZero) {
    if (IsSkipped())
        return;
    // The hours are absent, so 30 has nothing to be divided by, and the cell reads 0 instead of
    // infinity.
    EXPECT_DOUBLE_EQ(Fill(12, {{u"home_billable_amount", u"30"}}).number, 0);
    // A margin without a billable amount gives 0 and sets the flag, which tells this 0 from a
    // margin that really is nil.
    const VReportCell& margin = Fill(1000, {{u"ProfitMargin", u"5"}, {u"projectid", u"21"}});
    EXPECT_EQ(margin.kind, 25);
    EXPECT_DOUBLE_EQ(margin.number, 0);
    EXPECT_EQ(margin.flag, 1);
    const VReportCell& paid = Fill(
        1000, {{u"ProfitMargin", u"5"}, {u"home_billable_amount", u"20"}, {u"projectid", u"21"}});
    // 5 of 20 is 25 per cent, and the flag is down again.
    EXPECT_DOUBLE_EQ(paid.number, 25);
    EXPECT_EQ(paid.flag, 0);
    // The formula names a column that the row does not have, so the estimate counts as zero.
    EXPECT_DOUBLE_EQ(Fill(33, {{u"value", u"3"}}, u"estimate").number, 0);
}

TEST_P(ReportRowFill, RunningActualsGrowPerTaskAndClient) {
    if (IsSkipped())
        return;
    // The running sum outlives the single fill, although Fill makes new values each time. The
    // calls below therefore build on each other and cannot change places.
    const auto fill = [&](const char16_t* value, const char16_t* task) {
        return Fill(31, {{u"value", value}, {u"taskid", task}, {u"clientid", u"31"}}).number;
    };
    EXPECT_DOUBLE_EQ(fill(u"3", u"11"), 3);
    // The second value for task 11 gives 3 + 4 = 7; task 12 starts its own sum with 5.
    EXPECT_DOUBLE_EQ(fill(u"4", u"11"), 7);
    EXPECT_DOUBLE_EQ(fill(u"5", u"12"), 5);
    // Estimate 10 against the running actual: remaining, used, left.
    const VReportCell& left = Fill(
        32, {{u"value", u"2"}, {u"taskid", u"11"}, {u"clientid", u"31"}, {u"est", u"10"}}, u"est");
    // Attribute 32 first adds its own 2 to the 7 of task 11, which makes 9.
    EXPECT_DOUBLE_EQ(left.number, 1); // 10 - 9
    const VReportCell& used = Fill(
        33, {{u"value", u"1"}, {u"taskid", u"11"}, {u"clientid", u"31"}, {u"est", u"10"}}, u"est");
    // Attribute 33 adds 1 more, so 10 of the estimated 10 are used: 100 per cent.
    EXPECT_DOUBLE_EQ(used.number, 100);
}

TEST_P(ReportRowFill, RowFlagsSymbolsAndUnknownAttributes) {
    if (IsSkipped())
        return;
    const VReportCell& unknown = Fill(
        56,
        {{u"taskstatusname", u"open*"}, {u"IsRollUpTask", u"1"}, {u"costcurrencysymbol", u"USD"}});
    // An attribute that is not known does not stop the report; the cell becomes a text that names
    // the number.
    EXPECT_EQ(unknown.kind, 1);
    EXPECT_EQ(Narrow(unknown.text), "Unknown consolidate attribute: 56");
    // The starred status and the roll-up mark reach the row's counters, and the cost currency its
    // texts, beside the cells.
    EXPECT_EQ(row.counters[0], 1);
    EXPECT_EQ(row.counters[1], 1);
    EXPECT_EQ(Narrow(row.texts[2]), "USD");
    // The next fill starts from nothing.
    Fill(1, {});
    EXPECT_EQ(row.counters[0], 0);
    EXPECT_EQ(Narrow(row.texts[2]), "");
}

TEST_P(ReportRowFill, DatabaseValuesReadInTheUsersFormats) {
    if (IsSkipped())
        return;
    VSQLRowSet rows(db, u"UserInfo");
    Row& source = *rows.AddRow();
    // The lowest and highest dates are read as no date, so both columns must come out empty.
    source.GetField(u"StartDate").Assign(VSQLDatum::MinDate());
    source.GetField(u"EndDate").Assign(VSQLDatum::MaxDate());
    source.GetField(u"FirstName").SetValue(String(u"Ann"));
    VReportRow values(session->GetFormatProvider());
    BuildReportValueMap(*context, source, String(), values);
    EXPECT_EQ(Narrow(values.Get(String(u"startdate"))), "");
    // The column is EndDate and is asked for as ENDDATE: names are found whatever their case.
    EXPECT_EQ(Narrow(values.Get(String(u"ENDDATE"))), "");
    EXPECT_EQ(Narrow(values.Get(String(u"firstname"))), "Ann");
}

// Amounts and hours read as six decimals, rounded half up (at eight decimals, then at six)
// and carried into the whole units, with the sign of any value below zero.
TEST_P(ReportRowFill, NumbersReadWithSixDecimals) {
    if (IsSkipped())
        return;
    // 0.0000005 lies on the half and goes up to 0.000001, while 0.0000004 goes down. 0.9999996
    // must carry into the whole units as 1.000000, not leave a fraction of seven digits.
    // -0.0000001 rounds to zero and still keeps its minus sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {412.8, "412.800000"},
        {2.5, "2.500000"},
        {48300.3, "48300.300000"},
        {0.1 + 0.2, "0.300000"},
        {0.0000005, "0.000001"},
        {0.0000004, "0.000000"},
        {0.9999996, "1.000000"},
        {99.9999995, "100.000000"},
        {-3.25, "-3.250000"},
        {-0.0000001, "-0.000000"},
        {0, "0.000000"},
        {1234567.125, "1234567.125000"},
        {1e15 + 0.5, "1000000000000000.500000"},
    };
    VSQLRowSet rows(db, u"Task");
    Row& source = *rows.AddRow();
    // Kept across the cases, so each number has to replace the one before it.
    VReportRow values(session->GetFormatProvider());
    for (const auto& c : cases) {
        source.GetField(u"ActualHours").SetValue(sql_numeric(c.value));
        BuildReportValueMap(*context, source, String(), values);
        EXPECT_EQ(Narrow(values.Get(String(u"actualhours"))), c.text) << c.value;
        // The same number read into an empty row must give the same text as in the reused one.
        VReportRow fresh(session->GetFormatProvider());
        BuildReportValueMap(*context, source, String(), fresh);
        EXPECT_EQ(Narrow(fresh.Get(String(u"ActualHours"))), c.text) << c.value;
    }
}

// A run fills every row into the values of the row before: a column that is null in the
// next row reads empty there, not as the last row's value.
TEST_P(ReportRowFill, ValuesKeptFromTheRowBeforeTakeEveryColumnOfTheNext) {
    if (IsSkipped())
        return;
    Setting(u"fieldlist", u"2");
    Listed(0, u"firstname", 1, 0, 0);
    Listed(1, u"lastname", 1, 0, 0);
    const VReportDefinition definition(*session, *db, String(u"R_10001"), String(u"RD"));
    VSQLRowSet rows(db, u"UserInfo");
    Row& first = *rows.AddRow();
    first.GetField(u"FirstName").SetValue(String(u"Ann"));
    first.GetField(u"LastName").SetValue(String(u"Lee"));
    // LastName is left unset here, which makes it the null column that has to clear "Lee".
    Row& second = *rows.AddRow();
    second.GetField(u"FirstName").SetValue(String(u"Bob"));
    VReportRow values(session->GetFormatProvider());
    FillReportRow(*context, first, row, String(), definition, String(u"html"), values);
    EXPECT_EQ(Narrow(row.GetCell(0).text), "Ann");
    EXPECT_EQ(Narrow(row.GetCell(1).text), "Lee");
    // Uses the same row and the same values as the call before; with new ones, nothing could be
    // left over to find.
    FillReportRow(*context, second, row, String(), definition, String(u"html"), values);
    EXPECT_EQ(Narrow(row.GetCell(0).text), "Bob");
    EXPECT_EQ(Narrow(row.GetCell(1).text), "");
    // Checks the value map as well, since a stale name there could come back through a later fill
    // even when this cell is empty.
    EXPECT_EQ(Narrow(values.Get(String(u"lastname"))), "");
}

INSTANTIATE_REPORT_DB(ReportRowFill);

} // namespace
