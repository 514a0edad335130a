// The rate, period definition and expense type modules on both products: the owner and rate
// type combinations of a rate, entries added, kept and refused, the offsets each period kind
// accepts, and expense types with their tax codes and rate.
#include "pages/AdminModuleDbFixture.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

class RateEditorsTest : public AdminModuleDbTest {
protected:
    RateEditorsTest() { reportUnexpected = true; }
    // Besides the base currency (1, "$") a new company has, a second one (2, "E").
    void AddRows() override {
        database->Exec(
            u"INSERT INTO CurrencyInfo (Symbol, Name, Disabled) VALUES ('E', 'Euro', 0)");
    }

    // A rate entry form for the billing rate of department 1.
    static Fields UnitRate(const std::u16string& rate, const std::u16string& date,
                           const std::u16string& currency = u"1") {
        return {{u"function", u"add"},
                {u"RateId.FieldName", u"TimesheetUnitConfig.TaskRateId"},
                {u"Rate.RateTypeId", u"6"},
                {u"UnitId", u"1"},
                {u"*RateEntry.HourlyRate", rate},
                {u"RateEntry.CurrencyId", currency},
                {u"*RateEntry.EffectiveDate", date},
                {u"ratepage", u"admin/rate"}};
    }
};

TEST_P(RateEditorsTest, OnlyTheKnownOwnerAndRateTypeCombinationsAreAccepted) {
    if (IsSkipped())
        return;
    const Fields base = {{u"function", u"add"}, {u"*RateEntry.HourlyRate", u"10"}};
    const struct {
        Fields more;
        std::string refusal;
    } cases[] = {
        {{{u"Rate.RateTypeId", u"1"}}, "No RateId.FieldName supplied."},
        {{{u"RateId.FieldName", u"Task.TaskRateId"}}, "No Rate.RateTypeId supplied."},
        {{{u"RateId.FieldName", u"Task.CostRateId"}, {u"Rate.RateTypeId", u"1"}},
         "Invalid RateId.FieldName."},
        {{{u"RateId.FieldName", u"Task"}, {u"Rate.RateTypeId", u"1"}}, "Invalid RateId.FieldName."},
        {{{u"RateId.FieldName", u"Task.TaskRateId"}, {u"Rate.RateTypeId", u"8"}},
         "Invalid Rate.RateTypeId / RateId.FieldName combination."},
        {{{u"RateId.FieldName", u"TimesheetUnitConfig.TaskRateId"}, {u"Rate.RateTypeId", u"3"}},
         "Invalid Rate.RateTypeId / RateId.FieldName combination."},
        {{{u"RateId.FieldName", u"Project.TaskRateId"}, {u"Rate.RateTypeId", u"1"}},
         "Invalid Rate.RateTypeId / RateId.FieldName combination."},
        // Each accepted pair needs its owner's key.
        {{{u"RateId.FieldName", u"EmployeeType.TaskRateId"}, {u"Rate.RateTypeId", u"3"}},
         "Invalid primary key for RateId.FieldName provided."},
        {{{u"RateId.FieldName", u"TimesheetUserConfig.TaskRateId"},
          {u"Rate.RateTypeId", u"8"},
          {u"UserId", u"2"}},
         "Invalid primary key for RateId.FieldName provided."},
        {{{u"RateId.FieldName", u"TimesheetUnitConfig.TaskRateId"},
          {u"Rate.RateTypeId", u"6"},
          {u"UnitId", u"77"}},
         "Invalid primary key for RateId.FieldName provided."},
        // A unit task rate is found by its unit and task, never as the table's first row.
        {{{u"RateId.FieldName", u"UnitTaskRate.TaskRateId"},
          {u"Rate.RateTypeId", u"5"},
          {u"UnitId", u"1"}},
         "Invalid primary key for RateId.FieldName provided."},
        {{{u"RateId.FieldName", u"ExpenseType.TaskRateId"}, {u"Rate.RateTypeId", u"9"}},
         "Invalid primary key for RateId.FieldName provided."},
    };
    for (const auto& c : cases) {
        Fields fields = base;
        fields.insert(fields.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(Refusal(u"updaterate", fields), c.refusal)
            << FormModuleStandIn::Narrow(String(c.more.front().second.c_str()));
    }
    EXPECT_EQ(Refusal(u"updaterate", {{u"function", u"delete"}}),
              "Invalid function for module 'updaterate'.");
    EXPECT_EQ(Refusal(u"updaterate", {}), "Function name not supplied for module 'updaterate'.");
    // Rate type 9 only checks the owner: nothing is written.
    EXPECT_EQ(Run(u"updaterate", {{u"function", u"ADD"},
                                  {u"RateId.FieldName", u"TimesheetUnitConfig.TaskRateId"},
                                  {u"Rate.RateTypeId", u"9"},
                                  {u"UnitId", u"1"},
                                  {u"*RateEntry.HourlyRate", u"10"},
                                  {u"RateEntry.CurrencyId", u"1"}}),
              "");
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId = 3"), 0);
}

TEST_P(RateEditorsTest, EntriesAreAddedKeptWhenUnchangedAndRefusedOnTheSameDate) {
    if (IsSkipped())
        return;
    // The departments' root has a billing rate of its own (3), apart from the common
    // non-billable rate (1), which no unit's rate entry changes.
    EXPECT_EQ(Run(u"updaterate", UnitRate(u"50", u"2026-01-01")), "");
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId = 3 AND HourlyRate = 50 AND "
                    u"EffectiveDate = '2026-01-01'"),
              1);
    // The same currency, rate and description as the latest entry: nothing new.
    EXPECT_EQ(Run(u"updaterate", UnitRate(u"50", u"2026-02-01")), "");
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId = 3"), 1);
    // Another rate on the date of an entry: refused on the date field, nothing written.
    EXPECT_EQ(Run(u"updaterate", UnitRate(u"60", u"2026-01-01")), "admin/rate");
    EXPECT_EQ(Var("_error"), "This rate already exists");
    EXPECT_EQ(Var("_errorfield"), "RateEntry.EffectiveDate");
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId = 3"), 1);
    EXPECT_EQ(Run(u"updaterate", UnitRate(u"60", u"2026-03-01", u"2")), "");
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId = 3"), 2);

    // Amounts: negative and unreadable ones are refused; nothing is written.
    EXPECT_EQ(Run(u"updaterate", UnitRate(u"-1", u"2026-04-01")), "current.vhtml");
    EXPECT_EQ(Var("_error"), "The rate can not be less than 0.");
    EXPECT_EQ(Var("_errorfield"), "RateEntry.HourlyRate");
    EXPECT_EQ(Run(u"updaterate", UnitRate(u"ten", u"2026-04-01")), "current.vhtml");
    EXPECT_EQ(Var("_error"), "Invalid entry in field.");
    EXPECT_EQ(Run(u"updaterate", UnitRate(u"", u"2026-04-01")), "current.vhtml");
    EXPECT_EQ(Var("_error"), "All required fields have not been entered.");
    for (const char16_t* tooLarge : {u"1000000000.01", u"99999999999999"}) {
        EXPECT_EQ(Run(u"updaterate", UnitRate(tooLarge, u"2026-04-01")), "current.vhtml");
        EXPECT_EQ(Var("_error"), "Invalid entry in field.");
        EXPECT_EQ(Var("_errorfield"), "RateEntry.HourlyRate");
    }
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId = 3"), 2);
    // The bound itself is a rate.
    EXPECT_EQ(Run(u"updaterate", UnitRate(u"1000000000", u"2026-05-01")), "");
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId = 3 AND HourlyRate = 1000000000"), 1);
    database->Exec(u"DELETE FROM TaskRateEntry WHERE HourlyRate = 1000000000");
    // An unreadable date is refused, nothing written.
    EXPECT_EQ(Run(u"updaterate", UnitRate(u"70", u"someday")), "current.vhtml");
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId = 3"), 2);

    // An edit writes the entry back; a posted rate key cannot move it to another rate.
    const long long id = database->Exec(u"SELECT Id FROM TaskRateEntry WHERE HourlyRate = 60");
    const std::u16string entryId = Vantrel::Utf8ToWide(std::to_string(id).c_str()).GetText();
    Fields edit = UnitRate(u"75", u"2026-03-01", u"2");
    edit[0].second = u"edit";
    edit.push_back({u"RateId.Id", entryId});
    edit.push_back({u"RateEntry.TaskRateId", u"2"});
    EXPECT_EQ(Run(u"updaterate", edit), "");
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE HourlyRate = 75 AND TaskRateId = 3"), 1);
    database->Exec(u"DELETE FROM TaskRateEntry WHERE HourlyRate = 75");
    EXPECT_EQ(Refusal(u"updaterate", edit), "Record has been deleted.");
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId = 1 AND HourlyRate = 0"), 1);
    EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId = 1"), 1);
}

TEST_P(RateEditorsTest, AnOwnerWithoutARateGetsANewOneLinkedToIt) {
    if (IsSkipped())
        return;
    database->Exec(u"INSERT INTO ExpenseType (Name, Disabled) VALUES ('Taxi', 0)");
    const long long type = database->Exec(u"SELECT Id FROM ExpenseType");
    const std::u16string typeId = Vantrel::Utf8ToWide(std::to_string(type).c_str()).GetText();
    EXPECT_EQ(Run(u"updaterate", {{u"function", u"add"},
                                  {u"RateId.FieldName", u"ExpenseType.TaskRateId"},
                                  {u"Rate.RateTypeId", u"1"},
                                  {u"ExpenseTypeId", typeId},
                                  {u"*RateEntry.HourlyRate", u"40"},
                                  {u"RateEntry.CurrencyId", u"1"},
                                  {u"*RateEntry.EffectiveDate", u"2026-01-01"}}),
              "");
    EXPECT_EQ(Count(u"FROM ExpenseType E JOIN TaskRateEntry R ON R.TaskRateId = E.TaskRateId "
                    u"WHERE R.HourlyRate = 40"),
              1);
    // An owner table without a rate column holds no rate.
    EXPECT_EQ(Refusal(u"updaterate", {{u"function", u"add"},
                                      {u"RateId.FieldName", u"EmployeeType.TaskRateId"},
                                      {u"Rate.RateTypeId", u"3"},
                                      {u"EmployeeTypeId", u"1"},
                                      {u"*RateEntry.HourlyRate", u"40"}}),
              "Invalid primary key for RateId.FieldName provided.");
}

TEST_P(RateEditorsTest, PeriodOffsetsAreCheckedAgainstTheirKind) {
    if (IsSkipped())
        return;
    const struct {
        const char16_t* kind;
        const char16_t* offset;
        std::string error;      // "<unset>": saved
        std::string errorField; // of a refusal
        long long stored;       // the stored offset of a save
    } cases[] = {
        {u"4", u"29", "Invalid Timesheet Period Offset.", "SystemRPType.ReportPeriodOffset", 0},
        {u"4", u"28", "<unset>", "", 28},
        {u"1", u"7", "Invalid Timesheet Period Offset.", "SystemRPType.ReportPeriodOffset", 0},
        {u"1", u"0", "<unset>", "", 0},
        {u"2", u"6", "<unset>", "", 6},
        {u"3", u"0", "Invalid Timesheet Period Offset.", "SystemRPType.ReportPeriodOffset", 0},
        {u"3", u"13", "<unset>", "", 13},
        {u"5", u"3", "Invalid Timesheet Period Offset.", "SystemRPType.ReportPeriodOffset", 0},
        {u"5", u"2", "<unset>", "", 2},
        {u"1", u"soon", "Invalid entry in field.", "SystemRPType.ReportPeriodOffset", 0},
        // Manual: the offset is the last day of the first period.
        {u"6", u"2026-03-14", "<unset>", "", 14},
        {u"6", u"2026-03-01", "<unset>", "", 1},
        {u"6", u"2026-02-28", "End Date cannot be earlier than Start Date.",
         "SystemRPType.ReportPeriodOffset", 0},
        {u"6", u"soon", "Invalid type of entry in the field", "SystemRPType.reportPeriodOffset", 0},
    };
    for (const auto& c : cases) {
        database->Exec(u"DELETE FROM SystemRPType");
        const std::string label = FormModuleStandIn::Narrow(String(c.kind)) + " " +
                                  FormModuleStandIn::Narrow(String(c.offset));
        const std::string page =
            Run(u"updatereportperiod", {{u"function", u"add"},
                                        {u"*SystemRPType.EffectiveDate", u"2026-03-01"},
                                        {u"SystemRPType.ReportPeriodTypeId", c.kind},
                                        {u"SystemRPType.ReportPeriodOffset", c.offset},
                                        {u"SystemRPType.PeriodCorrectionType", u"0"}});
        EXPECT_EQ(Var("_error"), c.error) << label;
        if (c.error == "<unset>") {
            EXPECT_EQ(page, "") << label;
            EXPECT_EQ(database->Exec(u"SELECT ReportPeriodOffset FROM SystemRPType"), c.stored)
                << label;
        } else {
            EXPECT_EQ(Var("_errorfield"), c.errorField) << label;
            EXPECT_EQ(Count(u"FROM SystemRPType"), 0) << label;
        }
    }
}

TEST_P(RateEditorsTest, PeriodDefinitionsAreAddedEditedAndDeletedByTheirKeys) {
    if (IsSkipped())
        return;
    auto unitForm = [](const char16_t* function, const char16_t* offset) -> Fields {
        return {{u"function", function},
                {u"UnitRPType.UnitId", u"1"},
                {u"*UnitRPType.EffectiveDate", u"2026-03-01"},
                {u"UnitRPType.ReportPeriodTypeId", u"1"},
                {u"UnitRPType.ReportPeriodOffset", offset},
                {u"UnitRPType.PeriodCorrectionType", u"0"}};
    };
    EXPECT_EQ(Run(u"updatereportperiod", unitForm(u"add", u"2")), "");
    EXPECT_EQ(Run(u"updatereportperiod", unitForm(u"add", u"3")), "current.vhtml");
    EXPECT_EQ(Var("_error"), "Record already exists.");
    EXPECT_EQ(Run(u"updatereportperiod", unitForm(u"Edit", u"4")), "");
    EXPECT_EQ(Count(u"FROM UnitRPType WHERE ReportPeriodOffset = 4"), 1);
    // The form's continue button saves nothing.
    Fields next = unitForm(u"edit", u"5");
    next.push_back({u"continuepage", u"admin/reportperiod"});
    EXPECT_EQ(Run(u"updatereportperiod", next), "admin/reportperiod");
    EXPECT_EQ(Count(u"FROM UnitRPType WHERE ReportPeriodOffset = 4"), 1);
    // A definition without its unit has no key.
    EXPECT_EQ(Refusal(u"updatereportperiod", {{u"function", u"add"},
                                              {u"*UnitRPType.EffectiveDate", u"2026-03-01"},
                                              {u"UnitRPType.ReportPeriodTypeId", u"1"}}),
              "Primary key for record has not been specified.");
    // Deletes name the key columns only, of one of the definition tables.
    EXPECT_EQ(Refusal(u"updatereportperiod", {{u"function", u"delete"},
                                              {u"table", u"UserInfo"},
                                              {u"deletelist", u"([Id]='2')"}}),
              "Table to delete from not specified.");
    EXPECT_EQ(Refusal(u"updatereportperiod", {{u"function", u"delete"},
                                              {u"table", u"UnitRPType"},
                                              {u"deletelist", u"([ReportPeriodOffset]='4')"}}),
              "Invalid list of records to delete.");
    EXPECT_EQ(Count(u"FROM UnitRPType"), 1);
    EXPECT_EQ(Run(u"updatereportperiod",
                  {{u"function", u"delete"},
                   {u"table", u"UnitRPType"},
                   {u"deletelist", u"([UnitId]='1')&([EffectiveDate]='2026-03-01')"}}),
              "");
    EXPECT_EQ(Count(u"FROM UnitRPType"), 0);
}

TEST_P(RateEditorsTest, ExpenseTypesTakeAtMostFiveTaxCodes) {
    if (IsSkipped())
        return;
    for (int i = 1; i <= 6; ++i)
        database->Exec(u"INSERT INTO TaxCode (Name, Formula, Disabled) VALUES ('Tax" +
                       std::u16string(1, char16_t(u'0' + i)) + u"', '$net*0.1', 0)");
    Fields form = {{u"function", u"add"}, {u"*ExpenseType.Name", u"Seminars"}};
    for (int n = 0; n < 6; ++n) {
        const std::u16string number(1, char16_t(u'0' + n));
        const long long id = database->Exec(u"SELECT Id FROM TaxCode WHERE Name = 'Tax" +
                                            std::u16string(1, char16_t(u'1' + n)) + u"'");
        form.push_back({u"ExpenseType.TaxCodeList.Id" + number,
                        Vantrel::Utf8ToWide(std::to_string(id).c_str()).GetText()});
        form.push_back({u"ExpenseType.TaxCodeList.Used" + number, u"1"});
        form.push_back({u"ExpenseType.TaxCodeList.Formula" + number, u"$net*0.2"});
    }
    EXPECT_EQ(Run(u"updateexpensetype", form), "");
    EXPECT_EQ(Count(u"FROM ExpenseType WHERE Name = 'Seminars' AND TaxCodeId5 IS NOT NULL"), 1);
    EXPECT_EQ(Count(u"FROM ExpenseType E JOIN TaxCode T ON T.Id IN (E.TaxCodeId1, E.TaxCodeId2, "
                    u"E.TaxCodeId3, E.TaxCodeId4, E.TaxCodeId5) WHERE T.Name = 'Tax6'"),
              0);

    // Rows after a gap are not read; a used row without its formula field is invalid data.
    Fields gap = {{u"function", u"add"}, {u"*ExpenseType.Name", u"Travel"}};
    for (const auto& [n, id] : {std::pair{u"0", u"1"}, {u"1", u"2"}, {u"3", u"3"}}) {
        gap.push_back({u"ExpenseType.TaxCodeList.Id" + std::u16string(n), id});
        gap.push_back({u"ExpenseType.TaxCodeList.Used" + std::u16string(n), u"1"});
        gap.push_back({u"ExpenseType.TaxCodeList.Formula" + std::u16string(n), u"$net"});
    }
    EXPECT_EQ(Run(u"updateexpensetype", gap), "");
    EXPECT_EQ(Count(u"FROM ExpenseType WHERE Name = 'Travel' AND TaxCodeId2 IS NOT NULL AND "
                    u"TaxCodeId3 IS NULL"),
              1);
    EXPECT_EQ(Run(u"updateexpensetype", {{u"function", u"add"},
                                         {u"*ExpenseType.Name", u"Hotel"},
                                         {u"ExpenseType.TaxCodeList.Id0", u"1"},
                                         {u"ExpenseType.TaxCodeList.Used0", u"1"}}),
              "");
    EXPECT_EQ(Var("_error"), "Invalid data.");
    // Formulas are tried before anything is written.
    EXPECT_EQ(Run(u"updateexpensetype", {{u"function", u"add"},
                                         {u"*ExpenseType.Name", u"Hotel"},
                                         {u"ExpenseType.NetFormula", u"$gross+$tip"}}),
              "current.vhtml");
    EXPECT_EQ(Var("_errorfield"), "ExpenseType.NetFormula");
    EXPECT_EQ(Run(u"updateexpensetype", {{u"function", u"add"},
                                         {u"*ExpenseType.Name", u"Hotel"},
                                         {u"ExpenseType.TaxCodeList.Id0", u"1"},
                                         {u"ExpenseType.TaxCodeList.Used0", u"1"},
                                         {u"ExpenseType.TaxCodeList.Formula0", u"$gross"}}),
              "current.vhtml");
    EXPECT_EQ(Var("_errorfield"), "ExpenseType.TaxCodeList.Formula0");
    EXPECT_EQ(Count(u"FROM ExpenseType WHERE Name = 'Hotel'"), 0);
}

TEST_P(RateEditorsTest, ARateBasedExpenseTypeKeepsOneRateFromTheMinimumDate) {
    if (IsSkipped())
        return;
    const Fields rated = {{u"function", u"add"},
                          {u"CreateRate", u"1"},
                          {u"*ExpenseType.Name", u"Mileage"},
                          {u"*ExpenseType.ExpenseUnitLabel", u"km"},
                          {u"*ExpenseTypeRate", u"0.5"},
                          {u"*RateEntryCurrencyId", u"1"}};
    EXPECT_EQ(Run(u"updateexpensetype", rated), "");
    const long long id = database->Exec(u"SELECT Id FROM ExpenseType WHERE Name = 'Mileage'");
    const std::u16string typeId = Vantrel::Utf8ToWide(std::to_string(id).c_str()).GetText();
    Fields edit = rated;
    edit[0].second = u"edit";
    edit.push_back({u"ExpenseType.Id", typeId});
    edit[4].second = u"0.75";
    EXPECT_EQ(Run(u"updateexpensetype", edit), "");
    EXPECT_EQ(Count(u"FROM ExpenseType E JOIN TaskRateEntry R ON R.TaskRateId = E.TaskRateId "
                    u"WHERE E.Name = 'Mileage'"),
              1);
    EXPECT_EQ(Count(u"FROM ExpenseType E JOIN TaskRateEntry R ON R.TaskRateId = E.TaskRateId "
                    u"WHERE E.Name = 'Mileage' AND R.HourlyRate = 0.75 AND E.ExpenseUnitLabel "
                    u"= 'km'"),
              1);
    // Unreadable, negative and oversized rates are refused; the stored rate stays.
    for (const char16_t* refused : {u"lots", u"-0.5", u"1000000000.01"}) {
        edit[4].second = refused;
        EXPECT_EQ(Run(u"updateexpensetype", edit), "current.vhtml");
        EXPECT_EQ(Var("_error"), "Invalid entry in field or numeric value is too large.");
        EXPECT_EQ(Var("_errorfield"), "ExpenseTypeRate");
    }
    EXPECT_EQ(Count(u"FROM ExpenseType E JOIN TaskRateEntry R ON R.TaskRateId = E.TaskRateId "
                    u"WHERE E.Name = 'Mileage' AND R.HourlyRate = 0.75"),
              1);
}

INSTANTIATE_PRODUCTS(RateEditorsTest);
